/*
 * Drives CAutoTestConfig through real files: a test sets its fields, saves them below a temporary
 * folder and compares the bytes of filelist.ini, mode.ini and realvalue.ini in AutoTestConfig.
 * Reading is checked by building a second object from the same folder, or from a record, which
 * saves first and then takes the names from the files. The failure tests put earlier files in
 * place, remember their bytes, change the fields and save again under a condition that must make
 * the save fail. They then compare SaveFailure, the bytes and, in two of them, the names in the
 * folder with what was there before.
 */
#include "app/shell/auto_test_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/full_file_system.h"
#include "tests/support/read_override.h"
#include "tests/support/temp_folder.h"

namespace {

// Binary mode keeps each CR of the CR CR LF endings visible to the comparison. A path that cannot
// be opened gives "", the same as an empty file, so a test that expects "" needs another check to
// show that the file exists.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// gtest builds a new fixture object for each test, so each starts with its own temporary folder
// and no configuration in it.
class AutoTestConfigTest : public ::testing::Test {
protected:
    std::string configFile(const char* name) const { return tmp.path() + "/AutoTestConfig/" + name; }
    testsupport::TempFolder tmp;
};

TEST_F(AutoTestConfigTest, SavedFilesAreByteExact) {
    CAutoTestConfig config;
    // Other tests give the folder without the separator; both forms must lead to the same
    // AutoTestConfig folder, which configFile spells out from the bare path.
    config.m_folder = (tmp.path() + "/").c_str();  // the page keeps the folder with its final separator
    config.m_fileCount = 2;
    config.m_filePaths[0] = "D:/t/a.log";
    config.m_filePaths[1] = "D:/t/b.log";
    config.m_goldenPath = "D:/t/g.log";
    config.m_runStatic = true;
    config.m_runNoise = true;
    config.m_latA = 30.5;
    config.m_lonA = 114.25;
    config.m_heightA = -0.125;
    ASSERT_TRUE(config.Save());
    // Just the last part of each path is stored: "D:/t/a.log" becomes "a.log". The count comes
    // first, then the names, a blank line and the golden section.
    EXPECT_EQ(readBytes(configFile("filelist.ini")),
              "FileList:2\r\r\na.log\r\r\nb.log\r\r\n\r\r\nGoldenFile:\r\r\ng.log\r\r\n");
    EXPECT_EQ(readBytes(configFile("mode.ini")),
              "Static,1\r\r\nDynamic,0\r\r\nNoise,1\r\r\nInitial,0\r\r\nContinue,0\r\r\nNmea,0\r\r\nRangePlot,0\r\r\n");
    // Ten decimals for each value, so 30.5 becomes 30.5000000000. Position B is still zero and
    // gets no line.
    EXPECT_EQ(readBytes(configFile("realvalue.ini")), "30.5000000000,114.2500000000,-0.1250000000\r\r\n");

    // Building from a folder path loads the files found there, without a separate read call.
    CAutoTestConfig back(tmp.path().c_str());
    EXPECT_EQ(back.m_fileCount, 2);
    EXPECT_EQ(back.m_fileNames[0], "a.log");
    EXPECT_EQ(back.m_fileNames[1], "b.log");
    EXPECT_EQ(back.m_goldenName, "g.log");
    // The paths cannot come back, because the list holds names without their folders; after a load
    // the names are filled and the paths stay empty.
    EXPECT_TRUE(back.m_filePaths[0].IsEmpty());
    EXPECT_TRUE(back.m_goldenPath.IsEmpty());
    EXPECT_TRUE(back.m_runStatic);
    EXPECT_TRUE(back.m_runNoise);
    EXPECT_FALSE(back.m_runContinue || back.m_runDynamic || back.m_runInitial || back.m_runNmea || back.m_runRangePlot);
    // only one position line: reading it back fails, position A was read
    EXPECT_EQ(back.m_latA, 30.5);
    EXPECT_EQ(back.m_heightA, -0.125);
}

// A position whose three values are zero counts as not set and a count of 0 writes no header, so
// both files end up with no bytes while the save still succeeds.
TEST_F(AutoTestConfigTest, ZeroPositionsAndNoLogsWriteEmptyFiles) {
    CAutoTestConfig config;
    config.m_folder = tmp.path().c_str();
    config.m_runContinue = true;
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(readBytes(configFile("filelist.ini")), "");
    EXPECT_EQ(readBytes(configFile("realvalue.ini")), "");
    CAutoTestConfig back(tmp.path().c_str());
    EXPECT_EQ(back.m_fileCount, 0);
    // The switch coming back shows that an empty list still counts as a list: mode.ini is read
    // when filelist.ini exists, whatever it holds.
    EXPECT_TRUE(back.m_runContinue);
    // With no first line to read the call returns false and leaves both positions at zero.
    EXPECT_FALSE(back.ReadRealValue(configFile("realvalue.ini").c_str()));
    EXPECT_EQ(back.m_latA, 0.0);
    EXPECT_EQ(back.m_latB, 0.0);
}

// The lines carry no label: the first is read as A and the second as B. A must therefore be set
// for B to come back as B, and one value that is not zero (latitude 1, the other two 0) is enough
// to get A written.
TEST_F(AutoTestConfigTest, BothPositionsRoundTrip) {
    CAutoTestConfig config;
    config.m_folder = tmp.path().c_str();
    config.m_fileCount = 1;
    config.m_filePaths[0] = "/x/a.log";
    config.m_latA = 1;
    config.m_latB = 2;
    config.m_lonB = 3;
    config.m_heightB = 4;
    ASSERT_TRUE(config.Save());
    CAutoTestConfig back(tmp.path().c_str());
    EXPECT_EQ(back.m_latA, 1.0);
    EXPECT_EQ(back.m_latB, 2.0);
    EXPECT_EQ(back.m_lonB, 3.0);
    EXPECT_EQ(back.m_heightB, 4.0);
}

// A switch is set by its exact word, case included and without a space before the comma, followed
// by 1. Lines that do not match are passed over: ReadMode still returns true for "static,1" and
// "Static,2". The rows end in one CR LF, so the reader takes that ending as well as the CR CR LF a
// save writes.
TEST_F(AutoTestConfigTest, ModeLinesSetOnlyExactWordsWithOne) {
    struct Case { const char* line; bool staticSet; };
    const Case cases[] = {
        {"Static,1\r\n", true}, {"Static,2\r\n", false}, {"static,1\r\n", false}, {"Static ,1\r\n", false},
        {"Static,0\r\n", false},
    };
    for (const Case& c : cases) {
        testsupport::writeWholeFile(tmp.file("mode.ini"), c.line);
        // A new object for each row, so that the switch set by the first row cannot carry over
        // into the rows that expect it off.
        CAutoTestConfig config;
        EXPECT_TRUE(config.ReadMode(tmp.file("mode.ini").c_str()));
        EXPECT_EQ(config.m_runStatic, c.staticSet) << c.line;
    }
}

TEST_F(AutoTestConfigTest, ShortListsAndMissingFiles) {
    platform::createFolder(tmp.path() + "/AutoTestConfig");
    // The header promises 5 names and two follow. The count must end as the 2 names really read,
    // or a caller looping to m_fileCount would meet empty names. The golden section may be missing
    // too.
    testsupport::writeWholeFile(configFile("filelist.ini"), "FileList:5\r\r\na.log\r\r\nb.log\r\r\n");
    testsupport::writeWholeFile(configFile("mode.ini"), "Noise,1\r\r\n");
    CAutoTestConfig config(tmp.path().c_str());
    EXPECT_EQ(config.m_fileCount, 2);
    EXPECT_EQ(config.m_fileNames[1], "b.log");
    EXPECT_TRUE(config.m_runNoise);

    platform::deleteFile(configFile("filelist.ini"));
    // Needs a new object, since the earlier one already holds Noise from the first load. The
    // folder is kept even though nothing was loaded, so a later save knows where to go.
    CAutoTestConfig without(tmp.path().c_str());
    EXPECT_FALSE(without.m_runNoise);  // mode.ini is not read without the list
    EXPECT_EQ(without.m_folder, tmp.path().c_str());
}

// An empty folder must not turn into a relative path. The check looks in the working directory,
// where such a save would land, so the test needs a working directory without an AutoTestConfig of
// its own.
TEST_F(AutoTestConfigTest, SavingWithoutAFolderCreatesNothing) {
    CAutoTestConfig config;
    config.m_fileCount = 1;
    config.m_filePaths[0] = "a.log";
    EXPECT_FALSE(config.Save());
    EXPECT_FALSE(platform::folderExists("AutoTestConfig"));
}

// Building from a record copies its values, saves them and reads the list back for the names. The
// values the record gave must survive that reading: the paths, the switches and which position was
// set.
TEST_F(AutoTestConfigTest, ARecordIsCopiedSavedAndReadBack) {
    AutoTestConfigRecord record;
    record.folder = tmp.path().c_str();
    record.fileCount = 2;
    record.filePaths[0] = "D:/t/a.log";
    record.filePaths[1] = "D:/t/b.log";
    record.fileNames[0] = "stale.log";  // the names become those the file holds
    record.goldenPath = "D:/t/g.log";
    record.latB = 30.25;                 // only B: the file holds one line
    record.lonB = 114.5;
    record.heightB = 20.0;
    record.runContinue = true;
    CAutoTestConfig config(record);
    // Reading back starts the list again: the two names read replace the two copied from the
    // record, where adding to them would give 4.
    EXPECT_EQ(config.m_fileCount, 2);  // not listed twice
    EXPECT_EQ(config.m_fileNames[0], "a.log");
    EXPECT_EQ(config.m_fileNames[1], "b.log");
    EXPECT_TRUE(config.m_fileNames[2].IsEmpty());
    EXPECT_EQ(config.m_filePaths[1], "D:/t/b.log");
    EXPECT_EQ(config.m_goldenName, "g.log");
    EXPECT_TRUE(config.m_runContinue);
    EXPECT_FALSE(config.m_runStatic);
    // B stays B although the file's one line would read back as A
    EXPECT_EQ(config.m_latA, 0.0);
    // The file has one line, 30.25 with its longitude and height, and a plain load would put it
    // into A. The record's positions therefore have to win over what the file would give.
    EXPECT_EQ(config.m_latB, 30.25);
    EXPECT_EQ(config.m_heightB, 20.0);
    EXPECT_EQ(readBytes(configFile("filelist.ini")),
              "FileList:2\r\r\na.log\r\r\nb.log\r\r\n\r\r\nGoldenFile:\r\r\ng.log\r\r\n");
    EXPECT_EQ(readBytes(configFile("realvalue.ini")), "30.2500000000,114.5000000000,20.0000000000\r\r\n");

    // without a folder nothing is saved or read; the values are the record's
    AutoTestConfigRecord bare;
    // This record has a name but no path. As no list is read back, "x.log" stays, unlike
    // "stale.log" above, which the saved list replaced.
    bare.fileCount = 1;
    bare.fileNames[0] = "x.log";
    bare.runNoise = true;
    CAutoTestConfig copy(bare);
    EXPECT_EQ(copy.m_fileCount, 1);
    EXPECT_EQ(copy.m_fileNames[0], "x.log");
    EXPECT_TRUE(copy.m_runNoise);
}

// The automatic runs read the configuration the page saved: a save that
// cannot write a file whole (a full disk) leaves the earlier file as it was,
// not cut or empty, and nothing of its own beside it; it says so, naming the
// file and the reason.
TEST_F(AutoTestConfigTest, ASaveThatCannotWriteKeepsTheEarlierFiles) {
    testsupport::FullFileSystem disk(tmp.path() + "/disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    CAutoTestConfig config;
    config.m_folder = (tmp.path() + "/disk").c_str();
    config.m_fileCount = 2;
    config.m_filePaths[0] = "D:/t/a.log";
    config.m_filePaths[1] = "D:/t/b.log";
    config.m_runStatic = true;
    config.m_latA = 30.5;
    // This save must come before the disk is filled: it makes the folder and the three files that
    // the failing save has to leave alone.
    ASSERT_TRUE(config.Save());
    const std::string folder = tmp.path() + "/disk/AutoTestConfig";
    std::vector<std::pair<std::string, std::string>> before;
    for (const char* name : {"filelist.ini", "mode.ini", "realvalue.ini"})
        before.emplace_back(name, readBytes(folder + "/" + name));
    ASSERT_TRUE(disk.fill({}, {}));
    // The new values change the text of each of the three files (a third log, other switches,
    // another latitude), so a file that was replaced would show in the byte comparison.
    config.m_fileCount = 3;
    config.m_filePaths[2] = "D:/t/c.log";
    config.m_runStatic = false;
    config.m_runNoise = true;
    config.m_latA = 31.5;
    EXPECT_FALSE(config.Save()) << "a save that could not write is no save";
    // The whole message is compared, so it must name the first file that failed and the reason,
    // with nothing after it.
    EXPECT_EQ(config.SaveFailure(), "cannot write " + folder + "/filelist.ini: no space left on device");
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) names.push_back(e.name);
    // The listing includes names that begin with a dot, so a private file left by the failed save
    // would show as a fourth name.
    EXPECT_EQ(names, (std::vector<std::string>{"filelist.ini", "mode.ini", "realvalue.ini"}));
    for (const auto& [name, bytes] : before) EXPECT_EQ(readBytes(folder + "/" + name), bytes) << name;
}

// The configuration files keep what their owner made of them: one that is a
// link to a shared list is written through it (the link stays, the shared
// list is updated and keeps its mode); one its owner made read-only is not
// replaced, and the save says so.
TEST_F(AutoTestConfigTest, LinksAreWrittenThroughAndReadOnlyFilesAreKept) {
    // The test has two halves on the same object: first a save through the link that must succeed,
    // then one that the read-only mode.ini must stop. The first save also creates that mode.ini.
    CAutoTestConfig config;
    config.m_folder = tmp.path().c_str();
    config.m_fileCount = 1;
    config.m_filePaths[0] = "D:/t/a.log";
    config.m_runStatic = true;
    ASSERT_TRUE(platform::createFolder(tmp.path() + "/AutoTestConfig"));
    ASSERT_TRUE(platform::createFolder(tmp.path() + "/shared"));
    const std::string shared = tmp.path() + "/shared/filelist.ini";
    testsupport::writeWholeFile(shared, "FileList:0\r\r\n");
    // A new file under the common umask 022 would get 0644, so 0640 shows whether the shared file
    // was written in place or made anew without its mode.
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(shared.c_str(), configFile("filelist.ini").c_str()), 0);
    ASSERT_TRUE(config.Save()) << config.SaveFailure();
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report a plain file even if
    // the link were intact; the mode check below uses stat because it wants the shared file.
    ASSERT_EQ(::lstat(configFile("filelist.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(shared), "FileList:1\r\r\na.log\r\r\n\r\r\n");
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const std::string mode = configFile("mode.ini");
    const std::string before = readBytes(mode);
    ASSERT_EQ(::chmod(mode.c_str(), 0444), 0);
    // Root may write a file whatever its mode says, so the refusal can be tested only where that
    // power can be given up. The link half has already run by then.
    if (!testsupport::UnwritableWithoutOverride(mode)) GTEST_SKIP() << "this system lets every file be written here: " << mode;
    config.m_runNoise = true;
    const int status = testsupport::RunWithoutOverride([&] {
        const bool saved = config.Save();
        // One number carries both answers: 1 for saved, 2 for the expected message. Only 2 passes;
        // 0 means refused with another message, and 1 or 3 that the save went through.
        return (saved ? 1 : 0) + (config.SaveFailure() == "cannot write " + mode + ": permission denied" ? 2 : 0);
    });
    EXPECT_EQ(status, 2) << "not saved, naming the file and the reason";
    EXPECT_EQ(readBytes(mode), before);
    ASSERT_EQ(::lstat(mode.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// The three files are one configuration: a save that may not write one of
// them (a folder stands in place of the list, or the list is read-only to a
// user who is not root) replaces none, so the next automatic run never reads
// the old list with the new modes; the save says which file and why.
TEST_F(AutoTestConfigTest, ASaveWithOneFileRefusedKeepsAllThree) {
    struct Case {
        const char* name;
        bool folderInPlace;  // else a read-only list, saved without the power to override
        // The end of the expected message, after "cannot write", the path of the list and a colon.
        const char* reason;
    };
    const Case cases[] = {
        {"a folder in place of the list", true, "is a directory"},
        {"a read-only list", false, "permission denied"},
    };
    for (const Case& c : cases) {
        // A folder of its own for each row: the first row leaves a folder where the second needs a
        // plain filelist.ini.
        testsupport::TempFolder dir;
        CAutoTestConfig config;
        config.m_folder = dir.path().c_str();
        const std::string folder = dir.path() + "/AutoTestConfig";
        const std::string list = folder + "/filelist.ini";
        ASSERT_TRUE(platform::createFolder(folder)) << c.name;
        if (c.folderInPlace) {
            ASSERT_TRUE(platform::createFolder(list)) << c.name;
        } else {
            testsupport::writeWholeFile(list, "FileList:1\r\r\nold.log\r\r\n\r\r\n");
            ASSERT_EQ(::chmod(list.c_str(), 0444), 0) << c.name;
            if (!testsupport::UnwritableWithoutOverride(list)) {
                std::cout << "skipped row " << c.name << ": this system lets every file be written here\n";
                // Goes on to the next row, where GTEST_SKIP would leave the whole test and mark it
                // skipped although the folder row has run.
                continue;
            }
        }
        testsupport::writeWholeFile(folder + "/realvalue.ini", "1.0000000000,2.0000000000,3.0000000000\r\r\n");
        testsupport::writeWholeFile(folder + "/mode.ini", "Static,1\r\r\nNoise,0\r\r\n");
        // In the folder row filelist.ini has no bytes to read, so its entry compares "" with "".
        // That row relies on realvalue.ini and mode.ini, which could have been written, to show
        // that nothing was replaced.
        std::vector<std::pair<std::string, std::string>> before;
        for (const char* name : {"filelist.ini", "mode.ini", "realvalue.ini"})
            before.emplace_back(name, readBytes(folder + "/" + name));

        config.m_fileCount = 1;
        config.m_filePaths[0] = "D:/t/new.log";
        config.m_runStatic = false;
        config.m_runNoise = true;
        config.m_latA = 31.5;
        const std::string expected = "cannot write " + list + ": " + c.reason;
        // Shared by both rows, which differ only in whether it runs directly or without the
        // override. It packs the result as 1 for saved plus 2 for the expected message, so 2 is
        // the one good value.
        const auto save = [&] {
            const bool saved = config.Save();
            return (saved ? 1 : 0) + (config.SaveFailure() == expected ? 2 : 0);
        };
        const int status = c.folderInPlace ? save() : testsupport::RunWithoutOverride(save);
        EXPECT_EQ(status, 2) << c.name << ": not saved, naming the list and the reason";
        // Here the save ran directly on this object, so its message can be compared as text, which
        // prints the real one on a mismatch; the number alone would not show it.
        if (c.folderInPlace) {
            EXPECT_EQ(config.SaveFailure(), expected) << c.name;
        }
        for (const auto& [name, bytes] : before) EXPECT_EQ(readBytes(folder + "/" + name), bytes) << c.name << ": " << name;
        std::vector<std::string> names;
        for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
            names.push_back(e.name);
        // Sorted so that the comparison rests on which names are there and not on the order of the
        // listing.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"filelist.ini", "mode.ini", "realvalue.ini"})) << c.name;
    }
}

}  // namespace
