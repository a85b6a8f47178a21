// The "kml" batch mode as scripts use it: the built program started as a
// real process in a working folder with the icon pictures in "KML", its exit
// status, standard error and the files it wrote read back (with libkml and
// GDAL's ogrinfo where they are installed). Also the real capture of a
// receiver's NMEA log against the tracks two other converters made of it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/pages/nmea_kml/mix_log.h"
#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/nmea_kml/kml_check.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/fifo_gate.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program in `folder`; its standard output and error are kept.
Outcome RunProgramIn(const std::string& program, const std::string& folder, const std::vector<std::string>& args,
            const std::string& outFile, const std::string& errFile) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = platform::fileExists(outFile) ? testsupport::readWholeFile(outFile) : "";
    outcome.err = platform::fileExists(errFile) ? testsupport::readWholeFile(errFile) : "";
    return outcome;
}

std::string Gga(const std::string& time, const std::string& quality) {
    return testsupport::NmeaSentence({"GNGGA", time, "4552.65403", "S", "17030.00668", "W", quality, "12", "0.64",
                                      "14.2", "M", "1.8", "M", "", ""});
}

class KmlBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::createFolderTree(work + "/KML"));
        testsupport::writeWholeFile(work + "/KML/green04.png", "icon");
        ASSERT_TRUE(platform::createFolder(logs));
    }
    Outcome quorvix(const std::vector<std::string>& args) {
        return RunProgramIn(GW_QUORVIX_PATH, work, args, dir.file("out.txt"), dir.file("err.txt"));
    }
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    std::string logs = dir.file("logs & <\xC3\xA9>");
};

TEST_F(KmlBatchTest, WritesTheTrackAndEndsWithZero) {
    const std::string log = logs + "/drive &<\xE6\x97\xA5.log";
    testsupport::writeWholeFile(log, Gga("235959.00", "4") + Gga("000000.00", "5") + Gga("000001.00", "1") +
                                         std::string("\x00\xff\x01 binary junk \xfe\r\n", 19) + Gga("235958.00", "4"));
    const Outcome run = quorvix({log, "2", "4", "3", "KML_test"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string kml = logs + "/drive &<\xE6\x97\xA5_Mix_GGA.kml";
    ASSERT_TRUE(platform::fileExists(kml));
    EXPECT_TRUE(platform::fileExists(logs + "/KorvanaKML/green04.png"));
    EXPECT_FALSE(platform::fileExists(work + "/KorvanaKML"));
    if (!kmlcheck::Available()) GTEST_SKIP() << "libkml is not installed (Debian libkml-dev): the reader check is skipped";
    const kmlcheck::KmlSeen seen = kmlcheck::ReadKml(kml);
    ASSERT_TRUE(seen.parsed) << seen.error;
    EXPECT_EQ(seen.folderName, "drive &<\xE6\x97\xA5_Mix");
    // Start, four epochs (Tag0 .. Tag3, the time running backwards at the end), End.
    ASSERT_EQ(seen.documents.size(), 6u);
    int lines = 0;
    for (const kmlcheck::PlacemarkSeen& p : seen.placemarks) {
        if (!p.isLine) continue;
        ++lines;
        EXPECT_EQ(p.lineColor, "ff3300ff");
        EXPECT_EQ(p.lineWidth, 3);
        ASSERT_EQ(p.coordinates.size(), 6u);
        EXPECT_NEAR(p.coordinates[0], -170.500111, 1e-6);
        EXPECT_NEAR(p.coordinates[1], -45.877567, 1e-6);
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(seen.placemarks[1].iconHref, "KorvanaKML/red04.png");
}

// The icon pictures are files the run makes beside the track: when they
// cannot be copied (a file in place of their folder) the track is written,
// but the run lost them: 5, named.
TEST_F(KmlBatchTest, IconPicturesThatCannotBeCopiedAreALoss) {
    const std::string log = logs + "/a.log";
    testsupport::writeWholeFile(log, Gga("120000.00", "4"));
    testsupport::writeWholeFile(logs + "/KorvanaKML", "not a folder");
    const Outcome run = quorvix({log, "2", "0", "2", "kml"});
    EXPECT_EQ(run.status, 5) << run.err;
    EXPECT_NE(run.err.find("Cannot copy the icon pictures of " + work + "/KML into " + logs + "/KorvanaKML"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(platform::fileExists(logs + "/a_Mix_GGA.kml"));
    EXPECT_EQ(testsupport::readWholeFile(logs + "/KorvanaKML"), "not a folder");
}

TEST_F(KmlBatchTest, RefusalsAndFailuresEndNonZeroWithTheReason) {
    const std::string log = logs + "/a.log";
    testsupport::writeWholeFile(log, Gga("120000.00", "4"));
    Outcome run = quorvix({log, "22", "0", "2", "kml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("argument 2 \"22\""), std::string::npos) << run.err;
    run = quorvix({logs + "/none.log", "2", "0", "2", "kml"});
    EXPECT_EQ(run.status, 5);
    EXPECT_NE(run.err.find("Fail To Process " + logs + "/none.log"), std::string::npos) << run.err;
    // A log without a position (empty, or random bytes) makes no track
    // (none at latitude 0, longitude 0): 5, the log named.
    std::mt19937 random(45);
    std::string noise;
    for (int i = 0; i < 65536; ++i) noise += static_cast<char>(random() & 0xff);
    struct NoPosition {
        const char* name;
        std::string bytes;
        const char* dataType;
    };
    for (const NoPosition& c :
         {NoPosition{"empty", "", "1"}, NoPosition{"noise", noise, "2"}, NoPosition{"noise", noise, "9"}}) {
        SCOPED_TRACE(std::string(c.name) + " data type " + c.dataType);
        const std::string path = logs + "/" + c.name + ".log";
        testsupport::writeWholeFile(path, c.bytes);
        run = quorvix({path, c.dataType, "0", "2", "kml"});
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find("The log " + path + " holds no "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" position: no KML track was made of it"), std::string::npos) << run.err;
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_EQ(e.name.find(".kml"), std::string::npos) << e.name;
    }
}

// A signal in the middle of the job stops it as closing the window does:
// after the line being read, the MixLog closed on a whole row, no track, the
// private folder of the merge removed, status 5 and the reason named. The
// MixLog is a FIFO that holds the job once its first megabyte of rows is
// written (in the log's reading without RANGE, in the merge with it), or the
// track is, while the MixLog is read for it; SIGINT stops it also when the
// shell started it with SIGINT ignored ("&").
TEST_F(KmlBatchTest, ASignalMidJobStopsAfterAWholeRowAndEndsWithFive) {
    constexpr int kEpochs = 12000;
    std::string lines;
    for (int i = 0; i < kEpochs; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", i / 3600 % 24, i / 60 % 60, i % 60);
        lines += Gga(time, "4");
    }
    struct Case {
        const char* dataType;
        const char* track;
        int signal;
        bool inheritedIgnored;
        bool holdTrack;  // the gate in place of the track, not of the MixLog
    };
    for (const Case& c : {Case{"2", "_Mix_GGA.kml", SIGTERM, false, false},
                          Case{"1", "_Mix_GGARange.kml", SIGTERM, false, false},
                          Case{"1", "_Mix_GGARange.kml", SIGINT, true, false},
                          Case{"2", "_Mix_GGA.kml", SIGTERM, false, true}}) {
        SCOPED_TRACE(std::string("data type ") + c.dataType + ", signal " + std::to_string(c.signal) +
                     (c.holdTrack ? ", held in the track" : ", held in the MixLog"));
        const std::string folder = dir.file(std::string("held ") + c.dataType + std::to_string(c.signal) +
                                            (c.holdTrack ? " track" : ""));
        ASSERT_TRUE(platform::createFolder(folder));
        testsupport::writeWholeFile(folder + "/drive.log", lines);
        testsupport::FifoGate gate(folder + (c.holdTrack ? "/drive" + std::string(c.track) : "/drive_Mix.log"));
        ASSERT_TRUE(gate.ready());
        struct sigaction previous {};
        if (c.inheritedIgnored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGINT, &ignore, &previous);
        }
        const std::string err = dir.file("signal err.txt");
        const pid_t pid = testsupport::StartQuorvix(work, {folder + "/drive.log", c.dataType, "4", "3", "kml"}, err);
        if (c.inheritedIgnored) sigaction(SIGINT, &previous, nullptr);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(gate.WaitForBytes());
        ASSERT_EQ(kill(pid, c.signal), 0);
        EXPECT_TRUE(gate.Drain());
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);

        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find(std::string("quorvix: ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                             ": the run was stopped after the line it was reading"),
                  std::string::npos)
            << o.err;
        // Whole rows of the header and of fewer epochs than the log holds
        // (all of them when the track was being written).
        const std::string rows =
            c.holdTrack ? testsupport::readWholeFile(folder + "/drive_Mix.log") : gate.bytes();
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows.substr(rows.size() - 2), "\r\n");
        std::size_t count = 0;
        for (std::size_t at = rows.find("\r\n"); at != std::string::npos; at = rows.find("\r\n", at + 2)) ++count;
        EXPECT_GT(count, 1u);
        if (c.holdTrack) {
            EXPECT_EQ(count, static_cast<std::size_t>(kEpochs) + 1);
            // The writing stopped where the signal found it: after a whole
            // epoch's document, long before the last epoch (the track of
            // every epoch is several times the block the writer holds back
            // before it writes), and the cut track was removed (the FIFO
            // that stood for it with it).
            const std::string& track = gate.bytes();
            std::size_t tags = 0;
            for (std::size_t at = track.find("<Document><name>Tag"); at != std::string::npos;
                 at = track.find("<Document><name>Tag", at + 1))
                ++tags;
            EXPECT_GT(tags, 0u);
            EXPECT_LT(tags, static_cast<std::size_t>(kEpochs) / 2);
            EXPECT_EQ(track.substr(track.size() - std::min<std::size_t>(track.size(), 13)), "</Document>\r\n");
            EXPECT_EQ(track.find("<name>End</name>"), std::string::npos);
            EXPECT_EQ(track.find("</kml>"), std::string::npos);
        } else {
            EXPECT_LT(count, static_cast<std::size_t>(kEpochs));
        }
        EXPECT_FALSE(platform::pathExists(folder + "/drive" + c.track));
        for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_NE(e.name.rfind(".KmlMerge", 0), 0u) << e.name;
    }
}

// The capture's GGA track compared epoch for epoch with the tracks RTKLIB's
// pos2kml (nine decimals) and gpsbabel (six decimals) made of the same log.
TEST_F(KmlBatchTest, RealCaptureMatchesThePeerTracks) {
    GW_REQUIRE_SHARED_DATA(capture, "nmea/gpsd_ublox-zed-f9p-nmea.log");
    GW_REQUIRE_SHARED_DATA(rtklib, "expected/peer_rtklib_pos2kml_gpsd_ublox-zed-f9p-nmea.kml");
    GW_REQUIRE_SHARED_DATA(gpsbabel, "expected/peer_gpsbabel_gpsd_ublox-zed-f9p-nmea.log.kml");
    const std::string log = logs + "/f9p.log";
    testsupport::writeWholeFile(log, testsupport::readWholeFile(capture));
    const Outcome run = quorvix({log, "2", "0", "2", "kml"});
    ASSERT_EQ(run.status, 0) << run.err;

    // Ours: the mix log's nine decimals and the KML's six.
    std::vector<double> mix;  // lon, lat, height per epoch
    {
        const std::string text = platform::fromTextModeBytes(testsupport::readWholeFile(logs + "/f9p_Mix.log"));
        std::size_t from = text.find('\n') + 1;
        while (from < text.size()) {
            const std::size_t end = text.find('\n', from);
            const std::string row = text.substr(from, end - from);
            double lat = 0, lon = 0, height = 0;
            ASSERT_EQ(std::sscanf(row.c_str(), "%*d,%*f,%*f,%lf,%lf,%lf", &lat, &lon, &height), 3) << row;
            mix.insert(mix.end(), {lon, lat, height});
            from = end + 1;
        }
    }
    // RTKLIB: the point placemarks' coordinates in the "Rover Position" folder.
    std::vector<double> peer9;
    {
        const std::string text = testsupport::readWholeFile(rtklib);
        std::size_t at = text.find("Rover Position");
        ASSERT_NE(at, std::string::npos);
        while ((at = text.find("<Point>\n<coordinates>", at)) != std::string::npos) {
            at += 21;
            double lon = 0, lat = 0;
            ASSERT_EQ(std::sscanf(text.c_str() + at, "%lf,%lf", &lon, &lat), 2);
            peer9.insert(peer9.end(), {lon, lat});
        }
    }
    // gpsbabel: "lon lat [altitude]" per gx:coord.
    std::vector<double> peer6;
    std::vector<double> peerAltitude;
    {
        const std::string text = testsupport::readWholeFile(gpsbabel);
        std::size_t at = 0;
        while ((at = text.find("<gx:coord>", at)) != std::string::npos) {
            at += 10;
            double lon = 0, lat = 0, altitude = NAN;
            const int n = std::sscanf(text.c_str() + at, "%lf %lf %lf", &lon, &lat, &altitude);
            ASSERT_GE(n, 2);
            peer6.insert(peer6.end(), {lon, lat});
            peerAltitude.push_back(n == 3 ? altitude : NAN);
        }
    }
    const std::size_t epochs = mix.size() / 3;
    ASSERT_EQ(epochs, 29u);
    ASSERT_EQ(peer9.size(), 2 * epochs);
    ASSERT_EQ(peer6.size(), 2 * epochs);
    for (std::size_t i = 0; i < epochs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(mix[3 * i], peer9[2 * i], 0.5e-9 + 1e-12);
        EXPECT_NEAR(mix[3 * i + 1], peer9[2 * i + 1], 0.5e-9 + 1e-12);
        // gpsbabel opens its track with the first RMC position (no altitude)
        // and then gives each GGA fix one point later: its point i + 1 is our epoch i.
        const std::size_t g = i + 1;
        if (g < epochs) {
            EXPECT_NEAR(mix[3 * i], peer6[2 * g], 0.5e-6 + 1e-12);
            EXPECT_NEAR(mix[3 * i + 1], peer6[2 * g + 1], 0.5e-6 + 1e-12);
            // Ours is the ellipsoidal height: the altitude plus the log's 1.8 m geoid separation.
            ASSERT_FALSE(std::isnan(peerAltitude[g]));
            EXPECT_NEAR(mix[3 * i + 2] - 1.8, peerAltitude[g], 0.005 + 1e-9);
        }
    }

    const std::string kml = logs + "/f9p_Mix_GGA.kml";
    if (kmlcheck::Available()) {
        const kmlcheck::KmlSeen seen = kmlcheck::ReadKml(kml);
        ASSERT_TRUE(seen.parsed) << seen.error;
        std::size_t epoch = 0;
        for (const kmlcheck::PlacemarkSeen& p : seen.placemarks) {
            if (!p.isPoint || p.document.rfind("Tag", 0) != 0) continue;
            ASSERT_LT(epoch, epochs);
            // The KML's six decimals against RTKLIB's nine, rounded as printed.
            EXPECT_NEAR(p.coordinates[0], peer9[2 * epoch], 0.5e-6 + 1e-9);
            EXPECT_NEAR(p.coordinates[1], peer9[2 * epoch + 1], 0.5e-6 + 1e-9);
            ++epoch;
        }
        EXPECT_EQ(epoch, epochs);
    }

    // GDAL reads the file as one layer per document: Start, 29 epochs, End.
    if (!platform::fileExists("/usr/bin/ogrinfo")) GTEST_SKIP() << "GDAL's ogrinfo is not installed (Debian gdal-bin)";
    const Outcome info = RunProgramIn("/usr/bin/ogrinfo", logs, {"-ro", "-so", "-al", kml}, dir.file("ogr.txt"),
                             dir.file("ogr_err.txt"));
    ASSERT_EQ(info.status, 0) << info.err;
    int layers = 0;
    long features = 0;
    std::size_t at = 0;
    while ((at = info.out.find("Feature Count: ", at)) != std::string::npos) {
        at += 15;
        features += std::atol(info.out.c_str() + at);
        ++layers;
    }
    EXPECT_EQ(layers, 31);
    EXPECT_EQ(features, 1 + 1 + 28 * 2 + 1);
}

}  // namespace
