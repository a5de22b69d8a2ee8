#include "engine/random_source.h"

#include <time.h>

namespace ovlanta {

std::uint64_t MonotonicClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace ovlanta
