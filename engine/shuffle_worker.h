#pragma once
// The background shuffle: one worker thread per Start, stopped by a flag.
#include <chrono>

#include "engine/spread_state.h"

namespace ovlanta {

// The thread routine: completes at least one pass, then passes until
// StopRequested, then raises WorkerIdle (release).
void ShuffleWorker(SpreadState& s);

// Clears StopRequested and WorkerIdle, then starts the worker thread.
// Precondition: no worker is running (s.Worker not joinable).
void StartWorker(SpreadState& s);

// Raises StopRequested, spins until WorkerIdle (acquire), joins the thread.
// Does nothing when no worker runs.
void StopWorker(SpreadState& s);

bool WorkerRunning(const SpreadState& s);

}  // namespace ovlanta
