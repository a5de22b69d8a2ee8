#pragma once
// Reads a whole regular file into memory, for the picture and clip readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovlanta {

// The file's bytes (fewer when it shrinks while being read). False with the
// reason (the system's message, "not a regular file" or "file is too large")
// when it cannot be opened, is not a regular file, is over maxBytes or a read fails.
// The open does not block, so a FIFO under the file's name cannot hang it.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes, std::string& reason);

}  // namespace ovlanta
