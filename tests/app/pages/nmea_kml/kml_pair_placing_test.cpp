// The "kml" run's mix log and track as one pair that goes in together or
// not at all, in the setups where that is hard: a log folder the run may not
// write (the pair is written into the files there), a file whose earlier
// text cannot be kept, the two files being one, a folder with a default
// access list, two runs at once. Each run is the built program started as a
// real process, as root or as a user who is not root where that differs;
// its status, standard error and the files it left are read back.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/whole_read.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/nmea_kml/kml_run_setup.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/file_attributes.h"
#include "tests/support/full_file_system.h"
#include "tests/support/read_override.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using kmlrun::Epochs;
using kmlrun::Hidden;
using kmlrun::How;
using kmlrun::kEarlierMix;
using kmlrun::kEarlierTrack;
using kmlrun::StartRun;
using testsupport::GroupOf;
using testsupport::kUser;
using testsupport::Own;
using testsupport::StatOf;
using testsupport::TextOf;

// A log whose mix log is read back in more than one block while its track is
// written: a run held at a read of its own mix log past the first block has
// its track under way (begun, not yet placed).
constexpr int kTrackUnderWay = 20000;
constexpr long long kPastTheFirstBlock = 2 << 20;

class KmlPairPlacing : public kmlrun::KmlRunTest {
protected:
    // A log folder with the log and an earlier run's mix log and track, all
    // of `writer`, the pictures an earlier run copied beside them.
    Setup Make(const std::string& folder, uid_t writer, const std::string& log, const std::string& mix,
               const std::string& track, unsigned mode) {
        Setup s;
        s.folder = folder;
        if (!platform::folderExists(folder)) {
            EXPECT_TRUE(platform::createFolder(folder));
        }
        s.log = folder + "/drive.log";
        s.mix = folder + "/drive_Mix.log";
        s.track = folder + "/drive_Mix_GGA.kml";
        testsupport::writeWholeFile(s.log, log);
        testsupport::writeWholeFile(s.mix, mix);
        testsupport::writeWholeFile(s.track, track);
        const std::string icons = folder + "/KorvanaKML";
        EXPECT_TRUE(platform::createFolder(icons));
        testsupport::writeWholeFile(icons + "/green04.png", "icon");
        const gid_t group = GroupOf(writer);
        EXPECT_TRUE(Own(icons, writer, group, 0755));
        EXPECT_TRUE(Own(icons + "/green04.png", writer, group, 0644));
        EXPECT_TRUE(Own(folder, writer, group, 0755));
        EXPECT_TRUE(Own(s.log, writer, group, 0644));
        EXPECT_TRUE(Own(s.mix, writer, group, mode));
        EXPECT_TRUE(Own(s.track, writer, group, mode));
        return s;
    }

    std::vector<std::string> Args(const Setup& s) { return {s.log, "2", "4", "3", "kml"}; }

    testsupport::Outcome Run(const Setup& s, const How& how) {
        const std::string err = dir.file("err.txt");
        return testsupport::WaitForQuorvix(StartRun(work, Args(s), err, how), err);
    }

    // The mix log and track a run alone makes of `log`, named `name`
    // ("<stem>.<extension>"), in a plain folder.
    std::pair<std::string, std::string> Alone(const std::string& log, const std::string& name = "drive.log") {
        const std::string folder = dir.file("alone " + std::to_string(alone++));
        EXPECT_TRUE(platform::createFolder(folder));
        testsupport::writeWholeFile(folder + "/" + name, log);
        const testsupport::Outcome o =
            testsupport::RunQuorvix(work, {folder + "/" + name, "2", "4", "3", "kml"}, dir.file("alone err.txt"));
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string stem = folder + "/" + name.substr(0, name.rfind('.'));
        return {TextOf(stem + "_Mix.log"), TextOf(stem + "_Mix_GGA.kml")};
    }

    int alone = 0;
};

// A log folder the run may not write (0555) with a mix log and track it may
// write (0666): the pair can only be written into the files there. A stop,
// a log whose read fails, a full disk and a file-size limit smaller than the
// earlier text each end the run with 5, named, and leave both files' earlier
// texts whole; so does a mix log the user may write but not read (its
// earlier text cannot be kept aside, so it is not touched), and root's run
// (without its power over the modes) over an earlier mix log too large to
// be kept in memory.
TEST_F(KmlPairPlacing, AClosedFolderKeepsBothEarlierTextsWhole) {
    enum class Fault { Stop, ReadFails, FullDisk, SizeLimit, None };
    struct Row {
        const char* what;
        uid_t writer;
        Fault fault;
        unsigned mixMode;
        std::size_t earlierMixSize;  // 0: the short text
    };
    const std::size_t kBig = (64u << 20) + 4096;
    const Row rows[] = {
        {"a stop at 40% of the log", kUser, Fault::Stop, 0666, 0},
        {"a read of the log that fails at 40%", kUser, Fault::ReadFails, 0666, 0},
        {"a full disk", kUser, Fault::FullDisk, 0666, 0},
        {"a file-size limit below the earlier text", kUser, Fault::SizeLimit, 0666, 1 << 20},
        {"another's mix log the user may write but not read (0622)", kUser, Fault::None, 0622, 0},
        {"root, an earlier mix log over 64 MiB, a stop", 0, Fault::Stop, 0666, kBig},
        {"root, an earlier mix log over 64 MiB, a read that fails", 0, Fault::ReadFails, 0666, kBig},
        {"root, an earlier mix log over 64 MiB, a file-size limit", 0, Fault::SizeLimit, 0666, kBig},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ", " + testsupport::WriterName(row.writer));
        const std::string folder = dir.file("closed " + std::to_string(n++));
        std::unique_ptr<testsupport::FullFileSystem> full;
        std::string logs = folder;
        if (row.fault == Fault::FullDisk) {
            full = std::make_unique<testsupport::FullFileSystem>(folder);
            if (!full->mounted()) {
                std::printf("[  SKIPPED ] %s: no small file system may be mounted here\n", row.what);
                continue;
            }
            logs = folder + "/logs";
        }
        std::string earlierMix = kEarlierMix;
        while (earlierMix.size() < row.earlierMixSize) earlierMix += earlierMix;
        // A small log where the disk is small; one whose reading takes a while elsewhere.
        const std::string log = Epochs(row.fault == Fault::FullDisk ? 100 : 3000);
        const Setup s = Make(logs, row.writer, log, earlierMix, kEarlierTrack, 0666);
        // A mode of 0622 keeps the text from the group, of which the user is one.
        ASSERT_TRUE(Own(s.mix, row.mixMode == 0622 ? testsupport::kOther : row.writer, GroupOf(row.writer),
                        row.mixMode));
        ASSERT_TRUE(Own(s.folder, row.writer, GroupOf(row.writer), 0555));
        if (full) {
            ASSERT_TRUE(full->fill({}, {}));
        }
        if (row.writer == 0 && !testsupport::UnwritableWithoutOverride(s.folder)) {
            std::printf("[  SKIPPED ] %s: root's power over the modes cannot be dropped here\n", row.what);
            continue;
        }
        const long long at = static_cast<long long>(log.size() * 2 / 5);
        How how;
        how.writer = row.writer;
        how.dropOverride = row.writer == 0;
        std::string named;
        switch (row.fault) {
            case Fault::Stop:
                how.environment = testsupport::HeldReadsAt(s.log, at);
                named = "SIGTERM: the run was stopped after the line it was reading";
                break;
            case Fault::ReadFails:
                how.environment =
                    testsupport::PreloadedReads({"GW_FAIL_READS_OF=" + s.log, "GW_FAIL_READS_PAST=" + std::to_string(at)});
                named = "Cannot read all of the log " + s.log + ": input/output error";
                break;
            case Fault::FullDisk:
                named = "no space left on device";
                break;
            case Fault::SizeLimit:
                how.fileSizeLimit = static_cast<long long>(earlierMix.size() / 2);
                named = "file too large";
                break;
            case Fault::None:
                named = s.mix;
                break;
        }
        const std::string err = dir.file("closed err.txt");
        const pid_t pid = StartRun(work, Args(s), err, how);
        ASSERT_GT(pid, 0);
        if (row.fault == Fault::Stop) {
            EXPECT_TRUE(testsupport::WhileReaderHeld(pid, s.log, [&] { return ::kill(pid, SIGTERM) == 0; }));
        }
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);

        ASSERT_NE(o.status, 127) << "the program could not be started as the user";
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        if (row.fault == Fault::FullDisk || row.fault == Fault::SizeLimit) {
            EXPECT_TRUE(o.err.find(s.mix) != std::string::npos || o.err.find(s.track) != std::string::npos) << o.err;
        }
        EXPECT_TRUE(TextOf(s.mix) == earlierMix) << "the mix log: " << TextOf(s.mix).substr(0, 60);
        EXPECT_EQ(TextOf(s.track), kEarlierTrack);
        EXPECT_EQ(StatOf(s.mix).st_mode & 07777, row.mixMode);
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
        ::chmod(s.folder.c_str(), 0755);
    }
}

// Data type 1 merges the log's positions with its RANGE counts through two
// intermediate tables in a private folder of their own. In a log folder the
// run may not write (0555) with a mix log and track it may write (0666),
// that folder is made in the temporary folder: the run goes through (0), the
// pair holds what a run alone makes, and nothing of the run is left beside
// the log or in the temporary folder. A $TMPDIR the run may not write is
// passed over for /tmp, as the usual temporary-file libraries do. Where /tmp
// takes no file either: 5, both folders named with the reason, the earlier
// pair as it was. As a user, and as root without its power over the modes.
TEST_F(KmlPairPlacing, DataTypeOneInAClosedFolderMakesItsTablesInTheTemporaryFolder) {
    struct Row {
        uid_t writer;
        bool temporaryTakesFiles;
        bool tmpReadOnly;
    };
    const Row rows[] = {{kUser, true, false}, {kUser, false, false}, {kUser, false, true},
                        {0, true, false},     {0, false, false},     {0, false, true}};
    const std::string log = Epochs(3000);
    const std::string alone = dir.file("data type 1 alone");
    ASSERT_TRUE(platform::createFolder(alone));
    testsupport::writeWholeFile(alone + "/drive.log", log);
    const testsupport::Outcome first =
        testsupport::RunQuorvix(work, {alone + "/drive.log", "1", "4", "3", "kml"}, dir.file("alone err.txt"));
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string wantedMix = TextOf(alone + "/drive_Mix.log");
    const std::string wantedTrack = TextOf(alone + "/drive_Mix_GGARange.kml");
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.temporaryTakesFiles ? "a temporary folder it may write, "
                                                         : "a temporary folder it may not write, ") +
                     (row.tmpReadOnly ? "/tmp read-only, " : "") + testsupport::WriterName(row.writer));
        Setup s = Make(dir.file("closed data type 1 " + std::to_string(n)), row.writer, log, kEarlierMix,
                       kEarlierTrack, 0666);
        s.track = s.folder + "/drive_Mix_GGARange.kml";
        testsupport::writeWholeFile(s.track, kEarlierTrack);
        ASSERT_TRUE(Own(s.track, row.writer, GroupOf(row.writer), 0666));
        const std::string temporary = dir.file("temporary " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(temporary));
        ASSERT_TRUE(Own(temporary, row.writer, GroupOf(row.writer), row.temporaryTakesFiles ? 0700 : 0555));
        ASSERT_TRUE(Own(s.folder, row.writer, GroupOf(row.writer), 0555));
        if (row.writer == 0 && !testsupport::UnwritableWithoutOverride(s.folder)) {
            std::printf("[  SKIPPED ] root's power over the modes cannot be dropped here\n");
            continue;
        }
        How how;
        how.writer = row.writer;
        how.dropOverride = row.writer == 0;
        how.environment = {"TMPDIR=" + temporary};
        how.readOnlyTmp = row.tmpReadOnly;
        const std::string err = dir.file("data type 1 err.txt");
        const testsupport::Outcome o =
            testsupport::WaitForQuorvix(StartRun(work, {s.log, "1", "4", "3", "kml"}, err, how), err);

        ASSERT_NE(o.status, 127) << "the program could not be started as the user";
        if (o.status == 126) {
            std::printf("[  SKIPPED ] /tmp cannot be made read-only in a view of the mounts of its own here\n");
            ::chmod(s.folder.c_str(), 0755);
            ::chmod(temporary.c_str(), 0755);
            continue;
        }
        if (row.temporaryTakesFiles || !row.tmpReadOnly) {
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_TRUE(TextOf(s.mix) == wantedMix) << "the mix log: " << TextOf(s.mix).substr(0, 60);
            EXPECT_TRUE(TextOf(s.track) == wantedTrack) << "the track: " << TextOf(s.track).substr(0, 60);
        } else {
            EXPECT_EQ(o.status, 5) << o.err;
            EXPECT_NE(o.err.find("Cannot make the folder for the intermediate tables in " + s.folder +
                                 ": permission denied, nor in /tmp: read-only file system"),
                      std::string::npos)
                << o.err;
            EXPECT_EQ(TextOf(s.mix), kEarlierMix);
            EXPECT_EQ(TextOf(s.track), kEarlierTrack);
        }
        EXPECT_EQ(StatOf(s.mix).st_mode & 07777, 0666u);
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
        EXPECT_EQ(platform::listFolder(temporary).value_or(std::vector<platform::FolderEntry>{}).size(), 0u);
        ::chmod(s.folder.c_str(), 0755);
        ::chmod(temporary.c_str(), 0755);
    }
}

// A mix log with a second hard link whose text the user may not read (0200)
// can only be written into the file there, and its earlier text cannot be
// kept aside first: nothing of the pair is touched, whether the track could
// go in or its place was taken by a folder while it was written (then that
// is named as what failed first). 5, the file that stopped the pair named.
TEST_F(KmlPairPlacing, AnEarlierTextThatCannotBeKeptLeavesThePairUntouched) {
    for (const bool trackBlocked : {false, true}) {
        SCOPED_TRACE(trackBlocked ? "a folder takes the track's place" : "the track could go in");
        const Setup s = Make(dir.file(std::string("unreadable ") + (trackBlocked ? "blocked" : "free")), kUser,
                             Epochs(kTrackUnderWay), kEarlierMix, kEarlierTrack, 0644);
        const std::string other = s.folder + "/other name.log";
        ASSERT_EQ(::link(s.mix.c_str(), other.c_str()), 0);
        ASSERT_TRUE(Own(s.mix, kUser, GroupOf(kUser), 0200));
        const std::string saved = s.folder + "/saved track";
        How how;
        how.writer = kUser;
        // Held while the track is written from the run's own mix log: the
        // track's place is taken by a folder then (the earlier track kept
        // aside by the test).
        if (trackBlocked) how.environment = testsupport::HeldReadsAt(s.folder + "/.drive_Mix.log.*", kPastTheFirstBlock);
        const std::string err = dir.file("unreadable err.txt");
        const pid_t pid = StartRun(work, Args(s), err, how);
        ASSERT_GT(pid, 0);
        bool held = false;
        if (trackBlocked) {
            EXPECT_TRUE(testsupport::PollUntil([&] {
                held = testsupport::HeldBySignal(pid);
                return held || testsupport::ProcessGone(pid);
            }));
        }
        if (held) {
            EXPECT_EQ(::rename(s.track.c_str(), saved.c_str()), 0);
            EXPECT_TRUE(platform::createFolder(s.track));
            ::kill(pid, SIGCONT);
        }
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        ASSERT_NE(o.status, 127) << "the program could not be started as the user";
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find(held ? "Cannot put the KML track " + s.track + " in place: "
                                  : "Cannot put the mix log " + s.mix + " in place: "),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(TextOf(s.mix), kEarlierMix);
        EXPECT_EQ(StatOf(s.mix).st_nlink, 2u);
        EXPECT_EQ(StatOf(s.mix).st_ino, StatOf(other).st_ino);
        EXPECT_EQ(StatOf(s.mix).st_mode & 07777, 0200u);
        if (held) {
            EXPECT_TRUE(platform::folderExists(s.track));
            EXPECT_EQ(TextOf(saved), kEarlierTrack);
        } else {
            EXPECT_EQ(TextOf(s.track), kEarlierTrack);
        }
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
    }
}

// The track a second hard link of the mix log: the two files of the pair are
// one, which no pair can be put into. Refused before anything is placed,
// both named, 5, the file as it was.
TEST_F(KmlPairPlacing, APairWhoseTwoFilesAreOneIsRefused) {
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        const Setup s = Make(dir.file("one file " + std::to_string(writer)), writer, Epochs(50), kEarlierMix,
                             kEarlierTrack, 0644);
        ASSERT_EQ(::unlink(s.track.c_str()), 0);
        ASSERT_EQ(::link(s.mix.c_str(), s.track.c_str()), 0);
        How how;
        how.writer = writer;
        const testsupport::Outcome o = Run(s, how);
        ASSERT_NE(o.status, 127) << "the program could not be started as the user";
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find(s.mix), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(s.track), std::string::npos) << o.err;
        EXPECT_EQ(TextOf(s.mix), kEarlierMix);
        EXPECT_EQ(StatOf(s.mix).st_ino, StatOf(s.track).st_ino);
        EXPECT_EQ(StatOf(s.mix).st_nlink, 2u);
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
    }
}

// A new log folder with a default access list: the new mix log and track
// get the list as a file made there with mode 0666 gets it (mask rw-), not
// the private mode they were written under nor the umask.
TEST_F(KmlPairPlacing, ANewPairTakesTheFoldersDefaultAccessList) {
    const std::string folder = dir.file("acl");
    ASSERT_TRUE(platform::createFolder(folder));
    std::string why;
    if (!testsupport::SetDefaultAccessList(folder, kUser, why)) {
        GTEST_SKIP() << why;
    }
    const std::string log = folder + "/drive.log";
    testsupport::writeWholeFile(log, Epochs(20));
    const std::string made = folder + "/made with 0666";
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(testsupport::AccessMaskOf(made), 6) << "a file made there gets the default list";
    const std::string err = dir.file("acl err.txt");
    const testsupport::Outcome o = testsupport::WaitForQuorvix(StartRun(work, {log, "2", "4", "3", "kml"}, err, {}), err);
    EXPECT_EQ(o.status, 0) << o.err;
    for (const std::string& file : {folder + "/drive_Mix.log", folder + "/drive_Mix_GGA.kml"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(testsupport::AccessMaskOf(file), 6) << "mask::rw- as a file made there with 0666";
        EXPECT_EQ(StatOf(file).st_mode & 0060, 0060u);
    }
}

// Two runs at once in a new log folder both copy the icon pictures into
// it: a picture the other run put there meanwhile with the same bytes is the
// picture this run was to make, no loss. Both end with 0, every try.
TEST_F(KmlPairPlacing, TwoRunsAtOnceInANewFolderShareThePictures) {
    // Many pictures, so that the two runs' copies meet.
    for (int i = 0; i < 40; ++i) testsupport::writeWholeFile(work + "/KML/p" + std::to_string(i) + ".png", "icon " + std::to_string(i));
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        const std::string folder = dir.file("together " + std::to_string(attempt));
        ASSERT_TRUE(platform::createFolder(folder));
        std::vector<pid_t> runs;
        std::vector<std::string> errs;
        for (const char* name : {"a", "b"}) {
            const std::string log = folder + "/" + name + ".log";
            testsupport::writeWholeFile(log, Epochs(3));
            errs.push_back(dir.file(std::string("together err ") + name));
            runs.push_back(testsupport::StartQuorvix(work, {log, "2", "4", "3", "kml"}, errs.back()));
        }
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const testsupport::Outcome o = testsupport::WaitForQuorvix(runs[k], errs[k]);
            EXPECT_EQ(o.status, 0) << o.err;
        }
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(TextOf(folder + "/KorvanaKML/p" + std::to_string(i) + ".png"), "icon " + std::to_string(i));
        EXPECT_EQ(Hidden(folder + "/KorvanaKML"), std::vector<std::string>{});
    }
}

// A picture already beside the log with the same bytes is left as it is
// (the same file, not a new copy); one with other bytes is replaced.
TEST_F(KmlPairPlacing, APictureThatIsTheSameStaysTheSameFile) {
    const std::string folder = dir.file("pictures");
    ASSERT_TRUE(platform::createFolderTree(folder + "/KorvanaKML"));
    const std::string log = folder + "/drive.log";
    testsupport::writeWholeFile(log, Epochs(3));
    const std::string copy = folder + "/KorvanaKML/green04.png";
    for (const char* there : {"icon", "another picture"}) {
        SCOPED_TRACE(there);
        testsupport::writeWholeFile(copy, there);
        const ino_t before = StatOf(copy).st_ino;
        const testsupport::Outcome o =
            testsupport::RunQuorvix(work, {log, "2", "4", "3", "kml"}, dir.file("pictures err.txt"));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(TextOf(copy), "icon");
        if (std::string(there) == "icon") {
            EXPECT_EQ(StatOf(copy).st_ino, before) << "the same picture was replaced";
        }
    }
}

// Two runs that write one pair place their pairs one after the other under
// the lock of the folder the pair goes in: one run held just after its mix
// log went in, the other waits for that lock (on the folder, and says so
// after a second) and cannot put its pair in between; afterwards the pair
// there is the second run's, mix log and track of one run, and nothing is
// left beside it. The second run is on the same log changed meanwhile, or
// on another log of the same name with another extension ("drive.nmea"
// makes "drive_Mix.log" too); or it is a user's who is not root, in a shared
// sticky folder (1777) where the pair is root's and 0666, while root's run
// makes its files at umask 077, or under a default access list that gives
// others nothing: what the first run makes is closed to the second, and
// they are kept apart all the same.
TEST_F(KmlPairPlacing, TwoRunsNeverMixTheirPairs) {
    enum class Shared { No, RootUmask077, AccessListWithoutOthers };
    struct Row {
        const char* what;
        const char* secondName;
        Shared shared;
    };
    const Row rows[] = {
        {"the second run on drive.log", "drive.log", Shared::No},
        {"the second run on drive.nmea", "drive.nmea", Shared::No},
        {"root's run at umask 077, then a user's, in a sticky folder", "drive.log", Shared::RootUmask077},
        {"a default access list without others, then a user's run, in a sticky folder", "drive.log",
         Shared::AccessListWithoutOthers},
    };
    const std::string first = Epochs(100, "4"), second = Epochs(100, "5");
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::pair<std::string, std::string> secondAlone = Alone(second, row.secondName);
        ASSERT_NE(Alone(first).first, secondAlone.first);
        const std::string folder = dir.file("locked " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log", secondLog = folder + "/" + row.secondName;
        testsupport::writeWholeFile(log, first);
        How firstHow, secondHow;
        firstHow.environment = testsupport::PreloadedReads({"GW_HOLD_RENAME_TO=drive_Mix.log"});
        if (row.shared != Shared::No) {
            // The pair and the pictures' folder are there, root's and open to all.
            for (const std::string& file : {folder + "/drive_Mix.log", folder + "/drive_Mix_GGA.kml"}) {
                testsupport::writeWholeFile(file, file == folder + "/drive_Mix.log" ? kEarlierMix : kEarlierTrack);
                ASSERT_TRUE(Own(file, 0, 0, 0666));
            }
            ASSERT_TRUE(platform::createFolder(folder + "/KorvanaKML"));
            testsupport::writeWholeFile(folder + "/KorvanaKML/green04.png", "icon");
            ASSERT_TRUE(Own(folder + "/KorvanaKML", 0, 0, 01777));
            ASSERT_TRUE(Own(folder + "/KorvanaKML/green04.png", 0, 0, 0644));
            ASSERT_TRUE(Own(folder, 0, 0, 01777));
            secondHow.writer = kUser;
            if (row.shared == Shared::RootUmask077) firstHow.umask = 077;
            std::string why;
            if (row.shared == Shared::AccessListWithoutOthers &&
                !testsupport::SetDefaultAccessListWithoutOthers(folder, why)) {
                std::printf("[  SKIPPED ] %s\n", why.c_str());
                continue;
            }
        }
        // Each row's own, so that no word of an earlier row's run is read as this one's.
        const std::string errA = dir.file("locked err a " + std::to_string(n) + ".txt"),
                          errB = dir.file("locked err b " + std::to_string(n) + ".txt");
        const pid_t a = StartRun(work, {log, "2", "4", "3", "kml"}, errA, firstHow);
        ASSERT_GT(a, 0);
        EXPECT_TRUE(
            testsupport::PollUntil([&] { return testsupport::HeldBySignal(a) || testsupport::ProcessGone(a); }));
        ASSERT_TRUE(testsupport::HeldBySignal(a)) << "the first run ended before it was held";
        testsupport::writeWholeFile(secondLog, second);
        ASSERT_EQ(::chmod(secondLog.c_str(), 0644), 0);
        const pid_t b = StartRun(work, {secondLog, "2", "4", "3", "kml"}, errB, secondHow);
        ASSERT_GT(b, 0);
        // It waits for the lock of the pair's folder and says so (or ends,
        // having placed its pair meanwhile, or waits for something else); a
        // lock it was handed by this test's caller is no wait.
        const std::string told = "waiting for another run that holds " + folder + ";";
        const auto saidSoFar = [&] {
            const platform::WholeText said = platform::readWholeText(errB);
            return said.opened ? said.bytes : std::string();
        };
        testsupport::PollUntil([&] {
            return saidSoFar().find("waiting for another run") != std::string::npos || testsupport::ProcessGone(b);
        });
        const testsupport::LockWait wait = testsupport::LockWaitOn(b, folder);
        const bool waits = wait.waits;
        EXPECT_TRUE(waits) << "the second run did not wait for the pair's lock while the first was placing its pair; "
                              "/proc showed "
                           << wait.seen;
        ::kill(a, SIGCONT);
        const testsupport::Outcome oa = testsupport::WaitForQuorvix(a, errA);
        const testsupport::Outcome ob = testsupport::WaitForQuorvix(b, errB);
        ASSERT_NE(ob.status, 127) << "the program could not be started as the user";
        EXPECT_EQ(oa.status, 0) << oa.err;
        EXPECT_EQ(ob.status, 0) << ob.err;
        EXPECT_NE(ob.err.find(told), std::string::npos) << "the wait was not told: " << ob.err;
        EXPECT_TRUE(TextOf(folder + "/drive_Mix.log") == secondAlone.first) << "the mix log is not the second run's";
        EXPECT_TRUE(TextOf(folder + "/drive_Mix_GGA.kml") == secondAlone.second)
            << "the track is not the second run's";
        EXPECT_EQ(Hidden(folder), std::vector<std::string>{});
    }
}

// A run that waits for the lock of its pair's folder, held by another
// process, is ended by SIGTERM: it ends while the other still holds the
// lock, 5, the stop named with the wait it ended (and no lock said to be
// missing), nothing of its pair placed (the earlier pair as it was),
// nothing of it left beside; as root and as a user who is not root. It
// says what it waits for once the wait has lasted a second. How soon it
// ends is not measured: a busy machine makes any bound a guess, and a wait
// that a stop did not end would last until the hang limit.
TEST_F(KmlPairPlacing, AStopEndsTheWaitForThePairsLock) {
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        const Setup s = Make(dir.file("waits " + std::to_string(writer)), writer, Epochs(20), kEarlierMix,
                             kEarlierTrack, 0644);
        const int other = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        How how;
        how.writer = writer;
        const std::string err = dir.file("waits err " + std::to_string(writer) + ".txt");
        const pid_t pid = StartRun(work, Args(s), err, how);
        ASSERT_GT(pid, 0);
        const std::string told = "waiting for another run that holds " + s.folder + ";";
        // The started copy holds the folder open from its fork on (the
        // descriptor closes only at its exec), before it made its error file.
        const auto saidSoFar = [&] {
            const platform::WholeText said = platform::readWholeText(err);
            return said.opened ? said.bytes : std::string();
        };
        const bool waits = testsupport::PollUntil([&] {
            return (testsupport::WaitsForALock(pid, s.folder) && saidSoFar().find(told) != std::string::npos) ||
                   testsupport::ProcessGone(pid);
        }) && !testsupport::ProcessGone(pid);
        EXPECT_TRUE(waits) << "the run did not wait for the lock, or did not say so";
        ::kill(pid, SIGTERM);
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        ::close(other);
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find("SIGTERM: the run was stopped while it waited for another run placing the same files"),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(o.err.find("no lock can be taken"), std::string::npos) << o.err;
        EXPECT_TRUE(TextOf(s.mix) == kEarlierMix) << "the mix log was replaced";
        EXPECT_TRUE(TextOf(s.track) == kEarlierTrack) << "the track was replaced";
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
    }
}

// What run `pid` has said on standard error so far, into `err`.
std::string SaidSoFar(const std::string& err) {
    const platform::WholeText said = platform::readWholeText(err);
    return said.opened ? said.bytes : std::string();
}

// Whether run `pid` says that it waits for another run holding `folder`
// (polled until it does, ends or is held by a signal; false when it ended
// or was held first).
bool SaysItWaits(pid_t pid, const std::string& err, const std::string& folder) {
    const std::string told = "waiting for another run that holds " + folder + ";";
    return testsupport::PollUntil([&] {
               return SaidSoFar(err).find(told) != std::string::npos || testsupport::ProcessGone(pid) ||
                      testsupport::HeldBySignal(pid);
           }) &&
           SaidSoFar(err).find(told) != std::string::npos;
}

// A lock on the log folder that the run's caller holds and hands it (its
// descriptor 7, as a shell's `exec 7<folder; flock -s 7` hands it) is the
// caller's: the run waits for it as for any other run's (a shared one, one
// beside another reader's, an exclusive one), and a stop ends the wait with
// 5 and nothing placed; a handed descriptor whose open file holds no lock,
// while another holds the folder, is waited through until that one lets go,
// and the pair goes in (0). Whatever the run did, the caller's open file
// holds what it held before (shared stays shared, none stays none), and no
// lock of the run's outlives it. As root and as a user who is not root.
TEST_F(KmlPairPlacing, ALockTheCallerHandsIsWaitedForAndStaysAsItWas) {
    struct Row {
        const char* what;
        int lock;         // what the caller's handed open file holds: LOCK_SH, LOCK_EX or 0
        int otherLock;    // what another open file of the folder holds meanwhile: LOCK_SH, LOCK_EX or 0
    };
    const Row rows[] = {
        {"a shared lock", LOCK_SH, 0},
        {"a shared lock beside another reader's", LOCK_SH, LOCK_SH},
        {"an exclusive lock", LOCK_EX, 0},
        {"no lock, while another open file holds the folder", 0, LOCK_EX},
    };
    int n = 0;
    for (const Row& row : rows) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(row.what) + ", " + testsupport::WriterName(writer));
            const Setup s = Make(dir.file("handed " + std::to_string(n++)), writer, Epochs(20), kEarlierMix,
                                 kEarlierTrack, 0644);
            const int caller = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(caller, 0);
            if (row.lock != 0) {
                ASSERT_EQ(::flock(caller, row.lock | LOCK_NB), 0);
            }
            int other = -1;
            if (row.otherLock != 0) {
                other = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ASSERT_GE(other, 0);
                ASSERT_EQ(::flock(other, row.otherLock | LOCK_NB), 0);
            }
            const std::string before = testsupport::LocksThrough(caller);
            ASSERT_EQ(before.empty(), row.lock == 0) << before;
            How how;
            how.writer = writer;
            how.handed = caller;
            const std::string err = dir.file("handed err " + std::to_string(n) + ".txt");
            const pid_t pid = StartRun(work, Args(s), err, how);
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(SaysItWaits(pid, err, s.folder)) << "the run did not wait for the folder: " << SaidSoFar(err);
            const bool placed = row.lock == 0;
            if (placed) {
                ::close(other);  // the other run lets go: the run takes the folder through its own open file
                other = -1;
            } else {
                ::kill(pid, SIGTERM);
            }
            const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
            ASSERT_NE(o.status, 127) << "the program could not be started as the user";
            EXPECT_EQ(testsupport::LocksThrough(caller), before) << "the caller's lock is not as it was";
            if (other >= 0) ::close(other);
            if (placed) {
                EXPECT_EQ(o.status, 0) << o.err;
                EXPECT_NE(TextOf(s.mix), kEarlierMix) << "the pair was not placed";
                // Nothing holds the folder once the run is over: the caller's
                // open file was never locked by it.
                const int probe = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "a lock of the run outlived it";
                ::close(probe);
            } else {
                EXPECT_EQ(o.status, 5) << o.err;
                EXPECT_NE(o.err.find("while it waited for another run placing the same files"), std::string::npos)
                    << o.err;
                EXPECT_TRUE(TextOf(s.mix) == kEarlierMix) << "the mix log was replaced";
                EXPECT_TRUE(TextOf(s.track) == kEarlierTrack) << "the track was replaced";
            }
            EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
            ::close(caller);
        }
    }
}

// Two runs handed one caller's exclusive hold of their folder (`flock
// <folder> sh -c 'quorvix drive.log ... & quorvix drive.nmea ... & wait'`),
// both writing drive_Mix.log and its track: neither takes the caller's hold
// for its own, both wait for it; once the caller lets go, they place their
// pairs one after the other, the first held right after its mix log went in
// while the second waits, and the pair there is one run's, mix log and
// track.
TEST_F(KmlPairPlacing, TwoRunsUnderOneHandedHoldNeverMixAPair) {
    const std::string first = Epochs(100, "4"), second = Epochs(100, "5");
    const std::pair<std::string, std::string> firstAlone = Alone(first);
    const std::pair<std::string, std::string> secondAlone = Alone(second, "drive.nmea");
    ASSERT_NE(firstAlone.first, secondAlone.first);
    const std::string folder = dir.file("one hold");
    ASSERT_TRUE(platform::createFolder(folder));
    testsupport::writeWholeFile(folder + "/drive.log", first);
    testsupport::writeWholeFile(folder + "/drive.nmea", second);
    const int caller = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(caller, 0);
    ASSERT_EQ(::flock(caller, LOCK_EX | LOCK_NB), 0);
    How firstHow, secondHow;
    firstHow.handed = secondHow.handed = caller;
    firstHow.environment = testsupport::PreloadedReads({"GW_HOLD_RENAME_TO=drive_Mix.log"});
    const std::string errA = dir.file("one hold a.txt"), errB = dir.file("one hold b.txt");
    const pid_t a = StartRun(work, {folder + "/drive.log", "2", "4", "3", "kml"}, errA, firstHow);
    const pid_t b = StartRun(work, {folder + "/drive.nmea", "2", "4", "3", "kml"}, errB, secondHow);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(SaysItWaits(a, errA, folder)) << "the first run took the caller's hold: " << SaidSoFar(errA);
    EXPECT_TRUE(SaysItWaits(b, errB, folder)) << "the second run took the caller's hold: " << SaidSoFar(errB);
    EXPECT_FALSE(platform::pathExists(folder + "/drive_Mix.log"));
    // The caller lets go (for every copy of its open file).
    ASSERT_EQ(::flock(caller, LOCK_UN), 0);
    // The first run is held right after its mix log went in, whether it
    // places its pair before the second run or after it.
    EXPECT_TRUE(testsupport::PollUntil([&] { return testsupport::HeldBySignal(a) || testsupport::ProcessGone(a); }));
    ASSERT_TRUE(testsupport::HeldBySignal(a)) << "the first run ended before it was held: " << SaidSoFar(errA);
    // Unless the second run placed its pair before the first took the
    // folder (its track is there then), it waits while the first is held.
    if (TextOf(folder + "/drive_Mix_GGA.kml") != secondAlone.second) {
        const testsupport::LockWait wait = testsupport::LockWaitOn(b, folder);
        EXPECT_TRUE(wait.waits) << "the second run did not wait while the first placed its pair; /proc showed "
                                << wait.seen;
    }
    ::kill(a, SIGCONT);
    const testsupport::Outcome oa = testsupport::WaitForQuorvix(a, errA);
    const testsupport::Outcome ob = testsupport::WaitForQuorvix(b, errB);
    ::close(caller);
    EXPECT_EQ(oa.status, 0) << oa.err;
    EXPECT_EQ(ob.status, 0) << ob.err;
    const std::pair<std::string, std::string> there = {TextOf(folder + "/drive_Mix.log"),
                                                       TextOf(folder + "/drive_Mix_GGA.kml")};
    EXPECT_TRUE(there == firstAlone || there == secondAlone) << "the mix log and the track are not one run's";
    EXPECT_EQ(Hidden(folder), std::vector<std::string>{});
}

// The log folder moved away while the run waits for its lock, or moved away
// and replaced by a new folder of its name: the pair cannot go in where it
// was written; the run ends with 5 naming the mix log and why, its new
// texts do not stay in the moved folder (nor anything in the new one), the
// earlier pair is as it was there, and the log, read whole before, is never
// called missing. As root and as a user who is not root.
TEST_F(KmlPairPlacing, AFolderMovedAwayWhileTheRunWaitsKeepsNothingUnnamed) {
    int n = 0;
    for (const bool replaced : {false, true}) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(replaced ? "replaced" : "moved away") + ", " + testsupport::WriterName(writer));
            const std::string place = dir.file("moving " + std::to_string(n++));
            const Setup s = Make(place, writer, Epochs(20), kEarlierMix, kEarlierTrack, 0644);
            const int other = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(other, 0);
            ASSERT_EQ(::flock(other, LOCK_EX), 0);
            How how;
            how.writer = writer;
            const std::string err = dir.file("moving err " + std::to_string(n) + ".txt");
            const pid_t pid = StartRun(work, Args(s), err, how);
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(SaysItWaits(pid, err, s.folder)) << SaidSoFar(err);
            const std::string moved = place + " moved";
            ASSERT_EQ(::rename(place.c_str(), moved.c_str()), 0);
            if (replaced) {
                ASSERT_TRUE(platform::createFolder(place));
                ASSERT_TRUE(Own(place, writer, GroupOf(writer), 0755));
            }
            ::close(other);
            const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
            ASSERT_NE(o.status, 127) << "the program could not be started as the user";
            EXPECT_EQ(o.status, 5) << o.err;
            EXPECT_NE(o.err.find("Cannot put the mix log " + s.mix + " in place: the folder " + place +
                                 " it was written in was moved away or replaced by another meanwhile"),
                      std::string::npos)
                << o.err;
            EXPECT_EQ(o.err.find("does not exist"), std::string::npos) << o.err;
            EXPECT_EQ(o.err.find("Cannot read the log"), std::string::npos) << o.err;
            EXPECT_EQ(Hidden(moved), std::vector<std::string>{}) << o.err;
            EXPECT_EQ(TextOf(moved + "/drive_Mix.log"), kEarlierMix);
            EXPECT_EQ(TextOf(moved + "/drive_Mix_GGA.kml"), kEarlierTrack);
            if (replaced) {
                EXPECT_EQ(platform::listFolder(place).value_or(std::vector<platform::FolderEntry>{}).size(), 0u);
            }
        }
    }
}

// A pair that fails while it is put in place names the file that failed:
// a folder that took the mix log's place while the track was written, or
// the track's place once the mix log had gone in (taken back then). 5, the
// other file as it was.
TEST_F(KmlPairPlacing, APairThatFailsWhilePlacedNamesTheFileThatFailed) {
    struct Case {
        const char* what;
        bool mixFails;
    };
    for (const Case& c : {Case{"the mix log", true}, Case{"the track", false}}) {
        SCOPED_TRACE(c.what);
        const Setup s = Make(dir.file(std::string("fails at ") + c.what), 0, Epochs(kTrackUnderWay), kEarlierMix,
                             kEarlierTrack, 0644);
        const std::string failing = c.mixFails ? s.mix : s.track;
        How how;
        how.environment = c.mixFails ? testsupport::HeldReadsAt(s.folder + "/.drive_Mix.log.*", kPastTheFirstBlock)
                                     : testsupport::PreloadedReads({"GW_HOLD_RENAME_TO=drive_Mix.log"});
        const std::string err = dir.file("fails err.txt");
        const pid_t pid = StartRun(work, Args(s), err, how);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(
            testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); }));
        EXPECT_TRUE(testsupport::HeldBySignal(pid)) << "the run ended before it was held";
        EXPECT_EQ(::unlink(failing.c_str()), 0);
        EXPECT_TRUE(platform::createFolder(failing));
        ::kill(pid, SIGCONT);
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        EXPECT_EQ(o.status, 5) << o.err;
        const std::string named =
            std::string("Cannot put the ") + (c.mixFails ? "mix log " : "KML track ") + failing + " in place: ";
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        EXPECT_TRUE(platform::folderExists(failing));
        EXPECT_EQ(TextOf(c.mixFails ? s.track : s.mix), c.mixFails ? kEarlierTrack : kEarlierMix);
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
    }
}

// A log without a position makes no track, and its mix log (the header
// alone) does not go in beside the earlier run's track either: the earlier
// pair stays as it was, 5, the log named.
TEST_F(KmlPairPlacing, ALogWithoutAPositionLeavesTheEarlierPair) {
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>(random() & 0xff);
    struct Case {
        const char* dataType;
        const char* track;
        std::string log;
    };
    int n = 0;
    for (const Case& c : {Case{"2", "_Mix_GGA.kml", ""}, Case{"2", "_Mix_GGA.kml", noise},
                          Case{"1", "_Mix_GGARange.kml", noise}}) {
        SCOPED_TRACE(std::string("data type ") + c.dataType + (c.log.empty() ? ", empty" : ", noise"));
        const std::string folder = dir.file("no position " + std::to_string(n++));
        ASSERT_TRUE(platform::createFolder(folder));
        const std::string log = folder + "/drive.log";
        testsupport::writeWholeFile(log, c.log);
        testsupport::writeWholeFile(folder + "/drive_Mix.log", kEarlierMix);
        testsupport::writeWholeFile(folder + "/drive" + c.track, kEarlierTrack);
        const testsupport::Outcome o =
            testsupport::RunQuorvix(work, {log, c.dataType, "4", "3", "kml"}, dir.file("no position err.txt"));
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find("The log " + log + " holds no "), std::string::npos) << o.err;
        EXPECT_EQ(TextOf(folder + "/drive_Mix.log"), kEarlierMix);
        EXPECT_EQ(TextOf(folder + "/drive" + c.track), kEarlierTrack);
        EXPECT_EQ(Hidden(folder), std::vector<std::string>{});
    }
}

}  // namespace

namespace {

// What the system refuses a run: a lock (a network file system without its
// lock service: every flock fails with ENOLCK; a folder the user may not
// read, 1733, which no lock can be taken on) or its random source. Without a
// lock the run says so, with the folder and the reason, places its pair and
// leaves nothing beside it; without a random source it makes no hidden name
// that could be guessed: it writes nothing, 5, the mix log named, the
// earlier pair as it was. As root and as a user who is not root (root reads
// any folder: the folder it may not read is the user's row alone).
TEST_F(KmlPairPlacing, ALockOrARandomSourceTheSystemRefusesIsTold) {
    struct Row {
        const char* what;
        const char* setting;  // "" for none
        const char* noLock;   // the reason no lock can be taken; null where the pair is not placed
        bool unreadableFolder;
    };
    const Row rows[] = {{"flock fails (ENOLCK)", "GW_FAIL_LOCKS=1", "no locks available", false},
                        {"a folder the user may not read (1733)", "", "permission denied", true},
                        {"the random source fails", "GW_FAIL_RANDOM=1", nullptr, false}};
    int n = 0;
    for (const Row& row : rows) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            if (row.unreadableFolder && writer == 0) continue;
            SCOPED_TRACE(std::string(row.what) + ", " + testsupport::WriterName(writer));
            const Setup s = Make(dir.file("refused " + std::to_string(n++)), writer, Epochs(20), kEarlierMix,
                                 kEarlierTrack, 0644);
            if (row.unreadableFolder) {
                ASSERT_TRUE(Own(s.folder, 0, 0, 01733));
            }
            const std::pair<std::string, std::string> alone = Alone(Epochs(20));
            How how;
            how.writer = writer;
            if (row.setting[0] != '\0') how.environment = testsupport::PreloadedReads({row.setting});
            const testsupport::Outcome o = Run(s, how);
            ASSERT_NE(o.status, 127) << "the program could not be started as the user";
            if (row.noLock != nullptr) {
                EXPECT_EQ(o.status, 0) << o.err;
                EXPECT_NE(o.err.find("no lock can be taken on " + s.folder + " (" + row.noLock +
                                     "); the files are placed without it"),
                          std::string::npos)
                    << o.err;
                EXPECT_TRUE(TextOf(s.mix) == alone.first) << "the mix log: " << TextOf(s.mix).substr(0, 60);
                EXPECT_TRUE(TextOf(s.track) == alone.second) << "the track: " << TextOf(s.track).substr(0, 60);
            } else {
                EXPECT_EQ(o.status, 5) << o.err;
                EXPECT_NE(o.err.find("Cannot make the mix log " + s.mix +
                                     ": no hidden name can be drawn: the system's random source failed: function "
                                     "not implemented"),
                          std::string::npos)
                    << o.err;
                EXPECT_EQ(TextOf(s.mix), kEarlierMix);
                EXPECT_EQ(TextOf(s.track), kEarlierTrack);
            }
            EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
        }
    }
}

// What an earlier version used for the pair's lock, ".<mix log>.lock", is no
// lock: a second hard link of the mix log at that name (made by root, or by
// a user in a sticky folder where the pair is root's and 0666), or a mix log
// that is a link to a file at that name that holds text, never makes a run
// wait for itself. The run ends 0 without a wait and places its pair; the
// name stays what it was (the link keeps its two names and takes the new
// text, as the mix log does; the linked file takes it through the link). As
// root and as a user who is not root. A run that waits (for itself) is
// ended once it says so, so that the test fails rather than hangs.
TEST_F(KmlPairPlacing, AnEarlierLockNameNeverMakesARunWaitForItself) {
    enum class There { HardLink, HardLinkBySomeoneInASharedFolder, MixLogLinkedToIt };
    struct Row {
        const char* what;
        There there;
    };
    const Row rows[] = {{"a hard link of the mix log", There::HardLink},
                        {"a hard link a user made in a sticky folder of root's pair", There::HardLinkBySomeoneInASharedFolder},
                        {"the mix log a link to a file there that holds text", There::MixLogLinkedToIt}};
    const std::pair<std::string, std::string> alone = Alone(Epochs(20));
    int n = 0;
    for (const Row& row : rows) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(row.what) + ", " + testsupport::WriterName(writer));
            const bool shared = row.there == There::HardLinkBySomeoneInASharedFolder;
            const Setup s = Make(dir.file("old lock " + std::to_string(n++)), shared ? 0 : writer, Epochs(20),
                                 kEarlierMix, kEarlierTrack, shared ? 0666 : 0644);
            const std::string lockName = s.folder + "/.drive_Mix.log.lock";
            if (shared) {
                ASSERT_TRUE(Own(s.folder, 0, 0, 01777));
                ASSERT_TRUE(Own(s.folder + "/KorvanaKML", 0, 0, 01777));
                const int made = testsupport::RunAs(kUser, [&] { return ::link(s.mix.c_str(), lockName.c_str()); });
                ASSERT_EQ(made, 0) << "the user could not link the mix log";
            } else if (row.there == There::HardLink) {
                ASSERT_EQ(::link(s.mix.c_str(), lockName.c_str()), 0);
            } else {
                ASSERT_EQ(::rename(s.mix.c_str(), lockName.c_str()), 0);
                ASSERT_EQ(::symlink(".drive_Mix.log.lock", s.mix.c_str()), 0);
                ASSERT_EQ(::lchown(s.mix.c_str(), writer, GroupOf(writer)), 0);
            }
            const ino_t lockInode = StatOf(lockName).st_ino;
            How how;
            how.writer = writer;
            const std::string err = dir.file("old lock err " + std::to_string(n) + ".txt");
            const pid_t pid = StartRun(work, Args(s), err, how);
            ASSERT_GT(pid, 0);
            const auto saidSoFar = [&] {
                const platform::WholeText said = platform::readWholeText(err);
                return said.opened ? said.bytes : std::string();
            };
            const bool waits = testsupport::PollUntil([&] {
                return testsupport::ProcessGone(pid) || saidSoFar().find("waiting for another run") != std::string::npos;
            }) && !testsupport::ProcessGone(pid);
            if (waits) ::kill(pid, SIGTERM);
            const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
            ASSERT_NE(o.status, 127) << "the program could not be started as the user";
            EXPECT_FALSE(waits) << "the run waited for itself: " << o.err;
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_TRUE(TextOf(s.mix) == alone.first) << "the mix log: " << TextOf(s.mix).substr(0, 60);
            EXPECT_TRUE(TextOf(s.track) == alone.second) << "the track: " << TextOf(s.track).substr(0, 60);
            if (row.there == There::MixLogLinkedToIt) {
                EXPECT_TRUE(S_ISLNK(StatOf(s.mix).st_mode)) << "the mix log is no longer the link it was";
                EXPECT_TRUE(TextOf(lockName) == alone.first) << "the new text did not go through the link";
            } else {
                EXPECT_EQ(StatOf(lockName).st_ino, lockInode) << "the name was removed or replaced";
                EXPECT_EQ(StatOf(s.mix).st_ino, lockInode);
                EXPECT_EQ(StatOf(s.mix).st_nlink, 2u);
            }
            EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{".drive_Mix.log.lock"});
        }
    }
}

// A log folder the user's run may not write (0555), with a mix log and track
// it may write: the new text is written in the temporary folder. Where that
// takes no file either (/tmp read-only in a view of the mounts of the run's
// own, the log's folder kept as it is), each folder is named with its own
// reason; where the temporary folder is full, it is named as the folder
// that is full. 5, the earlier pair as it was, nothing left beside it.
TEST_F(KmlPairPlacing, EachFolderThatTakesNoNewTextIsNamedWithItsOwnReason) {
    enum class Temporary { ReadOnlyTmp, FullTmpdir };
    int n = 0;
    for (const Temporary temporary : {Temporary::ReadOnlyTmp, Temporary::FullTmpdir}) {
        const bool full = temporary == Temporary::FullTmpdir;
        SCOPED_TRACE(full ? "a full $TMPDIR" : "/tmp read-only");
        const Setup s = Make(dir.file("no folder " + std::to_string(n++)), kUser, Epochs(3000), kEarlierMix,
                             kEarlierTrack, 0666);
        const std::string tmpdir = dir.file("full tmpdir");
        std::unique_ptr<testsupport::FullFileSystem> fullTmp;
        How how;
        how.writer = kUser;
        if (full) {
            fullTmp = std::make_unique<testsupport::FullFileSystem>(tmpdir);
            if (!fullTmp->mounted()) {
                std::printf("[  SKIPPED ] no small file system may be mounted here\n");
                continue;
            }
            ASSERT_TRUE(Own(tmpdir, kUser, GroupOf(kUser), 0700));
            ASSERT_TRUE(fullTmp->fill({}, {}));
            how.environment = {"TMPDIR=" + tmpdir};
        } else {
            how.environment = {"TMPDIR="};
            how.readOnlyTmp = true;
        }
        ASSERT_TRUE(Own(s.folder, kUser, GroupOf(kUser), 0555));
        const testsupport::Outcome o = Run(s, how);
        ::chmod(s.folder.c_str(), 0755);
        ASSERT_NE(o.status, 127) << "the program could not be started as the user";
        if (o.status == 126) {
            std::printf("[  SKIPPED ] /tmp cannot be made read-only in a view of the mounts of its own here\n");
            continue;
        }
        EXPECT_EQ(o.status, 5) << o.err;
        const std::string named =
            full ? "Cannot write the mix log " + s.mix + ": no space left on device in the temporary folder " + tmpdir +
                       ", where its new text is written (no file can be made in " + s.folder + ")"
                 : "Cannot make the mix log " + s.mix + ": no file can be made in " + s.folder +
                       ": permission denied, nor in /tmp: read-only file system";
        EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
        EXPECT_EQ(TextOf(s.mix), kEarlierMix);
        EXPECT_EQ(TextOf(s.track), kEarlierTrack);
        EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
    }
}

// A run killed right after its mix log went in (held by the preloaded
// library right after that rename, then SIGKILL): the mix log holds its new
// text with its own mode, the track its earlier text, and the earlier mix
// log lies whole under a hidden name beside it, private (0600), as the
// README says, whatever mode it had in its place. As root and as a user.
TEST_F(KmlPairPlacing, AKillRightAfterTheMixLogWentInLeavesItsEarlierTextPrivate) {
    struct Row {
        uid_t writer;
        unsigned mode;
    };
    int n = 0;
    for (const Row& row : {Row{0, 0644}, Row{kUser, 0666}, Row{kUser, 0644}}) {
        SCOPED_TRACE(testsupport::WriterName(row.writer) + std::string(", a mix log of mode ") +
                     std::to_string(row.mode));
        const Setup s = Make(dir.file("killed " + std::to_string(n++)), row.writer, Epochs(20), kEarlierMix,
                             kEarlierTrack, row.mode);
        How how;
        how.writer = row.writer;
        how.environment = testsupport::PreloadedReads({"GW_HOLD_RENAME_TO=drive_Mix.log"});
        const std::string err = dir.file("killed err.txt");
        const pid_t pid = StartRun(work, Args(s), err, how);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(
            testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); }));
        ASSERT_TRUE(testsupport::HeldBySignal(pid)) << "the run ended before its mix log went in";
        ::kill(pid, SIGKILL);
        testsupport::WaitForQuorvix(pid, err);
        EXPECT_NE(TextOf(s.mix), kEarlierMix);
        EXPECT_EQ(StatOf(s.mix).st_mode & 07777, row.mode);
        EXPECT_EQ(TextOf(s.track), kEarlierTrack);
        std::vector<std::string> earlier;
        for (const std::string& name : Hidden(s.folder)) {
            if (TextOf(s.folder + "/" + name) == kEarlierMix) earlier.push_back(name);
        }
        ASSERT_EQ(earlier.size(), 1u);
        EXPECT_EQ(earlier[0].rfind(".drive_Mix.log.", 0), 0u) << earlier[0];
        EXPECT_EQ(StatOf(s.folder + "/" + earlier[0]).st_mode & 07777, 0600u) << earlier[0];
    }
}

}  // namespace
