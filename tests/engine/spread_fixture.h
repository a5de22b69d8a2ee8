#pragma once
// A spread on a recording view in a temporary working directory with a deck of
// interpretation texts written by the test.
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/spread.h"
#include "tests/engine/test_support.h"

namespace ovlanta::test {

// Default file content of card n for type t: two Windows-1251 lines
// "Карта n, тип t" and "строка 2", each ended by CR LF.
std::string Cp1251Text(int card, int type);
std::vector<std::string> Utf8Lines(int card, int type);

// Writes text\txt_n_t.txt for every card and each of the types.
void WriteDeckTexts(std::initializer_list<int> types);
void WriteDeckTexts(int type, std::string_view content);

// Title of each type as the reading shows it.
std::string Title(int type);
std::string Rule();

class SpreadTest : public TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Fresh spread on a fresh view, created and activated, calls forgotten.
    void NewSpread(std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // The card of the last small face shown on a place by the last command, or 0.
    int LastFaceShown() const;
    int LastPlaceShown() const;
    std::vector<ViewCall> TakeCalls();

    std::unique_ptr<RecordingView> view;
    std::unique_ptr<Spread> spread;
};

// The calls a reset makes, in order.
std::vector<ViewCall> ResetCalls();

}  // namespace ovlanta::test
