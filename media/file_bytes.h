#pragma once
// Whole files in and out: the one reader of regular files (pictures, the clip
// and the interpretation texts) and the writer of files outside Qt, which writes
// them whole or not at all.
#include <sys/types.h>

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

// The folder path is in: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// A file written beside its target under a temporary name and put in place
// by Commit() only once it is whole and on disk, so the target never stands
// for a half-written file and survives a crash once Commit() succeeds. A
// writer destroyed without a successful Commit() removes its temporary.
// Failures are kept as the first errno, in Error().
class SafeFile {
  public:
    // Replace renames over an existing target; Keep links the file in place
    // and leaves an existing target alone (Commit() then fails with EEXIST).
    enum class Existing { Replace, Keep };

    // Opens the temporary, with mode less the umask.
    explicit SafeFile(std::string target, mode_t mode = 0600,
                      Existing existing = Existing::Replace);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Appends bytes to the temporary; false after any failure.
    bool Write(std::string_view bytes);
    // Syncs the file, puts it in place and syncs its folder.
    bool Commit();

    int Error() const { return error_; }
    // For writers that must open the file by name themselves (SQLite).
    const std::string& TempPath() const { return temp_; }

  private:
    bool Fail(int error);

    std::string target_;
    std::string temp_;
    Existing existing_;
    int fd_ = -1;
    int error_ = 0;
    bool placed_ = false;
};

// Writes bytes to path through a SafeFile, replacing the file; the new file
// gets 0666 less the umask. False when it cannot be written, with the old
// file left as it was.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace ovlanta
