// The auto-test configuration saved in the setups where putting its files in
// place by a rename would lose what they are: files with a second hard link,
// and writable files in a folder the user may not write; two of the three
// that are one file, a folder with a default access list, a file that
// cannot be put in place, and two saves at once. Each row run by root and by
// a user who is not root where the setup differs.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/file_attributes.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::GroupOf;
using testsupport::kUser;
using testsupport::Own;
using testsupport::StatOf;
using testsupport::Tell;
using testsupport::TellingFile;
using testsupport::TextOf;

// Two configurations and the bytes of their three files (every line ends in
// CR CR LF: the formats end in "\r\n" and the files are written in text mode).
struct Saved {
    const char* fileList;
    const char* mode;
    const char* realValue;
};
const char* const kNames[] = {"filelist.ini", "realvalue.ini", "mode.ini"};  // the order they are placed in
std::string TextIn(const Saved& saved, const std::string& name) {
    return name == "filelist.ini" ? saved.fileList : name == "mode.ini" ? saved.mode : saved.realValue;
}
const Saved kFirst = {"FileList:2\r\r\na.log\r\r\nb.log\r\r\n\r\r\nGoldenFile:\r\r\ng.log\r\r\n",
                      "Static,1\r\r\nDynamic,0\r\r\nNoise,1\r\r\nInitial,0\r\r\nContinue,0\r\r\nNmea,0\r\r\nRangePlot,0\r\r\n",
                      "30.5000000000,114.2500000000,-0.1250000000\r\r\n"};
const Saved kSecond = {"FileList:1\r\r\nc.log\r\r\n\r\r\n",
                       "Static,0\r\r\nDynamic,0\r\r\nNoise,0\r\r\nInitial,0\r\r\nContinue,1\r\r\nNmea,0\r\r\nRangePlot,0\r\r\n",
                       "1.0000000000,2.0000000000,3.0000000000\r\r\n"};

// Saves the first configuration (or the second) into `base`; SaveFailure in `failure`.
bool SaveInto(const std::string& base, bool first, std::string* failure = nullptr) {
    CAutoTestConfig saved;
    saved.m_folder = base.c_str();
    if (first) {
        saved.m_fileCount = 2;
        saved.m_filePaths[0] = "/t/a.log";
        saved.m_filePaths[1] = "/t/b.log";
        saved.m_goldenPath = "/t/g.log";
        saved.m_runStatic = saved.m_runNoise = true;
        saved.m_latA = 30.5, saved.m_lonA = 114.25, saved.m_heightA = -0.125;
    } else {
        saved.m_fileCount = 1;
        saved.m_filePaths[0] = "/t/c.log";
        saved.m_runContinue = true;
        saved.m_latA = 1, saved.m_lonA = 2, saved.m_heightA = 3;
    }
    const bool ok = saved.Save() != FALSE;
    if (failure != nullptr) *failure = saved.SaveFailure();
    return ok;
}

// Saves the first configuration into `base` in a child run as `writer`,
// which tells its SaveFailure into the file `told`; what the child returned
// (0 saved, 1 refused).
int SaveAsTelling(uid_t writer, const std::string& base, const std::string& told) {
    return testsupport::RunAs(writer, [&] {
        std::string failure;
        const bool saved = SaveInto(base, true, &failure);
        Tell(told, failure);
        return saved ? 0 : 1;
    });
}

std::size_t EntriesIn(const std::string& folder) {
    return platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}).size();
}

// The configuration's folder `base`/AutoTestConfig of the writer (0755),
// with the three files of `earlier` text (0644), none when it is null; ""
// when the setup could not be made.
std::string MakeConfig(const std::string& base, uid_t writer, const char* earlier) {
    const std::string config = base + "/AutoTestConfig";
    if (!platform::createFolderTree(config)) return {};
    const gid_t group = GroupOf(writer);
    if (!Own(base, writer, group, 0755) || !Own(config, writer, group, 0755)) return {};
    if (earlier == nullptr) return config;
    for (const char* name : kNames) {
        testsupport::writeWholeFile(config + "/" + name, earlier);
        if (!Own(config + "/" + name, writer, group, 0644)) return {};
    }
    return config;
}

TEST(AutoTestConfigPlacing, ASaveKeepsWhatTheFilesAre) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the save as a user; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const bool closedFolder : {false, true}) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(closedFolder ? "writable files in a folder the user may not write"
                                                  : "files with a second hard link") +
                         ", " + testsupport::WriterName(writer));
            const std::string base = dir.file(std::to_string(n++));
            const std::string config = MakeConfig(base, writer, "earlier\r\r\n");
            ASSERT_FALSE(config.empty());
            const gid_t group = GroupOf(writer);
            for (const char* name : kNames) {
                const std::string path = config + "/" + name;
                if (closedFolder) {
                    ASSERT_TRUE(Own(path, writer, group, 0666));
                } else {
                    ASSERT_EQ(::link(path.c_str(), (base + "/" + name).c_str()), 0);
                }
            }
            if (closedFolder) {
                ASSERT_TRUE(Own(config, writer, group, 0555));
            }
            std::vector<struct stat> before;
            for (const char* name : kNames) before.push_back(StatOf(config + "/" + name));

            const int result = testsupport::RunAs(writer, [&] { return SaveInto(base, true) ? 0 : 1; });

            ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
            EXPECT_EQ(result, 0) << "the configuration was not saved";
            for (std::size_t i = 0; i < std::size(kNames); ++i) {
                const std::string path = config + "/" + kNames[i];
                EXPECT_EQ(TextOf(path), TextIn(kFirst, kNames[i])) << path;
                const struct stat after = StatOf(path);
                EXPECT_EQ(after.st_uid, before[i].st_uid) << "the owner of " << path;
                EXPECT_EQ(after.st_gid, before[i].st_gid) << "the group of " << path;
                EXPECT_EQ(after.st_mode, before[i].st_mode) << "the mode of " << path;
                if (!closedFolder) {
                    const std::string other = base + "/" + kNames[i];
                    EXPECT_EQ(TextOf(other), TextIn(kFirst, kNames[i])) << "the other name of " << path;
                    EXPECT_EQ(StatOf(other).st_ino, after.st_ino);
                }
            }
            EXPECT_EQ(EntriesIn(config), std::size(kNames)) << "nothing left beside the files";
        }
    }
}

// Two of the three that are one file (mode.ini a second name of
// filelist.ini) cannot hold two texts: the save is refused before any file
// is placed, both are named, and the three hold what they held.
TEST(AutoTestConfigPlacing, TwoOfTheThreeThatAreOneFileAreRefusedNamingBoth) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the save as a user; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        const std::string base = dir.file(std::to_string(n++));
        const std::string config = MakeConfig(base, writer, "earlier\r\r\n");
        ASSERT_FALSE(config.empty());
        ASSERT_EQ(::unlink((config + "/mode.ini").c_str()), 0);
        ASSERT_EQ(::link((config + "/filelist.ini").c_str(), (config + "/mode.ini").c_str()), 0);
        const std::string told = TellingFile(dir, n);
        const int result = SaveAsTelling(writer, base, told);
        ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
        EXPECT_EQ(result, 1) << "the save was not refused";
        const std::string failure = TextOf(told);
        EXPECT_NE(failure.find(config + "/filelist.ini"), std::string::npos) << failure;
        EXPECT_NE(failure.find(config + "/mode.ini"), std::string::npos) << failure;
        for (const char* name : kNames) EXPECT_EQ(TextOf(config + "/" + name), "earlier\r\r\n") << name;
        EXPECT_EQ(StatOf(config + "/mode.ini").st_ino, StatOf(config + "/filelist.ini").st_ino);
        EXPECT_EQ(EntriesIn(config), 3u) << "nothing left beside the files";
    }
}

// A configuration folder with a default access list: the new files get the
// list with its mask (rw-), as a file the user made there would, whatever
// the user's umask.
TEST(AutoTestConfigPlacing, NewFilesInAFolderWithADefaultAccessListGetItsMask) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the save as a user; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        const std::string base = dir.file(std::to_string(n++));
        const std::string config = MakeConfig(base, writer, nullptr);
        ASSERT_FALSE(config.empty());
        std::string why;
        if (!testsupport::SetDefaultAccessList(config, kUser, why)) {
            GTEST_SKIP() << why;
        }
        const int result = testsupport::RunAs(writer, [&] {
            ::umask(022);
            return SaveInto(base, true) ? 0 : 1;
        });
        ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
        EXPECT_EQ(result, 0) << "the configuration was not saved";
        for (const char* name : kNames) {
            const std::string path = config + "/" + name;
            EXPECT_EQ(TextOf(path), TextIn(kFirst, name)) << path;
            EXPECT_EQ(testsupport::AccessMaskOf(path), 6) << "the mask of " << path;
            EXPECT_EQ(StatOf(path).st_mode & 0777, 0664u) << "the mode of " << path;
            EXPECT_EQ(StatOf(path).st_uid, writer) << path;
        }
        EXPECT_EQ(EntriesIn(config), 3u) << "nothing left beside the files";
    }
}

// One of the three that cannot be put in place (an append-only file takes
// neither a rename nor a new text): the failure names that file, and the
// three hold what they held, each in turn.
TEST(AutoTestConfigPlacing, AFileThatCannotBePutInPlaceIsNamedAndTheThreeStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make a file append-only; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const char* failing : kNames) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(failing) + " append-only, " + testsupport::WriterName(writer));
            const std::string base = dir.file(std::to_string(n++));
            const std::string config = MakeConfig(base, writer, "earlier\r\r\n");
            ASSERT_FALSE(config.empty());
            const std::string stuck = config + "/" + failing;
            std::string why;
            if (!testsupport::SetAppendOnly(stuck, true, why)) {
                GTEST_SKIP() << why;
            }
            const std::string told = TellingFile(dir, n);
            const int result = SaveAsTelling(writer, base, told);
            testsupport::SetAppendOnly(stuck, false, why);
            ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
            EXPECT_EQ(result, 1) << "the save was not refused";
            const std::string failure = TextOf(told);
            EXPECT_EQ(failure.rfind("cannot write " + stuck + ": ", 0), 0u) << failure;
            for (const char* name : kNames) EXPECT_EQ(TextOf(config + "/" + name), "earlier\r\r\n") << name;
            EXPECT_EQ(EntriesIn(config), 3u) << "nothing left beside the files";
        }
    }
}

// The last of the three cannot be put in place and the two placed before it
// cannot be taken back: the failure names the file that failed and, for
// each of the two, that it holds its new text and where its earlier text
// lies, which stays there whole.
TEST(AutoTestConfigPlacing, ATakeBackThatFailsNamesWhereTheEarlierTextsLie) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make files of other owners; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        const std::string base = dir.file(std::to_string(n++));
        const std::string config = MakeConfig(base, writer, "earlier\r\r\n");
        ASSERT_FALSE(config.empty());
        const std::string told = TellingFile(dir, n);
        const int result = testsupport::RunAs(writer, [&] {
            platform::setPlacingStepHook([&](const char* step, const std::string& path) {
                if (std::strcmp(step, "place") == 0 && path == config + "/mode.ini") return EIO;
                return std::strcmp(step, "take back") == 0 ? EPERM : 0;
            });
            std::string failure;
            const bool saved = SaveInto(base, true, &failure);
            Tell(told, failure);
            return saved ? 0 : 1;
        });
        ASSERT_EQ(result, 1) << "the save was not refused";
        const std::string failure = TextOf(told);
        EXPECT_EQ(failure.rfind("cannot write " + config + "/mode.ini: input/output error; ", 0), 0u) << failure;
        EXPECT_EQ(failure.find("as it was"), std::string::npos) << failure;
        for (const char* name : {"filelist.ini", "realvalue.ini"}) {
            const std::string lies = config + "/" + name + " holds its new text; its earlier text lies in " + config +
                                     "/." + name + ".earlier.";
            const std::size_t at = failure.find(lies);
            ASSERT_NE(at, std::string::npos) << failure;
            const std::size_t start = at + lies.size() - (std::strlen(name) + 10);
            const std::size_t end = failure.find(';', start);
            const std::string copy = config + "/" + failure.substr(start, end == std::string::npos ? end : end - start);
            EXPECT_EQ(TextOf(copy), "earlier\r\r\n") << copy;
        }
        EXPECT_EQ(TextOf(config + "/mode.ini"), "earlier\r\r\n");
    }
}

// A save into an append-only configuration folder (its files may be
// written, no name removed): the three are copied in and the save succeeds;
// the private files it could not remove are named in a note on standard
// error, each with what it holds.
TEST(AutoTestConfigPlacing, WhatASaveLeavesInAnAppendOnlyFolderIsNamedInANote) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
    testsupport::TempFolder dir;
    const std::string base = dir.file("0");
    const std::string config = MakeConfig(base, 0, "earlier\r\r\n");
    ASSERT_FALSE(config.empty());
    std::string why;
    if (!testsupport::SetAppendOnly(config, true, why)) GTEST_SKIP() << why;
    testing::internal::CaptureStderr();
    std::string failure;
    const bool saved = SaveInto(base, true, &failure);
    const std::string note = testing::internal::GetCapturedStderr();
    const std::vector<platform::FolderEntry> entries =
        platform::listFolder(config).value_or(std::vector<platform::FolderEntry>{});
    testsupport::SetAppendOnly(config, false, why);
    EXPECT_TRUE(saved) << failure;
    for (const char* name : kNames) EXPECT_EQ(TextOf(config + "/" + name), TextIn(kFirst, name)) << name;
    EXPECT_EQ(note.rfind("Note: ", 0), 0u) << note;
    std::size_t hidden = 0;
    for (const platform::FolderEntry& e : entries) {
        if (e.name[0] != '.') continue;
        ++hidden;
        EXPECT_NE(note.find(config + "/" + e.name + " ("), std::string::npos) << e.name << "\n" << note;
    }
    EXPECT_EQ(hidden, 6u) << "a new text copied in and a kept earlier text for each of the three";
    EXPECT_NE(note.find("could not be removed: operation not permitted"), std::string::npos) << note;
}

// Two saves at once are placed one after the other: the first is held (in a
// copy of this test program) once it has put "realvalue.ini" in place and
// not yet "mode.ini"; the second waits for it, and the three files end as
// the second's, never a mix of the two.
TEST(AutoTestConfigPlacing, TwoSavesAtOnceArePlacedOneAfterTheOther) {
    if (const char* held = std::getenv("GW_CONFIG_SAVE_HELD"); held != nullptr) {
        EXPECT_TRUE(SaveInto(held, true));
        return;
    }
    testsupport::TempFolder dir;
    const std::string base = dir.file("test");
    const std::string config = MakeConfig(base, 0, "earlier\r\r\n");
    ASSERT_FALSE(config.empty());
    const std::string test = "AutoTestConfigPlacing.TwoSavesAtOnceArePlacedOneAfterTheOther";
    const pid_t first = testsupport::StartWithReadLibrary(test, base, {"GW_HOLD_RENAME_TO=realvalue.ini"},
                                                          "GW_CONFIG_SAVE_HELD");
    ASSERT_GT(first, 0);
    int status = 0;
    const bool held = testsupport::PollUntil([&] {
        const pid_t got = ::waitpid(first, &status, WNOHANG | WUNTRACED);
        return got == first;
    }) && WIFSTOPPED(status);
    if (!held) {
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        FAIL() << "the first save was not held where it puts realvalue.ini in place";
    }
    EXPECT_EQ(TextOf(config + "/filelist.ini"), kFirst.fileList);
    EXPECT_EQ(TextOf(config + "/mode.ini"), "earlier\r\r\n");

    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) ::_exit(SaveInto(base, false) ? 0 : 1);
    bool secondEnded = false;
    int secondStatus = 0;
    // It waits for the lock of the configuration folder the first holds
    // (a lock the fork was handed by this test's caller is no wait).
    testsupport::LockWait wait;
    const bool waited = testsupport::PollUntil([&] {
        if (::waitpid(second, &secondStatus, WNOHANG) == second) {
            secondEnded = true;
            return true;
        }
        wait = testsupport::LockWaitOn(second, config);
        return wait.waits;
    }) && !secondEnded;
    EXPECT_TRUE(waited) << "the second save did not wait for the first's lock of " << config << "; /proc showed "
                        << wait.seen;
    if (waited) {
        // Nothing of the second is placed while the first is placing.
        EXPECT_EQ(TextOf(config + "/filelist.ini"), kFirst.fileList);
        EXPECT_EQ(TextOf(config + "/realvalue.ini"), kFirst.realValue);
    }
    ::kill(first, SIGCONT);
    std::string told;
    EXPECT_TRUE(testsupport::ChildPassed(first, test, base, told)) << told;
    if (!secondEnded) {
        ASSERT_EQ(::waitpid(second, &secondStatus, 0), second);
    }
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << "the second save failed";
    for (const char* name : kNames) EXPECT_EQ(TextOf(config + "/" + name), TextIn(kSecond, name)) << name;
    EXPECT_EQ(EntriesIn(config), 3u) << "nothing left beside the files";
}

}  // namespace
