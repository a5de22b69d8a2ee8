#pragma once
// Whole files in and out: the one reader of regular files (pictures, the clip
// and the interpretation texts) and the one writer of bytes to a file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta {

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// Why a file could not be read, for callers that word it themselves.
enum class FileFault {
    None,
    NotFound,    // no such file, or a folder on the way is missing
    NoAccess,    // not readable by this user
    NotAFile,    // a folder, a FIFO or a device
    TooLarge,    // more than maxBytes
    NoMemory,    // no memory for its bytes
    ReadFailed,  // an input/output error or any other failure
};

// The file's bytes, read to its end (fewer when it shrinks while being read).
// False with the reason (the system's message, "not a regular file" or "file
// is too large") when it cannot be opened, is not a regular file, holds more
// than maxBytes or a read fails, with its kind in *fault when given. The open
// does not block, so a FIFO under the file's name cannot hang it; a device is
// refused before it is read.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes, std::string& reason,
                     FileFault* fault = nullptr);
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& reason, FileFault* fault = nullptr);

// Like ReadRegularFile, but reads in small pieces and stops as soon as
// enough(bytes read so far) is true, so only the start of a huge file is
// read. "file is too large" when more than maxBytes are read without enough.
bool ReadRegularFileUntil(const std::string& path, std::size_t maxBytes,
                          const std::function<bool(std::string_view)>& enough, std::string& bytes,
                          std::string& reason);

// Writes bytes to path, replacing the file. False when it cannot be written.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace ovlanta
