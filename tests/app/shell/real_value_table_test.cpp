/*
 * Checks how a text file of reference positions becomes rows of the global RealValueTable and how
 * a row is found again by name. Tests write their lines to a temporary file, load it and then read
 * the table directly. The table outlives a single test, so the fixture clears it before and after
 * each one.
 */
#include "app/shell/real_value_table.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

class RealValueTableTest : public ::testing::Test {
protected:
    void SetUp() override { ClearRealValueTable(); }
    void TearDown() override { ClearRealValueTable(); }
    int load(const std::string& bytes) {
        testsupport::writeWholeFile(tmp.file("AllRealValue.txt"), bytes);
        return LoadRealValueFile(tmp.file("AllRealValue.txt"));
    }
    testsupport::TempFolder tmp;
};

TEST_F(RealValueTableTest, MissingFileLeavesTheTableEmpty) {
    EXPECT_EQ(LoadRealValueFile(tmp.file("nothing.txt")), 0);
    // An empty name marks a free slot, so slot 0 stands for the whole table here.
    EXPECT_EQ(RealValueTable[0].name[0], '\0');
}

TEST_F(RealValueTableTest, ValidLinesFillSlotsInFileOrderAndBadOnesAreSkipped) {
    // Two of five lines count, and skipped ones leave no gap: " D" from the fifth line lands in
    // slot 1.
    EXPECT_EQ(load("A,30.5,114.25,20.125\r\n"
                   ",1,2,3\r\n"            // empty name
                   "B,30,114\r\n"          // three fields
                   "C ,1 ,2,3\r\n"         // blank after a number ends the scan early
                   " D,-1.5, 2.5,3e2,extra\r\n"),  // blank in the name kept, blank before a number accepted
              2);
    EXPECT_STREQ(RealValueTable[0].name, "A");
    EXPECT_EQ(RealValueTable[0].latitude, 30.5);
    EXPECT_EQ(RealValueTable[0].longitude, 114.25);
    EXPECT_EQ(RealValueTable[0].height, 20.125);
    EXPECT_STREQ(RealValueTable[1].name, " D");
    EXPECT_EQ(RealValueTable[1].latitude, -1.5);
    EXPECT_EQ(RealValueTable[1].longitude, 2.5);
    EXPECT_EQ(RealValueTable[1].height, 300.0);
    EXPECT_EQ(RealValueTable[2].name[0], '\0');
}

TEST_F(RealValueTableTest, LongNamesAreCutTo63Characters) {
    const std::string name70(70, 'n');
    load(name70 + ",1,2,3\n");
    EXPECT_EQ(std::string(RealValueTable[0].name), name70.substr(0, 63));
    // Index 63 holds the terminator, so the field needs at least 64 bytes.
    EXPECT_EQ(RealValueTable[0].name[63], '\0');
}

TEST_F(RealValueTableTest, OnlyTheFirstThousandLinesAreKept) {
    std::string bytes;
    // Name and latitude both carry the line's number, so slot 999 must hold P999 and 999.0.
    for (int i = 0; i < 1005; ++i) bytes += "P" + std::to_string(i) + "," + std::to_string(i) + ",0,0\r\n";
    EXPECT_EQ(load(bytes), 1000);
    EXPECT_STREQ(RealValueTable[999].name, "P999");
    EXPECT_EQ(RealValueTable[999].latitude, 999.0);
    EXPECT_EQ(FindRealValue("P1000"), -1);
}

TEST_F(RealValueTableTest, LookUpIsExactAndTheFirstMatchWins) {
    load("Base,1,0,0\nbase,2,0,0\nBase,3,0,0\n");
    EXPECT_EQ(FindRealValue("Base"), 0);
    EXPECT_EQ(FindRealValue("base"), 1);
    // A prefix of a stored name is no match.
    EXPECT_EQ(FindRealValue("Bas"), -1);
}

TEST_F(RealValueTableTest, TheFileLivesInTheConfigFolder) {
    EXPECT_EQ(RealValueFilePath("/w/run"), "/w/run/Config/AllRealValue.txt");
}

}  // namespace
