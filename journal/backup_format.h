#pragma once
// The pieces of the backup writer the store streams a journal through.
#include <cstddef>
#include <string>

#include "journal/journal.h"

namespace ovlanta::journal {

// A backup larger than this is refused before it is read.
inline constexpr std::size_t kMaxBackupBytes = std::size_t{512} << 20;

std::string BackupHead();
void AppendBackupEntry(std::string& out, const Entry& entry);
std::string BackupTail();

}  // namespace ovlanta::journal
