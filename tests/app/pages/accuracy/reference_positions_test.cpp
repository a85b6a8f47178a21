#include "app/pages/accuracy/reference_positions.h"

#include <gtest/gtest.h>

#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

struct Entry {
    char name[64];
    double latitude;
    double longitude;
    double height;
};

TEST(ReferencePositions, AddModifyDeleteRewriteTheFileByteExact) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("AllRealValue.txt");
    Entry table[4] = {};
    ASSERT_EQ(AddReferencePosition(table, 4, "roof", 31.123456789012, 121.5, 12.25), AddResult::Added);
    ASSERT_EQ(AddReferencePosition(table, 4, "yard", -33.9, -70.6, -5), AddResult::Added);
    ASSERT_EQ(AddReferencePosition(table, 4, "gate", 1, 2, 3), AddResult::Added);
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
    EXPECT_FALSE(DeleteReferencePosition(table, 4, "yard"));
    ASSERT_EQ(AddReferencePosition(table, 4, "mast", 4, 5, 6), AddResult::Added);
    ASSERT_TRUE(WriteReferencePositionFile(path, table, 4, PositionDecimals::Nine));
    EXPECT_EQ(testsupport::readWholeFile(path),
              "roof,31.123456789,121.500000000,12.250000\n"
              "mast,4.000000000,5.000000000,6.000000\n"
              "gate,1.000000000,2.000000000,3.000000\n");
    for (const char* name : {"roof", "mast", "gate"}) DeleteReferencePosition(table, 4, name);
    ASSERT_TRUE(WriteReferencePositionFile(path, table, 4, PositionDecimals::Nine));
    EXPECT_EQ(testsupport::readWholeFile(path), "");
    EXPECT_FALSE(WriteReferencePositionFile(dir.file("no/such.txt"), table, 4, PositionDecimals::Nine));
}

TEST(ReferencePositions, AddRefusals) {
    Entry table[2] = {};
    EXPECT_EQ(AddReferencePosition(table, 2, "", 0, 0, 0), AddResult::EmptyName);
    EXPECT_EQ(AddReferencePosition(table, 2, "a", 0, 0, 0), AddResult::Added);
    EXPECT_EQ(AddReferencePosition(table, 2, "a", 1, 1, 1), AddResult::DuplicateName);
    const std::string longName(80, 'n');
    int slot = -1;
    EXPECT_EQ(AddReferencePosition(table, 2, longName, 0, 0, 0, &slot), AddResult::Added);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(std::string(table[1].name), longName.substr(0, 62));
    EXPECT_EQ(AddReferencePosition(table, 2, "b", 0, 0, 0), AddResult::TableFull);
}

TEST(Transfer, DegreesToMarkedTextAndBack) {
    struct Case {
        double value;
        const char* marked;
        const char* back;
    };
    const Case cases[] = {
        {40.5, "40*30#0.000000&", "40.500000000"},
        {-120.25, "-120*-15#0.000000&", "-120.250000000"},
        {0.0, "0*0#0.000000&", "0.000000000"},
        {31.2575, "31*15#27.000000&", "31.257500000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DegreesToMarkedText(c.value), c.marked);
        EXPECT_EQ(MarkedTextToDegrees(c.marked), c.back);
    }
    EXPECT_EQ(MarkedTextToDegrees("12.5"), "12.500000000");  // typed after the first click
    EXPECT_TRUE(HoldsMarkedText("40*30#0&"));
    EXPECT_FALSE(HoldsMarkedText("40.5"));
}

}  // namespace
}  // namespace accuracy
