#include "tests/ui/program_fixture.h"

namespace ovlanta::test {

void ProgramTest::init() {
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
