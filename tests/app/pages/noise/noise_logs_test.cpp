// The probe of raw IMU records, the converters with a stand-in Yandrel.exe,
// the lister of a folder's logs and the DRPVA/GYOACC splitter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/pages/noise/noise_logs.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

// A raw IMU message: 16 bytes, three accelerometer words, three gyroscope words.
std::string ImuFrame(std::uint16_t id, const std::uint32_t (&words)[6], bool corrupt = false) {
    std::string body(40, '\0');
    std::memcpy(body.data() + 16, words, sizeof words);
    testsupport::BinaryHeader header;
    header.messageId = id;
    return testsupport::BinaryFrame(header, body, corrupt);
}

TEST(ProbeInsData, FixtureLogs) {
    testsupport::TempFolder dir;
    const std::string still = ImuFrame(268, {0, 0, 0, 5, 6, 7});
    const std::string moving = ImuFrame(268, {9, 0, 0, 0, 0, 3});
    const std::string movingOther = ImuFrame(1461, {0, 1, 0, 0, 2, 0});
    const std::string other = ImuFrame(42, {1, 1, 1, 1, 1, 1});
    const std::string text = testsupport::LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", "SINGLE"});
    // A text frame long enough that the moving frame straddles the first read of 102,400 bytes.
    std::string padding;
    while (padding.size() + text.size() < 102400 - 30) padding += text;
    struct Case {
        const char* name;
        std::string bytes;
        const char* state;
    };
    const Case cases[] = {
        {"still records only", other + still + still, "1"},
        {"a record with motion in both sensors", still + moving + still, "2"},
        {"the other raw IMU id", movingOther, "2"},
        {"a text log", text + text, "0"},
        {"motion behind a bad CRC-32 is not counted", ImuFrame(268, {9, 9, 9, 9, 9, 9}, true) + other, "0"},
        {"a frame across two reads", padding + moving, "2"},
        {"nothing", "", "0"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("log.bin");
        testsupport::writeWholeFile(path, c.bytes);
        EXPECT_EQ(noise::ProbeInsData(path), c.state) << c.name;
    }
    EXPECT_EQ(noise::ProbeInsData(dir.file("missing.bin")), "0");
    EXPECT_EQ(noise::ProbeInsData(""), "0");
}

// The look at a log reads what it asks for or is a loss: a log whose reads
// fail partway (the failing-read library preloaded, so in a copy of this
// test program of its own) says "0" and names the loss in the words of every
// reader of a log, where without the failure it finds the motion at its end;
// a look that ends at its first record with motion reads no further and is
// whole.
TEST(ProbeInsData, ALookThatDidNotReadWhatItAskedForIsALoss) {
    testsupport::TempFolder dir;
    const std::string still = ImuFrame(268, {0, 0, 0, 5, 6, 7});
    const std::string moving = ImuFrame(268, {9, 0, 0, 0, 0, 3});
    std::string bytes;
    while (bytes.size() < 300000) bytes += still;
    const std::string path = dir.file("log.bin");
    testsupport::writeWholeFile(path, bytes + moving);
    if (const char* failing = std::getenv("GW_PROBE_FAILING_LOG"); failing != nullptr) {
        std::string loss;
        EXPECT_EQ(noise::ProbeInsData(failing, &loss), "0");
        EXPECT_EQ(loss, "Cannot read all of the log " + std::string(failing) + ": input/output error");
        return;
    }
    std::string loss = "unset";
    EXPECT_EQ(noise::ProbeInsData(path, &loss), "2");
    EXPECT_EQ(loss, "");
    const std::string early = dir.file("early.bin");
    testsupport::writeWholeFile(early, moving + bytes);
    loss = "unset";
    EXPECT_EQ(noise::ProbeInsData(early, &loss), "2");
    EXPECT_EQ(loss, "");

    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("ProbeInsData.ALookThatDidNotReadWhatItAskedForIsALoss", path,
                                                    static_cast<long long>(bytes.size() / 2), "GW_PROBE_FAILING_LOG",
                                                    told))
        << told;
}

TEST(ProbeInsData, RealBinaryCaptures) {
    GW_REQUIRE_SHARED_DATA(gps, "oem/gavlab_ParsingData.GPS");
    GW_REQUIRE_SHARED_DATA(tcp, "oem/swri_bestpos-bestvel-psrdop2.tcpstream");
    // Binary positions and observations of real receivers, no raw IMU records.
    EXPECT_EQ(noise::ProbeInsData(gps), "0");
    EXPECT_EQ(noise::ProbeInsData(tcp), "0");
    // The same capture with a moving raw IMU record behind it.
    testsupport::TempFolder dir;
    const std::string path = dir.file("with_imu.GPS");
    testsupport::writeWholeFile(path, testsupport::readWholeFile(gps) + ImuFrame(268, {0, 0, 4, 4, 0, 0}));
    EXPECT_EQ(noise::ProbeInsData(path), "2");
}

TEST(ConvertLog, WritesRunsAndDeletesTheBatchBesideTheLog) {
    testsupport::TempFolder dir;
    const std::string work = dir.file("work");
    const std::string record = dir.file("record.txt");
    ASSERT_TRUE(noisetest::InstallStandIns(work + "/EXE", {"Yandrel.exe"}));
    platform::createFolder(dir.file("logs"));
    const std::string log = dir.file("logs/a.log");
    testsupport::writeWholeFile(log, "log bytes");
    setenv(noisetest::kRecordVariable, record.c_str(), 1);
    const noise::ConvertRun bin = noise::ConvertLog(log, true, work);
    const noise::ConvertRun asc = noise::ConvertLog(log, false, work);
    unsetenv(noisetest::kRecordVariable);
    EXPECT_EQ(bin.batchPath, dir.file("logs/a.bat"));
    EXPECT_EQ(bin.command, "\"" + work + "/EXE/Yandrel.exe\" \"" + log + "\" -batch -b");
    EXPECT_EQ(bin.resultPath, dir.file("logs/a.BIN"));
    EXPECT_EQ(asc.command, "\"" + work + "/EXE/Yandrel.exe\" \"" + log + "\" -batch -a");
    EXPECT_EQ(asc.resultPath, dir.file("logs/a.ASC"));
    EXPECT_TRUE(bin.started);
    EXPECT_FALSE(platform::fileExists(bin.batchPath));
    EXPECT_EQ(testsupport::readWholeFile(bin.resultPath), "log bytes");
    const auto runs = noisetest::ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{log, "-batch", "-b"}));
    // The batch file was beside the log while the converter ran.
    EXPECT_EQ(runs[0].folder, platform::currentFolder());

    // No converter: nothing is started and no batch file is left.
    const noise::ConvertRun missing = noise::ConvertLog(log, true, dir.file("elsewhere"));
    EXPECT_FALSE(missing.converterFound);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(platform::fileExists(missing.batchPath));
    EXPECT_EQ(missing.resultPath, dir.file("logs/a.BIN"));
}

TEST(ListLogFiles, LogAndBinInAnyCase) {
    testsupport::TempFolder dir;
    for (const char* name : {"x.LOG", "x.Bin", "x.log", "y.ASC", "y.txt", "log", "z.bin"})
        testsupport::writeWholeFile(dir.file(name), "");
    platform::createFolder(dir.file("sub.log"));
    std::vector<std::string> found = {"kept"};
    noise::ListLogFiles(dir.path(), found);
    EXPECT_EQ(found, (std::vector<std::string>{"kept", dir.file("x.Bin"), dir.file("x.LOG"), dir.file("x.log"),
                                               dir.file("z.bin")}));
    noise::ListLogFiles(dir.file("missing"), found);
    EXPECT_EQ(found.size(), 5u);
}

TEST(SplitDrpvaGyoacc, LinesGoToTheirTables) {
    testsupport::TempFolder dir;
    // Nine header commas and 25 in the body: the 34 the extractor asks for.
    const std::string gyoLine = testsupport::LongHeaderLine("GYOACCA", {}, std::vector<std::string>(26, "1"));
    const std::string log = dir.file("a.ASC");
    testsupport::writeWholeFile(log, gyoLine + testsupport::LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED"}));
    EXPECT_EQ(noise::SplitDrpvaGyoacc(log, dir.path()), 1);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("drpva.txt")), "");
    EXPECT_EQ(testsupport::readWholeFile(dir.file("gyoacc.txt")),
              "2200,123456.000,1.000000,1.000000,1.000000,1.000000,1.000000,1.000000,1\r\n");
    EXPECT_EQ(noise::SplitDrpvaGyoacc(dir.file("missing.ASC"), dir.path()), 0);
    EXPECT_EQ(noise::SplitDrpvaGyoacc(log, dir.file("missing")), 0);
}

}  // namespace
