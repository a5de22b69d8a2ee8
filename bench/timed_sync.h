#pragma once
// The time SQLite spends making writes durable (its file syncs), kept apart
// from the rest of a write: a file system layer put in front of SQLite's own
// for this process, which passes every call through and times the syncs.
namespace ovlanta::journal::bench {

// Puts the timing layer in as SQLite's default; before any journal opens.
// False when SQLite has no default layer to wrap.
bool TimeSyncs();
// Milliseconds spent in syncs since the layer was put in.
double SyncMs();

}  // namespace ovlanta::journal::bench
