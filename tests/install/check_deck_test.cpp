// The deck checker on the generated sample deck and on copies of it with one
// fault each: the exit status and the one file the report must name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/install/deck_copy.h"

namespace fs = std::filesystem;
using deck_test::CheckerRun;
using deck_test::RunChecker;
using deck_test::ScratchDir;

namespace {

// One problem line of the checker's report, as split by ProblemLines.
struct ReportLine {
    bool warning = false;
    std::string file;
    std::string reason;
};

// Case folding for file names, since the upper-cased copies are expected to be reported in lower
// case; each byte goes through unsigned char so tolower gets a valid argument.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Every line but the summary is "[warning: ]FILE: REASON".
std::vector<ReportLine> ProblemLines(const CheckerRun& run) {
    std::vector<ReportLine> result;
    for (const auto& line : run.lines) {
        // Summary lines start with "deck complete" or "deck incomplete" and are left out, so only
        // problem lines remain.
        if (line.rfind("deck complete", 0) == 0 || line.rfind("deck incomplete", 0) == 0) continue;
        ReportLine parsed;
        std::string rest = line;
        if (rest.rfind("warning: ", 0) == 0) {
            parsed.warning = true;
            // Nine is the length of the "warning: " prefix.
            rest = rest.substr(9);
        }
        // Splits at the first ": ", so a reason may itself hold colons; with none found, the whole
        // rest is the file and the reason stays empty.
        const auto colon = rest.find(": ");
        parsed.file = rest.substr(0, colon);
        parsed.reason = colon == std::string::npos ? "" : rest.substr(colon + 2);
        result.push_back(parsed);
    }
    return result;
}

// The whole output, attached to each check as its failure message.
std::string Joined(const CheckerRun& run) {
    std::string all;
    for (const auto& line : run.lines) all += line + "\n";
    return all;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // trunc lets an empty string leave a zero-length file, as EmptyTextOnlyWarns needs.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << file;
}

void Overwrite(const fs::path& file, std::streamoff offset, const std::string& bytes) {
    // Opened for reading and writing so the file keeps its length and only the given bytes change;
    // the file must already exist.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    // ClipFormTypeOverwritten writes at offset 8, where a RIFF file keeps its four-byte form type.
    io.seekp(offset);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(io.good()) << file;
}

// Cuts a file to half its size, rounded down, so a JPEG loses its end.
void Halve(const fs::path& file) {
    fs::resize_file(file, fs::file_size(file) / 2);
}

// Leaves a folder under the name where a file is expected.
void ReplaceWithFolder(const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
}

struct DeckCase {
    const char* name;
    // Turns the fresh copy into the broken deck; it runs once per case, on that case's own copy.
    std::function<void(const fs::path& deck)> breakDeck;
    // Expected exit status: 0 when the deck passes, 1 when something it needs is wrong, as the
    // cases show.
    int exitCode;
    // The one file the report names ("" when it must name none), and a part
    // of the reason it gives.
    std::string file;
    std::string reasonPart;
    // Set only for problems the checker reports as warnings, which leave the exit status at 0.
    bool warning = false;
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const DeckCase& c, std::ostream* os) {
    *os << c.name;
}

const fs::path kSampleDeck = OVLANTA_DECK_DIR;

class CheckDeckCase : public testing::TestWithParam<DeckCase> {};

TEST_P(CheckDeckCase, NamesTheBrokenFile) {
    const DeckCase& c = GetParam();
    // Without the sample deck the case stops here with a clear message instead of a report naming
    // every file as missing.
    ASSERT_TRUE(fs::is_regular_file(kSampleDeck / "svecha.avi"))
        << "no sample deck in " << kSampleDeck;
    ScratchDir scratch;
    const fs::path deck = scratch.path() / "deck";
    // Each case works on its own copy, so breakDeck never touches the sample.
    fs::copy(kSampleDeck, deck, fs::copy_options::recursive);
    c.breakDeck(deck);

    const CheckerRun run = RunChecker({deck.string()});
    const std::string output = Joined(run);
    EXPECT_EQ(run.exitCode, c.exitCode) << output;
    const auto problems = ProblemLines(run);
    if (c.file.empty()) {
        EXPECT_TRUE(problems.empty()) << output;
        // A clean deck must end with the summary "deck complete"; rfind from position 0 is a
        // starts-with test.
        EXPECT_EQ(run.lines.back().rfind("deck complete", 0), 0u) << output;
        return;
    }
    // Exactly one problem line, so a break that drags other files into the report fails.
    ASSERT_EQ(problems.size(), 1u) << output;
    EXPECT_EQ(Lower(problems[0].file), Lower(c.file)) << output;
    EXPECT_EQ(problems[0].warning, c.warning) << output;
    // An empty reasonPart is found at position 0 and so matches any reason.
    EXPECT_NE(problems[0].reason.find(c.reasonPart), std::string::npos) << output;
}

const DeckCase kDeckCases[] = {
    {"SampleDeck", [](const fs::path&) {}, 0, "", ""},
    {"MissingSmallFace", [](const fs::path& d) { fs::remove(d / "card/05.jpg"); }, 1, "card/05.jpg",
     ""},
    {"LargeFaceInSmallPlace",
     [](const fs::path& d) {
         // Writes a large face under the name of a small one; the reason must quote the size
         // found, 150x272.
         fs::copy_file(d / "card/10.jpg", d / "card/010.jpg", fs::copy_options::overwrite_existing);
     },
     1, "card/010.jpg", "150x272"},
    {"SmallBackInLargePlace",
     [](const fs::path& d) {
         // The reverse: a small back under the large back's name, reported as 75x136.
         fs::copy_file(d / "card/0000.jpg", d / "card/00000.jpg",
                       fs::copy_options::overwrite_existing);
     },
     1, "card/00000.jpg", "75x136"},
    {"TruncatedJpeg", [](const fs::path& d) { Halve(d / "card/12.jpg"); }, 1, "card/12.jpg", ""},
    {"TextNotJpeg", [](const fs::path& d) { WriteBytes(d / "card/022.jpg", "not a picture\r\n"); },
     1, "card/022.jpg", ""},
    {"MissingText", [](const fs::path& d) { fs::remove(d / "text/txt_7_6.txt"); }, 1,
     "text/txt_7_6.txt", ""},
    {"TextIsFolder", [](const fs::path& d) { ReplaceWithFolder(d / "text/txt_22_9.txt"); }, 1,
     "text/txt_22_9.txt", ""},
    {"EmptyTextOnlyWarns", [](const fs::path& d) { WriteBytes(d / "text/txt_1_5.txt", ""); }, 0,
     "text/txt_1_5.txt", "", true},
    {"MissingClip", [](const fs::path& d) { fs::remove(d / "svecha.avi"); }, 1, "svecha.avi", ""},
    {"ClipFormTypeOverwritten", [](const fs::path& d) { Overwrite(d / "svecha.avi", 8, "JUNK"); },
     1, "svecha.avi", ""},
    {"TruncatedClip", [](const fs::path& d) { fs::resize_file(d / "svecha.avi", 200); }, 1,
     "svecha.avi", ""},
    {"MissingHelpDocument", [](const fs::path& d) { fs::remove(d / "Help/rasklad.chm"); }, 1,
     "Help/rasklad.chm", ""},
    {"HelpDocumentIsFolder", [](const fs::path& d) { ReplaceWithFolder(d / "Help/help.chm"); }, 1,
     "Help/help.chm", ""},
    {"HelpDocumentNotChm",
     [](const fs::path& d) {
         // Longer than a CHM header, so it is judged by its signature.
         WriteBytes(d / "Help/hlp.chm", "<html><body>" + std::string(200, 'x') + "</body></html>");
     },
     1, "Help/hlp.chm", "not a CHM"},
    // The signature alone: the program refuses it as too short, and so does the checker.
    {"HelpDocumentOnlySignature",
     [](const fs::path& d) { WriteBytes(d / "Help/help.chm", "ITSF"); }, 1, "Help/help.chm",
     "too short"},
    // Of a type 9 text the program reads the first line alone, whatever follows it.
    {"Type9TextLongAfterItsFirstLine",
     [](const fs::path& d) {
         // The same bytes as the type 5 case below: after the first line come 300 KiB of filler,
         // which must not count against a type 9 text.
         WriteBytes(d / "text/txt_3_9.txt", "\xC8\xEC\xEF\r\n" + std::string(300 * 1024, 'x'));
     },
     0, "", ""},
    {"Type5TextOverTheLimit",
     [](const fs::path& d) {
         // For type 5 the whole file counts, so the 300 KiB of filler put it over the limit and
         // the reason says "too large".
         WriteBytes(d / "text/txt_3_5.txt", "\xC8\xEC\xEF\r\n" + std::string(300 * 1024, 'x'));
     },
     1, "text/txt_3_5.txt", "too large"},
    // Notepad's "Unicode": UTF-16 with a byte order mark is text, not undefined bytes.
    {"Utf16Text",
     [](const fs::path& d) {
         // The length is given explicitly so that all eight bytes are written: the two-byte order
         // mark and three UTF-16 units.
         WriteBytes(d / "text/txt_4_6.txt", std::string("\xFF\xFE\x1C\x04\x38\x04\x40\x04", 8));
     },
     0, "", ""},
    // Twins ("@2x") may be missing; one that is there must load at twice the size.
    {"MissingTwin", [](const fs::path& d) { fs::remove(d / "card/7@2x.jpg"); }, 0, "", ""},
    {"NoTwinsAtAll",
     [](const fs::path& d) {
         // Removes every file whose name holds "@2x", leaving only the plain faces and backs.
         for (const auto& e : fs::directory_iterator(d / "card"))
             if (e.path().filename().string().find("@2x") != std::string::npos) fs::remove(e);
     },
     0, "", ""},
    {"LargeTwinAtOneX",
     [](const fs::path& d) {
         // A 1x face copied as its own twin: the twin should be 150x272 doubled, 300x544.
         fs::copy_file(d / "card/5.jpg", d / "card/5@2x.jpg", fs::copy_options::overwrite_existing);
     },
     1, "card/5@2x.jpg", "is 150x272, should be 300x544"},
    {"SmallTwinAtOneX",
     [](const fs::path& d) {
         // The same for a small face: 75x136 doubled is 150x272.
         fs::copy_file(d / "card/03.jpg", d / "card/03@2x.jpg",
                       fs::copy_options::overwrite_existing);
     },
     1, "card/03@2x.jpg", "is 75x136, should be 150x272"},
    {"TruncatedBackTwin", [](const fs::path& d) { Halve(d / "card/00000@2x.jpg"); }, 1,
     "card/00000@2x.jpg", ""},
    {"TwinNotJpeg",
     [](const fs::path& d) { WriteBytes(d / "card/0000@2x.jpg", "not a picture\r\n"); }, 1,
     "card/0000@2x.jpg", ""},
    {"TwinIsFolder", [](const fs::path& d) { ReplaceWithFolder(d / "card/15@2x.jpg"); }, 1,
     "card/15@2x.jpg", ""},
    {"UpperCaseCopy", [](const fs::path& d) { deck_test::UpperCaseTree(d); }, 0, "", ""},
    {"UpperCaseCopyTruncatedTwin",
     [](const fs::path& d) {
         deck_test::UpperCaseTree(d);
         Halve(d / "CARD/09@2X.JPG");
     },
     1, "card/09@2x.jpg", ""},
    {"UpperCaseCopyMissingFace",
     [](const fs::path& d) {
         deck_test::UpperCaseTree(d);
         // A face removed from the upper-cased copy must be named in the same lower-case spelling
         // as in an ordinary deck.
         fs::remove(d / "CARD/07.JPG");
     },
     1, "card/07.jpg", ""},
};

INSTANTIATE_TEST_SUITE_P(Faults, CheckDeckCase, testing::ValuesIn(kDeckCases),
                         [](const testing::TestParamInfo<DeckCase>& info) {
                             // The case name becomes the test name.
                             return info.param.name;
                         });

// An empty folder: every file of the deck is reported, each exactly once, and
// no missing twin is.
TEST(CheckDeck, EmptyFolderNamesEveryDeckFile) {
    ScratchDir scratch;
    // An empty scratch folder stands for a deck with nothing in it.
    const CheckerRun run = RunChecker({scratch.path().string()});
    EXPECT_EQ(run.exitCode, 1);

    // Every file the deck must have, kept as a multiset so that a name reported twice shows up as
    // a difference.
    std::multiset<std::string> expected = {
        "card/0000.jpg",        "card/00000.jpg",   "svecha.avi",  "Help/help.chm",
        "Help/azbuka_taro.chm", "Help/rasklad.chm", "Help/hlp.chm"};
    // For each n from 1 to 22: a small face "0n", a large face "n" and texts of types 5 through 9;
    // with the seven fixed files that makes 7 + 22 × 7 = 161 names, and no "@2x" twin, since twins
    // may be missing.
    for (int n = 1; n <= 22; ++n) {
        expected.insert("card/0" + std::to_string(n) + ".jpg");
        expected.insert("card/" + std::to_string(n) + ".jpg");
        for (int t = 5; t <= 9; ++t) {
            expected.insert("text/txt_" + std::to_string(n) + "_" + std::to_string(t) + ".txt");
        }
    }
    std::multiset<std::string> named;
    for (const auto& line : ProblemLines(run)) {
        // A missing file is an error, never a warning.
        EXPECT_FALSE(line.warning) << line.file;
        named.insert(line.file);
    }
    EXPECT_EQ(named, expected) << Joined(run);
}

struct UsageCase {
    const char* name;
    // Each element reaches the checker as one separate word.
    std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckDeckUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CheckDeckUsage, ExitsWithUsageStatus) {
    const CheckerRun run = RunChecker(GetParam().args);
    // Exit status 2 marks a usage error, apart from 1 for an incomplete deck.
    EXPECT_EQ(run.exitCode, 2) << Joined(run);
    // Nothing was checked, so no summary.
    const std::string output = Joined(run);
    EXPECT_EQ(output.find("deck complete"), std::string::npos) << output;
    EXPECT_EQ(output.find("deck incomplete"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(BadArguments, CheckDeckUsage,
                         testing::Values(UsageCase{"TwoFolders", {"/tmp", "/tmp"}},
                                         UsageCase{"UnknownOption", {"--deck"}},
                                         UsageCase{"NoSuchFolder", {"/nonexistent/ovlanta-deck"}}),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             return info.param.name;
                         });

// Without an argument the working directory is the deck, as for the program.
TEST(CheckDeck, DefaultsToWorkingDirectory) {
    ASSERT_TRUE(fs::is_directory(kSampleDeck));
    ScratchDir scratch;
    const fs::path previous = fs::current_path();
    // The checker inherits the working directory through popen, so switching it here decides what
    // a run without arguments checks.
    fs::current_path(scratch.path());
    const CheckerRun inEmpty = RunChecker({});
    fs::current_path(kSampleDeck);
    const CheckerRun inDeck = RunChecker({});
    // Restored before any check, so later tests run in the directory they started in.
    fs::current_path(previous);
    EXPECT_EQ(inEmpty.exitCode, 1) << Joined(inEmpty);
    EXPECT_EQ(inDeck.exitCode, 0) << Joined(inDeck);
}

}  // namespace
