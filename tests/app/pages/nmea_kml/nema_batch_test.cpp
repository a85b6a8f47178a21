// The "kml" batch mode as scripts use it: the built program started as a
// real process in a working folder with the icon pictures in "KML", its exit
// status, standard error and the files it wrote read back (with libkml and
// GDAL's ogrinfo where they are installed). Also the real capture of a
// receiver's NMEA log against the tracks two other converters made of it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/pages/nmea_kml/mix_log.h"
#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/nmea_kml/kml_check.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/read_override.h"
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
// cannot be copied (a file in place of their folder, a picture whose read
// fails) the track is written, but the run lost them: 5, the file, the step
// and the reason named.
TEST_F(KmlBatchTest, IconPicturesThatCannotBeCopiedAreALoss) {
    struct Case {
        const char* what;
        bool fileForFolder;
        bool pictureReadFails;
        std::string named;
    };
    for (const Case& c :
         {Case{"a file in place of the folder", true, false,
               "Cannot make the folder of icon pictures " + logs + "/KorvanaKML: file exists"},
          Case{"a picture whose read fails", false, true,
               "Cannot read all of the icon picture " + work + "/KML/green04.png: input/output error"}}) {
        SCOPED_TRACE(c.what);
        const std::string log = logs + "/a.log";
        testsupport::writeWholeFile(log, Gga("120000.00", "4"));
        platform::deleteFile(logs + "/a_Mix_GGA.kml");
        platform::deleteFile(logs + "/KorvanaKML");
        if (c.fileForFolder) testsupport::writeWholeFile(logs + "/KorvanaKML", "not a folder");
        const std::string err = dir.file("icon err.txt");
        const testsupport::Outcome run = testsupport::WaitForQuorvix(
            testsupport::StartQuorvix(work, {log, "2", "0", "2", "kml"}, err,
                                      c.pictureReadFails ? testsupport::PreloadedReads({"GW_FAIL_READS_OF=" + work +
                                                                                            "/KML/green04.png",
                                                                                        "GW_FAIL_READS_PAST=0"})
                                                         : std::vector<std::string>{}),
            err);
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_TRUE(platform::fileExists(logs + "/a_Mix_GGA.kml"));
        if (c.fileForFolder) {
            EXPECT_EQ(testsupport::readWholeFile(logs + "/KorvanaKML"), "not a folder");
        } else {
            EXPECT_FALSE(platform::pathExists(logs + "/KorvanaKML/green04.png"));
        }
    }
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

// A log of `epochs` GGA epochs, a second apart.
std::string GgaEpochs(int epochs) {
    std::string lines;
    for (int i = 0; i < epochs; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", i / 3600 % 24, i / 60 % 60, i % 60);
        lines += Gga(time, "4");
    }
    return lines;
}

// The open file of `pid` whose path begins with `prefix` and ends with
// `suffix`, and where it has come to; empty when it has none.
std::pair<std::string, long long> OpenFileLike(int pid, const std::string& prefix, const std::string& suffix) {
    for (const std::string& path : testsupport::OpenPathsOf(pid)) {
        if (path.size() >= prefix.size() + suffix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return {path, testsupport::ReadPositionOf(pid, path)};
    }
    return {};
}

// The names in `folder` that begin with ".": what a run left of its own
// files and of the merge's private folder.
std::vector<std::string> HiddenEntries(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        if (!e.name.empty() && e.name[0] == '.') hidden.push_back(e.name);
    return hidden;
}

// A signal in the middle of the job stops it as closing the window does:
// after the line being read, no track, status 5 and the reason named; the
// mix log and the track an earlier run left beside the log stay as they
// were, and nothing of the stopped run stays (its own mix log, its track,
// the merge's private folder). The job is held where the signal reaches it:
// in the log (its reader holds itself), in the merge's position rows, or in
// the track it writes. SIGINT stops it also when the shell started it with
// SIGINT ignored ("&").
TEST_F(KmlBatchTest, ASignalMidJobStopsItAndLeavesTheEarlierRunsFiles) {
    const std::string lines = GgaEpochs(60000);
    enum class Held { Log, MergeRows, Track };
    struct Case {
        const char* dataType;
        const char* track;
        int signal;
        bool inheritedIgnored;
        Held held;
    };
    for (const Case& c : {Case{"2", "_Mix_GGA.kml", SIGTERM, false, Held::Log},
                          Case{"1", "_Mix_GGARange.kml", SIGTERM, false, Held::Log},
                          Case{"1", "_Mix_GGARange.kml", SIGINT, true, Held::MergeRows},
                          Case{"2", "_Mix_GGA.kml", SIGTERM, false, Held::Track}}) {
        SCOPED_TRACE(std::string("data type ") + c.dataType + ", signal " + std::to_string(c.signal) + ", held in " +
                     (c.held == Held::Log ? "the log" : c.held == Held::MergeRows ? "the merge" : "the track"));
        const std::string folder = dir.file(std::string("held ") + c.dataType + std::to_string(c.signal) +
                                            std::to_string(static_cast<int>(c.held)));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, lines);
        testsupport::writeWholeFile(folder + "/drive_Mix.log", "the earlier run's mix log\r\n");
        testsupport::writeWholeFile(folder + "/drive" + c.track, "the earlier run's track\r\n");
        struct sigaction previous {};
        if (c.inheritedIgnored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGINT, &ignore, &previous);
        }
        const std::string err = dir.file("signal err.txt");
        // Where the job holds itself: halfway through the log; in the
        // merge's private folder (its position rows, read back); or in the
        // run's own mix log, which the track is written from. The two last
        // have names of the run's own: the hold takes any file whose path
        // begins so.
        const std::vector<std::string> held =
            c.held == Held::Log         ? testsupport::HeldReadsAt(log, static_cast<long long>(lines.size() / 2))
            : c.held == Held::MergeRows ? testsupport::HeldReadsAt(folder + "/.KmlMerge*", 1 << 14)
                                        : testsupport::HeldReadsAt(folder + "/.drive_Mix.log.*", 1 << 14);
        const pid_t pid = testsupport::StartQuorvix(work, {log, c.dataType, "4", "3", "kml"}, err, held);
        if (c.inheritedIgnored) sigaction(SIGINT, &previous, nullptr);
        ASSERT_GT(pid, 0);
        if (c.held == Held::Log) {
            EXPECT_TRUE(testsupport::WhileReaderHeld(pid, log, [&] { return kill(pid, c.signal) == 0; }));
        } else {
            // The program holds itself there (no poll decides where the
            // signal lands); the signal waits until it goes on.
            EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); }));
            EXPECT_TRUE(testsupport::HeldBySignal(pid)) << "the job ended before it was held";
            if (c.held == Held::MergeRows) {
                EXPECT_EQ(testsupport::OpenCountOf(pid, log), 0) << "the log is read";
            } else {
                EXPECT_NE(OpenFileLike(pid, folder + "/.drive" + c.track + ".", "").first, "") << "no track under way";
            }
            EXPECT_EQ(kill(pid, c.signal), 0);
            kill(pid, SIGCONT);
        }
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);

        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find(std::string("quorvix: ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                             ": the run was stopped after the line it was reading"),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(testsupport::readWholeFile(folder + "/drive_Mix.log"), "the earlier run's mix log\r\n");
        EXPECT_EQ(testsupport::readWholeFile(folder + "/drive" + c.track), "the earlier run's track\r\n");
        EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    }
}

// A launcher that starts the program with the stop signals blocked (the
// mask is inherited) does not keep them from it: the signal is acted on as
// any stop, 5 and the reason named, and no track is made.
TEST_F(KmlBatchTest, AStopSignalTheLauncherBlockedIsActedOn) {
    const std::string lines = GgaEpochs(20000);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
        SCOPED_TRACE(name);
        const std::string folder = dir.file("blocked " + name);
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, lines);
        sigset_t blocked, before;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
        const std::string err = dir.file("blocked err.txt");
        const pid_t pid = testsupport::StartQuorvix(work, {log, "2", "4", "3", "kml"}, err,
                                                    testsupport::HeldReadsAt(log, static_cast<long long>(lines.size() / 2)));
        ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(testsupport::WhileReaderHeld(pid, log, [&] { return kill(pid, signal) == 0; }));
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find("quorvix: " + name + ": the run was stopped after the line it was reading"),
                  std::string::npos)
            << o.err;
        EXPECT_FALSE(platform::pathExists(folder + "/drive_Mix_GGA.kml"));
    }
}

// Two kml runs on one log at once, one with the merge of the range
// observations and one without, write one mix log name beside it: each
// makes its track of its own mix log, the track the run makes alone, and
// the mix log there at the end is the whole one of the run that ended
// last. The run started first is held (its reader holds itself halfway
// through the log) until the other has ended.
TEST_F(KmlBatchTest, TwoRunsOnOneLogAtOnceEachMakeTheTrackOfARunAlone) {
    const std::string lines = GgaEpochs(20000);
    struct Alone {
        std::string mixLog;
        std::string track;
    };
    std::map<std::string, Alone> alone;
    const std::map<std::string, std::string> tracks = {{"1", "_Mix_GGARange.kml"}, {"2", "_Mix_GGA.kml"}};
    for (const auto& [dataType, track] : tracks) {
        const std::string folder = dir.file("alone " + dataType);
        ASSERT_TRUE(platform::createFolder(folder));
        testsupport::writeWholeFile(folder + "/drive.log", lines);
        const Outcome run = quorvix({folder + "/drive.log", dataType, "4", "3", "kml"});
        ASSERT_EQ(run.status, 0) << run.err;
        alone[dataType] = {testsupport::readWholeFile(folder + "/drive_Mix.log"),
                           testsupport::readWholeFile(folder + "/drive" + track)};
    }
    ASSERT_NE(alone["1"].mixLog, alone["2"].mixLog);
    for (const auto& [first, second] : {std::pair<std::string, std::string>{"2", "1"}, {"1", "2"}}) {
        SCOPED_TRACE("data type " + first + " held while data type " + second + " runs");
        const std::string folder = dir.file("together " + first + second);
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, lines);
        const std::string err = dir.file("first err.txt");
        const pid_t held = testsupport::StartQuorvix(work, {log, first, "4", "3", "kml"}, err,
                                                     testsupport::HeldReadsAt(log, static_cast<long long>(lines.size() / 2)));
        ASSERT_GT(held, 0);
        Outcome other;
        EXPECT_TRUE(testsupport::WhileReaderHeld(held, log, [&] {
            other = quorvix({log, second, "4", "3", "kml"});
            return true;
        }));
        const testsupport::Outcome o = testsupport::WaitForQuorvix(held, err);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(other.status, 0) << other.err;
        EXPECT_TRUE(testsupport::readWholeFile(folder + "/drive" + tracks.at(first)) == alone[first].track);
        EXPECT_TRUE(testsupport::readWholeFile(folder + "/drive" + tracks.at(second)) == alone[second].track);
        EXPECT_TRUE(testsupport::readWholeFile(folder + "/drive_Mix.log") == alone[first].mixLog);
        EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    }
}

// A kml run that loses its log (a read fails halfway), or the merge's own
// position and range tables as it reads them back, makes no track and leaves
// the mix log and the track an earlier run made beside the log as they
// were: 5, the lost file named.
TEST_F(KmlBatchTest, ALostLogLeavesTheEarlierRunsMixLogAndTrack) {
    const std::string lines = GgaEpochs(20000);
    // Whose reads fail: the log's, the merge's tables', or those of the
    // run's own mix log, which the track is made of.
    enum class Lost { Log, MergeTables, OwnMixLog };
    struct Case {
        const char* dataType;
        const char* track;
        Lost lost;
    };
    for (const Case& c : {Case{"2", "_Mix_GGA.kml", Lost::Log}, Case{"1", "_Mix_GGARange.kml", Lost::Log},
                          Case{"1", "_Mix_GGARange.kml", Lost::MergeTables}, Case{"2", "_Mix_GGA.kml", Lost::OwnMixLog}}) {
        const char* whose = c.lost == Lost::Log ? " log" : c.lost == Lost::MergeTables ? " merge" : " own mix log";
        SCOPED_TRACE(std::string("data type ") + c.dataType + whose);
        const std::string folder = dir.file(std::string("lost ") + c.dataType + whose);
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, lines);
        testsupport::writeWholeFile(folder + "/drive_Mix.log", "the earlier run's mix log\r\n");
        testsupport::writeWholeFile(folder + "/drive" + std::string(c.track), "the earlier run's track\r\n");
        const std::string err = dir.file("lost err.txt");
        const std::string failing = c.lost == Lost::Log           ? log
                                    : c.lost == Lost::MergeTables ? folder + "/.KmlMerge*"
                                                                  : folder + "/.drive_Mix.log.*";
        const long long past = c.lost == Lost::Log ? static_cast<long long>(lines.size() / 2) : 1 << 14;
        const pid_t pid = testsupport::StartQuorvix(
            work, {log, c.dataType, "4", "3", "kml"}, err,
            testsupport::PreloadedReads({"GW_FAIL_READS_OF=" + failing, "GW_FAIL_READS_PAST=" + std::to_string(past)}));
        ASSERT_GT(pid, 0);
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        EXPECT_EQ(o.status, 5) << o.err;
        const std::string named = c.lost == Lost::Log ? "Cannot read all of the log " + log + ": input/output error"
                                  : c.lost == Lost::MergeTables
                                      ? "Cannot read all of the intermediate table " + folder + "/.KmlMerge"
                                      : "Cannot read all of the mix log " + folder + "/.drive_Mix.log.";
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        if (c.lost == Lost::OwnMixLog) {
            EXPECT_NE(o.err.find(": input/output error"), std::string::npos) << o.err;
            EXPECT_EQ(o.err.find("Cannot write the KML track"), std::string::npos) << o.err;
        }
        EXPECT_EQ(testsupport::readWholeFile(folder + "/drive_Mix.log"), "the earlier run's mix log\r\n");
        EXPECT_EQ(testsupport::readWholeFile(folder + "/drive" + std::string(c.track)), "the earlier run's track\r\n");
        EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    }
}

// A file of the pair that cannot be made (a folder stands in its place)
// puts neither in place: the mix log and the track an earlier run left stay
// together, 5, the file, the step and the reason named, nothing hidden left.
TEST_F(KmlBatchTest, AFileOfThePairThatCannotBeMadePutsNeitherInPlace) {
    struct Case {
        const char* folderAt;  // the name a folder stands at
        const char* named;
    };
    for (const Case& c : {Case{"drive_Mix_GGA.kml", "Cannot make the KML track "},
                          Case{"drive_Mix.log", "Cannot make the mix log "}}) {
        SCOPED_TRACE(c.folderAt);
        const std::string folder = dir.file(std::string("folder at ") + c.folderAt);
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, GgaEpochs(50));
        for (const char* earlier : {"drive_Mix.log", "drive_Mix_GGA.kml"})
            if (std::string(earlier) != c.folderAt)
                testsupport::writeWholeFile(folder + "/" + earlier, std::string("the earlier run's ") + earlier);
        ASSERT_TRUE(platform::createFolder(folder + "/" + c.folderAt));
        const Outcome run = quorvix({log, "2", "4", "3", "kml"});
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find(c.named + folder + "/" + c.folderAt + ": is a directory"), std::string::npos) << run.err;
        for (const char* earlier : {"drive_Mix.log", "drive_Mix_GGA.kml"}) {
            if (std::string(earlier) == c.folderAt) {
                EXPECT_TRUE(platform::folderExists(folder + "/" + earlier));
            } else {
                EXPECT_EQ(testsupport::readWholeFile(folder + "/" + earlier), std::string("the earlier run's ") + earlier);
            }
        }
        EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    }
}

// Starts the program as StartQuorvix does with a file-size limit ("ulimit
// -f"), but with SIGXFSZ as a shell leaves it (its default ends the program):
// whether a write past the limit ends the program is the program's own doing.
pid_t StartUnderFileSizeLimit(const std::string& folder, const std::vector<std::string>& args,
                              const std::string& errFile, long long limit) {
    std::vector<std::string> words = {GW_QUORVIX_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const rlimit sizeLimit{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0 || signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &sizeLimit) != 0)
            _exit(127);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    return pid < 0 ? 0 : pid;
}

// Under a file-size limit a write past it fails as one on a full disk does,
// instead of ending the program: the mix log or the track that passes the
// limit is a loss, named with its reason, neither is put in place, the
// earlier run's pair stays and nothing hidden is left.
TEST_F(KmlBatchTest, AFileSizeLimitIsALossThatLeavesNothing) {
    const std::string lines = GgaEpochs(4000);
    const std::string alone = dir.file("size alone");
    ASSERT_TRUE(platform::createFolder(alone));
    testsupport::writeWholeFile(alone + "/drive.log", lines);
    const Outcome run = quorvix({alone + "/drive.log", "2", "4", "3", "kml"});
    ASSERT_EQ(run.status, 0) << run.err;
    const long long mixSize = static_cast<long long>(platform::fileSize(alone + "/drive_Mix.log").value_or(0));
    const long long trackSize = static_cast<long long>(platform::fileSize(alone + "/drive_Mix_GGA.kml").value_or(0));
    ASSERT_LT(mixSize, trackSize);
    struct Case {
        const char* passing;  // the file that passes the limit
        long long limit;
        const char* named;
    };
    for (const Case& c : {Case{"drive_Mix.log", mixSize / 2, "Cannot write the mix log "},
                          Case{"drive_Mix_GGA.kml", (mixSize + trackSize) / 2, "Cannot write the KML track "}}) {
        SCOPED_TRACE(c.passing);
        const std::string folder = dir.file(std::string("size ") + c.passing);
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, lines);
        testsupport::writeWholeFile(folder + "/drive_Mix.log", "the earlier run's mix log\r\n");
        testsupport::writeWholeFile(folder + "/drive_Mix_GGA.kml", "the earlier run's track\r\n");
        const std::string err = dir.file("size err.txt");
        const pid_t pid = StartUnderFileSizeLimit(work, {log, "2", "4", "3", "kml"}, err, c.limit);
        ASSERT_GT(pid, 0);
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find(c.named + folder + "/" + c.passing + ": file too large"), std::string::npos) << o.err;
        EXPECT_EQ(testsupport::readWholeFile(folder + "/drive_Mix.log"), "the earlier run's mix log\r\n");
        EXPECT_EQ(testsupport::readWholeFile(folder + "/drive_Mix_GGA.kml"), "the earlier run's track\r\n");
        EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    }
}

// A stop that comes once the run's files are in place (the program holds
// itself just after its track was put there) cut nothing: it is told as
// such, not as a run stopped after the line it was reading, and the files
// stay. A stop still ends the program with 5.
TEST_F(KmlBatchTest, AStopAfterTheFilesArePutInPlaceSaysWhatTheRunHadDone) {
    const std::string log = logs + "/drive.log";
    testsupport::writeWholeFile(log, GgaEpochs(100));
    const std::string err = dir.file("late stop err.txt");
    const pid_t pid = testsupport::StartQuorvix(work, {log, "2", "4", "3", "kml"}, err,
                                                testsupport::PreloadedReads({"GW_HOLD_RENAME_TO=drive_Mix_GGA.kml"}));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); }));
    EXPECT_TRUE(testsupport::HeldBySignal(pid)) << "the run ended before it was held";
    EXPECT_TRUE(platform::fileExists(logs + "/drive_Mix_GGA.kml"));
    EXPECT_EQ(kill(pid, SIGTERM), 0);
    kill(pid, SIGCONT);
    const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped after it had taken its last log to its end; the "
                         "files it made are in place, no log was left out"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("after the line it was reading"), std::string::npos) << o.err;
    EXPECT_NE(testsupport::readWholeFile(logs + "/drive_Mix.log").find("\r\n"), std::string::npos);
    EXPECT_TRUE(platform::fileExists(logs + "/drive_Mix_GGA.kml"));
    EXPECT_EQ(HiddenEntries(logs), std::vector<std::string>{});
}

// The icon pictures of "KML" may be read-only: a run of a user who is not
// root (here root without its power over the files' modes) copies them with
// their mode, and every later run in that log folder keeps a copy that is
// the same and replaces its own copy that is not: 0 each time.
TEST_F(KmlBatchTest, ReadOnlyIconPicturesNeverStopALaterRun) {
    const std::string picture = work + "/KML/green04.png";
    const std::string copy = logs + "/KorvanaKML/green04.png";
    ASSERT_EQ(chmod(picture.c_str(), 0444), 0);
    if (!testsupport::UnwritableWithoutOverride(picture))
        GTEST_SKIP() << "the power over the files' modes cannot be dropped here: no run as a user is possible";
    const std::string log = logs + "/a.log";
    testsupport::writeWholeFile(log, Gga("120000.00", "4"));
    const std::string err = dir.file("read-only err.txt");
    for (const char* bytes : {"icon", "icon", "another icon"}) {
        SCOPED_TRACE(bytes);
        if (testsupport::readWholeFile(picture) != bytes) {
            ASSERT_EQ(chmod(picture.c_str(), 0644), 0);
            testsupport::writeWholeFile(picture, bytes);
            ASSERT_EQ(chmod(picture.c_str(), 0444), 0);
        }
        const testsupport::Outcome o = testsupport::WaitForQuorvix(
            testsupport::StartQuorvix(work, {log, "2", "0", "2", "kml"}, err, {}, 0, true), err);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(testsupport::readWholeFile(copy), bytes);
        struct stat st {};
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        EXPECT_EQ(HiddenEntries(logs + "/KorvanaKML"), std::vector<std::string>{});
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
