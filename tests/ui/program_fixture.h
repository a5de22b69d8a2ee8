#pragma once
// The set-up most window test classes share: before each test a fresh deck
// as the working directory and the program started on it, as a user starts
// it; after the test both are gone, the program first.
#include <QObject>
#include <QString>
#include <memory>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/test_deck.h"

namespace ovlanta::test {

// Where the journal lives: a fresh data folder for each test, for the
// classes that save readings, or the one the run was started with.
enum class DataFolder { AsStarted, Fresh };

class ProgramTest : public QObject {
    Q_OBJECT

  protected:
    explicit ProgramTest(DataFolder data = DataFolder::AsStarted) : data_(data) {}

    // Runs before each test, once the program is up.
    virtual void Prepare() {}
    QString DeckPath() const { return test::DeckPath(*deck_); }

    // A test may close the program and start it again on the same deck
    // and data folder.
    std::unique_ptr<DataHome> home_;
    std::unique_ptr<TempDeck> deck_;
    std::unique_ptr<Program> program_;

  private slots:
    void init();
    void cleanup();

  private:
    DataFolder data_;
};

}  // namespace ovlanta::test
