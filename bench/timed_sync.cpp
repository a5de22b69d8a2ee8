/*
 * Wraps the default SQLite VFS in a copy that times every xSync call. TimeSyncs registers the copy
 * as the default, and its Open lays out each file as this layer's header followed by the real
 * layer's file. Every I/O method forwards to the real file; Sync also adds its duration to a
 * shared atomic counter, which SyncMs reads in milliseconds. Only files opened after TimeSyncs,
 * through the copy, are counted.
 */
#include "bench/timed_sync.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>

namespace ovlanta::journal::bench {
namespace {

// The default VFS found by the first TimeSyncs call; every open and every method call forwards to
// it.
sqlite3_vfs* real = nullptr;
sqlite3_vfs timed{};
// Total nanoseconds spent in real syncs across all files. It is atomic because several connections
// may sync at the same time.
std::atomic<long long> syncNs{0};

// The real layer's file lies right behind this header.
struct File {
    sqlite3_file base;
    // The real file starts right after base. This holds only for files that Open set up, whose
    // allocation the enlarged szOsFile makes large enough.
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* R(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->Real();
}

int Close(sqlite3_file* f) {
    return R(f)->pMethods->xClose(R(f));
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return R(f)->pMethods->xRead(R(f), p, n, at);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    return R(f)->pMethods->xWrite(R(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return R(f)->pMethods->xTruncate(R(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    // Only the forwarded sync is timed, and a failed sync still adds its time.
    const auto start = std::chrono::steady_clock::now();
    const int rc = R(f)->pMethods->xSync(R(f), flags);
    syncNs += std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return R(f)->pMethods->xFileSize(R(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return R(f)->pMethods->xLock(R(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return R(f)->pMethods->xUnlock(R(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return R(f)->pMethods->xCheckReservedLock(R(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return R(f)->pMethods->xFileControl(R(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return R(f)->pMethods->xSectorSize(R(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return R(f)->pMethods->xDeviceCharacteristics(R(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return R(f)->pMethods->xShmMap(R(f), region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    R(f)->pMethods->xShmBarrier(R(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return R(f)->pMethods->xShmUnmap(R(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
    return R(f)->pMethods->xFetch(R(f), at, n, p);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return R(f)->pMethods->xUnfetch(R(f), at, p);
}

// Version 3 fills every slot through xUnfetch. Each slot forwards unchanged, except Sync.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // Zeroing base leaves pMethods null, so this layer has no methods unless the real open set its
    // own.
    std::memset(&file->base, 0, sizeof file->base);
    const int rc = real->xOpen(real, name, file->Real(), flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    if (file->Real()->pMethods != nullptr) file->base.pMethods = &kMethods;
    return rc;
}

}  // namespace

bool TimeSyncs() {
    if (real != nullptr) return true;
    real = sqlite3_vfs_find(nullptr);
    if (real == nullptr || real->iVersion < 1) return false;
    // Copying the real VFS keeps all its other methods. Only the name, the per-file size, the list
    // link and xOpen differ.
    timed = *real;
    timed.zName = "ovlanta-timed-sync";
    // Each file SQLite allocates for this VFS holds the header first and then the real layer's
    // file.
    timed.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    timed.pNext = nullptr;
    timed.xOpen = Open;
    // The 1 makes this VFS the default, so databases opened later without naming a VFS go through
    // it.
    return sqlite3_vfs_register(&timed, 1) == SQLITE_OK;
}

// Reads the running total; the difference between two calls gives the sync time of what ran in
// between.
double SyncMs() {
    return static_cast<double>(syncNs.load()) / 1e6;
}

}  // namespace ovlanta::journal::bench
