#include "tests/ui/program_fixture.h"

#include <QFile>

#include "ui/kit/window_place.h"

namespace ovlanta::test {

void ProgramTest::init() {
    // Each test's windows open where the program puts them, not where an
    // earlier test left them.
    QFile::remove(WindowPlacesFile());
    if (data_ == DataFolder::Fresh) home_ = std::make_unique<DataHome>();
    deck_ = std::make_unique<TempDeck>();
    program_ = std::make_unique<Program>();
    Prepare();
}

void ProgramTest::cleanup() {
    program_.reset();
    deck_.reset();
    home_.reset();
}

}  // namespace ovlanta::test
