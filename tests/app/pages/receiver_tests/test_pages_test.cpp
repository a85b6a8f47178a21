// The "INS", "Simulator" and "Initial" pages driven as a person drives them:
// inside the main dialog, in a working folder with "Config" and "EXE" (the
// recording stand-in under each outside program's name), by clicks, typed
// texts, chosen rows and answered dialogs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/receiver_tests/initial_page.h"
#include "app/pages/receiver_tests/ins_page.h"
#include "app/pages/receiver_tests/simulator_page.h"
#include "app/resources/resources.h"
#include "app/resources/templates.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/base/text_file.h"
#include "platform/ui/driver.h"
#include "platform/ui/input.h"
#include "platform/ui/window_model.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/page_test_support.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/hang_limit.h"
#include "tests/support/read_override.h"
#include "tests/support/shared_data.h"
#include "tests/support/sleeping_tool.h"
#include "tests/support/temp_folder.h"

namespace {

// One run of a stand-in: its name, current folder, the files it found there and its arguments.
struct ToolRun {
    std::string name, folder;
    std::vector<std::string> files, args;
};

// Cuts text with getline: an empty text gives no parts, a separator at the very end adds no empty
// part, and an empty part between two separators is kept. "a||b" gives three parts, "a|" gives
// one.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

std::vector<ToolRun> ReadToolRuns(const std::string& record) {
    std::vector<ToolRun> runs;
    if (!platform::fileExists(record)) return runs;
    for (const std::string& line : Split(testsupport::readWholeFile(record), '\n')) {
        const std::vector<std::string> parts = Split(line, '\x1f');
        // Skips a line without the three leading parts, which also keeps begin() + 3 inside the
        // vector. With exactly three parts the run simply has no arguments.
        if (parts.size() < 3) continue;
        runs.push_back({parts[0], parts[1], Split(parts[2], '|'), {parts.begin() + 3, parts.end()}});
    }
    return runs;
}

// One record that the INS page's filter takes, with the header left at its defaults. Tests repeat
// it a different number of times per log, so that the count of rows tells which log a row file
// came from.
std::string RawImux() {
    return testsupport::LongHeaderLine("RAWIMUXA", {},
                                       {"04", "74", "2200", "123456.5", "00000000", "1000", "0", "0", "0", "0", "1000"});
}

// Two reference points as name, latitude, longitude and height. The second has negative
// coordinates, so a lost sign or a mixed-up row shows in the edits and control files.
const char kTable[] = "Roof,22.5,113.25,30.5\nGate,-23.125,-114.5,12.25\n";
// The file has carriage returns on disk, while the Initial page is expected to hold the text with
// bare newlines and to write the carriage returns again into the control file.
const char kParameters[] = "ElevationMask: 10\r\nRate: 1\r\n";

class TestPagesTest : public ::testing::Test {
protected:
    // The order matters: the configuration must be on disk before the dialog starts, because its
    // pages show the table and the parameters from the beginning, and the record variable must be
    // set before a program that inherits it is started.
    void SetUp() override {
        resources::RegisterResources();
        ASSERT_TRUE(platform::createFolderTree(work + "/Config"));
        ASSERT_TRUE(platform::createFolder(work + "/EXE"));
        ASSERT_TRUE(platform::createFolder(logs));
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", kTable);
        testsupport::writeWholeFile(work + "/Config/parameter.txt", kParameters);
        testsupport::writeWholeFile(work + "/Config/Init_report.xlsx", "report");
        testsupport::writeWholeFile(work + "/Config/Simulator_report.xlsx", "report");
        for (const char* tool : {"Velkaris.exe", "Molvane.exe", "Nuvestra.exe", "Bralmor.exe", "Gristane.exe",
                                 "Pomerly.exe"})
            ASSERT_EQ(::symlink(GW_RECORDING_TOOL_PATH, (work + "/EXE/" + tool).c_str()), 0);
        setenv("GW_STAND_IN_RECORD", record.c_str(), 1);
        // A failed ASSERT inside a called function only leaves that function, so the wrapper is
        // what stops the set-up here when the dialog does not start.
        ASSERT_NO_FATAL_FAILURE(pagetest::StartMainDialogIn(work, dialog, before));
    }
    // Workers are waited for first, since a run still going could use a window that is gone. The
    // current folder, the variable, the reference table and the extraction state belong to the
    // whole process and would reach the next test if they were left.
    void TearDown() override {
        driver.waitForWorkers();
        dialog.DestroyWindow();
        EXPECT_EQ(::chdir(before.c_str()), 0);
        unsetenv("GW_STAND_IN_RECORD");
        ClearRealValueTable();
        TheExtractionState().ResetAll();
    }
    static CString Text(CWnd* page, int id) {
        CString text;
        page->GetDlgItemText(id, text);
        return text;
    }
    // The control has to exist: the pointer from GetDlgItem is used without a test, so a wrong id
    // ends the program instead of reading as disabled.
    static bool Enabled(CWnd* page, int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    std::vector<std::string> Messages() const { return driver.messageTexts(); }

    // Declared first because the paths below are built from it, and members are initialised in the
    // order of their declaration.
    testsupport::TempFolder dir;
    std::string work = dir.file("work");
    // The blank and the dollar sign are there on purpose: a path that is passed on without quotes,
    // or that a shell expands, no longer matches the paths the tests expect.
    std::string logs = dir.file("logs dir $x");
    std::string record = dir.file("record.txt");
    // The folder that was current before the dialog started; TearDown goes back to it, so the
    // process does not stay in a temporary folder.
    std::string before;
    // Declared before the dialog and therefore destroyed after it, so the driver is still there
    // while the dialog goes.
    platform::HeadlessDriver driver;
    CPelmoraDlg dialog;
};

// ---- INS ----

class InsPageTest : public TestPagesTest {
protected:
    // Tab index 9 brings up the INS page, which the tests then reach through the dialog's m_pIns.
    void SetUp() override {
        TestPagesTest::SetUp();
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 9));
    }
};

TEST_F(InsPageTest, InsTemplateHoldsEveryControl) {
    // The control numbers are written out instead of taken from the page's constants, so a change
    // on either side is noticed. The call returns the numbers the template lacks, so an empty
    // result means that none is missing.
    const int ids[] = {1004, 1378, 1379, 1380, 1381, 1382, 1383, 1384, 1385};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_INS, ids).empty());
    EXPECT_EQ(Text(dialog.m_pIns, PVTProcess::IDC_CONFIG_TEXT), "可选");
    EXPECT_EQ(Text(dialog.m_pIns, PVTProcess::IDC_OPEN_SOURCE), "Open Source");
    EXPECT_EQ(Text(dialog.m_pIns, PVTProcess::IDC_OPEN_REFERENCE), "Open Refere");
}

// Takes the page through a whole good run: choose both logs, click "Process", then compare the
// started program, its folder, the row files and the batch file, and at the end the emptied page.
TEST_F(InsPageTest, InsRunFiltersBothLogsAndStartsTheComparison) {
    PVTProcess* page = dialog.m_pIns;
    const std::string bestpos = testsupport::LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", "NARROW_INT"});
    // Two usable records go into the source log and one into the reference log, so swapped row
    // files would be noticed. The BESTPOSA lines must leave no row.
    testsupport::writeWholeFile(logs + "/rover.log", platform::toTextModeBytes(bestpos + RawImux() + RawImux()));
    testsupport::writeWholeFile(logs + "/base.log", platform::toTextModeBytes(RawImux() + bestpos));
    // Two sources chosen at once: the last one counts.
    driver.answerNextFileDialog({logs + "/base.log", logs + "/rover.log"});
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_SOURCE));
    EXPECT_EQ(Text(page, PVTProcess::IDC_SOURCE_PATH), CString(logs + "/rover.log"));
    // Choosing a log also fills in the output folder, with its closing slash; the run folder is
    // made there.
    EXPECT_EQ(Text(page, PVTProcess::IDC_OUTPUT_FOLDER), CString(logs + "/"));
    driver.answerNextFileDialog({logs + "/base.log"});
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_REFERENCE));
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_PROCESS));
    EXPECT_TRUE(Messages().empty());

    // The record is read straight after the click, so the click has to last until the comparison
    // program is done.
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, "Velkaris.exe");
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{"SrcRawimux.txt", "RefRawimux.txt"}));
    const std::string run = runs[0].folder;
    EXPECT_EQ(platform::parentPath(run), logs);
    // "Velkaris-rover-base-" has 20 characters and the time adds six, which makes the 26 checked
    // next. The time itself differs from run to run and is left out of the comparison.
    EXPECT_EQ(platform::fileName(run).substr(0, 20), "Velkaris-rover-base-");
    EXPECT_EQ(platform::fileName(run).size(), 26u);
    // The program is copied into the run folder, since the batch file changes into that folder and
    // then calls the program by its bare name.
    EXPECT_EQ(runs[0].files,
              (std::vector<std::string>{"RefRawimux.txt", "SrcRawimux.txt", "Velkaris.exe", "VelkarisPlot.bat"}));
    const std::string row = "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\r\n";
    EXPECT_EQ(testsupport::readWholeFile(run + "/SrcRawimux.txt"), row + row);
    EXPECT_EQ(testsupport::readWholeFile(run + "/RefRawimux.txt"), row);
    EXPECT_EQ(testsupport::readWholeFile(run + "/VelkarisPlot.bat"),
              "\r\ncd \"" + run + "\"\r\nVelkaris.exe SrcRawimux.txt RefRawimux.txt\r\nexit\r\n");
    // The run empties the paths and gives "Process" back.
    EXPECT_EQ(Text(page, PVTProcess::IDC_SOURCE_PATH), "");
    EXPECT_EQ(Text(page, PVTProcess::IDC_REFERENCE_PATH), "");
    EXPECT_EQ(Text(page, PVTProcess::IDC_OUTPUT_FOLDER), "");
    EXPECT_TRUE(Enabled(page, PVTProcess::IDC_PROCESS));
    // Both stream pointers are null after a run, so the page keeps no pointer to a log it has
    // finished with.
    EXPECT_EQ(page->m_sourceStream, nullptr);
    EXPECT_EQ(page->m_referenceStream, nullptr);
}

// The program is looked for after the row files and the batch file have been written, so its
// absence ends the run with a message but leaves a prepared folder behind.
TEST_F(InsPageTest, InsMissingProgramIsNamedAndThePreparedFilesStay) {
    PVTProcess* page = dialog.m_pIns;
    ASSERT_TRUE(platform::deleteFile(work + "/EXE/Velkaris.exe"));
    // One log serves as source and reference, which the page allows; the folder name then holds
    // the same stem twice, as in "Velkaris-a-a-".
    testsupport::writeWholeFile(logs + "/a.log", RawImux());
    driver.answerNextFileDialog({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_SOURCE));
    driver.answerNextFileDialog({logs + "/a.log"});
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_REFERENCE));
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_PROCESS));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"copy Velkaris.exe error!"}));
    EXPECT_TRUE(ReadToolRuns(record).empty());
    EXPECT_TRUE(Enabled(page, PVTProcess::IDC_PROCESS));
    const auto entries = platform::listFolder(logs);
    ASSERT_TRUE(entries.has_value());
    bool found = false;
    // The end of the folder name is a time the test cannot know, so the run folder is found by its
    // prefix.
    for (const auto& e : *entries) {
        if (e.name.rfind("Velkaris-a-a-", 0) == 0) {
            found = platform::fileExists(logs + "/" + e.name + "/VelkarisPlot.bat") &&
                    platform::fileExists(logs + "/" + e.name + "/SrcRawimux.txt");
        }
    }
    EXPECT_TRUE(found);
}

// A chosen log that cannot be opened (a FIFO in its place) is named in the
// message, and nothing is made or run: no run folder, no Velkaris run on an
// empty row file.
TEST_F(InsPageTest, ALogThatCannotBeOpenedIsNamedAndNothingRuns) {
    PVTProcess* page = dialog.m_pIns;
    const std::string fifo = logs + "/rover.log";
    // Opening a FIFO for reading blocks until somebody writes to it, so the page must see that it
    // is no regular file before it opens it; otherwise this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    testsupport::writeWholeFile(logs + "/base.log", RawImux());
    driver.answerNextFileDialog({fifo});
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_SOURCE));
    driver.answerNextFileDialog({logs + "/base.log"});
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_REFERENCE));
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_PROCESS));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot read the log " + fifo + ": it is no regular file"}));
    EXPECT_TRUE(ReadToolRuns(record).empty());
    // The run folder's name starts with "Velkaris-", so no entry with that start may appear beside
    // the logs.
    for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
        EXPECT_NE(e.name.rfind("Velkaris-", 0), 0u) << e.name;
}

// With a path in one box and none in the other, "Process" returns without a message, starts
// nothing and stays enabled.
TEST_F(InsPageTest, InsWithoutBothLogsDoesNothing) {
    PVTProcess* page = dialog.m_pIns;
    ASSERT_TRUE(driver.type(page, PVTProcess::IDC_SOURCE_PATH, logs + "/a.log"));
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_PROCESS));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Enabled(page, PVTProcess::IDC_PROCESS));
    EXPECT_TRUE(ReadToolRuns(record).empty());
}

// Every way a run can end before its comparison gives "Process" back and
// keeps the logs as chosen: once the cause is mended, the next click runs
// them, without choosing them again or a restart of the program.
enum class InsRefusal { NoLogs, LogNotOpened, LogGoneBeforeItIsRead, ReferenceGoneBeforeItIsRead,
                        LogMadeUnreadable, RunFolderNotMade, RunFolderNoBatchCarries, ProgramMissing };

// A row of the parameter table: the name becomes the last part of the test's name, and the refusal
// picks the cause to set up.
struct InsRefusalRow {
    const char* name;
    InsRefusal refusal;
};

// GoogleTest finds this overload through the type's namespace and prints the name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const InsRefusalRow& row, std::ostream* out) { *out << row.name; }

class InsRefusedRunTest : public InsPageTest, public ::testing::WithParamInterface<InsRefusalRow> {
protected:
    // Prepares the files that any of the causes may need. The quoted folder must really exist, so
    // that its name and not its absence is what stops the run.
    void SetUp() override {
        InsPageTest::SetUp();
        testsupport::writeWholeFile(source, RawImux());
        testsupport::writeWholeFile(reference, RawImux());
        testsupport::writeWholeFile(plainFile, "no folder");
        ASSERT_TRUE(platform::createFolder(quoted));
    }
    // Picks both logs with their buttons. The ASSERTs return from this helper only, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop with it.
    void ChooseLogs() {
        driver.answerNextFileDialog({source});
        ASSERT_TRUE(driver.click(page(), PVTProcess::IDC_OPEN_SOURCE));
        driver.answerNextFileDialog({reference});
        ASSERT_TRUE(driver.click(page(), PVTProcess::IDC_OPEN_REFERENCE));
    }
    PVTProcess* page() { return dialog.m_pIns; }
    // The run folders beside the logs.
    std::vector<std::string> RunFolders() const {
        std::vector<std::string> folders;
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            if (e.name.rfind("Velkaris-", 0) == 0) folders.push_back(e.name);
        return folders;
    }

    // These paths build on members of the base class, which are ready by then because a base is
    // constructed before the members of a derived class.
    const std::string source = logs + "/rover.log";
    const std::string reference = logs + "/base.log";
    const std::string program = work + "/EXE/Velkaris.exe";
    const std::string plainFile = logs + "/plain.txt";     // a file where the run's folder would go
    const std::string quoted = logs + "/q\" x";          // a folder no batch line can carry
};

// Works in three steps: the switch brings about one cause and notes the message it should give,
// one click must then be refused with no program run, and after the cause is mended a second click
// must run the comparison.
TEST_P(InsRefusedRunTest, TheRunIsRefusedAndProcessComesBack) {
    const InsRefusal refusal = GetParam().refusal;
    std::string message;  // the start of the one message told; none when empty
    switch (refusal) {
        case InsRefusal::NoLogs:
            break;
        case InsRefusal::LogNotOpened:
            // The log is removed first because mkfifo fails when the name is already taken.
            ASSERT_TRUE(platform::deleteFile(source));
            ASSERT_EQ(::mkfifo(source.c_str(), 0644), 0);
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            message = "Cannot read the log " + source + ": it is no regular file";
            break;
        case InsRefusal::LogGoneBeforeItIsRead:
            // The log still exists while it is chosen and goes before the click, so the run itself
            // has to notice the loss; the check made at the choice cannot.
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            ASSERT_TRUE(platform::deleteFile(source));
            message = "Cannot read the log " + source + ": it does not exist";
            break;
        case InsRefusal::ReferenceGoneBeforeItIsRead:
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            ASSERT_TRUE(platform::deleteFile(reference));
            message = "Cannot read the log " + reference + ": it does not exist";
            break;
        case InsRefusal::LogMadeUnreadable:
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            // The mode is taken away after the choice, for the same reason as with the deleted
            // logs. Where the file can be read even without root's override, the cause cannot be
            // brought about and the case is skipped.
            ASSERT_EQ(::chmod(source.c_str(), 0), 0);
            if (!testsupport::UnreadableWithoutOverride(source)) GTEST_SKIP() << "every file can be read here";
            message = "Cannot read the log " + source + ": it cannot be read";
            break;
        case InsRefusal::RunFolderNotMade:
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            // Typed after the logs are chosen, since choosing a log writes the output folder anew.
            // A plain file stands at that path, so no folder can be made there.
            ASSERT_TRUE(driver.type(page(), PVTProcess::IDC_OUTPUT_FOLDER, plainFile));
            message = "Cannot create the run folder " + plainFile;
            break;
        case InsRefusal::RunFolderNoBatchCarries:
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            // The double quote in the folder's name would close the quoted path of the batch
            // file's "cd" line early, so the page refuses to write such a path.
            ASSERT_TRUE(driver.type(page(), PVTProcess::IDC_OUTPUT_FOLDER, quoted));
            message = "Cannot write " + quoted;
            break;
        case InsRefusal::ProgramMissing:
            // Only the link in "EXE" goes, and the logs stay good. This is the one cause that is
            // met after the run folder has been filled.
            ASSERT_TRUE(platform::deleteFile(program));
            ASSERT_NO_FATAL_FAILURE(ChooseLogs());
            message = "copy Velkaris.exe error!";
            break;
    }
    if (refusal == InsRefusal::LogMadeUnreadable) {
        // Root reads a file of any mode: the click is made in a copy of the
        // test that reads only what the modes let it read, and that tells
        // whether it was given the one message. What it made is seen here.
        EXPECT_EQ(testsupport::RunWithoutOverride([&] {
                      // The copy's list of messages stays in the copy, so the outcome comes back
                      // as a number: 1 when the click was made and exactly the expected message
                      // was told, 2 otherwise.
                      const bool clicked = driver.click(page(), PVTProcess::IDC_PROCESS);
                      return clicked && Messages() == std::vector<std::string>{message} ? 1 : 2;
                  }),
                  1)
            << "the copy that clicked was not told: " << message;
        message.clear();  // told in the copy, not here
    } else {
        ASSERT_TRUE(driver.click(page(), PVTProcess::IDC_PROCESS));
    }
    // Kept for the end of the test, where the same list shows that the second click added no
    // message.
    const std::vector<std::string> messages = Messages();
    if (message.empty()) {
        EXPECT_TRUE(messages.empty());
    } else {
        // Fatal, because the next line reads messages[0]. Only the start of the message is
        // compared, so a reason may follow the path.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(message, 0), 0u) << messages[0];
    }
    EXPECT_TRUE(ReadToolRuns(record).empty());
    EXPECT_TRUE(Enabled(page(), PVTProcess::IDC_PROCESS));
    // A run refused before its comparison program was copied leaves no run
    // folder beside the logs (the one a missing program ends sits ready).
    if (refusal != InsRefusal::ProgramMissing) {
        EXPECT_EQ(RunFolders(), std::vector<std::string>{});
    }

    // Mended: the page kept the logs as chosen, so the next click runs the
    // comparison of those logs without choosing them again (only a run that
    // had no logs needs them chosen), and names no log.
    platform::deleteFile(source);
    // Two records this time, against one in the reference log. The two rows expected below prove
    // that the second run read the mended log and not what was there at the choice.
    testsupport::writeWholeFile(source, RawImux() + RawImux());
    if (!platform::fileExists(reference)) testsupport::writeWholeFile(reference, RawImux());
    if (!platform::fileExists(program)) {
        ASSERT_EQ(::symlink(GW_RECORDING_TOOL_PATH, program.c_str()), 0);
    }
    if (refusal == InsRefusal::NoLogs) {
        ASSERT_NO_FATAL_FAILURE(ChooseLogs());
    }
    // Two of the causes left a bad path in this box, so the good one is typed again; for the
    // others it changes nothing that matters.
    ASSERT_TRUE(driver.type(page(), PVTProcess::IDC_OUTPUT_FOLDER, logs + "/"));
    ASSERT_TRUE(driver.click(page(), PVTProcess::IDC_PROCESS));
    EXPECT_EQ(Messages(), messages);
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    // One run in the whole record: the refused click started none and the second click started
    // one.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(platform::fileName(runs[0].folder).substr(0, 20), "Velkaris-rover-base-");
    const std::string row = "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\r\n";
    EXPECT_EQ(testsupport::readWholeFile(runs[0].folder + "/SrcRawimux.txt"), row + row);
    EXPECT_EQ(testsupport::readWholeFile(runs[0].folder + "/RefRawimux.txt"), row);
    EXPECT_TRUE(Enabled(page(), PVTProcess::IDC_PROCESS));
}

// The lambda names the cases after their rows, so a failure shows the cause and one case can be
// chosen by name. GoogleTest takes letters and digits here but no blanks.
INSTANTIATE_TEST_SUITE_P(
    EveryEarlyReturn, InsRefusedRunTest,
    ::testing::Values(InsRefusalRow{"NoLogsChosen", InsRefusal::NoLogs},
                      InsRefusalRow{"ALogThatCannotBeOpened", InsRefusal::LogNotOpened},
                      InsRefusalRow{"ALogGoneBeforeTheRunReadsIt", InsRefusal::LogGoneBeforeItIsRead},
                      InsRefusalRow{"AReferenceLogGoneBeforeTheRunReadsIt", InsRefusal::ReferenceGoneBeforeItIsRead},
                      InsRefusalRow{"ALogMadeUnreadableAfterItsChoice", InsRefusal::LogMadeUnreadable},
                      InsRefusalRow{"ARunFolderThatCannotBeMade", InsRefusal::RunFolderNotMade},
                      InsRefusalRow{"ARunFolderNoBatchLineCanCarry", InsRefusal::RunFolderNoBatchCarries},
                      InsRefusalRow{"AMissingComparisonProgram", InsRefusal::ProgramMissing}),
    [](const ::testing::TestParamInfo<InsRefusalRow>& info) { return std::string(info.param.name); });

// What the boxes show is what "Process" runs: a path typed into a log's box
// (after a log was chosen with its button, or with none chosen) is the log,
// checked as a chosen one is. Another readable log is filtered into that
// side's row file and names the run folder; a path that cannot be read is
// named, and nothing is made or run. For each box.
enum class InsTyped { AnotherLog, MissingLog, NoRegularFile };

// A row of the parameter table. The box and the kind of path say what is typed last, and
// chosenFirst says how the two good logs got into the boxes before that.
struct InsTypedRow {
    const char* name;
    bool sourceBox;  // typed into the source log's box, else the reference log's
    InsTyped typed;
    bool chosenFirst;  // both logs chosen with the buttons before the path is typed
};

void PrintTo(const InsTypedRow& row, std::ostream* out) { *out << row.name; }

class InsTypedLogTest : public InsPageTest, public ::testing::WithParamInterface<InsTypedRow> {};

// Puts two good logs into the boxes, types another path over one of them, and expects "Process" to
// go by what the box shows then, whatever was picked with the button earlier.
TEST_P(InsTypedLogTest, ProcessRunsTheLogItsBoxShows) {
    const InsTypedRow& row = GetParam();
    PVTProcess* page = dialog.m_pIns;
    const std::string rover = logs + "/rover.log", base = logs + "/base.log", typed = logs + "/typed.log";
    testsupport::writeWholeFile(rover, RawImux());
    testsupport::writeWholeFile(base, RawImux());
    switch (row.typed) {
        case InsTyped::AnotherLog:
            // Three records against one in the other logs, so the number of rows in each file
            // tells which log was filtered into it.
            testsupport::writeWholeFile(typed, RawImux() + RawImux() + RawImux());
            break;
        case InsTyped::MissingLog:
            // Nothing is written: the typed path leads to no file.
            break;
        case InsTyped::NoRegularFile:
            ASSERT_EQ(::mkfifo(typed.c_str(), 0644), 0);
            break;
    }
    if (row.chosenFirst) {
        driver.answerNextFileDialog({rover});
        ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_SOURCE));
        driver.answerNextFileDialog({base});
        ASSERT_TRUE(driver.click(page, PVTProcess::IDC_OPEN_REFERENCE));
    } else {
        ASSERT_TRUE(driver.type(page, PVTProcess::IDC_SOURCE_PATH, rover));
        ASSERT_TRUE(driver.type(page, PVTProcess::IDC_REFERENCE_PATH, base));
        // Without a choice by button nothing fills in the output folder, so it is typed too.
        ASSERT_TRUE(driver.type(page, PVTProcess::IDC_OUTPUT_FOLDER, logs + "/"));
    }
    // The step under test comes last, so the typed path replaces the one chosen or typed before
    // it.
    ASSERT_TRUE(driver.type(page, row.sourceBox ? PVTProcess::IDC_SOURCE_PATH : PVTProcess::IDC_REFERENCE_PATH, typed));
    ASSERT_TRUE(driver.click(page, PVTProcess::IDC_PROCESS));
    EXPECT_TRUE(Enabled(page, PVTProcess::IDC_PROCESS));
    const std::vector<ToolRun> runs = ReadToolRuns(record);

    if (row.typed != InsTyped::AnotherLog) {
        // The reasons are the same as for a log picked with the button; a typed path goes through
        // the same checks.
        const char* why = row.typed == InsTyped::MissingLog ? ": it does not exist" : ": it is no regular file";
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Cannot read the log " + typed + why}));
        EXPECT_TRUE(runs.empty());
        for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_NE(e.name.rfind("Velkaris-", 0), 0u) << e.name;
        return;
    }
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(runs.size(), 1u);
    // The typed log's stem takes the place of its own side: "typed-base" for the source box,
    // "rover-typed" for the reference box. The two prefixes differ in length, so the length is
    // taken from the text.
    const std::string named = row.sourceBox ? "Velkaris-typed-base-" : "Velkaris-rover-typed-";
    EXPECT_EQ(platform::fileName(runs[0].folder).substr(0, named.size()), named);
    const std::string one = "2200 123456.000 2200 123456.500 0.019 0.000 0.000 0.000000 0.000000 0.001756 0 0.000 0.000\r\n";
    const std::string three = one + one + one;
    // The side whose box was typed into has three rows and the other side one, so both the choice
    // of the log and its place in the run are checked.
    EXPECT_EQ(testsupport::readWholeFile(runs[0].folder + "/SrcRawimux.txt"), row.sourceBox ? three : one);
    EXPECT_EQ(testsupport::readWholeFile(runs[0].folder + "/RefRawimux.txt"), row.sourceBox ? one : three);
}

INSTANTIATE_TEST_SUITE_P(
    EachBox, InsTypedLogTest,
    ::testing::Values(InsTypedRow{"AnotherLogInTheSourceBox", true, InsTyped::AnotherLog, true},
                      InsTypedRow{"AnotherLogInTheReferenceBox", false, InsTyped::AnotherLog, true},
                      InsTypedRow{"AMissingLogInTheSourceBox", true, InsTyped::MissingLog, true},
                      InsTypedRow{"AMissingLogInTheReferenceBox", false, InsTyped::MissingLog, true},
                      InsTypedRow{"NoRegularFileInTheSourceBox", true, InsTyped::NoRegularFile, true},
                      InsTypedRow{"NoRegularFileInTheReferenceBox", false, InsTyped::NoRegularFile, true},
                      InsTypedRow{"LogsTypedWithoutAChoice", true, InsTyped::AnotherLog, false}),
    [](const ::testing::TestParamInfo<InsTypedRow>& info) { return std::string(info.param.name); });

// ---- Simulator ----

class SimulatorPageTest : public TestPagesTest {
protected:
    // Tab index 7 brings up the Simulator page, which is laid out and listed again for each test.
    void SetUp() override {
        TestPagesTest::SetUp();
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 7));
    }
    SimulatorProDlg* page() { return dialog.m_pSimulator; }
    // Adds a log as a user does, through the button and the answered dialog. The file need not
    // exist: several tests list paths they have not written.
    void AddLog(const std::string& path) {
        driver.answerNextFileDialog({path});
        ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_OPEN_ASCII));
    }
    // Reads one column from top to bottom. The tests use column 0 for the running number, 1 for
    // the name, 2 for the kind and 3 for the folder.
    std::vector<std::string> ListColumn(int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < page()->m_logList.GetItemCount(); ++row)
            texts.push_back(page()->m_logList.GetItemText(row, column).str());
        return texts;
    }
};

TEST_F(SimulatorPageTest, TemplateRowsAndStartTimeControls) {
    const int ids[] = {1004, 1087, 1088, 1140, 1338, 1344, 1345, 1346, 1347, 1349, 1350, 1351, 1353, 1354, 1355, 1356};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_SIMULATOR, ids).empty());
    // A run disables and enables the controls in kRunControls, so an id that the template lacks
    // would leave the page reaching for a control that is not there.
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_SIMULATOR, SimulatorProDlg::kRunControls).empty());
    ASSERT_EQ(page()->m_simulatorType.GetCount(), 3);
    CString row;
    page()->m_simulatorType.GetLBText(2, row);
    EXPECT_EQ(row, "司博伦模拟器");
    EXPECT_EQ(Text(page(), SimulatorProDlg::IDC_UTC_DIFF), "18");
    // The start time is for the third simulator type only: it is hidden at first, shown with row
    // 2, and hidden again with row 1.
    EXPECT_FALSE(page()->GetDlgItem(SimulatorProDlg::IDC_START_SOW)->IsWindowVisible());
    ASSERT_TRUE(driver.pickComboRow(page(), SimulatorProDlg::IDC_SMLT_TYPE, 2));
    for (const int id : {1354, 1355, 1356}) EXPECT_TRUE(page()->GetDlgItem(id)->IsWindowVisible()) << id;
    ASSERT_TRUE(driver.pickComboRow(page(), SimulatorProDlg::IDC_SMLT_TYPE, 1));
    EXPECT_FALSE(page()->GetDlgItem(SimulatorProDlg::IDC_START_SOW)->IsWindowVisible());
    // The UTC difference follows the GPS time difference by 18 s; "-" alone changes nothing.
    ASSERT_TRUE(driver.type(page(), SimulatorProDlg::IDC_GPST_DIFF, "2"));
    EXPECT_EQ(Text(page(), SimulatorProDlg::IDC_UTC_DIFF), "20");
    ASSERT_TRUE(driver.type(page(), SimulatorProDlg::IDC_GPST_DIFF, "-"));
    EXPECT_EQ(Text(page(), SimulatorProDlg::IDC_UTC_DIFF), "20");
}

// Follows the visible list and the page's own array together: a duplicate is refused by its full
// path, and a deletion must keep the two in step.
TEST_F(SimulatorPageTest, LogListRefusesDuplicatesAndKeepsOrderOnDelete) {
    for (const char* name : {"a", "b", "c", "d"}) AddLog(logs + "/" + name + ".log");
    AddLog(logs + "/b.log");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please open another File!"}));
    EXPECT_EQ(ListColumn(1), (std::vector<std::string>{"a.log", "b.log", "c.log", "d.log"}));
    EXPECT_EQ(ListColumn(2), (std::vector<std::string>(4, "ASCII")));
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>(4, logs + "/")));
    // Row 1 is "b.log". After its deletion the numbers run from 1 without a gap, the later logs
    // move up one slot in m_logs, and the slot set free at the end is emptied.
    ASSERT_TRUE(driver.pickListRow(page(), SimulatorProDlg::IDC_LOG_LIST, 1));
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_DELETE_ONE));
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ListColumn(1), (std::vector<std::string>{"a.log", "c.log", "d.log"}));
    EXPECT_EQ(page()->m_logCount, 3);
    EXPECT_EQ(page()->m_logs[1].fullPath, logs + "/c.log");
    EXPECT_EQ(page()->m_logs[3].fullPath, "");
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_DELETE_ALL));
    EXPECT_EQ(page()->m_logCount, 0);
    // With nothing in the list, deleting a row is answered with a message instead of touching the
    // array.
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_DELETE_ONE));
    EXPECT_EQ(Messages().back(), "No File in ASCII FILE LIST!");
}

TEST_F(SimulatorPageTest, ListTakesAtMostAHundredLogs) {
    // Calls the page's AddLog directly, which spares a hundred dialogs. The result tells whether
    // the log was taken: the one after the hundredth gives false and changes neither the count nor
    // the list.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(page()->AddLog(logs + "/" + std::to_string(i) + ".log"));
    driver.answerNextMessageBox(IDOK);
    EXPECT_FALSE(page()->AddLog(logs + "/one-more.log"));
    EXPECT_EQ(page()->m_logCount, 100);
    EXPECT_EQ(page()->m_logList.GetItemCount(), 100);
}

// In each case one input is wrong and the others are good, so the message can come from that input
// alone. The checks run in the worker, after the click has returned.
TEST_F(SimulatorPageTest, RefusalsOfTheWorker) {
    struct Case {
        bool scenario, log;
        int type;
        const char* sow;
        const char* message;
    };
    const Case cases[] = {
        {false, true, 0, "0", "Please Choose Simulator File First!"},
        {true, false, 0, "0", "Please Choose Source File First!"},
        {true, true, 2, "-1", "Please Enter Right Start GPS SOW!"},
    };
    testsupport::writeWholeFile(logs + "/scen.txt", "scenario");
    // The inputs are set anew for each case, because a refused run leaves them as they were.
    for (const Case& c : cases) {
        page()->SetDlgItemText(SimulatorProDlg::IDC_SMLT_PATH, c.scenario ? (logs + "/scen.txt").c_str() : "");
        ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_DELETE_ALL));
        if (c.log) AddLog(logs + "/a.log");
        ASSERT_TRUE(driver.pickComboRow(page(), SimulatorProDlg::IDC_SMLT_TYPE, c.type));
        // A start time of -1 matters in the third case only, where the chosen type uses a start
        // time.
        page()->SetDlgItemText(SimulatorProDlg::IDC_START_SOW, c.sow);
        driver.answerNextMessageBox(IDOK);
        ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_START_PROCESS));
        ASSERT_TRUE(driver.waitForWorkers());
        // The worker's last messages may still wait in the queue when it ends. Pumping delivers
        // them, and with them the button is enabled again.
        driver.pumpUntilIdle();
        // Messages of the earlier cases stay in the list, so the newest one is compared.
        EXPECT_EQ(Messages().back(), c.message);
        EXPECT_TRUE(Enabled(page(), SimulatorProDlg::IDC_START_PROCESS)) << c.message;
    }
    EXPECT_TRUE(ReadToolRuns(record).empty());
}

// Runs two logs of the same name from different folders through the simulator page and follows the
// run from the click to the page set back to its defaults: the inputs taken, the preprocessing, a
// program run per log, and the files left behind.
TEST_F(SimulatorPageTest, RunPreprocessesThenProcessesEveryLogAndResetsThePage) {
    testsupport::writeWholeFile(logs + "/scen.txt", "scenario");
    ASSERT_TRUE(platform::createFolder(logs + "/other"));
    driver.answerNextFileDialog({logs + "/scen.txt"});
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_OPEN_SMLT_FILE));
    AddLog(logs + "/rx.log");
    AddLog(logs + "/other/rx.log");
    ASSERT_TRUE(driver.pickComboRow(page(), SimulatorProDlg::IDC_SMLT_TYPE, 2));
    // The type is chosen first, because the start time's edit is shown for this type only.
    ASSERT_TRUE(driver.type(page(), SimulatorProDlg::IDC_START_SOW, "345600"));
    // 1.5 s here makes the UTC difference 19.5 s through the fixed 18 s; both reach the program
    // negated, as -1.500000 and -19.500000.
    ASSERT_TRUE(driver.type(page(), SimulatorProDlg::IDC_GPST_DIFF, "1.5"));
    // With this box checked the logs are run one after the other, so the order of the recorded
    // runs can be relied on below.
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_RUSKELL));
    // The click is handed over without pumping: the run's end message, which
    // gives the inputs back, waits in the queue until they have been seen off.
    ASSERT_TRUE(platform::input::Click(page()->GetDlgItem(SimulatorProDlg::IDC_START_PROCESS)->m_hWnd));
    // The worker takes the inputs as one: once any of them is disabled, none is still enabled.
    const auto anyDisabled = [&] {
        for (const int id : SimulatorProDlg::kRunControls)
            if (!Enabled(page(), id)) return true;
        return false;
    };
    // The limit keeps the test from hanging when the worker does not start; the loop then ends and
    // the expectations after it fail.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kHangLimit;
    while (!anyDisabled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const int id : SimulatorProDlg::kRunControls) EXPECT_FALSE(Enabled(page(), id)) << id;
    ASSERT_TRUE(driver.waitForWorkers());
    // Now the queue is pumped: the status text changes when the run's end message is handled, so
    // it marks the point where the page has been set back.
    ASSERT_TRUE(driver.pumpUntil([&] { return Text(page(), SimulatorProDlg::IDC_STATUS) == "Status: Finished!"; }));
    EXPECT_TRUE(Messages().empty());

    const std::string run = page()->OutputFolder();
    // "/Simulator" has 10 characters, and the date and time add 14, as in
    // "Simulator20261214093015".
    EXPECT_EQ(run.substr(0, logs.size() + 10), logs + "/Simulator");
    EXPECT_EQ(run.size(), logs.size() + 10 + 14);
    const std::string middle = run + "/SmltMiddleFile.txt";
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    // One preprocessing run for the whole list and one processing run for each of the two logs.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].name, "Molvane.exe");
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{logs + "/scen.txt", "-smlt", "-s", "-st", "345600.000000", middle}));
    // The preprocessing batch has no "cd": Molvane runs in the working folder.
    EXPECT_EQ(runs[0].folder, work);
    // The report template is copied once into the run folder, not into the work folders of the
    // logs.
    EXPECT_EQ(testsupport::readWholeFile(run + "/Simulator_report.xlsx"), "report");
    // The preprocessing batch is deleted after its run.
    EXPECT_FALSE(platform::fileExists(run + "/SmltPreprocess.bat"));
    EXPECT_EQ(runs[1].name, "Nuvestra.exe");
    EXPECT_EQ(runs[1].folder, run + "/rx");
    // The arguments are the work folder, the log, the file the preprocessing was told to write,
    // both negated differences, and the log's number counted from 1.
    EXPECT_EQ(runs[1].args, (std::vector<std::string>{run + "/rx", logs + "/rx.log", middle, "-1.500000",
                                                      "-19.500000", "1"}));
    EXPECT_EQ(runs[1].files, (std::vector<std::string>{"Molvane.exe", "Nuvestra.exe", "ProcessFile.bat"}));
    // A second log of the same name gets a work folder of its own.
    EXPECT_EQ(runs[2].folder, run + "/rx_2");
    // The folder "rx_2" belongs to the second log, which the path of its argument confirms; its
    // number is 2 although it shares its name with the first.
    EXPECT_EQ(runs[2].args[1], logs + "/other/rx.log");
    EXPECT_EQ(runs[2].args.back(), "2");
    // The text already has "\r\n", and writing it in text mode puts another carriage return before
    // each newline, so "\r\r\n" is what the file really holds.
    EXPECT_EQ(testsupport::readWholeFile(run + "/rx/ProcessFile.bat"),
              "\r\r\ncd \"" + run + "/rx\"\r\r\nNuvestra.exe \"" + run + "/rx\" \"" + logs + "/rx.log\" \"" + middle +
                  "\" -1.500000 -19.500000  1\r\r\nexit\r\r\n");

    // The page is back at its defaults.
    EXPECT_EQ(page()->m_logCount, 0);
    EXPECT_EQ(page()->m_logList.GetItemCount(), 0);
    EXPECT_EQ(Text(page(), SimulatorProDlg::IDC_GPST_DIFF), "0");
    EXPECT_EQ(Text(page(), SimulatorProDlg::IDC_UTC_DIFF), "18");
    EXPECT_EQ(Text(page(), SimulatorProDlg::IDC_SMLT_PATH), "");
    EXPECT_EQ(page()->m_simulatorType.GetCurSel(), 0);
    EXPECT_FALSE(page()->GetDlgItem(SimulatorProDlg::IDC_START_SOW)->IsWindowVisible());
    EXPECT_FALSE(page()->IsDlgButtonChecked(SimulatorProDlg::IDC_RUSKELL));
    for (const int id : SimulatorProDlg::kRunControls) EXPECT_TRUE(Enabled(page(), id)) << id;
}

// Environment variable that holds the path of the note file. It also tells the test below that it
// was started as the copy by the other test.
constexpr const char* kHeldSimulatorNote = "GW_TEST_SIMULATOR_HELD_TEMPLATE_NOTE";

// Run with every read past the first piece of a file of the test folders
// held (the report template is the only file that long); the test asks the
// run to stop (SIGTERM) there, and the stopped run ends the program. The
// logs' folder is written to the note first, for the test that looks.
TEST_F(SimulatorPageTest, HeldTemplateCopyEndsAtTheStop) {
    // In an ordinary run of all tests the variable is not set and the body is skipped; without the
    // held reads there would be nothing to stop at.
    const char* note = std::getenv(kHeldSimulatorNote);
    if (note == nullptr) GTEST_SKIP() << "run by SimulatorPageTest.AStopWhileTheReportTemplateIsCopiedEndsTheCopy";
    testsupport::writeWholeFile(note, logs);
    // Makes the template 64 MiB long without writing data. That is far past the first 1 MiB, so
    // the copy surely needs a read that is held.
    ASSERT_EQ(::truncate((work + "/Config/Simulator_report.xlsx").c_str(), 64ll << 20), 0);
    testsupport::writeWholeFile(logs + "/scen.txt", "scenario");
    driver.answerNextFileDialog({logs + "/scen.txt"});
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_OPEN_SMLT_FILE));
    AddLog(logs + "/rx.log");
    ASSERT_TRUE(driver.pickComboRow(page(), SimulatorProDlg::IDC_SMLT_TYPE, 2));
    ASSERT_TRUE(driver.type(page(), SimulatorProDlg::IDC_START_SOW, "345600"));
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_RUSKELL));
    // From here on the program handles the stop signal itself. Without this SIGTERM would simply
    // kill it, with no message and no exit status of its own.
    platform::CatchStopSignals();
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_START_PROCESS));
    // Reached only when the stop did not end the program. The run is then brought to its end so
    // that the failure below is reported instead of a hang.
    driver.waitForWorkers();
    driver.pumpUntil([&] { return Text(page(), SimulatorProDlg::IDC_STATUS) == "Status: Finished!"; });
    platform::ReleaseStopSignals();
    ADD_FAILURE() << "the run went on after the stop";
}

// A stop while the report template (a large sparse file) is copied into the
// run folder ends the copy with the piece it is copying and leaves nothing
// of it; the stop is named as one while a template was copied, and no
// program is started. The copy holds itself at its second piece (the read
// library), so no timing decides where the stop lands.
TEST(SimulatorPage, AStopWhileTheReportTemplateIsCopiedEndsTheCopy) {
    testsupport::TempFolder dir;
    const std::string note = dir.file("logs.txt");
    const std::string record = dir.file("record.txt");
    // Set before the start so that the copy, and any program it might run, inherits it; it is
    // removed straight after to keep it from the later tests.
    setenv("GW_STAND_IN_RECORD", record.c_str(), 1);
    // Reads are held for files under the tests' temporary folder and only past 1048576 bytes. The
    // scenario and the tables are far shorter, so they are read without a stop and the template
    // alone is held.
    const pid_t child = testsupport::StartWithReadLibrary(
        "SimulatorPageTest.HeldTemplateCopyEndsAtTheStop", note,
        {std::string("GW_HOLD_READS_OF=") + GW_TEST_TEMP_DIR + "/*", "GW_HOLD_READS_PAST=" + std::to_string(1 << 20)},
        kHeldSimulatorNote);
    unsetenv("GW_STAND_IN_RECORD");
    ASSERT_GT(child, 0);
    const testsupport::StoppedWhereHeld stopped = testsupport::StopWhereHeld(child, SIGTERM, note);
    ASSERT_TRUE(stopped.held) << "the copy was not held\n" << stopped.told;
    // The copy must end by itself with status 5; being killed by the signal would fail the
    // WIFEXITED part.
    EXPECT_TRUE(WIFEXITED(stopped.status) && WEXITSTATUS(stopped.status) == 5)
        << stopped.status << "\n" << stopped.told;
    EXPECT_NE(stopped.told.find("SIGTERM: the run was stopped while a template was copied into its run folder; "
                                "the partial copy is removed"),
              std::string::npos)
        << stopped.told;
    EXPECT_FALSE(platform::fileExists(record)) << testsupport::readWholeFile(record);
    // The stopped program left its test folder; what it made there is looked at and removed.
    const std::string logs = testsupport::readWholeFile(note);
    ASSERT_FALSE(logs.empty());
    bool runFolder = false;
    for (const auto& e : platform::listFolder(logs).value_or(std::vector<platform::FolderEntry>{})) {
        // The run folder itself is made before the copy begins and is expected to be there; what
        // must be missing in it is the template, whole or in part.
        if (!e.isFolder || e.name.rfind("Simulator", 0) != 0) continue;
        runFolder = true;
        for (const auto& f : platform::listFolder(logs + "/" + e.name).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_EQ(f.name.find("Simulator_report"), std::string::npos) << f.name << " stays after the stop";
    }
    EXPECT_TRUE(runFolder) << "no run folder in " << logs;
    const std::string childFolder = platform::parentPath(logs);
    // The path comes from a file written by another process, so it is checked to lie under the
    // tests' temporary folder before anything is deleted.
    if (childFolder.rfind(GW_TEST_TEMP_DIR, 0) == 0) {
        std::error_code ignored;
        // An error is not looked at, because this only tidies up and the checks are done.
        std::filesystem::remove_all(childFolder, ignored);
    }
}

// Two clicks on "Process" handed over at once, as a quick double click on a
// busy machine before the run has disabled its inputs: one run, not two.
TEST_F(SimulatorPageTest, ASecondClickBeforeTheRunHasTakenItsInputsStartsNothing) {
    testsupport::writeWholeFile(logs + "/scen.txt", "scenario");
    page()->SetDlgItemText(SimulatorProDlg::IDC_SMLT_PATH, (logs + "/scen.txt").c_str());
    AddLog(logs + "/a.log");
    // The window handle is fetched once, so that nothing but the two clicks happens between the
    // first and the second.
    const HWND start = page()->GetDlgItem(SimulatorProDlg::IDC_START_PROCESS)->m_hWnd;
    ASSERT_TRUE(platform::input::Click(start));
    platform::input::Click(start);  // taken, or refused once the run has disabled the button
    ASSERT_TRUE(driver.waitForWorkers());
    ASSERT_TRUE(driver.pumpUntil([&] { return Text(page(), SimulatorProDlg::IDC_STATUS) == "Status: Finished!"; }));
    std::vector<std::string> names;
    for (const ToolRun& run : ReadToolRuns(record)) names.push_back(run.name);
    // One preprocessing and one processing run for the single log. A second run would show as
    // further names in the record.
    EXPECT_EQ(names, (std::vector<std::string>{"Molvane.exe", "Nuvestra.exe"}));
    EXPECT_TRUE(Messages().empty());
}

// Leaves the one-after-the-other box unchecked and takes the preprocessing program away: the loss
// is told once, and the logs are still processed.
TEST_F(SimulatorPageTest, AllAtOnceRunsEveryLogAndNamesAMissingProgram) {
    ASSERT_TRUE(platform::deleteFile(work + "/EXE/Molvane.exe"));
    testsupport::writeWholeFile(logs + "/scen.txt", "scenario");
    page()->SetDlgItemText(SimulatorProDlg::IDC_SMLT_PATH, (logs + "/scen.txt").c_str());
    for (const char* name : {"a", "b", "c"}) AddLog(logs + "/" + name + ".log");
    driver.answerNextMessageBox(IDOK);
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_START_PROCESS));
    ASSERT_TRUE(driver.waitForWorkers());
    ASSERT_TRUE(driver.pumpUntil([&] { return Text(page(), SimulatorProDlg::IDC_STATUS) == "Status: Finished!"; }));
    std::vector<std::string> names;
    // Name and log number are joined and then sorted, since programs started together may record
    // themselves in any order.
    for (const ToolRun& run : ReadToolRuns(record)) names.push_back(run.name + " " + run.args.back());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Nuvestra.exe 1", "Nuvestra.exe 2", "Nuvestra.exe 3"}));
    // One message, although three logs are prepared after the program was found missing.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("EXE/Molvane.exe is missing"), std::string::npos);
}

// Closing the window while the first log's program runs (one log after the
// other) ends that program and prepares nothing more: no work folder or
// batch file of the later logs, and the program ends with 5.
TEST_F(SimulatorPageTest, ClosingTheWindowDuringARunPreparesNoMoreLogs) {
    std::mutex endedMutex;
    std::vector<int> ended;
    // Stands in for the ending of the process, so the test outlives the close and can see the
    // status. The handler may be called on another thread, so the list is guarded. This local
    // hides the fixture's member of the same name, which TearDown still uses for the folder.
    const platform::EndProcessHandler before = platform::SetEndProcessHandler([&](int status) {
        std::lock_guard<std::mutex> lock(endedMutex);
        ended.push_back(status);
    });
    ASSERT_EQ(::unlink((work + "/EXE/Nuvestra.exe").c_str()), 0);
    ASSERT_TRUE(platform::copyFile(GW_SLEEPING_TOOL_PATH, work + "/EXE/Nuvestra.exe", false));
    const std::string pids = dir.file("tool pids");
    setenv(testsupport::kSleepingToolPidsVariable, pids.c_str(), 1);
    testsupport::writeWholeFile(logs + "/scen.txt", "scenario");
    page()->SetDlgItemText(SimulatorProDlg::IDC_SMLT_PATH, (logs + "/scen.txt").c_str());
    for (const char* name : {"a", "b", "c"}) AddLog(logs + "/" + name + ".log");
    // One after the other, so that the later logs are still waiting when the window is closed.
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_RUSKELL));
    ASSERT_TRUE(driver.click(page(), SimulatorProDlg::IDC_START_PROCESS));
    // Waits until the tool has noted its process ids; closing earlier could stop the run before
    // any program was started.
    ASSERT_TRUE(testsupport::PollUntil([&] { return testsupport::SleepingToolRuns(pids).size() == 1; }));

    // The close asks a question while a run is under way, so the answer is queued before OnCancel
    // is called.
    driver.answerNextMessageBox(IDOK);
    dialog.OnCancel();
    // The ending may come a little after OnCancel returns, so the list is polled, under its lock.
    EXPECT_TRUE(testsupport::PollUntil([&] {
        std::lock_guard<std::mutex> lock(endedMutex);
        return !ended.empty();
    }));
    EXPECT_TRUE(driver.waitForWorkers());
    {
        // One entry, with the status of a stopped run: the ending was asked for once and not by
        // each part of the run.
        std::lock_guard<std::mutex> lock(endedMutex);
        EXPECT_EQ(ended, std::vector<int>{pages::kStoppedRunStatus});
    }
    // A run of the tool notes two processes, the tool and its helper, and both must be gone. The
    // captures copy the values because C++17 does not let a lambda capture a structured binding by
    // name.
    for (const auto& [tool, helper] : testsupport::SleepingToolRuns(pids)) {
        EXPECT_TRUE(testsupport::PollUntil([tool = tool] { return testsupport::ProcessGone(tool); })) << tool;
        EXPECT_TRUE(testsupport::PollUntil([helper = helper] { return testsupport::ProcessGone(helper); })) << helper;
    }
    EXPECT_EQ(testsupport::SleepingToolRuns(pids).size(), 1u);
    const std::string run = page()->OutputFolder();
    // The first log's batch file shows that its preparation was finished. The folders of "b" and
    // "c" must not exist at all, since a log is prepared only when its turn comes.
    EXPECT_TRUE(platform::fileExists(run + "/a/ProcessFile.bat"));
    for (const char* later : {"b", "c"}) EXPECT_FALSE(platform::pathExists(run + "/" + later)) << later;
    unsetenv(testsupport::kSleepingToolPidsVariable);
    // The stop is remembered for the whole process, so without this the runs of later tests would
    // count as stopped.
    pages::ClearRunStop();
    // The handler set above refers to locals of this test, so the former one must be back before
    // they go.
    platform::SetEndProcessHandler(before);
}

// ---- Initial ----

class InitialPageTest : public TestPagesTest {
protected:
    // Tab index 3 brings up the Initial page. The switch itself also fills in the reference
    // positions, which one of the tests relies on.
    void SetUp() override {
        TestPagesTest::SetUp();
        ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 3));
    }
    PPSReacquisition* page() { return dialog.m_pInitial; }
    // Answers one dialog with any number of logs. The page makes a set of each, with the settings
    // its controls hold at that moment, so tests change the settings between two calls.
    void OpenLogs(const std::vector<std::string>& paths) {
        driver.answerNextFileDialog(paths);
        ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_FILE));
    }
    // The six columns are the number, name, log type, process type, chip type and folder of a set.
    std::vector<std::string> Row(int row) {
        std::vector<std::string> cells;
        for (int column = 0; column < 6; ++column) cells.push_back(page()->m_setList.GetItemText(row, column).str());
        return cells;
    }
    // Counts the slots with a file name. Deleting a set empties its slot and leaves the others in
    // place, so the filled slots need not stand together.
    int StoredSets() {
        int n = 0;
        for (const auto& set : page()->m_sets) n += set.fileName[0] != '\0';
        return n;
    }
};

TEST_F(InitialPageTest, SetUpFillsCombosColumnsAndDefaults) {
    const int ids[] = {1004, 1087, 1123, 1140, 1141, 1142, 1143, 1144, 1157, 1158, 1159, 1160, 1161, 1162, 1169,
                       1174, 1175, 1193, 1276, 1278, 1281, 1282, 1283, 1287, 1288, 1290, 1291, 1292, 1293, 1294,
                       1295, 1296, 1297, 1298, 1304, 1308};
    EXPECT_TRUE(platform::IdsMissingFromTemplate(resources::IDD_INITIAL, ids).empty());
    EXPECT_TRUE(Messages().empty());
    struct Combo {
        int id;
        std::vector<std::string> rows;
    };
    // The rows are compared in order, because the tests choose by row number; row 4 of the log
    // types, for example, is "headinga". The last combo takes its names from the reference table.
    const Combo combos[] = {
        {1169, {"频率计外接参考时钟", "使用参考PPS"}},
        {1290, {"gga", "psrposa", "rtkposa", "bestposa", "headinga", "heading2a", "pppposa", "bestpos2a", "rtkpos2a",
                "pppnava", "drpva"}},
        {1276, {"TTFF", "REACQ"}},
        {1278, {"N2", "N1"}},
        {1287, {"Roof", "Gate"}},
    };
    for (const Combo& c : combos) {
        auto* combo = static_cast<CComboBox*>(page()->GetDlgItem(c.id));
        std::vector<std::string> rows;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            rows.push_back(text.str());
        }
        EXPECT_EQ(rows, c.rows) << c.id;
        EXPECT_EQ(combo->GetCurSel(), 0) << c.id;
    }
    std::vector<std::string> headings;
    // The columns are read from the list's window, which holds the format as well as the heading.
    for (const platform::ListColumn& column : page()->m_setList.GetSafeHwnd()->columns) {
        headings.push_back(column.heading);
        EXPECT_EQ(column.format, LVCFMT_LEFT);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"ID", "NAME", "LOG TYPE", "PROCESS TYPE", "CHIP TYPE", "FILEPATH"}));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_ON_TIME), "300");
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_OFF_TIME), "5");
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_TEST_TIMES), "1000");
    // The first row of the reference table is chosen at the start, and its latitude fills the
    // edit.
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_LAT1), "22.5");
    EXPECT_TRUE(page()->IsDlgButtonChecked(PPSReacquisition::IDC_CONNECT));
    // Connected is the default, so the off time is locked; the second position is locked because
    // "gga" is no heading log type.
    EXPECT_FALSE(Enabled(page(), PPSReacquisition::IDC_OFF_TIME));
    EXPECT_FALSE(Enabled(page(), PPSReacquisition::IDC_LAT2));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_POS1_LABEL), "RealValue");
    // The carriage returns of the file are gone in memory; they come back when the control file is
    // written.
    EXPECT_EQ(page()->m_parameterText, CString("ElevationMask: 10\nRate: 1\n"));
    EXPECT_EQ(page()->m_gristanePath, CString(work + "/EXE/Gristane.exe"));
}

TEST_F(InitialPageTest, ControlHandlers) {
    // Choosing the process type writes its own on time, 180 for REACQ and 300 for TTFF, over
    // whatever the edit held.
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 1));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_ON_TIME), "180");
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 0));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_ON_TIME), "300");
    // Row 5 is "heading2a", a heading type: it unlocks the rover position and turns the label of
    // the first position into "BasePos".
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_LOG_TYPE, 5));
    EXPECT_TRUE(Enabled(page(), PPSReacquisition::IDC_LAT2));
    EXPECT_TRUE(Enabled(page(), PPSReacquisition::IDC_ROVER_POS));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_POS1_LABEL), "BasePos");
    // The two combos work apart: this one fills the second position only, so LAT1 keeps the first
    // row's 22.5 until the other combo is changed as well.
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_ROVER_POS, 1));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_LAT2), "-23.125");
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_LAT1), "22.5");
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_REAL_VALUE, 1));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_LON1), "-114.5");
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_LON2), "-114.5");
    // The two connection buttons exclude each other, and the time that does not apply is locked.
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_DISCONNECT));
    EXPECT_TRUE(Enabled(page(), PPSReacquisition::IDC_OFF_TIME));
    EXPECT_FALSE(Enabled(page(), PPSReacquisition::IDC_ON_TIME));
    EXPECT_FALSE(page()->IsDlgButtonChecked(PPSReacquisition::IDC_CONNECT));
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_METHOD, 1));
    // The stored method counts from 1, so row 1 is method 2, the number that is passed on to the
    // analysis.
    EXPECT_EQ(page()->m_ppsMethod, 2);
}

// An empty reference table: the combos are empty, and a switch to the tab
// sets both positions to 0 instead of keeping the ones shown before.
TEST_F(InitialPageTest, AnEmptyReferenceTableSetsBothPositionsToZeroOnATabSwitch) {
    // Both positions must hold numbers other than 0 before the table is emptied; a heading type is
    // needed for the second one to be open.
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_LOG_TYPE, 4));
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_ROVER_POS, 1));
    ASSERT_EQ(Text(page(), PPSReacquisition::IDC_LAT1), "22.5");
    ASSERT_EQ(Text(page(), PPSReacquisition::IDC_LAT2), "-23.125");
    ClearRealValueTable();
    // The combos and positions are filled when the tab is entered, so the test leaves it and comes
    // back.
    ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 0));
    ASSERT_TRUE(driver.selectTab(&dialog, IDC_MAIN_TAB, 3));
    EXPECT_EQ(static_cast<CComboBox*>(page()->GetDlgItem(PPSReacquisition::IDC_REAL_VALUE))->GetCount(), 0);
    EXPECT_EQ(static_cast<CComboBox*>(page()->GetDlgItem(PPSReacquisition::IDC_ROVER_POS))->GetCount(), 0);
    for (const int id : {PPSReacquisition::IDC_LAT1, PPSReacquisition::IDC_LON1, PPSReacquisition::IDC_HEIGHT1,
                         PPSReacquisition::IDC_LAT2, PPSReacquisition::IDC_LON2, PPSReacquisition::IDC_HEIGHT2})
        EXPECT_EQ(Text(page(), id), "0") << id;
}

// A position the page cannot read adds no set: the message names the field
// and its edit gets the focus; the numbers typed right are the new set's.
TEST_F(InitialPageTest, APositionThatIsNoNumberAddsNoSet) {
    OpenLogs({logs + "/ttff_a.log"});
    ASSERT_EQ(StoredSets(), 1);
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 1));  // a set of its own
    // The refused texts beyond a field's range: none for a height, any finite number.
    const pagetest::NumberField fields[] = {
        {PPSReacquisition::IDC_LAT1, "RealValue Latitude", "30.5", "90.5"},
        {PPSReacquisition::IDC_LON1, "RealValue Longitude", "114.25", "-180.5"},
        {PPSReacquisition::IDC_HEIGHT1, "RealValue Height", "20", nullptr},
    };
    const auto add = [&] { ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_ADD)); };
    for (const auto& f : fields) {
        // Clicks "Add" with bad texts in one field at a time; the last argument checks after a
        // refusal that the number of sets has not changed.
        ASSERT_NO_FATAL_FAILURE(
            pagetest::ExpectFieldRefusesNonNumbers(driver, page(), f, add, [&] { EXPECT_EQ(StoredSets(), 1); }));
    }
    // The refusals have left their messages in the list, so the good click is judged by whether
    // the count grows.
    const std::size_t told = Messages().size();
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_ADD));
    EXPECT_EQ(Messages().size(), told);
    ASSERT_EQ(StoredSets(), 2);
    EXPECT_EQ(Row(1)[3], "REACQ");
    // The stored numbers are the good texts from the table above, so the fields were left holding
    // them and none fell back to the reference row.
    EXPECT_EQ(page()->m_sets[1].position1[0], 30.5);
    EXPECT_EQ(page()->m_sets[1].position1[1], 114.25);
    EXPECT_EQ(page()->m_sets[1].position1[2], 20.0);
}

// A number the page cannot read stops "Process" before anything is made:
// the message names the field and its text, its edit gets the focus, and
// no run folder, control file or program run follows; the same fields
// typed right run.
TEST_F(InitialPageTest, ANumberThatIsNoNumberStopsTheRun) {
    testsupport::writeWholeFile(logs + "/ttff_a.log", "log");
    // A heading log type: the rover position's edits are enabled too.
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_LOG_TYPE, 4));
    OpenLogs({logs + "/ttff_a.log"});
    ASSERT_EQ(StoredSets(), 1);
    const auto process = [&] { ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS)); };
    // What must hold after a refusal: the log is still alone in its folder, no program ran, the
    // set is still stored and listed, and the button can be clicked again.
    const auto nothingDone = [&] {
        EXPECT_EQ(pagetest::FolderEntries(logs), std::vector<std::string>{"ttff_a.log"});
        EXPECT_TRUE(ReadToolRuns(record).empty());
        EXPECT_EQ(StoredSets(), 1);
        EXPECT_EQ(page()->m_setList.GetItemCount(), 1);
        EXPECT_TRUE(Enabled(page(), PPSReacquisition::IDC_PROCESS));
    };
    // The refused texts beyond a field's range: none for a height, any finite number.
    const pagetest::NumberField connected[] = {
        {PPSReacquisition::IDC_LAT1, "RealValue Latitude", "30.5", "90.5"},
        {PPSReacquisition::IDC_LON1, "RealValue Longitude", "114.25", "-180.5"},
        {PPSReacquisition::IDC_HEIGHT1, "RealValue Height", "20", nullptr},
        {PPSReacquisition::IDC_LAT2, "RoverPos Latitude", "-30.5", "-91"},
        {PPSReacquisition::IDC_LON2, "RoverPos Longitude", "-114.25", "180.5"},
        {PPSReacquisition::IDC_HEIGHT2, "RoverPos Height", "-20", nullptr},
        {PPSReacquisition::IDC_ON_TIME, "OnTime", "300", "-1"},
        {PPSReacquisition::IDC_TEST_TIMES, "TestTimes", "1000", "-1"},
    };
    // One field at a time is spoiled while the others hold good texts, so the name in the message
    // has to be the spoiled field's.
    for (const auto& f : connected)
        ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(driver, page(), f, process, nothingDone));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_DISCONNECT));  // the off time's edit is enabled
    // 2147483648 is one more than the largest 32-bit int, the first whole number that such an int
    // cannot hold.
    const pagetest::NumberField offTime = {PPSReacquisition::IDC_OFF_TIME, "OffTime", "5", "2147483648"};
    ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(driver, page(), offTime, process, nothingDone));
    // A whole count has no fraction.
    ASSERT_NO_FATAL_FAILURE(pagetest::ExpectFieldRefusesNonNumbers(
        driver, page(), {PPSReacquisition::IDC_TEST_TIMES, "TestTimes", "1000", "2.5"}, process, nothingDone));

    const std::size_t told = Messages().size();
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS));
    EXPECT_EQ(Messages().size(), told);
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(platform::fileExists(runs[0].folder + "/Control.txt"));
    // The work folder is named after the log's stem and the log type the set was made with.
    EXPECT_EQ(platform::fileName(runs[0].folder), "ttff_a_headinga");
}

// The largest on time the page takes is written as typed: a float holds it
// only rounded up to one past an int.
TEST_F(InitialPageTest, TheLargestOnTimeIsWrittenAsTyped) {
    testsupport::writeWholeFile(logs + "/rea_a.log", "log");
    OpenLogs({logs + "/rea_a.log"});
    // The type is chosen before the time is typed, because the choice writes 180 into the edit. It
    // also makes the added set differ from the one the opened log gave.
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 1));
    ASSERT_TRUE(driver.type(page(), PPSReacquisition::IDC_ON_TIME, "2147483647"));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_ADD));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS));
    EXPECT_TRUE(Messages().empty());
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    // The first run belongs to the set made when the log was opened, with the default on time; the
    // second is the one with the large number.
    const std::string control = testsupport::readWholeFile(runs[1].folder + "/Control.txt");
    EXPECT_EQ(control.substr(0, 17), "TestType: REACQ\r\n");
    // A float near 2147483647 can hold 2147483648 but not the number itself, so the digits show
    // that the typed value did not go through one.
    EXPECT_NE(control.find("\r\nOnTime: 2147483647\r\n"), std::string::npos) << control;
}

TEST_F(InitialPageTest, ProcessSetRulesAndRefusals) {
    OpenLogs({logs + "/ttff_a.log", logs + "/ttff_b.log"});
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "ttff_a.log", "gga", "TTFF", "N2", logs}));
    EXPECT_EQ(Row(1)[1], "ttff_b.log");
    EXPECT_EQ(StoredSets(), 2);
    // The same log with the same settings is refused; another process type is a second set.
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_ADD));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Already Exists a same Process Set!"}));
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 1));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_ADD));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"3", "ttff_b.log", "gga", "REACQ", "N2", logs}));
    EXPECT_EQ(StoredSets(), 3);
    // Sets not of a heading log keep no rover position.
    EXPECT_EQ(page()->m_sets[2].position2[0], 0.0);
    EXPECT_EQ(page()->m_sets[2].position1[0], 22.5);
    EXPECT_FLOAT_EQ(page()->m_sets[2].time, 180.0f);

    // A CSV file is refused in the log state, and the other way round after "Delete All Item".
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_CSV));
    EXPECT_EQ(Messages().back(), "You should choose reacquisition files! This is pps files set!");
    ASSERT_TRUE(driver.pickListRow(page(), PPSReacquisition::IDC_SET_LIST, 0));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_DELETE_ONE));
    // The list closes its gap and numbers the rows 1 and 2 again, while the array keeps slot 0
    // empty, so a row number is not the index of a slot.
    EXPECT_EQ(StoredSets(), 2);
    EXPECT_EQ(Row(0)[0], "1");
    EXPECT_EQ(Row(1)[0], "2");
    EXPECT_EQ(page()->m_sets[0].fileName[0], '\0');
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_DELETE_ALL));
    EXPECT_EQ(StoredSets(), 0);
    // Once the page is empty it is bound to neither kind of file, so a CSV file can be opened
    // next.
    EXPECT_EQ(page()->m_asciiSet, 0);
    driver.answerNextFileDialog({logs + "/pps.txt"});
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_CSV));
    EXPECT_EQ(Messages().back(), "File format error! You should use *.csv or *.CSV");
    // The capital extension is accepted, where "pps.txt" was refused just before.
    driver.answerNextFileDialog({logs + "/pps.CSV"});
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_CSV));
    driver.answerNextFileDialog({logs + "/pps.CSV"});
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_CSV));
    EXPECT_EQ(Messages().back(), "File Already be Selected!");
    EXPECT_EQ(page()->m_setList.GetItemCount(), 1);
    // The same refusal the other way round: with a CSV file in the list, a log cannot be opened.
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_FILE));
    EXPECT_EQ(Messages().back(), "You should choose pps csv files! This is reacquisition files set!");
    // With the list empty again, both "Process" and the button for the save path ask for a file
    // first.
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_DELETE_ALL));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS));
    EXPECT_EQ(Messages().back(), "Please choose file firstly!");
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_SET_SAVE_PATH));
    EXPECT_EQ(Messages().back(), "Please choose file firstly");
}

TEST_F(InitialPageTest, SetsRunOneAfterAnotherWithTheirControlFiles) {
    for (const char* name : {"ttff_a.log", "rea_b.log"}) testsupport::writeWholeFile(logs + "/" + name, "log");
    // This set keeps the defaults. The settings changed below must reach the second log alone,
    // which the two control files show.
    OpenLogs({logs + "/ttff_a.log"});
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 1));
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_LOG_TYPE, 4));
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_ROVER_POS, 1));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_DISCONNECT));
    // Typed after "Disconnect", which unlocks this edit. The fraction is cut off in the control
    // file, where 12.9 becomes 12.
    ASSERT_TRUE(driver.type(page(), PPSReacquisition::IDC_OFF_TIME, "12.9"));
    OpenLogs({logs + "/rea_b.log"});
    // This box has the logs copied into their work folders, and the next one is checked together
    // with the report template in the run folder.
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_COPY_DATA));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_REPORT));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS));
    EXPECT_TRUE(Messages().empty());

    const std::vector<ToolRun> runs = ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    const std::string run = platform::parentPath(runs[0].folder);
    EXPECT_EQ(platform::parentPath(run), logs);
    // The two sets have different process types, so the folder gets the plain name "Initial"
    // without a prefix.
    EXPECT_EQ(platform::fileName(run).substr(0, 7), "Initial");
    EXPECT_EQ(runs[0].folder, run + "/ttff_a_gga");
    // The program is given the path of the log in its own folder, even though a copy lies in the
    // work folder.
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{logs + "/ttff_a.log", run + "/ttff_a_gga/Control.txt", "1"}));
    EXPECT_EQ(runs[0].files, (std::vector<std::string>{"Control.txt", "Gristane.exe", "InitialCommamd.bat",
                                                       "Molvane.exe", "Pomerly.exe", "ttff_a.log"}));
    EXPECT_EQ(runs[1].folder, run + "/rea_b_headinga");
    EXPECT_EQ(runs[1].args.back(), "2");
    EXPECT_TRUE(platform::fileExists(run + "/Init_report.xlsx"));
    // The parameters already end in a newline and one more is added, hence the empty line at the
    // end. Carriage returns appear once per line, so the text held in memory had none.
    EXPECT_EQ(testsupport::readWholeFile(run + "/ttff_a_gga/Control.txt"),
              "TestType: TTFF\r\nLogType: gga\r\nChipType: N2\r\nTestTimes: 1000\r\nOnTime: 300\r\nOffTime: 0\r\n"
              "RealPos: 22.500000000 113.250000000 30.500000\r\nElevationMask: 10\r\nRate: 1\r\n\r\n");
    EXPECT_EQ(testsupport::readWholeFile(run + "/rea_b_headinga/Control.txt"),
              "TestType: REACQ\r\nLogType: headinga\r\nChipType: N2\r\nTestTimes: 1000\r\nOnTime: 0\r\nOffTime: 12\r\n"
              "Base: 22.500000000 113.250000000 30.500000\r\nRover: -23.125000000 -114.500000000 12.250000\r\n"
              "ElevationMask: 10\r\nRate: 1\r\n\r\n");
    EXPECT_EQ(testsupport::readWholeFile(run + "/ttff_a_gga/InitialCommamd.bat"),
              "\r\ncd \"" + run + "/ttff_a_gga\"\r\nGristane.exe \"" + logs + "/ttff_a.log\" \"" + run +
                  "/ttff_a_gga/Control.txt\"  1\r\nexit\r\n");
    // The page is emptied and ready again; "Ruskell" stays checked.
    EXPECT_EQ(page()->m_setList.GetItemCount(), 0);
    EXPECT_EQ(StoredSets(), 0);
    // The page is empty and bound to no kind of file, so either kind can be opened for the next
    // run.
    EXPECT_EQ(page()->m_asciiSet, 0);
    EXPECT_TRUE(page()->IsDlgButtonChecked(PPSReacquisition::IDC_REPORT));
    EXPECT_FALSE(page()->IsDlgButtonChecked(PPSReacquisition::IDC_COPY_DATA));
    EXPECT_TRUE(Enabled(page(), PPSReacquisition::IDC_PROCESS));
    EXPECT_EQ(Text(page(), PPSReacquisition::IDC_STATUS), "Status: Finished");
}

// Three sets share a stem and a log type, once because only the process type differs and once
// because the log lies in another folder. With one shared folder the later control files would
// replace the earlier ones.
TEST_F(InitialPageTest, SetsOfOneLogNameAndTypeKeepTheirOwnControlFiles) {
    ASSERT_TRUE(platform::createFolder(logs + "/day2"));
    OpenLogs({logs + "/ttff.log"});
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_PROCESS_TYPE, 1));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_ADD));
    OpenLogs({logs + "/day2/ttff.log"});
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS));
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    // One run per set, in the order the sets were made, so the folders can be told apart by index.
    ASSERT_EQ(runs.size(), 3u);
    const std::string run = platform::parentPath(runs[0].folder);
    EXPECT_EQ(runs[0].folder, run + "/ttff_gga");
    EXPECT_EQ(runs[1].folder, run + "/ttff_gga_2");
    EXPECT_EQ(runs[2].folder, run + "/ttff_gga_3");
    EXPECT_EQ(runs[2].args[0], logs + "/day2/ttff.log");
    // The first two sets differ in their process type alone, so the first line of each control
    // file shows which set it belongs to.
    EXPECT_EQ(testsupport::readWholeFile(run + "/ttff_gga/Control.txt").substr(0, 16), "TestType: TTFF\r\n");
    EXPECT_EQ(testsupport::readWholeFile(run + "/ttff_gga_2/Control.txt").substr(0, 17), "TestType: REACQ\r\n");
}

// Takes two CSV files through the other kind of run, with one program run per file, and checks
// that the temporary batch files and program copies are gone afterwards.
TEST_F(InitialPageTest, PpsRunStartsTheAnalysisPerFileAndRemovesItsBatchFiles) {
    testsupport::writeWholeFile(logs + "/pps1.csv", "1,2\n");
    testsupport::writeWholeFile(logs + "/pps2.CSV", "1,2\n");
    for (const char* name : {"pps1.csv", "pps2.CSV"}) {
        driver.answerNextFileDialog({logs + "/" + name});
        ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_OPEN_CSV));
    }
    ASSERT_TRUE(driver.pickComboRow(page(), PPSReacquisition::IDC_METHOD, 1));
    ASSERT_TRUE(driver.click(page(), PPSReacquisition::IDC_PROCESS));
    EXPECT_TRUE(Messages().empty());
    const std::vector<ToolRun> runs = ReadToolRuns(record);
    ASSERT_EQ(runs.size(), 2u);
    const std::string run = platform::parentPath(runs[0].folder);
    EXPECT_EQ(platform::fileName(run).substr(0, 3), "PPS");
    // The arguments are the work folder, the CSV file, its name without extension, and the method,
    // 2 for the second row of the combo.
    EXPECT_EQ(runs[0].args, (std::vector<std::string>{run + "/pps1", logs + "/pps1.csv", "pps1", "2"}));
    EXPECT_EQ(runs[1].args, (std::vector<std::string>{run + "/pps2", logs + "/pps2.CSV", "pps2", "2"}));
    // The clean-up removed the program copies, and both batch files are gone.
    EXPECT_FALSE(platform::fileExists(run + "/pps1/Bralmor.exe"));
    EXPECT_FALSE(platform::fileExists(logs + "/CSVPro.bat"));
    EXPECT_FALSE(platform::fileExists(logs + "/CSVDel.bat"));
    EXPECT_EQ(page()->m_setList.GetItemCount(), 0);
    // The page is free again for either kind of file after the run.
    EXPECT_EQ(page()->m_csvSet, 0);
}

TEST_F(InitialPageTest, AMissingParameterFileStopsNobodyAtStartButARunAsksForIt) {
    // The pages load the parameters when the dialog is made, so the first dialog is closed and a
    // second one is made with the file gone.
    dialog.DestroyWindow();
    ASSERT_TRUE(platform::deleteFile(work + "/Config/parameter.txt"));
    CPelmoraDlg second;
    ASSERT_TRUE(second.Create(resources::IDD_MAIN));
    EXPECT_TRUE(Messages().empty());
    second.ShowWindow(SW_SHOW);
    ASSERT_TRUE(driver.selectTab(&second, IDC_MAIN_TAB, 3));
    PPSReacquisition* initial = second.m_pInitial;
    // All 11 log types and the six columns are there, so the page was set up to its end without
    // the parameters.
    EXPECT_EQ(static_cast<CComboBox*>(initial->GetDlgItem(PPSReacquisition::IDC_LOG_TYPE))->GetCount(), 11);
    EXPECT_EQ(initial->m_setList.GetSafeHwnd()->columns.size(), 6u);
    driver.answerNextFileDialog({logs + "/ttff.log"});
    ASSERT_TRUE(driver.click(initial, PPSReacquisition::IDC_OPEN_FILE));
    ASSERT_TRUE(driver.click(initial, PPSReacquisition::IDC_PROCESS));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"请确认parameter.txt文件存在！"}));
    EXPECT_TRUE(ReadToolRuns(record).empty());
    // Once the file is there, the next run takes it.
    testsupport::writeWholeFile(work + "/Config/parameter.txt", "P\n");
    // The set survived the refused run, and the parameters are read again at the click, so neither
    // the page nor the set has to be made anew.
    ASSERT_TRUE(driver.click(initial, PPSReacquisition::IDC_PROCESS));
    EXPECT_EQ(ReadToolRuns(record).size(), 1u);
    // Closed here because the second dialog is a local of the test, while TearDown looks after the
    // fixture's own dialog.
    second.DestroyWindow();
}

}  // namespace
