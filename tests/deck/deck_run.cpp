/*
 * Helpers for the deck tests. They make a scratch folder, run the generator executable through the
 * shell with its standard error captured in a file, read and write files as raw bytes, list the
 * text file names the generator is expected to write, and convert Windows-1251 back to UTF-8
 * strictly. A test usually calls MakeTempDir, then RunGenerator into that folder, then ReadBytes
 * on what it wrote and Cp1251ToUtf8Strict on the texts.
 */
#include "tests/deck/deck_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "deckformat/card_files.h"
#include "media/text_codec.h"

namespace deck_test {

fs::path SourceDir() {
    return fs::path(OVLANTA_SOURCE_DIR);
}

fs::path MakeTempDir(const std::string& tag) {
    std::random_device rd;
    // The pid keeps parallel test processes apart. create_directory returns false when the name
    // already exists, so a clash draws another random suffix, up to 100 tries; other filesystem
    // errors throw from create_directory.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path dir =
            fs::temp_directory_path() / ("ovlanta-deck-" + tag + "-" + std::to_string(getpid()) +
                                         "-" + std::to_string(rd() % 1000000));
        if (fs::create_directory(dir)) return dir;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // Binary mode reads every byte as stored, with CR LF left untouched.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after writing, so a file that could not be opened fails here too.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

RunResult RunGenerator(const fs::path& out, const fs::path& texts, const fs::path& help) {
    // The log sits beside the output, for example /tmp/x/deck gives /tmp/x/deck.stderr.
    const fs::path log = out.parent_path() / (out.filename().string() + ".stderr");
    std::string cmd = std::string("QT_QPA_PLATFORM=offscreen '") + OVLANTA_DECK_EXE + "' --out '" +
                      out.string() + "' --texts '" + texts.string() + "'";
    if (!help.empty()) cmd += " --help '" + help.string() + "'";
    cmd += " 2> '" + log.string() + "'";
    const int status = std::system(cmd.c_str());
    RunResult r;
    // A child ended by a signal has no exit status and counts as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.errors = fs::exists(log) ? ReadBytes(log) : std::string();
    // Removed so the output's folder keeps only what the generator wrote.
    fs::remove(log);
    return r;
}

std::vector<std::string> TextFileNames() {
    std::vector<std::string> names;
    // Card-major order, for example card 1 gives txt_1_5.txt first when kFirstSpreadType is 5.
    for (int n = 1; n <= ovlanta::kCardCount; ++n)
        for (int t = ovlanta::kFirstSpreadType; t <= ovlanta::kLastSpreadType; ++t)
            names.push_back("txt_" + std::to_string(n) + "_" + std::to_string(t) + ".txt");
    return names;
}

bool Cp1251ToUtf8Strict(const std::string& cp1251, std::string& utf8, std::string& error) {
    // The target encoding comes first, then the source.
    ovlanta::TextConverter converter("UTF-8", "CP1251");
    if (!converter.ok()) {
        error = "iconv cannot convert from CP1251 to UTF-8 on this system";
        return false;
    }
    utf8.clear();
    std::size_t stoppedAt = 0;
    // Any nonzero return is a failure, and stoppedAt is the byte offset it reports.
    if (converter.Append(cp1251, utf8, stoppedAt) != 0) {
        error = "byte " + std::to_string(stoppedAt) + " has no meaning in Windows-1251";
        return false;
    }
    return true;
}

}  // namespace deck_test
