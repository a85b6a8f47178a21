// The log-kind boxes, the mask bits they set and the time files a log's
// folder gets for a selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/pages/continuity/log_kinds.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "tests/app/pages/continuity/continuity_test_support.h"

namespace {

using continuity::kLogKindBoxes;
using continuitytest::MaskOf;

// One expected box. Rows stand in the order of kLogKindBoxes, because the first test pairs the two
// tables by index, so a box moved there must move here too.
struct BoxRow {
    int id;
    const char* caption;
    // Bit positions, not a mask; the test shifts and joins them. The rows leave 27 to 30 unowned,
    // so no box here sets those bits.
    std::vector<int> bits;
    // Compared position by position with the box's own file list, so the order counts. An empty
    // list, as for SubFrame, demands a fileCount of 0.
    std::vector<const char*> files;
};

// The box table as the page's description gives it.
const BoxRow kExpectedBoxes[] = {
    {1213, "Rangea", {0}, {"RangeTime.txt"}},
    {1310, "BaseRangea", {1}, {"BaseRangeTime.txt"}},
    {1325, "BestPosa", {2}, {"BestPosTime.txt", "BestPos1Time.txt", "BestPos2Time.txt"}},
    {1326, "BestVela", {3}, {"BestVelTime.txt", "BestVel1Time.txt", "BestVel2Time.txt"}},
    {1316, "PsrPosa", {4}, {"PsrPosTime.txt", "PsrPos2Time.txt"}},
    {1317, "PsrVela", {5}, {"PsrVelTime.txt", "PsrVel2Time.txt"}},
    {1319, "RTKPosa", {6}, {"RTKPosTime.txt"}},
    {1320, "RTKVela", {7}, {"RTKVelTime.txt"}},
    {1323, "MatchedPosa", {8}, {"MatchPosTime.txt"}},
    {1322, "ALL_GGA", {9}, {"GPGGATime.txt", "OnlyGNGGATime.txt", "OnlyGPGGATime.txt", "OnlyBDGGATime.txt"}},
    {1315, "Headinga", {10}, {"HeadingTime.txt"}},
    {1324, "AHGH", {11}, {"AHGHTime.txt"}},
    {1311, "BD2Ephema", {12}, {"Bd2EphemTime.txt", "BdsEphemTime.txt", "BDSEPHEM.txt"}},
    {1312, "GPSEphema", {13}, {"GpsEphemTime.txt"}},
    {1313, "GLOEphemerisa", {14}, {"GloEphemTime.txt"}},
    {1318, "PsrDopa", {15}, {"PsrDopTime.txt", "PsrDop2Time.txt"}},
    {1314, "RAWEphema", {16}, {"RawEphemtime.txt"}},
    {1321, "RTKDopa", {17}, {"RTKDopTime.txt"}},
    {1329, "Rangeha", {18}, {"RangehTime.txt"}},
    {1330, "MatchedPosha", {19}, {"MatchPoshTime.txt"}},
    {1331, "RTKDataa", {20}, {"RTKDataTime.txt"}},
    {1332, "RTKDataha", {21}, {"RTKDatahTime.txt"}},
    {1333, "Timea", {22}, {"TimeTime.txt"}},
    {1334, "Versiona", {23}, {"VersionTime.txt"}},
    {1335, "RangeCmpa", {24}, {"RangecmpTime.txt"}},
    {1336, "IonUtca", {25}, {"IonutcTime.txt"}},
    {1337, "SatVisa", {26}, {"SatvisTime.txt"}},
    {1377, "RefStation", {31}, {"RefStationTime.txt"}},
    {1378, "Drpva", {32}, {"Drpva.txt"}},
    {1338, "GalEphemerisa", {33}, {"GalEphemTime.txt"}},
    {1339, "Gyoacc", {34}, {"GyoaccTime.txt"}},
    {1340, "GNRMC", {35}, {"GNRMCTime.txt"}},
    {1341, "Heading2a", {36}, {"Heading2Time.txt"}},
    {1342, "SubFrame", {37, 38, 39, 40}, {}},
    {1343, "Sbas", {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55}, {"Sbas.txt"}},
    {1344, "Tdif/PdpPos", {56}, {"TdifPosTime.txt"}},
    {1345, "Tdif/PdpVel", {57}, {"TdifVelTime.txt"}},
    {1390, "Pppposa", {58}, {"PppPosTime.txt"}},
    {1389, "Pppdopa", {59}, {"PppDopTime.txt"}},
    {1394, "EventMark", {60}, {"EventMark.txt"}},
    {1393, "EventAll", {61}, {"EventAll.txt"}},
    {1395, "RawImux", {62, 63}, {"RawImux.txt", "RawImuxC.txt", "RawImuxP.txt", "RawImu.txt"}},
};

// Made for every log, whatever the selection.
const char* const kExpectedAlwaysOpened[] = {
    "RangeBaserangeTime.txt", "obsvbase.txt", "dophd2.txt", "insattcov.txt", "fangle.txt", "cangle.txt",
    "angvel.txt", "rawgyr2.txt", "gyratts.txt", "rawcandata.txt", "maskblk.txt", "orbitblk.txt", "clkfull.txt",
    "clksub.txt", "pbias.txt", "cbias.txt", "eventflag.txt", "eventsln.txt", "obsstatus.txt", "ref2station.txt",
    "bestposbase2.txt", "psrdopbase2.txt", "psrvelbase2.txt", "psrposbase2.txt", "rtkdopbase2.txt",
    "matchedposbase2.txt", "rtkdatabase2.txt", "rtkposbase2.txt", "base2range.txt", "bestnav.txt", "bestnavh.txt",
    "rawmagx.txt", "b2binfo1.txt", "b2binfo2.txt", "b2binfo3.txt", "b2binfo4.txt", "mppppos.txt", "adrnav.txt",
    "sppnav.txt", "sppnavh.txt", "adrnavh.txt", "sppdop.txt", "sppdoph.txt", "adrdop.txt", "adrdoph.txt",
    "obsvm.txt", "obsvmh.txt", "baseinfo.txt", "satinfo.txt", "rtkpos2.txt", "mixmatched.txt", "rectime.txt",
    "vheading.txt", "vheading2.txt", "pppnav.txt", "ssr1057.txt", "ssr1058.txt", "ggabase2.txt", "imuatt.txt",
    "inshotinfo.txt", "Agric.txt", "Inspvax.txt", "MatchPos2Time.txt", "SSR1CBIAS.txt", "SSR1CLOCK.txt",
    "SSR1ORBIT.txt", "BD2IONUTC.txt", "Rangecmp2Time.txt", "RangecmphTime.txt", "Rangecmp2hTime.txt",
    "RAWGPSSUBFRAMEATime.txt", "GLORAWSTRINGATime.txt", "BDSRAWNAVSUBFRAMEATime.txt", "GALFNAVRAWPAGEATime.txt",
    "GALINAVRAWWORDATime.txt", "RAWBD3SUBFRAMEATime.txt", "RAWCNAVFRAMEATime.txt", "RAWSBASFRAMEATime.txt",
    "CORRIMUDATAATime.txt", "TIMEDWHEELDATA.txt", "BASESATSA.txt",
};

// Collects the names directly inside a folder and leaves subfolders out, so the numbered subframe
// folders don't disturb a comparison of the top level. A folder that cannot be listed gives an
// empty set, which then fails against any non-empty expectation instead of crashing the test.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        if (!e.isFolder) files.insert(e.name);
    return files;
}

TEST(LogKinds, TheBoxesSetTheirBitsAndOpenTheirFiles) {
    // Must be an ASSERT: the loop below indexes kLogKindBoxes with the length of the expected
    // table.
    ASSERT_EQ(std::size(kExpectedBoxes), static_cast<std::size_t>(continuity::kLogKindBoxCount));
    // Registering comes before the lookup, which is expected to find the page's template among the
    // program's resources.
    resources::RegisterResources();
    const platform::DialogTemplate* page = platform::FindDialogTemplate(resources::IDD_CONTINUE);
    ASSERT_NE(page, nullptr);
    for (std::size_t i = 0; i < std::size(kExpectedBoxes); ++i) {
        const BoxRow& want = kExpectedBoxes[i];
        const continuity::LogKindBox& box = kLogKindBoxes[i];
        EXPECT_EQ(box.id, want.id);
        EXPECT_STREQ(box.caption, want.caption);
        std::uint64_t bits = 0;
        // The one being shifted has to be 64 bits wide, since positions run up to 63 and shifting
        // a plain int that far is undefined. SubFrame's 37 to 40 join to 0x1E000000000, RawImux's
        // 62 and 63 to 0xC000000000000000.
        for (const int b : want.bits) bits |= std::uint64_t{1} << b;
        EXPECT_EQ(box.bits, bits) << want.caption;
        // Stops the test on a differing count, because the next loop uses the box's count to index
        // the expected names.
        ASSERT_EQ(box.fileCount, static_cast<int>(want.files.size())) << want.caption;
        for (int f = 0; f < box.fileCount; ++f) EXPECT_EQ(continuity::TimeFileName(box.files[f]), want.files[f]);
        // The template holds the box as a check box with the caption.
        const auto control = std::find_if(page->controls.begin(), page->controls.end(),
                                          [&](const platform::ControlTemplate& c) { return c.id == want.id; });
        // Ends the test when the template lacks the id, as the end iterator must not be
        // dereferenced by the checks below.
        ASSERT_NE(control, page->controls.end()) << want.caption;
        EXPECT_EQ(control->kind, platform::ControlKind::CheckBox);
        EXPECT_STREQ(control->caption, want.caption);
    }
    std::vector<std::string> always;
    // The always-opened files form the tail of the id range, from kFirstAlwaysOpenedFile up to but
    // not including kTimeFileCount. A new id in that tail needs its name at the same place in
    // kExpectedAlwaysOpened, since the vectors are compared in order.
    for (int id = continuity::kFirstAlwaysOpenedFile; id < continuity::kTimeFileCount; ++id)
        always.emplace_back(continuity::TimeFileName(static_cast<continuity::TimeFileId>(id)));
    EXPECT_EQ(always, std::vector<std::string>(std::begin(kExpectedAlwaysOpened), std::end(kExpectedAlwaysOpened)));
}

// Selects bit 0 with no box ticked and compares whole sets, so a surplus file fails the test just
// as a missing one does.
TEST(LogKinds, OnlyRangeaGivesItsFileTheAlwaysOpenedOnesAndTheSubframeFolders) {
    continuitytest::TimeFolder folder(MaskOf({0}), continuity::BoxTicks{});
    folder.files.Close();
    std::set<std::string> want(std::begin(kExpectedAlwaysOpened), std::end(kExpectedAlwaysOpened));
    want.insert("RangeTime.txt");
    EXPECT_EQ(FilesIn(folder.dir.path()), want);
    // First and last number of each folder, both included: 1 to 32 makes 32 files, 38 to 61 makes
    // 24 and 161 to 223 makes 63. The folders are expected although none of SubFrame's bits 37 to
    // 40 is in the mask.
    const std::pair<const char*, std::vector<int>> subframes[] = {
        {"GPSSUBFRAME", {1, 32}}, {"GLOSTRING", {38, 61}}, {"BDSB1SUBFRAME", {161, 223}},
        {"BDSB2SUBFRAME", {161, 223}}, {"BDSB3SUBFRAME", {161, 223}},
    };
    for (const auto& [name, range] : subframes) {
        std::set<std::string> numbered;
        for (int n = range[0]; n <= range[1]; ++n) numbered.insert(std::to_string(n) + ".txt");
        EXPECT_EQ(FilesIn(folder.dir.file(name)), numbered) << name;
    }
}

// Separates two rules: some files follow a bit of the mask, while those of Sbas, EventMark and
// RawImux follow the tick of their box. The cases set one without the other to tell which one
// decides.
TEST(LogKinds, FilesFollowTheirBoxOrTheirBit) {
    struct Case {
        const char* what;
        continuity::LogTimeMask mask;
        int tickedBox;  // -1: none ticked
        const char* file;
        bool present;
    };
    // With every bit set and nothing ticked, a file that is still absent can't depend on the mask
    // alone.
    continuity::LogTimeMask all;
    all.setAll();
    // The last two cases belong together: bit 9 alone brings the GGA files, whereas bits 28 to 30
    // without it don't bring GPGGATime.txt.
    const Case cases[] = {
        {"Gyoacc alone", MaskOf({34}), -1, "GyoaccTime.txt", true},
        {"GalEphemerisa alone", MaskOf({33}), -1, "GalEphemTime.txt", true},
        {"Sbas bits without the box", all, -1, "Sbas.txt", false},
        {"Sbas box without its bits", MaskOf({0}), 1343, "Sbas.txt", true},
        {"EventMark box", MaskOf({0}), 1394, "EventMark.txt", true},
        {"RawImux box", MaskOf({0}), 1395, "RawImuxP.txt", true},
        {"RawImux bits without the box", all, -1, "RawImu.txt", false},
        {"ALL_GGA", MaskOf({9}), -1, "OnlyBDGGATime.txt", true},
        {"GGA kinds without ALL_GGA", MaskOf({28, 29, 30}), -1, "GPGGATime.txt", false},
    };
    for (const Case& c : cases) {
        continuity::BoxTicks ticked{};
        // Ticks are indexed by a box's place in the table, not by its control id; 1343, for
        // instance, is at index 34 of the expected rows. The guard keeps -1 from being looked up
        // as an id.
        if (c.tickedBox >= 0) ticked[static_cast<std::size_t>(continuity::LogKindBoxIndex(c.tickedBox))] = true;
        // Each case opens its own TimeFolder, so a file made for an earlier case can't satisfy a
        // later one.
        continuitytest::TimeFolder folder(c.mask, ticked);
        folder.files.Close();
        EXPECT_EQ(platform::fileExists(folder.dir.file(c.file)), c.present) << c.what;
    }
}

// A subframe file that exists already is left as it is and not opened again.
TEST(LogKinds, ExistingSubframeFilesAreKept) {
    testsupport::TempFolder dir;
    // The folder has to exist before the file is planted in it, and both before Open, which is
    // what meets the existing file.
    ASSERT_TRUE(platform::createFolder(dir.file("GPSSUBFRAME")));
    testsupport::writeWholeFile(dir.file("GPSSUBFRAME/7.txt"), "kept");
    continuity::TimeFileSet files;
    files.Open(dir.path(), MaskOf({37}), continuity::BoxTicks{});
    // Number 7 has no open file because its file was already there, while its neighbour 8 was
    // created and opened as usual.
    EXPECT_EQ(files.perPrn(continuity::kGpsSubframes, 7), nullptr);
    EXPECT_NE(files.perPrn(continuity::kGpsSubframes, 8), nullptr);
    // One above 223, the highest number used by any subframe folder; like the negative number
    // below, it must yield null rather than reach outside the table.
    EXPECT_EQ(files.perPrn(continuity::kGpsSubframes, 224), nullptr);
    EXPECT_EQ(files.perPrn(continuity::kGpsSubframes, -1), nullptr);
    files.Close();
    // Read back after Close, so that anything written while opening or closing would show up as
    // changed content.
    EXPECT_EQ(testsupport::readWholeFile(dir.file("GPSSUBFRAME/7.txt")), "kept");
}

}  // namespace
