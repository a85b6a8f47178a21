#include "app/pages/receiver_tests/ins_page.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/outside_run.h"
#include "app/pages/common/run_controls.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/accuracy/static_run_files.h"
#include "app/pages/common/log_list.h"
#include "app/pages/receiver_tests/ins_run.h"
#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"
#include "platform/base/batch_runner.h"
#include "platform/ui/user_dialogs.h"

namespace {

template <std::size_t N>
void CopyCut(char (&target)[N], const std::string& text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// The controls a run holds while it lasts.
const int kRunControls[] = {PVTProcess::IDC_PROCESS};

const char kLogFilter[] = "LOG Files (*.log)|*.log|(*.LOG)|*.log|All Files (*.*)|*.*||";

// The paths a multi-select open dialog gave, in order; empty when cancelled.
std::vector<std::string> ChooseLogs(CWnd* owner) {
    std::vector<std::string> paths;
    pages::OpenLogFiles(owner, "log", OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, kLogFilter, 8320,
                        [&paths](const CString& path) {
                            paths.push_back(path.str());
                            return true;
                        });
    return paths;
}

}  // namespace

PVTProcess::PVTProcess(CWnd* parent) : CWizDialog(resources::IDD_INS, parent) {}

PVTProcess::~PVTProcess() { closeStreams(); }

void PVTProcess::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SOURCE_PATH, m_sourcePath);
    DDX_Text(dx, IDC_REFERENCE_PATH, m_referencePath);
    DDX_Text(dx, IDC_OUTPUT_FOLDER, m_outputFolder);
    DDX_Text(dx, IDC_CONFIG_TEXT, m_configText);
}

BEGIN_MESSAGE_MAP(PVTProcess, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN_SOURCE, &PVTProcess::OnBnClickedOpenSource)
    ON_BN_CLICKED(IDC_OPEN_REFERENCE, &PVTProcess::OnBnClickedOpenReference)
    ON_BN_CLICKED(IDC_PROCESS, &PVTProcess::OnBnClickedProcess)
END_MESSAGE_MAP()

BOOL PVTProcess::OnInitDialog() {
    CWizDialog::OnInitDialog();
    closeStreams();
    m_configText = "可选";
    UpdateData(FALSE);
    return TRUE;
}

void PVTProcess::closeStreams() {
    for (std::FILE** stream : {&m_sourceStream, &m_referenceStream, &m_sourceRowStream, &m_referenceRowStream}) {
        if (*stream != nullptr) std::fclose(*stream);
        *stream = nullptr;
    }
}

void PVTProcess::FilterRawImuLines(std::FILE* input, std::FILE* output) { instest::FilterRawImuLines(input, output); }

void PVTProcess::OnBnClickedOpenSource() {
    UpdateData(TRUE);
    const std::vector<std::string> paths = ChooseLogs(this);
    if (paths.empty()) return;
    for (const std::string& path : paths) {
        m_sourcePath = path.c_str();
        const std::string folder = platform::withTrailingSeparator(platform::parentPath(path));
        CopyCut(m_sourceDrive, accuracy::DriveLine(folder));
        m_sourceFolderPart = folder.substr(std::strlen(m_sourceDrive));
        m_sourceName = platform::fileStem(path);
        CopyCut(m_sourceExt, platform::fileExtension(path));
        m_outputFolder = folder.c_str();
        UpdateData(FALSE);
    }
    m_sourcePathCopy = m_sourcePath.str();
    if (m_sourceStream != nullptr) std::fclose(m_sourceStream);
    m_sourceStream = platform::openTextModeFile(m_sourcePathCopy, "r");
}

void PVTProcess::OnBnClickedOpenReference() {
    UpdateData(TRUE);
    const std::vector<std::string> paths = ChooseLogs(this);
    if (paths.empty()) return;
    for (const std::string& path : paths) {
        m_referencePath = path.c_str();
        UpdateData(FALSE);
    }
    m_referencePathCopy = m_referencePath.str();
    if (m_referenceStream != nullptr) std::fclose(m_referenceStream);
    m_referenceStream = platform::openTextModeFile(m_referencePathCopy, "r");
}

void PVTProcess::OnBnClickedProcess() {
    pages::RunUnderWay runUnderWay;  // its outside programs are waited for here
    UpdateData(TRUE);
    // "Process" stays disabled while the run lasts and comes back on every
    // return: a refused or failed run can be started again once its cause
    // is mended, without restarting the program.
    const pages::RunControlsHeld processHeld(*this, kRunControls);
    if (m_referencePath.IsEmpty() || m_sourcePath.IsEmpty()) return;

    const std::string source = m_sourcePath.str();
    const std::string sourceFolder = platform::withTrailingSeparator(platform::parentPath(source));
    CopyCut(m_sourceDrive, accuracy::DriveLine(sourceFolder));
    m_sourceFolderPart = sourceFolder.substr(std::strlen(m_sourceDrive));
    m_sourceName = platform::fileStem(source);
    CopyCut(m_sourceExt, platform::fileExtension(source));
    const std::string reference = m_referencePath.str();
    const std::string referenceName = platform::fileStem(reference);
    // What the boxes show is what runs: a path typed into a box after a log
    // was chosen (or without one) is the log, checked as a chosen one is.
    // Both logs are opened here, as they are now, before anything is made:
    // a log that went away or became unreadable since its choice is named,
    // and no run folder is left behind. The logs are read from these very
    // openings, so the log checked is the log filtered.
    platform::WholeFileReader logs[2];
    std::string unopened;
    for (const auto& [log, path] : {std::pair{&logs[0], &source}, std::pair{&logs[1], &reference}}) {
        if (log->open(*path)) continue;
        if (!unopened.empty()) unopened += "\n";
        unopened += pages::CannotReadLogText(*path);
    }
    // The streams the choices opened only showed that the logs could be
    // opened then; the run reads the logs opened above.
    closeStreams();
    if (!unopened.empty()) {
        MessageBox(unopened.c_str());
        return;
    }
    char timeText[16] = {};
    CFileUtil().GetTimeStamp(timeText);

    const std::string runFolder = instest::InsRunFolder(m_outputFolder.str(), m_sourceName, referenceName, timeText);
    if (!platform::folderExists(runFolder) && !platform::createFolder(runFolder)) {
        // Nothing of the run can be written: say so instead of filtering into
        // files that do not exist.
        MessageBox(("Cannot create the run folder " + runFolder).c_str());
        return;
    }
    m_sourceRowPath = platform::joinPath(runFolder, "SrcRawimux.txt");
    m_referenceRowPath = platform::joinPath(runFolder, "RefRawimux.txt");
    m_sourceRowStream = platform::openTextModeFile(m_sourceRowPath, "w");
    m_referenceRowStream = platform::openTextModeFile(m_referenceRowPath, "w");
    std::string problems;
    if (m_sourceRowStream == nullptr) problems += std::string("Cannot create ") + m_sourceRowPath + "\n";
    if (m_referenceRowStream == nullptr) problems += std::string("Cannot create ") + m_referenceRowPath + "\n";

    // Each log is read whole from the opening checked above: a log not read
    // whole is a loss, and nothing is plotted.
    const struct {
        platform::WholeFileReader& log;
        const std::string& path;
        std::FILE* rows;
    } filters[] = {{logs[0], source, m_sourceRowStream}, {logs[1], reference, m_referenceRowStream}};
    for (const auto& filter : filters) {
        if (filter.rows == nullptr) continue;
        if (const std::string lost = instest::FilterRawImuLog(filter.log, filter.path, filter.rows); !lost.empty())
            problems += lost + "\n";
    }
    for (std::FILE* rows : {m_sourceRowStream, m_referenceRowStream}) {
        if (rows != nullptr && std::ferror(rows)) problems += "Cannot write the raw IMU rows\n";
    }
    for (std::FILE** stream : {&m_sourceRowStream, &m_referenceRowStream}) {
        if (*stream != nullptr && std::fclose(*stream) != 0) problems += "Cannot write the raw IMU rows\n";
        *stream = nullptr;
    }
    closeStreams();
    if (!problems.empty()) {
        MessageBox(problems.c_str());
        return;
    }

    const std::string batchPath = platform::joinPath(runFolder, "VelkarisPlot.bat");
    const std::string batchText = instest::VelkarisBatchText(m_sourceDrive, runFolder);
    if (const std::string notWritten = pages::WriteBatchFile(batchPath, batchText); !notWritten.empty()) {
        // A folder no batch line can carry is named; any other failure keeps the page's own word.
        MessageBox(pages::BatchTextRefusal(batchText).empty() ? "Open bat file error!" : notWritten.c_str());
        return;
    }
    const std::string program = platform::joinPath(platform::currentFolder(), "EXE/Velkaris.exe");
    pages::RunStatus copied;
    if (!pages::CopyProgram(copied, program, platform::joinPath(runFolder, "Velkaris.exe"), true)) {
        // A program that is there but cannot start is named; a missing one keeps the page's own word.
        MessageBox(copied.lost() ? copied.losses().front().c_str() : "copy Velkaris.exe error!");
        return;
    }
    pages::RunStatus ended;
    pages::FinishRun(ended, "Velkaris.exe (" + batchPath + ")", platform::StartBatchFile(batchPath));
    if (ended.lost()) MessageBox(ended.losses().front().c_str());
    ResetInputs();
}

void PVTProcess::ResetInputs() {
    m_sourcePath.Empty();
    m_referencePath.Empty();
    m_outputFolder.Empty();
    EnableCtrl(IDC_PROCESS, TRUE);
    UpdateData(FALSE);
}
