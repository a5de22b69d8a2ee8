// Other programs at the same journal: a save killed at any moment loses
// nothing reported saved, and two programs saving at once both succeed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

// A journal_save_loop child whose standard output the test reads.
class SaveLoop {
  public:
    SaveLoop(const std::string& journal, int count) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            const std::string n = std::to_string(count);
            execl(OVLANTA_SAVE_LOOP, OVLANTA_SAVE_LOOP, journal.c_str(), n.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~SaveLoop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    bool started() const { return pid_ > 0 && out_ >= 0; }
    // Reads what the child has printed so far (non-blocking after the first
    // read when wait is false); returns false at end of output.
    bool Read(std::vector<std::int64_t>& ids) {
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                ids.push_back(std::stoll(line_));
                line_.clear();
            } else {
                line_ += buffer[i];
            }
        }
        return true;
    }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int out() const { return out_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string line_;  // a line not yet ended: a save not yet reported
};

using ProcessesTest = JournalTest;

TEST_F(ProcessesTest, KilledWhileSavingLosesNothingReportedSaved) {
    const std::string path = Path();
    // The kill times come from this seed: OVLANTA_TEST_SEED replays a failed run's.
    const char* given = std::getenv("OVLANTA_TEST_SEED");
    const std::uint32_t seed = given && *given
                                   ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))
                                   : std::random_device{}();
    std::cout << "[ seed     ] OVLANTA_TEST_SEED=" << seed << '\n';
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("OVLANTA_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<std::int64_t> reported;
    for (int round = 0; round < 6; ++round) {
        SaveLoop loop(path, 0);
        ASSERT_TRUE(loop.started());
        // Let it run a random while, reading its reports, then kill it
        // wherever it happens to be.
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(std::uniform_int_distribution(20, 400)(random));
        fcntl(loop.out(), F_SETFL, O_NONBLOCK);
        while (std::chrono::steady_clock::now() < until) {
            loop.Read(reported);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        loop.Kill();
        // Reports written before the kill are still in the pipe.
        fcntl(loop.out(), F_SETFL, 0);
        while (loop.Read(reported)) {
        }
    }
    ASSERT_GT(reported.size(), 6u) << "the loop barely saved anything";
    // Recovery from the log happens on the next open.
    Store store = OpenOrDie(path, false);
    EXPECT_EQ(RawQueryText(path, "PRAGMA integrity_check"), "ok");
    for (const std::int64_t id : reported) EXPECT_TRUE(store.Load(id)) << "lost entry " << id;
    // The search index agrees with the entries it indexes.
    EXPECT_EQ(RawQueryText(
                  path, "SELECT count(*) FROM entry_words WHERE entry_words MATCH '\"запись\"*'"),
              std::to_string(store.Count({}).value()));
    RawExec(path, "INSERT INTO entry_words(entry_words, rank) VALUES('integrity-check', 1)");
}

TEST_F(ProcessesTest, TwoProgramsSavingAtOnceBothSucceed) {
    const std::string path = Path();
    { OpenOrDie(path); }
    constexpr int kEach = 60;
    SaveLoop a(path, kEach);
    SaveLoop b(path, kEach);
    ASSERT_TRUE(a.started() && b.started());
    std::vector<std::int64_t> idsA;
    std::vector<std::int64_t> idsB;
    while (a.Read(idsA)) {
    }
    while (b.Read(idsB)) {
    }
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_EQ(idsA.size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(idsB.size(), static_cast<std::size_t>(kEach));
    Store store = OpenOrDie(path, false);
    EXPECT_EQ(store.Count({}).value(), 2 * kEach);
    EXPECT_EQ(RawQueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST_F(ProcessesTest, TwoConnectionsCreatingAtOnceShareOneJournal) {
    // Two first saves racing to make the journal: one file, both entries.
    const std::string path = Path("new/ovlanta/journal.sqlite");
    SaveLoop a(path, 3);
    SaveLoop b(path, 3);
    std::vector<std::int64_t> ids;
    while (a.Read(ids)) {
    }
    while (b.Read(ids)) {
    }
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_EQ(ids.size(), 6u);
    Store store = OpenOrDie(path, false);
    EXPECT_EQ(store.Count({}).value(), 6);
}

}  // namespace
}  // namespace ovlanta::journal::test
