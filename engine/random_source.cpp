#include "engine/random_source.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace ovlanta {
namespace {

std::uint64_t ClockGettimeNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

#if defined(__x86_64__)
// The kernel keeps "tsc" as its clock source only while it finds the counter
// invariant and synchronised across processors, i.e. monotonic for us too.
bool KernelTrustsTsc() {
    std::FILE* f =
        std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
    if (!f) return false;
    char name[32] = {};
    const bool read = std::fgets(name, sizeof name, f) != nullptr;
    std::fclose(f);
    return read && std::strncmp(name, "tsc", 3) == 0 && (name[3] == '\n' || name[3] == '\0');
}
#endif

}  // namespace

std::uint64_t MonotonicClock() {
#if defined(__x86_64__)
    // The shuffle reseeds about 16 times a pass; a vDSO clock_gettime costs
    // more than the rest of the pass, the time stamp counter a fraction of it.
    static const bool useTsc = KernelTrustsTsc();
    if (useTsc) return __rdtsc();
#endif
    return ClockGettimeNanoseconds();
}

}  // namespace ovlanta
