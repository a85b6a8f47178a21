// The "Noise" page's production-line mode and its helpers: "Open Folder",
// "Golden File", "MFGProcess", the production batch of the "-N" start, one
// production job, the verdict lines, and the log probe and converters.
#include <fnmatch.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/auto_start.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/test_folder_lock.h"
#include "app/pages/common/page_dialogs.h"
#include "app/pages/common/number_fields.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/common/run_status.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/common/unattended.h"
#include "app/pages/noise/mfg_mode.h"
#include "app/pages/noise/noise_boards.h"
#include "app/pages/noise/noise_logs.h"
#include "app/pages/noise/noise_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/user_dialogs.h"

namespace {

// Why a production batch over `count` logs cannot run; empty when it can.
std::string LogCountRefusal(int count) {
    if (count >= 2 && count <= kMfgMaxLogs) return {};
    return "The test folder must list 2 to 100 logs for the noise test (it lists " + std::to_string(count) + ")";
}

// The result file is made at the start of a run to take its name; when no
// job wrote a line into it, it holds no result and is removed, so that no
// empty file stands among the results as if it were one.
void RemoveEmptyResultFile(const CString& path) {
    if (path.IsEmpty() || platform::fileSize(path.str()).value_or(1) != 0) return;
    if (platform::deleteFile(path.str()))
        std::fprintf(stderr, "quorvix: no job wrote into the result file %s; it was removed\n", path.GetString());
}

std::vector<std::string> Strings(const std::vector<CString>& texts) {
    std::vector<std::string> out;
    for (const CString& t : texts) out.push_back(t.str());
    return out;
}

}  // namespace

void GenNoise::OnBnClickedOpenFolder() {
    UpdateData(TRUE);
    const std::string folder = pages::BrowseForFolder("Select a folder");
    if (folder.empty()) return;
    MfgFolder = folder.c_str();
    UpdateData(FALSE);
}

void GenNoise::OnBnClickedGoldenFile() {
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, "bin", nullptr, OFN_HIDEREADONLY,
                       "Bin Files (*.bin)|*.bin|Bin Files (*.BIN)|*.BIN|Bin Files (*.Bin)|*.Bin|All Files (*.*)|*.*||",
                       this);
    if (dialog.DoModal() != IDOK) return;
    GoldenPath = dialog.GetPathName();
    GoldenName = dialog.GetFileTitle();
    UpdateData(FALSE);
}

bool GenNoise::thresholdsAreNumbers() {
    const struct {
        int id;
        const char* field;
    } thresholds[] = {{IDC_SUB_SAT_NUM, "SubSatNum"},
                      {IDC_SUB_OBS_NUM, "SubObsNum"},
                      {IDC_SUB_MAX_CNO, "SubMaxCNO"},
                      {IDC_SUB_TOTAL_CNO, "SubTotalCNO"},
                      {IDC_CLOCK_DRIFT, "ClockDrift"}};
    for (const auto& t : thresholds) {
        // A finite number, as the "mfg" batch mode reads its thresholds (the
        // text itself goes to the plotter). A refused one is told and gets
        // the focus as every refused number field does: after its message,
        // which takes the focus while it is up.
        double value = 0;
        if (pages::TakeFiniteNumber(*this, t.id, value, t.field, "threshold")) continue;
        refuse("");
        return false;
    }
    return true;
}

void GenNoise::takeOwnResultFile() {
    // Named by the time text: a run started in the same second as another
    // in the same folder gets "_2", "_3", ... (the run tells when none can be
    // made: the outside programs cannot write it then).
    const std::string own = MakeOwnRunFile(MfgResultPath.str());
    if (!own.empty()) MfgResultPath = own.c_str();
}

void GenNoise::OnBnClickedMfgProcess() {
    // The whole run is under the stop rule, not only its outside programs:
    // a stop while the logs are looked at for INS data, or between two
    // jobs, ends the run as one during a job does.
    pages::RunUnderWay runUnderWay;
    mfgRunFolder_.clear();  // every production run makes a folder of its own
    HalduneFlag = 0;
    // A number the exchange refused has been named by its message; a
    // threshold goes into the plotter's command line as it stands: both are
    // refused before anything is made.
    if (!UpdateData(TRUE)) {
        refuse("");
        return;
    }
    if (!thresholdsAreNumbers()) return;
    ProductionFlag = 1;
    CString typed;
    GetDlgItemText(IDC_MFG_FOLDER, typed);
    if (!typed.IsEmpty()) MfgFolder = typed;
    if (MfgFolder.IsEmpty()) {
        ProductionFlag = 0;
        refuse("Please Choose MFG Folder Firstly!");
        return;
    }
    if (MfgFolder.GetLength() > 1 && MfgFolder.Right(1) == "/") MfgFolder = MfgFolder.Left(MfgFolder.GetLength() - 1);
    splitPath(MfgFolder.str());
    MfgResultPath = MfgFolder + "/MFGResult_" + CString(TimeText).Left(8) + ".txt";
    CString golden;
    GetDlgItemText(IDC_GOLDEN_PATH, golden);
    if (!golden.IsEmpty()) {
        GoldenPath = golden;
        UpdateData(FALSE);
        GoldenName = CString(platform::fileName(GoldenPath.str()));
    }
    ProcessorExe = noise::MfgProcessorExe(selectedRow(IDC_NOISE_TYPE), ProcessorExe.str()).c_str();
    ProcessorPath = CString(platform::joinPath(WorkFolder.str(), "EXE/" + ProcessorExe.str()));
    HaldunePath = CString(platform::joinPath(WorkFolder.str(), "EXE/Haldune.exe"));

    std::vector<CString> logs;
    ListLogFiles(MfgFolder, logs);
    const char* refusal = logs.size() > kMfgMaxLogs ? "Make sure no more than 100 binary files in the path!"
                          : logs.empty()            ? "No binary files in the choosing folder, please check the path!"
                          : logs.size() == 1        ? "Only 1 binary file in the choosing folder, make sure more than 2!"
                                                    : nullptr;
    if (refusal != nullptr) {
        ProductionFlag = 0;
        refuse(refusal);
        return;
    }
    // The logs found in the folder and the golden log go into batch lines:
    // one that no line can carry is refused before any is written. Each is
    // read by the jobs' programs: one that cannot be read (not there, no
    // regular file, not readable for this program) is refused before any
    // file is made or any program run.
    logs.push_back(GoldenPath);
    for (const CString& log : logs) {
        if (const std::string why = pages::BatchPathRefusalText("The log", log.str()); !why.empty()) {
            ProductionFlag = 0;
            refuse(why);
            return;
        }
        if (log.IsEmpty()) continue;  // no golden log: the logs are paired in a ring
        if (const std::string problem = pages::LogReadProblem(log.str()); !problem.empty()) {
            ProductionFlag = 0;
            refuse("The log \"" + log.str() + "\" " + problem);
            return;
        }
    }
    logs.pop_back();
    takeOwnResultFile();
    SetDlgItemText(IDC_STATUS, "Status: Processing");
    if (BoardText.IsEmpty()) BoardIndex = BoardTypeCombo.GetCurSel();
    const noise::MfgBoard board = noise::ResolveMfgBoard(BoardIndex, BoardText.str());
    BoardText = board.name;
    BoardIndex = board.row;
    if (board.haldune) HalduneFlag = 1;
    FirstMfgLog = logs[0];

    const bool onlyRh = IsDlgButtonChecked(IDC_ONLY_RH) != 0;
    const noise::MfgPlan plan = GoldenPath.IsEmpty() ? noise::MfgRingPlan(Strings(logs), board, onlyRh)
                                                     : noise::MfgGoldenPlan(Strings(logs), GoldenPath.str(), board, onlyRh);
    for (const noise::MfgStep& step : plan.steps) {
        if (pages::RunsStopped()) break;
        if (step.kind == noise::MfgStep::Job) {
            CheckDlgButton(IDC_ONLY_RH, step.onlyRH ? 1 : 0);
            RunMfgNoiseJob(MfgFolder, CString(step.base), CString(step.rover), step.row);
        } else if (!MfgResultPath.IsEmpty()) {
            AppendMfgVerdict(MfgResultPath, CString(step.base), CString(step.rover));
        }
    }
    CheckDlgButton(IDC_ONLY_RH, plan.onlyRhAfter ? 1 : 0);
    RemoveEmptyResultFile(MfgResultPath);
    if (pages::RunsStopped()) {
        ProductionFlag = 0;
        runUnderWay.end();  // the program ends here, stopped
        return;
    }

    SetDlgItemText(IDC_MFG_FOLDER, "");
    SetDlgItemText(IDC_GOLDEN_PATH, "");
    GoldenName.Empty();
    ProductionFlag = 0;
    SetDlgItemText(IDC_STATUS, "Status: Finished");
    if (MfgBatchFlag != 0) endUnattendedRun();
}

void GenNoise::RunCommandLineMfgBatch(const CString& boardName, int noiseTypeRow) {
    // The automatic start that calls it holds the run's guard from the
    // conversions on; a second one here would make a stop during a job's
    // programs look like a stop in the middle of a line.
    mfgRunFolder_.clear();  // every production run makes a folder of its own
    if (MfgFolder.IsEmpty()) {
        refuse("Command line error!");
        return;
    }
    splitPath(MfgFolder.str());
    MfgResultPath = CString((PathDrive + PathDir).c_str()) + "MFGResult_" + CString(TimeText).Left(8) + ".txt";
    if (!GoldenBinPath.IsEmpty()) GoldenName = CString(platform::fileName(GoldenBinPath.str()));
    ProcessorExe = noise::MfgProcessorExe(noiseTypeRow, ProcessorExe.str()).c_str();
    ProcessorPath = CString(platform::joinPath(WorkFolder.str(), "EXE/" + ProcessorExe.str()));
    const int n = MfgFileCount;
    if (const std::string refusal = LogCountRefusal(n); !refusal.empty()) {
        // An automatic run that cannot go on says why and ends.
        refuse(refusal);
        return;
    }
    takeOwnResultFile();
    SetDlgItemText(IDC_STATUS, "Status: Processing");
    const bool self = boardName == "KA120";
    BoardText = boardName;
    std::vector<std::string> logs;
    for (int i = 0; i < n; ++i) logs.push_back(MfgBinPaths[i].str());
    const noise::MfgPlan plan =
        noise::MfgCommandLinePlan(logs, GoldenBinPath.str(), self, IsDlgButtonChecked(IDC_ONLY_RH) != 0);
    for (const noise::MfgStep& step : plan.steps) {
        if (pages::RunsStopped()) break;
        if (unconvertedLogs_.count(step.base) != 0 || unconvertedLogs_.count(step.rover) != 0) continue;
        RunMfgNoiseJob(MfgFolder, CString(step.base), CString(step.rover), step.row);
    }
    unconvertedLogs_.clear();
    RemoveEmptyResultFile(MfgResultPath);
    if (pages::RunsStopped()) return;  // the program ends with the caller's run, stopped
    if (AutoRunFlag != 0) {
        endUnattendedRun();
        return;
    }
    SetDlgItemText(IDC_MFG_FOLDER, "");
    SetDlgItemText(IDC_GOLDEN_PATH, "");
    GoldenName.Empty();
    SetDlgItemText(IDC_STATUS, "Status: Finished");
}

bool GenNoise::AutomaticStartAsksForNoise() const {
    for (int i = 2; i + 1 < ArgCount; ++i) {
        if (Args[i] != "-PATH") continue;
        const CString folder(pages::AbsoluteArgumentPath(Args[i + 1].str()));
        return pages::HasAutoTestConfiguration(folder) && CAutoTestConfig(folder).m_runNoise;
    }
    return false;
}

void GenNoise::RunAutomaticStart() {
    pages::RunUnderWay runUnderWay;  // the conversions and the jobs, and what lies between them
    AutoRunFlag = 1;
    for (int i = 2; i + 1 < ArgCount; ++i) {
        if (Args[i] != "-PATH") continue;
        MfgFolder = CString(pages::AbsoluteArgumentPath(Args[i + 1].str()));
        autoConfig_ = std::make_unique<CAutoTestConfig>(MfgFolder);
        AutoConfig = autoConfig_.get();
        break;
    }
    if (AutoConfig == nullptr) {
        refuse("Command line error!");
        return;
    }
    if (!pages::TakeTestFolderForThisRun(MfgFolder.str())) return;
    if (const std::string unreadable = pages::UnreadableAutoTestFile(MfgFolder); !unreadable.empty()) {
        refuse(unreadable + " is not a regular file");
        return;
    }
    if (!pages::HasAutoTestConfiguration(MfgFolder)) {
        refuse(("No auto-test configuration in " + MfgFolder).GetString());
        return;
    }
    // A configuration not read whole runs nothing of the part that was read.
    if (!AutoConfig->m_readLoss.empty()) {
        noteProblem(AutoConfig->m_readLoss, kNoiseExitIncomplete);
        endUnattendedRun();
        return;
    }
    // Nothing asked of this page: the copy did what it was asked.
    if (!AutoConfig->m_runNoise) {
        pages::TellNothingAsked("Noise", MfgFolder);
        RunStatus = 0;
        endUnattendedRun();
        return;
    }
    // Every refusal comes before the first program runs or file is made.
    if (const std::string refusal = LogCountRefusal(AutoConfig->m_fileCount); !refusal.empty()) {
        refuse(refusal);
        return;
    }
    for (int m = 0; m < AutoConfig->m_fileCount && m < kMfgMaxLogs; ++m) {
        if (!pages::IsNameInsideTestFolder(AutoConfig->m_fileNames[m].str())) {
            refuse(pages::NameOutsideTestFolderText(AutoConfig->m_fileNames[m].str(), MfgFolder));
            return;
        }
    }
    if (!AutoConfig->m_goldenName.IsEmpty() && !pages::IsNameInsideTestFolder(AutoConfig->m_goldenName.str())) {
        refuse(pages::NameOutsideTestFolderText(AutoConfig->m_goldenName.str(), MfgFolder));
        return;
    }
    // Every configured name reaches a batch line: one that no line can carry
    // is refused before any is written.
    std::vector<std::string> names = {AutoConfig->m_goldenName.str()};
    for (int m = 0; m < AutoConfig->m_fileCount && m < kMfgMaxLogs; ++m) names.push_back(AutoConfig->m_fileNames[m].str());
    for (const std::string& name : names) {
        if (const std::string refusal = pages::ConfiguredNameRefusal(name); !refusal.empty()) {
            refuse(refusal);
            return;
        }
    }
    const std::string converter = platform::joinPath(WorkFolder.str(), "EXE/Yandrel.exe");
    const bool converterFound = !pages::ProgramMissing(converter);
    if (!converterFound) noteProblem("The log converter " + converter + " does not exist", kNoiseExitProgramMissing);
    unconvertedLogs_.clear();
    // A listed log that cannot be read is named as the configuration lists
    // it, in full, and is not handed to the converter.
    const auto convert = [&](const CString& name) {
        const std::string log = platform::joinPath(MfgFolder.str(), name.str());
        const std::string converted = noise::ConvertedLogPath(log, true);
        if (const std::string problem = pages::LogReadProblem(log); !problem.empty()) {
            noteProblem(pages::CannotReadLogText(log), kNoiseExitIncomplete);
            unconvertedLogs_.insert(converted);
            return CString(converted);
        }
        // Only a conversion that ended with 0 and wrote its ".BIN" counts: a
        // ".BIN" that a failed or an earlier run left there is not this
        // log's conversion, and no job runs on it.
        const noise::ConvertRun run = noise::ConvertLog(log, true, WorkFolder.str());
        noteConversion(run, CString(log));
        if (run.status == 0 && !run.resultMade) {
            noteProblem("The log converter ended with 0 for " + log + " but made no " + run.resultPath,
                        kNoiseExitIncomplete);
        }
        if (!run.resultMade) unconvertedLogs_.insert(run.resultPath);
        return CString(run.resultPath);
    };
    for (int m = 0; m < AutoConfig->m_fileCount && m < kMfgMaxLogs && !pages::RunsStopped(); ++m)
        MfgBinPaths[m] = convert(AutoConfig->m_fileNames[m]);
    MfgFileCount = AutoConfig->m_fileCount;
    if (!AutoConfig->m_goldenName.IsEmpty() && !pages::RunsStopped()) GoldenBinPath = convert(AutoConfig->m_goldenName);
    if (pages::RunsStopped()) return;  // the program ends with the run, stopped
    RunCommandLineMfgBatch("", 0);
}

void GenNoise::RunMfgNoiseJob(const CString& folderArgument, const CString& baseArgument,
                              const CString& roverArgument, int boardRow) {
    // The arguments may be members that the exchange below rewrites (the
    // production folder): the job keeps what it was given.
    const CString folder = folderArgument, baseLog = baseArgument, roverLog = roverArgument;
    UpdateData(TRUE);
    const std::string insLoss = IsDlgButtonChecked(IDC_INS) ? ProbeInsData(roverLog) : std::string();
    // Stopped while the log was looked at: the job is not begun.
    if (pages::RunsStopped()) return;
    // The plotter is told what the look found: a look at a part of the log
    // found nothing, and no job runs on that log.
    if (!insLoss.empty()) {
        noteProblem(insLoss, kNoiseExitIncomplete);
        MessageBox(insLoss.c_str());
        return;
    }
    noise::MfgJobInput in;
    in.comboRow = BoardTypeCombo.GetCurSel();
    const struct {
        int id;
        CString* member;
    } thresholds[] = {{IDC_SUB_SAT_NUM, &SubSatNumText},
                      {IDC_SUB_OBS_NUM, &SubObsNumText},
                      {IDC_SUB_MAX_CNO, &SubMaxCnoText},
                      {IDC_SUB_TOTAL_CNO, &SubTotalCnoText},
                      {IDC_CLOCK_DRIFT, &ClockDriftText}};
    for (const auto& t : thresholds) {
        CString text;
        GetDlgItemText(t.id, text);
        if (text != *t.member) *t.member = text;
    }
    ElevMaskText.Format("%.2lf", ElevationMask);
    CN0MaskText.Format("%.2lf", CN0Mask);
    LockTimeText.Format("%.2lf", LockTime);
    DlgControl<CWnd>(this, IDOK).EnableWindow(FALSE);

    in.folder = folder.str();
    in.base = baseLog.str();
    in.rover = roverLog.str();
    in.boardRow = boardRow;
    in.timeText = TimeText;
    in.runFolder = mfgRunFolder_;
    in.workFolder = WorkFolder.str();
    in.plotterExe = PlotterExe.str();
    in.processorPath = ProcessorPath.str();
    in.haldunePath = HaldunePath.str();
    in.mfgResultTemplate = MfgResultTemplate.str();
    in.mfgResultPath = MfgResultPath.str();
    in.programVersion = ProgramVersionText;
    in.insState = InsState.str();
    in.boardText = BoardText.str();
    in.onlyRH = IsDlgButtonChecked(IDC_ONLY_RH) != 0;
    in.haldune = HalduneFlag != 0;
    in.deleteTxt = IsDlgButtonChecked(IDC_DEL_TXT) != 0;
    in.deleteFig = IsDlgButtonChecked(IDC_DEL_FIG) != 0;
    in.sbasIrnss = SbasIrnss != 0;
    in.pathExt = PathExt;
    in.subSatNum = SubSatNumText.str();
    in.subObsNum = SubObsNumText.str();
    in.subMaxCno = SubMaxCnoText.str();
    in.subTotalCno = SubTotalCnoText.str();
    in.clockDrift = ClockDriftText.str();
    in.elevText = ElevMaskText.str();
    in.lockText = LockTimeText.str();
    in.cn0Text = CN0MaskText.str();

    noise::MfgJobHooks hooks;
    hooks.status = [this](const std::string& text) { SetDlgItemText(IDC_STATUS, text.c_str()); };
    hooks.message = [this](const std::string& text) { MessageBox(text.c_str()); };
    hooks.writeControl = [this](const std::string& path, char code) {
        controlTimeLog_.clear();  // no job of an ordinary run is current
        return WriteNoiseControlFile(path, code);
    };
    hooks.setRangeH = [this](bool on) { CheckDlgButton(IDC_RH_R, on ? 1 : 0); };
    const noise::MfgJobResult result = noise::RunMfgJob(in, hooks);
    if (platform::folderExists(result.runFolder)) mfgRunFolder_ = result.runFolder;
    PairNames[0] = result.name.c_str();
    RunFolder = result.runFolder.c_str();
    JobFolders[0] = result.folder.c_str();
    PairLogPaths[0] = baseLog;
    PairLogPaths[1] = roverLog;
    NoiseBatchPaths[0] = result.noiseBatch.c_str();
    PlotBatchPaths[0] = result.plotBatch.c_str();
    CleanupBatchPaths[0] = result.cleanupBatch.c_str();
    for (const std::string& problem : result.problems) noteProblem(problem, kNoiseExitIncomplete);
    for (const std::string& missing : result.missing) noteProblem(missing, kNoiseExitProgramMissing);
    DlgControl<CWnd>(this, IDOK).EnableWindow(TRUE);
}

void GenNoise::AppendMfgVerdict(const CString& resultPath, const CString& baseLog, const CString& roverLog) {
    std::string loss;
    noise::AppendMfgVerdict(resultPath.str(), baseLog.str(), roverLog.str(), &loss);
    if (loss.empty()) return;
    // No verdict of a part of the result file: the pair's line is lost.
    noteProblem(loss, kNoiseExitIncomplete);
    MessageBox(loss.c_str());
}

void GenNoise::RunMfgFixedRover() {
    mfgRunFolder_.clear();  // every production run makes a folder of its own
    CString typed;
    GetDlgItemText(IDC_MFG_FOLDER, typed);
    if (!typed.IsEmpty()) MfgFolder = typed;
    if (MfgFolder.IsEmpty()) {
        MessageBox("Please Choose MFG Folder Firstly!");
        return;
    }
    const std::string folder = MfgFolder.str();
    std::string rover;
    for (const char* name : {"130.BIN", "130.bin"})
        if (rover.empty() && platform::fileExists(platform::joinPath(folder, name))) rover = platform::joinPath(folder, name);
    if (rover.empty()) {
        MessageBox("130.BIN is not exist!");
        return;
    }
    int jobs = 0;
    for (const platform::FolderEntry& entry : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        const std::string extension = platform::fileExtension(entry.name);
        const std::string path = platform::joinPath(folder, entry.name);
        if (entry.isFolder || (extension != ".bin" && extension != ".BIN") || path == rover) continue;
        RunMfgNoiseJob(MfgFolder, CString(path), CString(rover), 0);
        ++jobs;
    }
    if (jobs == 0) MessageBox("No binary files in the choosing folder, please check the path!");
}

void GenNoise::CleanResultTextFiles() {
    CString typed;
    GetDlgItemText(IDC_MFG_FOLDER, typed);
    if (!typed.IsEmpty()) MfgFolder = typed;
    if (MfgFolder.IsEmpty()) {
        MessageBox("Please Choose MFG Folder Firstly!");
        return;
    }
    SetDlgItemText(IDC_STATUS, "Status: Processing");
    const std::string folder = MfgFolder.str();
    std::vector<std::string> kept;  // files whose lines could not be deleted
    static const char* const kSkipped[] = {"half_cycle_glo.txt", "half_cycle.txt", "pvt.txt", "control.txt",
                                           "big_psr_res.txt"};
    for (const platform::FolderEntry& entry : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        if (entry.isFolder || platform::fileExtension(entry.name) != ".txt") continue;
        bool skipped = false;
        for (const char* name : kSkipped) skipped = skipped || entry.name == name;
        if (skipped) continue;
        const CString path(platform::joinPath(folder, entry.name));
        // The lines are read once, whole: which lines go is decided from the
        // file as it is, never from a part of it.
        std::vector<std::string> pieces;
        if (!FileUtil.ReadLinePieces(path, pieces)) {
            kept.push_back(path.str() + ": it could not be read whole; it is as it was");
            continue;
        }
        int count = 0;
        for (const std::string& piece : pieces) count += piece.back() == '\n' ? 1 : 0;
        const auto lengthOf = [&pieces](int n) {
            if (static_cast<std::size_t>(n) >= pieces.size()) return 0;
            const std::string& piece = pieces[static_cast<std::size_t>(n)];
            return static_cast<int>(piece.size()) - (piece.back() == '\n' ? 1 : 0);
        };
        if (count < 2) continue;
        const int reference = lengthOf(2);
        if (lengthOf(1) != reference) {
            MessageBox("2nd line and 1st line are differernt!");
            continue;
        }
        std::string failure;
        if (OnlyTxtFlag != 0) {
            if (FileUtil.DeleteLine(path, count - 1, &failure) == 0) kept.push_back(path.str() + ": " + failure);
            continue;
        }
        std::vector<int> differing;
        for (int line = 0; line < count; ++line) {
            if (lengthOf(line) == reference) continue;
            if (differing.size() == 1023) {
                MessageBox("DiffLineNum is more than 1024!");
                return;
            }
            differing.push_back(line);
        }
        for (auto it = differing.rbegin(); it != differing.rend(); ++it) {
            // A file that could not be rewritten is named with what it holds.
            // Each deletion is a rewrite of its own: a failed one leaves the
            // file as the deletions made before it left it (or its text
            // lies where the words say), which is the file as it was only
            // when none was made.
            if (FileUtil.DeleteLine(path, *it, &failure) == 0) {
                const auto done = it - differing.rbegin();
                if (done > 0) {
                    const std::string made = std::to_string(done) + " of its " + std::to_string(differing.size()) +
                                             " lines to delete";
                    const std::string asItWas = "; it is as it was";
                    if (failure.size() >= asItWas.size() &&
                        failure.compare(failure.size() - asItWas.size(), asItWas.size(), asItWas) == 0) {
                        failure.replace(failure.size() - asItWas.size(), asItWas.size(),
                                        "; it holds its text less " + made + ", which were deleted before");
                    } else {
                        failure += " (" + made + " were deleted before)";
                    }
                }
                kept.push_back(path.str() + ": " + failure);
                break;
            }
        }
    }
    SetDlgItemText(IDC_STATUS, "Status: Finished!");
    if (kept.empty()) {
        MessageBox("Finished!");
        return;
    }
    std::string text = "Finished, but these files could not be rewritten:";
    for (const std::string& path : kept) text += "\n" + path;
    MessageBox(text.c_str());
}

int GenNoise::CollectFolderLogs(const CString& pattern) {
    const std::string folder = platform::parentPath(pattern.str());
    const std::string namePattern = platform::fileName(pattern.str());
    int count = 0;
    for (const platform::FolderEntry& entry : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        if (entry.isFolder || entry.name[0] == '.' || fnmatch(namePattern.c_str(), entry.name.c_str(), 0) != 0) continue;
        const std::string extension = platform::fileExtension(entry.name);
        if (extension != ".log" && extension != ".LOG" && extension != ".Log" && extension != ".ASC") continue;
        if (count >= kMfgMaxLogs) break;
        MfgBinPaths[count++] = ConvertLogToBin(CString(platform::joinPath(folder, entry.name)));
    }
    return count;
}

// ---- log helpers ----

std::string GenNoise::ProbeInsData(const CString& path) {
    std::string loss;
    InsState = noise::ProbeInsData(path.str(), &loss).c_str();
    return loss;
}

void GenNoise::noteConversion(const noise::ConvertRun& run, const CString& path) {
    if (!run.converterFound) {
        noteProblem("The log converter was not there for " + path.str(), kNoiseExitProgramMissing);
    } else if (!run.batchWritten) {
        noteProblem(run.notWritten, kNoiseExitIncomplete);
    } else if (run.status != 0) {
        noteProblem(pages::ProgramEndText("The log converter", run.status) + " for " + path.str(),
                    kNoiseExitIncomplete);
    }
}

CString GenNoise::ConvertLogToBin(const CString& path) {
    const noise::ConvertRun run = noise::ConvertLog(path.str(), true, WorkFolder.str());
    noteConversion(run, path);
    return CString(run.resultPath);
}

CString GenNoise::ConvertLogToAsc(const CString& path) {
    const noise::ConvertRun run = noise::ConvertLog(path.str(), false, WorkFolder.str());
    noteConversion(run, path);
    return CString(run.resultPath);
}

void GenNoise::ConvertLogList(std::vector<CString>& paths) {
    std::vector<CString> converted;
    for (const CString& path : paths) converted.push_back(ConvertLogToBin(ConvertLogToAsc(path)));
    paths = converted;
}

void GenNoise::ListLogFiles(const CString& folder, std::vector<CString>& paths) {
    std::vector<std::string> found;
    noise::ListLogFiles(folder.str(), found);
    for (const std::string& path : found) paths.emplace_back(path);
}

int GenNoise::SplitDrpvaGyoacc(const CString& asciiLog, const CString& outFolder) {
    return noise::SplitDrpvaGyoacc(asciiLog.str(), outFolder.str());
}
