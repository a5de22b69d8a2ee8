#pragma once
// Help documents in the compiled HTML help format, read through chmlib.
// Before chmlib sees a file, its directory is checked for what would make
// chmlib loop for ever or read past a block (a branch block that leads back
// to itself, entries that run past the used part of their block), and every
// entry chmlib could take for its decompressor's settings, for values it
// does not bound; such files are refused. A compressed block whose stored
// length would overrun chmlib's buffer is not read (the page ends there).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct chmFile;

namespace ovlanta {

class ChmFile {
  public:
    // No object is read past this many bytes: a page of a hundred megabytes
    // is shown cut, not decompressed whole.
    static constexpr std::size_t kMaxObjectBytes = 4u << 20;

    // Opens a regular file (never blocking on a FIFO); null with the reason
    // in error when it is missing, not a CHM or has a broken directory.
    static std::unique_ptr<ChmFile> Open(const std::string& path, std::string& error);
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // From the document's #SYSTEM record, as stored (title and names are
    // in the code page of the document's language, or UTF-8).
    const std::string& Title() const { return title_; }
    const std::string& DefaultTopic() const { return defaultTopic_; }
    const std::string& ContentsFile() const { return contentsFile_; }
    const std::string& IndexFile() const { return indexFile_; }

    // The object at path ("/index.html"; case does not matter), at most
    // maxBytes of it; truncated tells whether it was cut. False when the
    // document has no such object or it cannot be read.
    bool Read(std::string_view path, std::string& bytes, bool* truncated = nullptr,
              std::size_t maxBytes = kMaxObjectBytes);

  private:
    class CompressedBlocks;
    ChmFile(chmFile* handle, int fd);
    void ReadSystem();

    chmFile* handle_;
    int fd_;  // the file chmlib reads, for measuring before it reads
    std::unique_ptr<CompressedBlocks> blocks_;
    std::string title_;
    std::string defaultTopic_;
    std::string contentsFile_;
    std::string indexFile_;
};

// The directory check on the file's bytes alone (for the tests and the fuzz
// target): false with the reason when chmlib must not be given the file.
bool ChmDirectoryIsSafe(int fd, std::string& error);

}  // namespace ovlanta
