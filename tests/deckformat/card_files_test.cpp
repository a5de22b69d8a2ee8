/*
 * Checks the naming rules for deck files: small and large face pictures, text files, their @2x
 * twins, the reverse mapping from a small face name to its card, and the table of card names. Each
 * test passes fixed names, or every card from 1 to kCardCount, through the functions and compares
 * exact strings. Folders are separated by a single backslash.
 */
#include "deckformat/card_files.h"

#include <gtest/gtest.h>

#include <set>

namespace ovlanta {
namespace {

struct NameCase {
    int card;
    const char* small;
    const char* large;
    int type;
    const char* text;
};

TEST(CardFiles, NamesWriteTheNumberWithoutLeadingZeros) {
    // A small face name is "card\0" followed by the number as written, so card 10 gives
    // card\010.jpg and not a two-digit padded form. The large face drops the 0.
    const NameCase cases[] = {
        {1, "card\\01.jpg", "card\\1.jpg", 5, "text\\txt_1_5.txt"},
        {9, "card\\09.jpg", "card\\9.jpg", 8, "text\\txt_9_8.txt"},
        {10, "card\\010.jpg", "card\\10.jpg", 9, "text\\txt_10_9.txt"},
        {22, "card\\022.jpg", "card\\22.jpg", 7, "text\\txt_22_7.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        EXPECT_EQ(SmallFaceName(c.card), c.small);
        EXPECT_EQ(LargeFaceName(c.card), c.large);
        EXPECT_EQ(TextFileName(kTextPrefix, c.card, c.type), c.text);
    }
}

TEST(CardFiles, SmallFaceNameOfEveryCardReadsBackAsThatCard) {
    // Every card must survive the trip from number to small name and back.
    for (int card = 1; card <= kCardCount; ++card) {
        EXPECT_EQ(CardOfSmallFaceName(SmallFaceName(card)), card);
    }
}

TEST(CardFiles, OtherNamesAreNoCard) {
    // Each name must be refused: the backs, large faces, numbers 0 and 23, signed numbers, a wrong
    // extension, a forward slash, a capitalised folder, extra characters, an extra leading zero,
    // the empty name, a cut-off name, and a text file.
    const char* const names[] = {
        "card\\0000.jpg",
        "card\\00000.jpg",  // the backs
        "card\\10.jpg",
        "card\\1.jpg",  // large faces
        "card\\00.jpg",
        "card\\0.jpg",
        "card\\023.jpg",
        "card\\0-1.jpg",
        "card\\0+1.jpg",
        "card\\01.png",
        "card/01.jpg",
        "Card\\01.jpg",
        "card\\01x.jpg",
        "card\\001.jpg",
        "",
        "card\\0",
        "text\\txt_1_5.txt",
    };
    for (const char* name : names) {
        EXPECT_EQ(CardOfSmallFaceName(name), std::nullopt) << name;
    }
}

TEST(CardFiles, BaseNameDropsTheFolders) {
    const struct {
        std::string_view name;
        std::string_view base;
    } cases[] = {
        {"Help\\hlp.chm", "hlp.chm"},
        {"card\\loop\\01.jpg", "01.jpg"},
        {"svecha.avi", "svecha.avi"},
        {"Help\\", ""},
    };
    // A trailing backslash leaves an empty base name.
    for (const auto& c : cases) EXPECT_EQ(BaseName(c.name), c.base) << c.name;
}

TEST(CardFiles, TwinIsTheNameWithAt2xBeforeItsExtension) {
    const struct {
        std::string name;
        const char* twin;
    } cases[] = {
        {"card\\0000.jpg", "card\\0000@2x.jpg"},
        {"card\\022.jpg", "card\\022@2x.jpg"},
        {"card\\1.JPEG", "card\\1@2x.JPEG"},
        {":/ovlanta/card_back_small.jpg", ":/ovlanta/card_back_small@2x.jpg"},
        {"card.d\\1", ""},  // the dot is in a folder name: no extension
        {"card/x.y/1", ""},
        {"noextension", ""},
    };
    // @2x goes before the extension, whose case is kept. A dot only in a folder name, after either
    // kind of slash, means there is no extension, and the twin is then empty.
    for (const auto& c : cases) EXPECT_EQ(TwinName(c.name), c.twin) << c.name;
    EXPECT_EQ(TwinName(SmallFaceName(10)), "card\\010@2x.jpg");
}

TEST(CardFiles, NamesFollowTheArcanaBookNumbering) {
    // Spot checks where a shifted table would show: the first, the Fool last,
    // and the two the screen reader examples use.
    EXPECT_EQ(CardName(1), "Маг");
    EXPECT_EQ(CardName(16), "Башня");
    EXPECT_EQ(CardName(17), "Звезда");
    EXPECT_EQ(CardName(21), "Мир");
    EXPECT_EQ(CardName(22), "Шут");
    // Numbers outside 1 to kCardCount give an empty name.
    EXPECT_EQ(CardName(0), "");
    EXPECT_EQ(CardName(23), "");
    std::set<std::string_view> distinct;
    for (int card = 1; card <= kCardCount; ++card) distinct.insert(CardName(card));
    // The set keeps only distinct names, so its size equals kCardCount only if no two cards share
    // a name.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kCardCount));
}

}  // namespace
}  // namespace ovlanta
