#pragma once
// The one pseudo-random source, reseeded from a fast clock every fifth call.
#include <cstdint>

namespace ovlanta {

// Returns a clock reading whose low 32 bits change between calls.
using ClockFn = std::uint64_t (*)();

// A monotonic counter of nanosecond resolution or finer: the time stamp
// counter on x86-64 when the kernel uses it as its clock source, otherwise
// CLOCK_MONOTONIC nanoseconds.
std::uint64_t MonotonicClock();

struct RandomSource {
    std::uint32_t state = 0;  // 0 at program start: nothing seeds it
    ClockFn clock = &MonotonicClock;
};

// If reseedCounter == 5: state <- low 32 bits of the clock, counter <- 0.
// state <- state * 134775813 + 1 (mod 2^32); result (state * n) >> 32;
// counter += 1.
inline std::uint32_t NextRandom(RandomSource& rs, std::int32_t& reseedCounter, std::uint32_t n) {
    if (reseedCounter == 5) {
        rs.state = static_cast<std::uint32_t>(rs.clock());
        reseedCounter = 0;
    }
    rs.state = rs.state * 134775813u + 1u;
    const auto r = static_cast<std::uint32_t>((std::uint64_t{rs.state} * n) >> 32);
    ++reseedCounter;
    return r;
}

}  // namespace ovlanta
