// The batch runner reads its batch files and the sources of its "copy" lines
// whole or not at all: a file whose reading fails partway runs none of its
// lines, and a copy of a source that fails partway is a failure that leaves
// its target as it was. The failing reads come from the library the tests
// preload (tests/stand_ins/failing_reads.cpp), in a test program of its own.
#include "platform/base/batch_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kBatchVariable = "GW_TEST_FAILING_BATCH";
constexpr const char* kSourceVariable = "GW_TEST_FAILING_COPY_SOURCE";
constexpr const char* kChangedSourceVariable = "GW_TEST_CHANGED_COPY_SOURCE";

// The names in `folder` that begin with `prefix`.
std::vector<std::string> NamesBeginning(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        if (e.name.rfind(prefix, 0) == 0) names.push_back(e.name);
    return names;
}

// Run with the reads of the batch file failing past its middle.
TEST(BatchFileReadInPart, RunsNoneOfItsLines) {
    const char* path = std::getenv(kBatchVariable);
    if (path == nullptr) GTEST_SKIP() << "run by BatchRunnerWholeReads.ABatchFileReadInPartRunsNoneOfItsLines";
    const std::string folder = platform::parentPath(path);
    platform::BatchOptions options;
    options.workingFolder = folder;
    options.reportToStandardError = false;
    const platform::BatchResult result = platform::RunBatchFile(path, options);
    EXPECT_EQ(result.status, -1);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0],
              "Cannot read all of the batch file " + std::string(path) + ": input/output error; no line of it was run");
    EXPECT_FALSE(platform::StartBatchFile(path, options).started());
    EXPECT_EQ(NamesBeginning(folder, "copied"), std::vector<std::string>{});
}

TEST(BatchRunnerWholeReads, ABatchFileReadInPartRunsNoneOfItsLines) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.txt"), "a");
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "copy a.txt copied" + std::to_string(i) + ".txt\r\n";
    const std::string batch = dir.file("run.bat");
    testsupport::writeWholeFile(batch, text);
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("BatchFileReadInPart.RunsNoneOfItsLines", batch,
                                                    static_cast<long long>(text.size() / 2), kBatchVariable, told))
        << told;
}

// Run with the reads of the copy's source failing past its middle.
TEST(CopyLineOfASourceReadInPart, FailsAndLeavesItsTargetAsItWas) {
    const char* path = std::getenv(kSourceVariable);
    if (path == nullptr) GTEST_SKIP() << "run by BatchRunnerWholeReads.ACopyOfASourceReadInPartFailsAndLeavesNoPart";
    const std::string folder = platform::parentPath(path);
    platform::BatchOptions options;
    options.workingFolder = folder;
    options.reportToStandardError = false;
    const platform::BatchResult result =
        platform::RunBatchText("copy source.bin earlier.bin\ncopy source.bin new.bin\n", options);
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(result.problems.size(), 2u);
    for (const std::string& problem : result.problems)
        EXPECT_NE(problem.find("Cannot read all of the file " + std::string(path) + ": input/output error"),
                  std::string::npos)
            << problem;
    EXPECT_EQ(testsupport::readWholeFile(folder + "/earlier.bin"), "an earlier copy");
    EXPECT_FALSE(platform::pathExists(folder + "/new.bin"));
    // No part of a copy stays beside its target either.
    EXPECT_EQ(NamesBeginning(folder, "."), std::vector<std::string>{});
}

TEST(BatchRunnerWholeReads, ACopyOfASourceReadInPartFailsAndLeavesNoPart) {
    testsupport::TempFolder dir;
    const std::string source = dir.file("source.bin");
    testsupport::writeWholeFile(source, std::string(3 << 20, 'x'));
    testsupport::writeWholeFile(dir.file("earlier.bin"), "an earlier copy");
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("CopyLineOfASourceReadInPart.FailsAndLeavesItsTargetAsItWas",
                                                    source, 3 << 19, kSourceVariable, told))
        << told;
}

// Run held at the middle of the copy's source, which is cut there.
TEST(CopiesOfASourceChangedWhileCopied, FailAndLeaveNoPart) {
    const char* path = std::getenv(kChangedSourceVariable);
    if (path == nullptr) GTEST_SKIP() << "run by BatchRunnerWholeReads.ACopyOfASourceChangedWhileCopiedFailsAndLeavesNoPart";
    const std::string folder = platform::parentPath(path);
    // The first reading of the source is held and sees the change; the one after it reads the cut file whole.
    const bool copied = platform::copyFile(path, folder + "/copy.bin", true);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(platform::pathExists(folder + "/copy.bin"));
    platform::BatchOptions options;
    options.workingFolder = folder;
    options.reportToStandardError = false;
    const platform::BatchResult result = platform::RunBatchText("copy source.bin earlier.bin\n", options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(testsupport::readWholeFile(folder + "/earlier.bin"), std::string(1 << 20, 'x'));
    EXPECT_EQ(NamesBeginning(folder, "."), std::vector<std::string>{});
}

// Run held at the middle of the copy's source, which is cut there, while a
// "copy" line of a batch copies it.
TEST(CopyLineOfASourceChangedWhileCopied, FailsAndLeavesItsTargetAsItWas) {
    const char* path = std::getenv(kChangedSourceVariable);
    if (path == nullptr) GTEST_SKIP() << "run by BatchRunnerWholeReads.ACopyOfASourceChangedWhileCopiedFailsAndLeavesNoPart";
    const std::string folder = platform::parentPath(path);
    platform::BatchOptions options;
    options.workingFolder = folder;
    options.reportToStandardError = false;
    const platform::BatchResult result = platform::RunBatchText("copy source.bin earlier.bin\n", options);
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("The file " + std::string(path) + " changed while it was read"), std::string::npos)
        << result.problems[0];
    EXPECT_EQ(testsupport::readWholeFile(folder + "/earlier.bin"), "an earlier copy");
    EXPECT_EQ(NamesBeginning(folder, "."), std::vector<std::string>{});
}

TEST(BatchRunnerWholeReads, ACopyOfASourceChangedWhileCopiedFailsAndLeavesNoPart) {
    for (const char* test : {"CopiesOfASourceChangedWhileCopied.FailAndLeaveNoPart",
                             "CopyLineOfASourceChangedWhileCopied.FailsAndLeavesItsTargetAsItWas"}) {
        testsupport::TempFolder dir;
        const std::string source = dir.file("source.bin");
        testsupport::writeWholeFile(source, std::string(3 << 20, 'x'));
        testsupport::writeWholeFile(dir.file("earlier.bin"), "an earlier copy");
        std::string told;
        EXPECT_TRUE(testsupport::PassesWithAChangeWhileRead(
            test, source, 3 << 19, kChangedSourceVariable,
            [&] { return ::truncate(source.c_str(), 1 << 20) == 0; }, told))
            << test << "\n" << told;
    }
}

constexpr const char* kProgramSourceVariable = "GW_TEST_FAILING_PROGRAM_SOURCE";

// A program that marks, by a file "ran" beside it, that it was started.
void WriteMarkingProgram(const std::string& folder, const std::string& path) {
    testsupport::writeWholeFile(path, "#!/bin/sh\n: > \"" + folder + "/ran\"\n");
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

// One batch after a copy of "Source.exe" onto "Tool.exe" fails: the lines
// after the failing copy, whether the earlier Tool.exe was started, and how
// the problem of its program line names it when it was not.
struct FailedCopyRow {
    const char* name;
    std::string (*after)(const std::string& folder);
    bool started;
    const char* named = "Tool.exe not started: its copy failed";
    bool oneLink = false;  // Tool.exe without its hard link Tool-link.exe
};

const FailedCopyRow kFailedCopyRows[] = {
    {"the name as copied", [](const std::string&) { return std::string("Tool.exe a b\n"); }, false},
    {"a dot folder", [](const std::string&) { return std::string("./Tool.exe a b\n"); }, false},
    {"an absolute path", [](const std::string& f) { return "\"" + f + "/Tool.exe\" a b\n"; }, false},
    {"a path that goes out and back", [](const std::string& f) {
         return "\"" + f + "/sub/../Tool.exe\" a b\n";
     }, false},
    {"a linked folder", [](const std::string&) { return std::string("linked/Tool.exe a b\n"); }, false,
     "linked/Tool.exe not started: its copy to <folder>/Tool.exe failed"},
    {"a hard link", [](const std::string&) { return std::string("Tool-link.exe a b\n"); }, false,
     "Tool-link.exe not started: its copy to <folder>/Tool.exe failed"},
    {"a good copy after it", [](const std::string&) { return std::string("copy Good.exe ./Tool.exe\nTool.exe a b\n"); },
     true},
    {"a good copy by another spelling", [](const std::string& f) {
         return "copy Good.exe \"" + f + "/sub/../Tool.exe\"\n./Tool.exe a b\n";
     }, true},
    // Through a linked folder onto a Tool.exe of one link: the spellings
    // are one file by its inode alone, and the copy gives it a new one.
    {"a good copy through a linked folder", [](const std::string&) {
         return std::string("copy Good.exe linked/Tool.exe\n./Tool.exe a b\n");
     }, true, "", true},
};

// Run with the reads of the program's source failing past its middle.
TEST(CopyLineOfAProgramReadInPart, StartsNothingFromTheFailedCopy) {
    const char* path = std::getenv(kProgramSourceVariable);
    if (path == nullptr) GTEST_SKIP() << "run by BatchRunnerWholeReads.AProgramWhoseCopyFailedIsNotStarted";
    const std::string folder = platform::parentPath(path);
    const std::string tool = folder + "/Tool.exe";
    platform::BatchOptions options;
    options.workingFolder = folder;
    options.reportToStandardError = false;
    for (const FailedCopyRow& row : kFailedCopyRows) {
        SCOPED_TRACE(row.name);
        platform::deleteFile(folder + "/ran");
        platform::deleteFile(folder + "/Tool-link.exe");
        platform::deleteFile(tool);
        ASSERT_NO_FATAL_FAILURE(WriteMarkingProgram(folder, tool));
        if (!row.oneLink) {
            ASSERT_EQ(::link(tool.c_str(), (folder + "/Tool-link.exe").c_str()), 0);
        }
        const platform::BatchResult result =
            platform::RunBatchText("copy Source.exe Tool.exe\n" + row.after(folder), options);
        EXPECT_EQ(result.status, 1);
        ASSERT_EQ(result.problems.size(), row.started ? 1u : 2u);
        EXPECT_NE(result.problems[0].find("Cannot read all of the file " + std::string(path) + ": input/output error"),
                  std::string::npos)
            << result.problems[0];
        if (row.started) {
            EXPECT_TRUE(platform::pathExists(folder + "/ran")) << "the good copy was not started";
        } else {
            std::string named = row.named;
            if (const std::size_t at = named.find("<folder>"); at != std::string::npos) named.replace(at, 8, folder);
            EXPECT_EQ(result.problems[1], "line 2: program " + folder + "/" + named);
            EXPECT_FALSE(platform::pathExists(folder + "/ran")) << "the earlier copy was started";
        }
    }
}

// A program copy that failed starts nothing, by whatever spelling a later
// line names its file: not the earlier copy that stays in its place, and
// not a program that is not there. A good copy onto the same file after it
// is started.
TEST(BatchRunnerWholeReads, AProgramWhoseCopyFailedIsNotStarted) {
    testsupport::TempFolder dir;
    const std::string source = dir.file("Source.exe");
    testsupport::writeWholeFile(source, std::string(3 << 20, 'x'));
    ASSERT_NO_FATAL_FAILURE(WriteMarkingProgram(dir.path(), dir.file("Good.exe")));
    ASSERT_TRUE(platform::createFolder(dir.file("sub")));
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("linked").c_str()), 0);
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("CopyLineOfAProgramReadInPart.StartsNothingFromTheFailedCopy",
                                                    source, 3 << 19, kProgramSourceVariable, told))
        << told;
}

// A copy or move whose source is not there has failed as much as a copy
// that read it in part: the earlier program in its target is not started
// either.
TEST(BatchRunnerWholeReads, AProgramWhoseSourceIsMissingIsNotStarted) {
    for (const char* command : {"copy", "move"}) {
        SCOPED_TRACE(command);
        testsupport::TempFolder dir;
        ASSERT_NO_FATAL_FAILURE(WriteMarkingProgram(dir.path(), dir.file("Tool.exe")));
        platform::BatchOptions options;
        options.workingFolder = dir.path();
        options.reportToStandardError = false;
        const platform::BatchResult result =
            platform::RunBatchText(std::string(command) + " Missing.exe Tool.exe\n./Tool.exe\n", options);
        EXPECT_EQ(result.status, 1);
        ASSERT_EQ(result.problems.size(), 2u);
        EXPECT_EQ(result.problems[1], "line 2: program " + dir.file("Tool.exe") + " not started: its copy failed");
        EXPECT_FALSE(platform::pathExists(dir.file("ran")));
    }
}

}  // namespace
