/*
 * Checks the reference-position table as an array of entries in memory and as the text file
 * written from it. Adding, modifying and deleting change the array; the file follows when the
 * whole array is written out, one "name,latitude,longitude,height" line per used slot in slot
 * order. The tests cover the exact bytes, how a write behaves when it fails, and the refusals of
 * an addition. The last test covers the conversion between decimal degrees and text with marked
 * degrees, minutes and seconds.
 */
#include "app/pages/accuracy/reference_positions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "tests/support/full_file_system.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

// The table functions are handed this locally declared type together with the slot count. A zeroed
// entry counts as a free slot, which is why the tables below start as {}.
struct Entry {
    char name[64];
    double latitude;
    double longitude;
    double height;
};

TEST(ReferencePositions, AddModifyDeleteRewriteTheFileByteExact) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("AllRealValue.txt");
    // Four slots for three additions: the unused one must yield no line in the file.
    Entry table[4] = {};
    ASSERT_EQ(AddReferencePosition(table, 4, "roof", 31.123456789012, 121.5, 12.25), AddResult::Added);
    ASSERT_EQ(AddReferencePosition(table, 4, "yard", -33.9, -70.6, -5), AddResult::Added);
    ASSERT_EQ(AddReferencePosition(table, 4, "gate", 1, 2, 3), AddResult::Added);
    // The decimals setting governs the two angles and leaves the height at six: 31.123456789012
    // becomes 31.12345678901 here and 31.123456789 with Nine.
    ASSERT_TRUE(WriteReferencePositionFile(path, table, 4, PositionDecimals::Eleven));
    EXPECT_EQ(testsupport::readWholeFile(path),
              "roof,31.12345678901,121.50000000000,12.250000\n"
              "yard,-33.90000000000,-70.60000000000,-5.000000\n"
              "gate,1.00000000000,2.00000000000,3.000000\n");
    EXPECT_TRUE(ModifyReferencePosition(table, 4, "yard", 10.5, 20.25, 30));
    EXPECT_FALSE(ModifyReferencePosition(table, 4, "Yard", 0, 0, 0));  // exact, case-sensitive
    ASSERT_TRUE(WriteReferencePositionFile(path, table, 4, PositionDecimals::Nine));
    EXPECT_EQ(testsupport::readWholeFile(path),
              "roof,31.123456789,121.500000000,12.250000\n"
              "yard,10.500000000,20.250000000,30.000000\n"
              "gate,1.000000000,2.000000000,3.000000\n");
    // A deleted entry's slot takes the next addition: its line stands where the old one stood.
    EXPECT_TRUE(DeleteReferencePosition(table, 4, "yard"));
    // The name is gone after the first deletion, so a repeat finds nothing and reports false.
    EXPECT_FALSE(DeleteReferencePosition(table, 4, "yard"));
    ASSERT_EQ(AddReferencePosition(table, 4, "mast", 4, 5, 6), AddResult::Added);
    ASSERT_TRUE(WriteReferencePositionFile(path, table, 4, PositionDecimals::Nine));
    EXPECT_EQ(testsupport::readWholeFile(path),
              "roof,31.123456789,121.500000000,12.250000\n"
              "mast,4.000000000,5.000000000,6.000000\n"
              "gate,1.000000000,2.000000000,3.000000\n");
    for (const char* name : {"roof", "mast", "gate"}) DeleteReferencePosition(table, 4, name);
    // A table without entries is still written successfully and leaves an empty file, so the last
    // deleted entry does not linger on disk.
    ASSERT_TRUE(WriteReferencePositionFile(path, table, 4, PositionDecimals::Nine));
    EXPECT_EQ(testsupport::readWholeFile(path), "");
    // The parent folder is missing; the write reports false instead of creating it.
    EXPECT_FALSE(WriteReferencePositionFile(dir.file("no/such.txt"), table, 4, PositionDecimals::Nine));
}

// The table the later runs read is put in place whole: a rewrite that cannot
// be written leaves the earlier table as it was (not a cut one), and one
// that can goes through the link that names the table, keeping its mode.
TEST(ReferencePositions, ARewriteGoesInWholeThroughItsLinkOrNotAtAll) {
    testsupport::TempFolder dir;
    Entry table[2] = {};
    ASSERT_EQ(AddReferencePosition(table, 2, "roof", 31.5, 121.5, 12.25), AddResult::Added);
    const std::string shared = dir.file("AllRealValue shared.txt");
    testsupport::writeWholeFile(shared, "earlier,1,2,3\n");
    // 0640 is set explicitly so that a file newly created with ordinary default permissions would
    // show up in the mode check below.
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    const std::string link = dir.file("AllRealValue.txt");
    ASSERT_EQ(::symlink(shared.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteReferencePositionFile(link, table, 2, PositionDecimals::Nine));
    struct stat st {};
    // lstat describes the link itself where stat would follow it, so this catches a rewrite that
    // replaced the link with a plain file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(testsupport::readWholeFile(shared), "roof,31.500000000,121.500000000,12.250000\n");
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    // The mask drops the file-type bits and keeps the permissions along with the set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    testsupport::FullFileSystem full(dir.file("full"));
    if (!full.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    const std::string onFull = dir.file("full/AllRealValue.txt");
    // The earlier text has to be written before the file system is filled, while there is still
    // room for it.
    testsupport::writeWholeFile(onFull, "earlier,1,2,3\n");
    ASSERT_TRUE(full.fill({}, {}));
    EXPECT_FALSE(WriteReferencePositionFile(onFull, table, 2, PositionDecimals::Nine));
    EXPECT_EQ(testsupport::readWholeFile(onFull), "earlier,1,2,3\n");
}

// A table with a second name (its text copied in) whose copy in fails and
// whose earlier text cannot be put back either: the failure says why, that
// the table may be cut and where its earlier text lies, which stays whole.
TEST(ReferencePositions, ATableWhosePutBackFailsNamesWhereTheEarlierTextLies) {
    testsupport::TempFolder dir;
    Entry table[2] = {};
    ASSERT_EQ(AddReferencePosition(table, 2, "roof", 31.5, 121.5, 12.25), AddResult::Added);
    const std::string path = dir.file("AllRealValue.txt");
    testsupport::writeWholeFile(path, "earlier,1,2,3\n");
    // The second hard link matters: a rename would put a new file under one name and leave the
    // other on the old one, so the text is copied into the existing file.
    ASSERT_EQ(::link(path.c_str(), dir.file("second.txt").c_str()), 0);
    // A nonzero return makes the named step fail with that error number, and 0 lets it proceed.
    // Failing both the copy and the restoring step leads to the message that names the kept text.
    platform::setPlacingStepHook([](const char* step, const std::string&) {
        return std::strcmp(step, "copy in") == 0 || std::strcmp(step, "put back") == 0 ? EIO : 0;
    });
    std::string failure;
    const bool written = WriteReferencePositionFile(path, table, 2, PositionDecimals::Nine, &failure);
    // The hook is cleared before the first check, so that a failed assertion cannot leave it set
    // for later tests.
    platform::setPlacingStepHook({});
    EXPECT_FALSE(written);
    // The expected text stops at the final point because the rest of the kept file's name is not
    // fixed here; rfind with position 0 below tests for this beginning.
    const std::string lies = path + " may be cut; its earlier text lies in " + dir.path() + "/.AllRealValue.txt.earlier.";
    EXPECT_EQ(failure.rfind("input/output error; " + lies, 0), 0u) << failure;
    std::vector<std::string> kept;
    for (const platform::FolderEntry& e : platform::listFolder(dir.path()).value_or(std::vector<platform::FolderEntry>{}))
        if (e.name.rfind(".AllRealValue.txt.earlier.", 0) == 0) kept.push_back(e.name);
    // Exactly one kept file must exist before kept[0] is read; a folder that cannot be listed
    // counts as empty and fails here as well.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testsupport::readWholeFile(dir.file(kept[0])), "earlier,1,2,3\n");
}

TEST(ReferencePositions, AddRefusals) {
    Entry table[2] = {};
    EXPECT_EQ(AddReferencePosition(table, 2, "", 0, 0, 0), AddResult::EmptyName);
    EXPECT_EQ(AddReferencePosition(table, 2, "a", 0, 0, 0), AddResult::Added);
    // Refused although the second slot is still free, so the name check does not depend on the
    // table being full.
    EXPECT_EQ(AddReferencePosition(table, 2, "a", 1, 1, 1), AddResult::DuplicateName);
    const std::string longName(80, 'n');
    int slot = -1;
    EXPECT_EQ(AddReferencePosition(table, 2, longName, 0, 0, 0, &slot), AddResult::Added);
    EXPECT_EQ(slot, 1);
    // The 80 characters are cut to 62, which leaves room for the terminator in the 64-byte field.
    // The reported slot counts from 0, so 1 is the second and last one.
    EXPECT_EQ(std::string(table[1].name), longName.substr(0, 62));
    EXPECT_EQ(AddReferencePosition(table, 2, "b", 0, 0, 0), AddResult::TableFull);
}

TEST(Transfer, DegreesToMarkedTextAndBack) {
    struct Case {
        double value;
        const char* marked;
        const char* back;
    };
    // The sign is carried by both degrees and minutes: -120.25 gives -120 and -15. For 31.2575,
    // 0.2575 * 60 = 15.45 gives 15 minutes, and 0.45 * 60 gives 27 seconds.
    const Case cases[] = {
        {40.5, "40*30#0.000000&", "40.500000000"},
        {-120.25, "-120*-15#0.000000&", "-120.250000000"},
        {0.0, "0*0#0.000000&", "0.000000000"},
        {31.2575, "31*15#27.000000&", "31.257500000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DegreesToMarkedText(c.value), c.marked);
        // Fed from the expected text rather than from the previous result, so a fault in one
        // direction does not hide in the other.
        EXPECT_EQ(MarkedTextToDegrees(c.marked), c.back);
    }
    // Text without marks is read as plain degrees and brought to nine decimals.
    EXPECT_EQ(MarkedTextToDegrees("12.5"), "12.500000000");  // typed after the first click
    EXPECT_TRUE(HoldsMarkedText("40*30#0&"));
    EXPECT_FALSE(HoldsMarkedText("40.5"));
}

}  // namespace
}  // namespace accuracy
