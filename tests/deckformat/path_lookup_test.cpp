/*
 * Tests ResolvePath. It turns a backslash-separated deck path into a slash-separated path relative
 * to the working directory. Component by component, it matches each name against the entries on
 * disk regardless of letter case. Each test writes files into the temporary directory that
 * TempDirTest provides. It then checks the exact string returned, including the fallback when
 * nothing matches.
 */
#include "deckformat/path_lookup.h"

#include <gtest/gtest.h>

#include "tests/engine/test_support.h"

namespace ovlanta {
namespace {

using PathLookup = test::TempDirTest;

// The file exists under exactly the asked name, so only the separators change, whichever kind is
// given.
TEST_F(PathLookup, ExactPathIsOnlyMappedToSlashes) {
    test::WriteFile("text/txt_1_5.txt", "x");
    EXPECT_EQ(ResolvePath("text\\txt_1_5.txt"), "text/txt_1_5.txt");
    EXPECT_EQ(ResolvePath("text/txt_1_5.txt"), "text/txt_1_5.txt");
}

TEST_F(PathLookup, ComponentsAreFoundWhateverTheirCase) {
    struct Case {
        const char* onDisk;
        const char* asked;
    };
    // Each asked name differs from the disk name only in case, including Cyrillic capitals and the
    // letter Ё.
    const Case cases[] = {
        {"Card/01.JPG", "card\\01.jpg"},
        {"TEXT/TXT_1_5.TXT", "text\\txt_1_5.txt"},
        {"help/Help.chm", "Help\\help.chm"},
        {"Справка/Ёлка.txt", "справка\\ёЛКА.TXT"},
        {"абвгдежзийклмноп/рстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОП\\РСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"SVECHA.avi", "svecha.avi"},
    };
    for (const auto& c : cases) {
        test::WriteFile(c.onDisk, "x");
        EXPECT_EQ(ResolvePath(c.asked), c.onDisk) << c.asked;
    }
}

// Both directories exist, so case-insensitive matching alone would be ambiguous; each asked
// spelling must resolve to its own directory.
TEST_F(PathLookup, ExactComponentWinsOverAnotherCase) {
    test::WriteFile("card/01.jpg", "lower");
    test::WriteFile("CARD/01.jpg", "upper");
    EXPECT_EQ(ResolvePath("CARD\\01.jpg"), "CARD/01.jpg");
    EXPECT_EQ(ResolvePath("card\\01.jpg"), "card/01.jpg");
}

TEST_F(PathLookup, NothingFoundGivesThePlainlyMappedPath) {
    test::WriteFile("Card/01.jpg", "x");
    EXPECT_EQ(ResolvePath("card\\99.jpg"), "card/99.jpg");
    EXPECT_EQ(ResolvePath("nowhere\\01.jpg"), "nowhere/01.jpg");
    // Letters outside the folded ranges must match exactly.
    EXPECT_EQ(ResolvePath("CARD\\01.JPГ"), "CARD/01.JPГ");
}

// The ".." component is kept literally after "A" resolves to "a". "b.txt" is then matched inside
// the parent of "a", which is the working directory.
TEST_F(PathLookup, DotDotMeansOnlyWhatTheNameSays) {
    test::WriteFile("a/x.txt", "x");
    test::WriteFile("B.TXT", "x");
    EXPECT_EQ(ResolvePath("A\\..\\b.txt"), "a/../B.TXT");
    // The parent of the working directory is not searched for a name that does not go there.
    EXPECT_EQ(ResolvePath("x.txt"), "x.txt");
}

TEST_F(PathLookup, ResultStaysRelativeToTheWorkingDirectory) {
    test::WriteFile("Text/A.txt", "x");
    const std::string resolved = ResolvePath("text\\a.txt");
    EXPECT_EQ(resolved, "Text/A.txt");
    EXPECT_NE(resolved.front(), '/');
}

}  // namespace
}  // namespace ovlanta
