// The one way a run copies a template or a needed file and runs a batch file
// or an outside program: every result reaches the run's status.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_under_way.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

// Absent: missing (4). There but no regular file (a FIFO, never waited on;
// a folder): a loss (5). There: copied; a copy in place is kept unless the
// copy overwrites.
TEST(OutsideRun, ATemplateMissingIsMissingAndOneThatIsNoFileIsALoss) {
    testsupport::TempFolder dir;
    const std::string from = dir.file("Report.xlsx"), to = dir.file("copy.xlsx");
    pages::RunStatus absent;
    EXPECT_FALSE(pages::CopyTemplate(absent, "report template", from, to));
    EXPECT_EQ(absent.Status(), 4);
    EXPECT_EQ(absent.Texts(), std::vector<std::string>{"The report template " + from + " is missing"});

    ASSERT_EQ(::mkfifo(from.c_str(), 0644), 0);
    pages::RunStatus fifo;
    EXPECT_FALSE(pages::CopyTemplate(fifo, "report template", from, to));
    EXPECT_EQ(fifo.Status(), 5);
    ASSERT_EQ(fifo.losses().size(), 1u);
    EXPECT_NE(fifo.losses()[0].find(from + " is no regular file"), std::string::npos) << fifo.losses()[0];
    EXPECT_FALSE(platform::pathExists(to));

    const std::string there = dir.file("There.xlsx");
    testsupport::writeWholeFile(there, "template");
    pages::RunStatus made;
    EXPECT_TRUE(pages::CopyTemplate(made, "report template", there, to));
    EXPECT_EQ(testsupport::readWholeFile(to), "template");
    testsupport::writeWholeFile(to, "filled in");
    EXPECT_TRUE(pages::CopyTemplate(made, "report template", there, to, false));
    EXPECT_EQ(testsupport::readWholeFile(to), "filled in");
    EXPECT_EQ(made.Status(), 0);
    // A folder in place of the target: the copy is not made.
    ASSERT_TRUE(platform::createFolder(dir.file("folder.xlsx")));
    EXPECT_FALSE(pages::CopyTemplate(made, "report template", there, dir.file("folder.xlsx")));
    EXPECT_EQ(made.Status(), 5);
}

TEST(OutsideRun, ANeededCopyThatCannotBeMadeIsALoss) {
    testsupport::TempFolder dir;
    const std::string tool = dir.file("Tool.exe");
    pages::RunStatus status;
    // An absent source is told where the program is needed, not here.
    EXPECT_FALSE(pages::CopyNeeded(status, tool, dir.file("a.exe"), false));
    EXPECT_EQ(status.Status(), 0);
    testsupport::writeWholeFile(tool, "tool");
    EXPECT_TRUE(pages::CopyNeeded(status, tool, dir.file("a.exe"), false));
    EXPECT_FALSE(pages::CopyNeeded(status, tool, dir.file("none/a.exe"), false));
    EXPECT_EQ(status.Texts(), std::vector<std::string>{"Cannot copy the file " + tool + " to " + dir.file("none/a.exe") +
                                                       ": no such file or directory"});
}

// Where the system's random source fails, no copy gets a hidden name to be
// written under: each copy a run makes (a report template, as the "static"
// mode copies it, a program, a needed file, a log) names the source and its
// reason, never the bare reason or none at all, and leaves nothing.
TEST(OutsideRun, ACopyWithoutAHiddenNameNamesTheRandomSource) {
    testsupport::TempFolder dir;
    const std::string from = dir.file("Static_report.xlsx");
    testsupport::writeWholeFile(from, "template");
    ASSERT_EQ(::chmod(from.c_str(), 0755), 0);
    const std::string kNoName =
        ": no hidden name can be drawn: the system's random source failed: function not implemented";
    struct Row {
        const char* what;
        std::function<std::string(const std::string& to)> copy;  // the loss it names
    };
    const Row rows[] = {
        {"report template",
         [&](const std::string& to) {
             bool stopped = false;
             return pages::CopyTemplateWhole("report template", from, to, true, stopped);
         }},
        {"program",
         [&](const std::string& to) {
             pages::RunStatus status;
             pages::CopyProgramToStart(status, from, to, false);
             return status.Texts().empty() ? std::string() : status.Texts()[0];
         }},
        {"file",
         [&](const std::string& to) {
             pages::RunStatus status;
             pages::CopyNeeded(status, from, to, false);
             return status.Texts().empty() ? std::string() : status.Texts()[0];
         }},
        {"log",
         [&](const std::string& to) {
             bool stopped = false;
             return pages::CopyLog(from, to, nullptr, stopped);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string to = dir.file(std::string("run ") + row.what + "/copy");
        ASSERT_TRUE(platform::createFolder(platform::parentPath(to)));
        platform::setPlacingStepHook(
            [](const char* step, const std::string&) { return std::strcmp(step, "draw") == 0 ? ENOSYS : 0; });
        const std::string loss = row.copy(to);
        platform::setPlacingStepHook({});
        EXPECT_EQ(loss, std::string("Cannot copy the ") + row.what + " " + from + " to " + to + kNoName);
        EXPECT_EQ(platform::listFolder(platform::parentPath(to)).value_or(std::vector<platform::FolderEntry>{}).size(),
                  0u);
    }
}

// A batch line the runner refuses or that fails makes the batch end with 1:
// a loss named by the batch file; a batch file that cannot be read is one too.
TEST(OutsideRun, ARefusedOrFailedBatchLineIsALoss) {
    testsupport::TempFolder dir;
    const std::string bat = dir.file("Del.bat");
    testsupport::writeWholeFile(bat, "cd \"" + dir.path() + "\"\r\ncopy  ../REF/*.rf\r\nexit\r\n");
    pages::RunStatus status;
    platform::BatchOptions quiet;
    quiet.reportToStandardError = false;
    EXPECT_EQ(pages::RunBatch(status, bat, quiet), 1);
    EXPECT_EQ(pages::RunBatch(status, dir.file("none.bat"), quiet), -1);
    EXPECT_EQ(status.Status(), 5);
    EXPECT_EQ(status.Texts(), (std::vector<std::string>{"the batch file " + bat + " ended with status 1",
                                                        "Cannot start the batch file " + dir.file("none.bat")}));
    pages::RunStatus program;
    EXPECT_EQ(pages::RunOutsideProgram(program, {"/bin/sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(program.Texts(), std::vector<std::string>{"/bin/sh ended with status 3"});
}

// While a run only waits for an outside program, the window's close
// question says so (run_under_way.h).
TEST(OutsideRun, AWaitForAProgramIsCounted) {
    testsupport::TempFolder dir;
    const std::string release = dir.file("release");
    pages::RunUnderWay run;
    EXPECT_FALSE(pages::RunsOnlyWaitForOutsidePrograms());
    // The program runs until the test lets it end, however slowly the waiter comes.
    platform::ProcessHandle program = platform::StartProgram(
        {"/bin/sh", "-c", "while [ ! -e \"$1\" ]; do sleep 0.01; done", "sh", release});
    ASSERT_TRUE(program.started());
    std::thread waiter([&program] { EXPECT_EQ(pages::WaitFor(program), 0); });
    const bool seen = testsupport::PollUntil([] { return pages::RunsOnlyWaitForOutsidePrograms(); });
    testsupport::writeWholeFile(release, "");
    waiter.join();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(pages::RunsOnlyWaitForOutsidePrograms());
}

constexpr const char* kFailingProgramVariable = "GW_TEST_FAILING_PROGRAM";

// Run with the reads of the program failing past its first kilobyte.
TEST(ProgramCopyReadInPart, IsNamedWithItsReasonAndStartsNothing) {
    const char* failing = std::getenv(kFailingProgramVariable);
    if (failing == nullptr) GTEST_SKIP() << "run by OutsideRun.AProgramCopyWhoseReadFailsIsNamedAndStartsNothing";
    const std::string program = failing;
    const std::string run = platform::parentPath(program) + "/run";
    pages::RunStatus copied;
    EXPECT_FALSE(pages::CopyProgramToStart(copied, program, run + "/Tool.exe", false));
    EXPECT_EQ(copied.Status(), 5);
    EXPECT_EQ(copied.Texts(), std::vector<std::string>{"Cannot read all of the program " + program +
                                                       ": input/output error"});
    pages::RunStatus needed;
    EXPECT_FALSE(pages::CopyNeeded(needed, program, run + "/table.txt", true));
    EXPECT_EQ(needed.Texts(), std::vector<std::string>{"Cannot read all of the file " + program +
                                                       ": input/output error"});
    EXPECT_EQ(platform::listFolder(run).value_or(std::vector<platform::FolderEntry>{}).size(), 0u);
}

// A program copied beside a run's files whose reading fails (EIO) is named
// by the file and the reason, and the run starts nothing from the copy; a
// program that is not there at all is left to the page to tell as missing.
TEST(OutsideRun, AProgramCopyWhoseReadFailsIsNamedAndStartsNothing) {
    testsupport::TempFolder dir;
    const std::string program = dir.file("Tool.exe");
    testsupport::writeWholeFile(program, std::string(5000, 'x'));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    ASSERT_TRUE(platform::createFolder(dir.file("run")));
    std::string told;
    EXPECT_TRUE(testsupport::PassesWithFailingReads("ProgramCopyReadInPart.IsNamedWithItsReasonAndStartsNothing",
                                                    program, 1000, kFailingProgramVariable, told))
        << told;
    pages::RunStatus absent;
    EXPECT_TRUE(pages::CopyProgramToStart(absent, dir.file("None.exe"), dir.file("run/None.exe"), false));
    EXPECT_EQ(absent.Status(), 0);
}

}  // namespace
