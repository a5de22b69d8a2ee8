// The journal's backup at 10,000 entries as a keen reader writes them
// (22 cards, ~14 KB each, ~140 MB of backup) and at 100,000 small ones:
// import and export, each in a fresh process of its own so that its peak
// resident memory (ru_maxrss) is its own. Then two hostile files that must
// be refused at once: 20 MB of zero bytes and one object of 200,000 keys.
// Prints the figures; the targets are peak memory under 200 MB at 100,000
// entries and the hostile files refused in well under a second.
//   usage: ovlanta_backup_bench [folder]   (a temporary folder by default)
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "bench/journal_fill.h"
#include "journal/backup_format.h"
#include "journal/journal.h"

namespace {

using namespace ovlanta::journal;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The child's side: one import or export, its result on stdout.
int Child(const std::string& what, const std::string& journal, const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    Result<Store> store = Store::Open(journal, true);
    if (!store) return 3;
    if (what == "import") {
        Result<std::int64_t> added = store->ImportBackup(file);
        std::printf("%.3f %s\n", Seconds(start),
                    added ? std::to_string(*added).c_str() : added.failure().detail.c_str());
    } else {
        Status written = store->ExportBackup(file);
        std::printf("%.3f %s\n", Seconds(start), written ? "ok" : written.failure().detail.c_str());
    }
    return 0;
}

// Runs this program as a child doing one step; prints its time and peak memory.
void Step(const char* self, const char* label, const std::string& what, const std::string& journal,
          const std::string& file) {
    int out[2];
    if (pipe(out) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(self, self, "--child", what.c_str(), journal.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    char line[512] = {};
    const ssize_t n = read(out[0], line, sizeof line - 1);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (n > 0 && line[n - 1] == '\n') line[n - 1] = 0;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    char* result = std::strchr(line, ' ');
    if (result != nullptr) *result++ = 0;
    std::printf("%-34s %7s s, peak RSS %6.1f MB, file %7.1f MB: %s\n", label, line,
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                ec ? 0.0 : static_cast<double>(bytes) / 1048576.0, result ? result : "");
    std::fflush(stdout);
}

// A backup of n entries written in pieces, never whole in memory.
bool WriteBackupFile(const std::string& path, int n, bool big) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::mt19937 random(3);
    std::string chunk = BackupHead();
    for (int i = 0; i < n; ++i) {
        Entry e;
        if (big) {
            e = bench::MakeEntry(random, i);
        } else {
            e.createdUnix = 1'600'000'000 + i;
            e.spreadType = 5 + i % 5;
            e.spreadCaption = "Расклад";
            e.question = "Вопрос номер " + std::to_string(i);
            e.cards = {{1, 1 + i % 22}, {2, 1 + (i + 7) % 22}};
            e.reading = "Короткое толкование расклада.";
        }
        char uid[33];
        std::snprintf(uid, sizeof uid, "%032x", i + 1);
        e.uid = uid;
        e.updatedUnix = e.createdUnix;
        if (i > 0) chunk += ",\n";
        AppendBackupEntry(chunk, e);
        if (chunk.size() > (1 << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            chunk.clear();
        }
    }
    chunk += BackupTail();
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3], argv[4]);
    std::string dir;
    if (argc > 1) {
        dir = argv[1];
    } else {
        std::string templ =
            (std::filesystem::temp_directory_path() / "ovlanta-backup-bench-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) return 2;
        dir = templ;
    }
    const char* self = "/proc/self/exe";
    char exe[4096] = {};
    if (readlink(self, exe, sizeof exe - 1) <= 0) return 2;

    for (const auto& [n, big] : {std::pair{10'000, true}, std::pair{100'000, false}}) {
        const std::string tag = std::to_string(n) + (big ? " full" : " small");
        const std::string source = dir + "/source-" + std::to_string(n) + ".json";
        const std::string journal = dir + "/journal-" + std::to_string(n) + ".sqlite";
        const std::string copy = dir + "/copy-" + std::to_string(n) + ".json";
        if (!WriteBackupFile(source, n, big)) return 2;
        Step(exe, ("import " + tag).c_str(), "import", journal, source);
        Step(exe, ("export " + tag).c_str(), "export", journal, copy);
        std::filesystem::remove(source);
        std::filesystem::remove(copy);
        std::filesystem::remove(journal);
    }

    // Hostile files, into an empty journal.
    const std::string journal = dir + "/hostile.sqlite";
    const std::string zeros = dir + "/zeros.json";
    {
        FILE* out = std::fopen(zeros.c_str(), "wb");
        const std::string block(1 << 20, '\0');
        for (int i = 0; i < 20; ++i) std::fwrite(block.data(), 1, block.size(), out);
        std::fclose(out);
    }
    Step(exe, "import 20 MB of zero bytes", "import", journal, zeros);
    const std::string keys = dir + "/keys.json";
    {
        std::string text = "{\"format\":\"ovlanta-journal\",\"entries\":[{";
        for (int i = 0; i < 200'000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        text += "}]}";
        FILE* out = std::fopen(keys.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    Step(exe, "import an object of 200,000 keys", "import", journal, keys);
    if (argc <= 1) std::filesystem::remove_all(dir);
    return 0;
}
