/*
 * Test helpers for the spread. They write deck text files in Windows-1251 into the temporary
 * directory and supply the titles, rule and line lists used to spell out expected readings. The
 * fixture builds each spread through NewSpread on a RecordingView, wired to the test clock and
 * starting with an empty call record. The LastFaceShown, LastPlaceShown and TakeCalls helpers then
 * read that record.
 */
#include "tests/engine/spread_fixture.h"

#include "deckformat/card_files.h"

namespace ovlanta::test {

std::string Cp1251Text(int card, int type) {
    // "Карта n, тип t" CR LF "строка 2" CR LF
    return "\xCA\xE0\xF0\xF2\xE0 " + std::to_string(card) + ", \xF2\xE8\xEF " +
           std::to_string(type) + "\r\n\xF1\xF2\xF0\xEE\xEA\xE0 2\r\n";
}

// The same two lines as Cp1251Text, in UTF-8, as the reading should show them after conversion.
std::vector<std::string> Utf8Lines(int card, int type) {
    return {"Карта " + std::to_string(card) + ", тип " + std::to_string(type), "строка 2"};
}

void WriteDeckTexts(std::initializer_list<int> types) {
    for (int t : types) {
        for (int n = 1; n <= kCardCount; ++n) {
            WriteFile("text/txt_" + std::to_string(n) + "_" + std::to_string(t) + ".txt",
                      Cp1251Text(n, t));
        }
    }
}

// Every card gets the same content, so a test can predict the entry without knowing which card is
// drawn.
void WriteDeckTexts(int type, std::string_view content) {
    for (int n = 1; n <= kCardCount; ++n) {
        WriteFile("text/txt_" + std::to_string(n) + "_" + std::to_string(type) + ".txt", content);
    }
}

// Only the type 9 title ends in CR LF, which Entry and the worked examples rely on; an unknown
// type fails the test and yields an empty title.
std::string Title(int type) {
    switch (type) {
        case 5:
            return "Расклад на ситуацию";
        case 6:
            return "Расклад на личность";
        case 7:
            return "Расклад на отношения";
        case 8:
            return "Расклад на \"да\" или \"нет\"";
        case 9:
            return "Расклад самостоятельный\r\n";
    }
    ADD_FAILURE() << "no title for type " << type;
    return {};
}

std::string Rule() {
    return std::string(48, '=');
}

void SpreadTest::SetUp() {
    TempDirTest::SetUp();
    NewSpread();
}

// The spread goes before the view it was constructed on.
void SpreadTest::TearDown() {
    spread.reset();
    view.reset();
    TempDirTest::TearDown();
}

// The old spread is dropped before the view is replaced. The clock is restarted at 1 and handed to
// the spread's random source before Create and Activate.
void SpreadTest::NewSpread(std::chrono::milliseconds pause) {
    spread.reset();
    view = std::make_unique<RecordingView>();
    spread = std::make_unique<Spread>(*view, pause);
    ResetTestClock(1);
    spread->State().Random.clock = &TestClock;
    spread->Create();
    spread->Activate();
    view->calls.clear();
}

// Searches backward through the recorded calls for the latest Place call. It returns 0 when there
// is none or when its picture names no small face.
int SpreadTest::LastFaceShown() const {
    for (auto it = view->calls.rbegin(); it != view->calls.rend(); ++it) {
        if (it->kind == ViewCall::Place) return CardOfSmallFaceName(it->text).value_or(0);
    }
    return 0;
}

int SpreadTest::LastPlaceShown() const {
    for (auto it = view->calls.rbegin(); it != view->calls.rend(); ++it) {
        if (it->kind == ViewCall::Place) return it->number;
    }
    return 0;
}

std::vector<ViewCall> SpreadTest::TakeCalls() {
    std::vector<ViewCall> calls;
    calls.swap(view->calls);
    return calls;
}

// Each place is blanked in order, then come a Clear call, the blank large picture, Start enabled
// and Stop disabled.
std::vector<ViewCall> ResetCalls() {
    std::vector<ViewCall> calls;
    for (int n = 1; n <= kCardCount; ++n)
        calls.push_back({ViewCall::Place, n, "card\\0000.jpg", {}, false});
    calls.push_back({ViewCall::Clear, 0, {}, {}, false});
    calls.push_back({ViewCall::Large, 0, "card\\00000.jpg", {}, false});
    calls.push_back({ViewCall::Start, 0, {}, {}, true});
    calls.push_back({ViewCall::Stop, 0, {}, {}, false});
    return calls;
}

}  // namespace ovlanta::test
