// The directory check on CHM files built byte by byte: each row is a file
// chmlib would crash or misread on, or one it reads well, and ChmFile::Open
// must refuse the first kind before chmlib sees it (a row that got through
// would end this test with SIGFPE inside chm_open).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "media/chm_file.h"

namespace ovlanta {
namespace {

constexpr std::uint32_t kBlock = 0x200;
constexpr std::uint32_t kDirectory = 0x60;
constexpr std::uint32_t kFirstBlock = kDirectory + 0x54;
constexpr std::uint32_t kContent = kFirstBlock + kBlock;

const std::string kControl = "::DataSpace/Storage/MSCompressed/ControlData";
const std::string kReset =
    "::DataSpace/Storage/MSCompressed/Transform/"
    "{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
const std::string kContentName = "::DataSpace/Storage/MSCompressed/Content";

void PutLe(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::string EncInt(std::uint64_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

struct Entry {
    std::string name;
    std::uint64_t section, offset, length;
};

// Section 0's data: a valid LZX control record at 0, a valid reset table at
// 0x20 (uncompressed blocks of 0x8000 bytes), a small page at 0x48.
std::string SectionZero() {
    std::string data(0x50, '\0');
    PutLe(data, 0x00, 6, 4);
    data.replace(0x04, 4, "LZXC");
    PutLe(data, 0x08, 2, 4);  // version 2: the two sizes count 0x8000-byte units
    PutLe(data, 0x0C, 2, 4);  // reset interval
    PutLe(data, 0x10, 2, 4);  // window
    PutLe(data, 0x14, 1, 4);  // windows per reset
    PutLe(data, 0x20, 2, 4);  // reset table version
    PutLe(data, 0x24, 1, 4);
    PutLe(data, 0x28, 8, 4);
    PutLe(data, 0x2C, 0x28, 4);
    PutLe(data, 0x40, 0x8000, 8);
    data.replace(0x48, 8, "<p>x</p>");
    return data;
}

const Entry kControlEntry{kControl, 0, 0x00, 0x1C};
const Entry kResetEntry{kReset, 0, 0x20, 0x28};
const Entry kContentEntry{kContentName, 0, 0x48, 0};
const Entry kPage{"/a.html", 0, 0x48, 8};

// One leaf block and section 0. cutUsed moves the block's used end that many
// bytes back, into the last entry, the way a damaged free-space count does.
std::string Chm(const std::vector<Entry>& entries, std::uint32_t cutUsed = 0,
                std::int32_t indexHead = 0) {
    std::string block(kBlock, '\0');
    block.replace(0, 4, "PMGL");
    PutLe(block, 0x0C, 0xFFFFFFFF, 4);
    PutLe(block, 0x10, 0xFFFFFFFF, 4);
    std::size_t at = 0x14;
    for (const Entry& e : entries) {
        const std::string bytes = EncInt(e.name.size()) + e.name + EncInt(e.section) +
                                  EncInt(e.offset) + EncInt(e.length);
        block.replace(at, bytes.size(), bytes);
        at += bytes.size();
    }
    PutLe(block, 4, kBlock - at + cutUsed, 4);

    std::string chm(kContent, '\0');
    chm.replace(0, 4, "ITSF");
    PutLe(chm, 0x04, 3, 4);
    PutLe(chm, 0x08, 0x60, 4);
    PutLe(chm, 0x0C, 1, 4);
    PutLe(chm, 0x48, kDirectory, 8);
    PutLe(chm, 0x50, 0x54 + kBlock, 8);
    PutLe(chm, 0x58, kContent, 8);
    chm.replace(kDirectory, 4, "ITSP");
    PutLe(chm, kDirectory + 0x04, 1, 4);
    PutLe(chm, kDirectory + 0x08, 0x54, 4);
    PutLe(chm, kDirectory + 0x0C, 10, 4);
    PutLe(chm, kDirectory + 0x10, kBlock, 4);
    PutLe(chm, kDirectory + 0x14, 2, 4);
    PutLe(chm, kDirectory + 0x18, 1, 4);
    PutLe(chm, kDirectory + 0x1C, 0xFFFFFFFF, 4);  // no branch blocks
    PutLe(chm, kDirectory + 0x20, static_cast<std::uint32_t>(indexHead), 4);
    PutLe(chm, kDirectory + 0x24, 0, 4);
    PutLe(chm, kDirectory + 0x28, 0xFFFFFFFF, 4);
    PutLe(chm, kDirectory + 0x2C, 1, 4);  // blocks
    chm.replace(kFirstBlock, kBlock, block);
    return chm + SectionZero();
}

// One LZX frame stored as an uncompressed block: a 4-byte header (no E8
// translation, block type 3, length 0x8000, padding), the three repeat
// offsets, then the frame's bytes as they are.
std::string LzxStoredFrame(const std::string& text) {
    std::string frame(16 + 0x8000, '\0');
    // Bits, most significant first in each little-endian 16-bit word:
    // 0 | 011 | 0000 0000 1000 0000 | 0000 0000 | 0000
    const std::uint16_t words[2] = {0b0011'0000'0000'1000, 0b0000'0000'0000'0000};
    for (int w = 0; w < 2; ++w) PutLe(frame, static_cast<std::size_t>(2 * w), words[w], 2);
    for (int r = 0; r < 3; ++r) PutLe(frame, 4 + static_cast<std::size_t>(4 * r), 1, 4);
    frame.replace(16, text.size(), text);
    return frame;
}

// The page /a.html in the compressed section, over one frame. The reset
// table gives the frame's length as storedLength, and the file holds
// tail bytes past the frame.
std::string CompressedChm(std::uint64_t storedLength, std::size_t tail = 0) {
    const std::string frame = LzxStoredFrame("<p>z</p>");
    constexpr std::uint64_t kTable = 0x70, kFrame = 0x78;  // in section 0
    std::string chm = Chm({{"/a.html", 1, 0, 8},
                           {kContentName, 0, kFrame, frame.size()},
                           kControlEntry,
                           kResetEntry});
    PutLe(chm, kContent + 0x20 + 0x0C, kTable - 0x20, 4);
    PutLe(chm, kContent + 0x20 + 0x18, storedLength, 8);
    chm.resize(kContent + kTable, '\0');
    chm += std::string(8, '\0');  // the frame starts where the content does
    return chm + frame + std::string(tail, 'x');
}

struct DirectoryCase {
    const char* label;
    std::string chm;
    bool opens;
    const char* page = "<p>x</p>";  // what /a.html reads as; null: chmlib finds nothing
};

void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.label;
}

class ChmDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(ChmDirectoryTest, OpensOnlyWhatChmlibReadsSafely) {
    char path[] = "/tmp/ovlanta_chm_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string& chm = GetParam().chm;
    ASSERT_EQ(::write(fd, chm.data(), chm.size()), static_cast<ssize_t>(chm.size()));

    std::string checkError;
    const bool safe = ChmDirectoryIsSafe(fd, checkError);
    ::close(fd);
    std::string openError;
    const auto file = ChmFile::Open(path, openError);
    ::unlink(path);

    EXPECT_EQ(safe, GetParam().opens) << checkError;
    if (!GetParam().opens) {
        EXPECT_EQ(file, nullptr);
        EXPECT_FALSE(openError.empty());
        return;
    }
    ASSERT_NE(file, nullptr) << openError;
    std::string page;
    const char* expected = GetParam().page;
    EXPECT_EQ(file->Read("/a.html", page), expected != nullptr);
    EXPECT_EQ(page, expected ? expected : "");
}

Entry InSection(Entry e, std::uint64_t section) {
    e.section = section;
    return e;
}

Entry Named(Entry e, std::string name) {
    e.name = std::move(name);
    return e;
}

Entry Length(Entry e, std::uint64_t length) {
    e.length = length;
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChmDirectoryTest,
    ::testing::Values(
        DirectoryCase{"compressed_records_valid",
                      Chm({kPage, kContentEntry, kControlEntry, kResetEntry}), true},
        DirectoryCase{"no_compressed_section", Chm({kPage}), true},
        // chmlib takes a reset table outside section 0 while it sets up, and
        // its decompressor then divides by a block length it has not read.
        DirectoryCase{"reset_table_in_section_9",
                      Chm({kPage, kContentEntry, kControlEntry, InSection(kResetEntry, 9)}), false},
        // The numbers of the last entry lie past the used end; chmlib reads
        // them anyway because the entry's name begins inside it.
        DirectoryCase{"entry_numbers_past_the_used_end",
                      Chm({kPage, kContentEntry, kControlEntry, InSection(kResetEntry, 9)}, 3),
                      false},
        DirectoryCase{"entry_name_past_the_used_end",
                      Chm({kPage, kContentEntry, kControlEntry, InSection(kResetEntry, 9)}, 40),
                      false},
        // chmlib compares names as C strings, so a NUL ends this one early.
        DirectoryCase{"name_with_a_nul_tail",
                      Chm({kPage, kContentEntry, kControlEntry,
                           InSection(Named(kResetEntry, kReset + std::string("\0x", 2)), 9)}),
                      false},
        DirectoryCase{"name_in_another_case",
                      Chm({kPage, kContentEntry, kControlEntry,
                           InSection(Named(kResetEntry,
                                           "::dataspace/storage/mscompressed/"
                                           "transform/{7fc28940-9d31-11d0-9b27-"
                                           "00a0c91e9c7c}/instancedata/resettable"),
                                     9)}),
                      false},
        // A section number that is 0 only in its low 32 bits is still section 0
        // to chmlib, the other way round is not.
        DirectoryCase{
            "section_wrapping_to_zero",
            Chm({kPage, kContentEntry, kControlEntry, InSection(kResetEntry, 1ull << 32)}), true},
        // chmlib divides by the record it read even when the read fell short.
        DirectoryCase{"control_record_past_the_end_of_the_file",
                      Chm({kPage, kContentEntry, Length(kControlEntry, 0x1000), kResetEntry}),
                      false},
        DirectoryCase{"negative_leaf_index",
                      Chm({kPage, kContentEntry, kControlEntry, kResetEntry}, 0, -2), false},
        DirectoryCase{"no_leaf_index", Chm({kPage}, 0, -1), true, nullptr},
        DirectoryCase{"compressed_page", CompressedChm(16 + 0x8000), true, "<p>z</p>"},
        // chmlib reads the stored length into a buffer of the frame plus
        // 6144 bytes without a check; the file holds enough to overrun it.
        DirectoryCase{"compressed_frame_longer_than_chmlib_reads",
                      CompressedChm(0x8000 + 6144 + 4096, 8192), true, nullptr},
        // A length below zero reaches read() as a count of nearly 2^64.
        DirectoryCase{"compressed_frame_of_negative_length", CompressedChm(~0ull, 8192), true,
                      nullptr}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) {
        return std::string(info.param.label);
    });

}  // namespace
}  // namespace ovlanta
