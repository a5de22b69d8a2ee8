#include "engine/shuffle_worker.h"

#include <thread>

#include "engine/shuffle.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ovlanta {
namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

void ShuffleWorker(SpreadState& s) {
    // At least one whole pass before looking at the flag: a draw must never
    // find an arrangement no pass has finished.
    do {
        ShuffleArrangement(s);
        s.ArrangementReady = true;
    } while (!s.StopRequested.load(std::memory_order_acquire));
    s.WorkerIdle.store(1, std::memory_order_release);
}

void StartWorker(SpreadState& s) {
    // Both flags are cleared before the thread exists, so a Stop right after
    // Start waits for this worker rather than trusting the previous one's flag.
    s.StopRequested.store(0, std::memory_order_relaxed);
    s.WorkerIdle.store(0, std::memory_order_relaxed);
    s.Worker = std::thread(ShuffleWorker, std::ref(s));
}

void StopWorker(SpreadState& s) {
    if (!s.Worker.joinable()) return;
    s.StopRequested.store(1, std::memory_order_release);
    // The wait is at most the rest of one pass. Yield now and then so a worker
    // that lost its processor on a busy machine gets it back.
    for (unsigned spins = 1; !s.WorkerIdle.load(std::memory_order_acquire); ++spins) {
        CpuRelax();
        if (spins % 1024 == 0) std::this_thread::yield();
    }
    s.Worker.join();
}

bool WorkerRunning(const SpreadState& s) {
    return s.Worker.joinable();
}

}  // namespace ovlanta
