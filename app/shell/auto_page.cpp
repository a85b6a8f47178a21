#include "app/shell/auto_page.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/common/run_under_way.h"
#include "app/pages/common/auto_start.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/run_status.h"
#include "app/pages/common/station_combos.h"
#include "app/pages/common/test_folder_lock.h"
#include "app/pages/common/unattended.h"
#include "app/resources/templates.h"
#include "app/shell/real_value_table.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/ui/thread.h"
#include "platform/ui/user_dialogs.h"
#include "platform/ui/window_model.h"

namespace {

enum : int {
    IDC_FOLDER = 1372, IDC_ADD = 1373, IDC_GOLDEN_PATH = 1387, IDC_GOLDEN = 1388, IDC_COMBO_A = 1132,
    IDC_COMBO_B = 1146, IDC_LAT_A = 1137, IDC_LON_A = 1138, IDC_HEIGHT_A = 1139, IDC_LAT_B = 1143,
    IDC_LON_B = 1144, IDC_HEIGHT_B = 1145, IDC_FILE_LIST = 1386, IDC_RUN_STATIC = 1374, IDC_RUN_CONTINUE = 1141,
    IDC_RUN_NOISE = 1142, IDC_STATUS = 1376,
};

// The items of a run, in the order their copies start.
struct AutoItem {
    UINT message;        // posted when the item's copy starts
    const char* word;    // the copy's switch
    const char* name;    // as the status line names it
    int CAuto::*ticked;
};
constexpr AutoItem kItems[] = {
    {WM_USER + 1, "-RS", "RTKStatic", &CAuto::m_runStatic},
    {WM_USER + 2, "-CT", "Continue", &CAuto::m_runContinue},
    {WM_USER + 3, "-N", "Noise", &CAuto::m_runNoise},
};

}  // namespace

CAuto::CAuto(CWnd* parent) : CWizDialog(resources::IDD_AUTO, parent) {
    m_runCopy = [](const std::vector<std::string>& arguments) {
        // The copy runs under this run's hold of the test folder.
        platform::StartOptions options;
        options.handedLock = pages::HeldTestFolderDescriptor();
        return platform::RunCopyOfThisProgram(arguments, options);
    };
}

void CAuto::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_LAT_A, m_latA);
    DDV_MinMaxDouble(dx, m_latA, -90, 90);
    DDX_Text(dx, IDC_LON_A, m_lonA);
    DDV_MinMaxDouble(dx, m_lonA, -180, 180);
    DDX_Text(dx, IDC_HEIGHT_A, m_heightA);
    DDX_Text(dx, IDC_LAT_B, m_latB);
    DDV_MinMaxDouble(dx, m_latB, -90, 90);
    DDX_Text(dx, IDC_LON_B, m_lonB);
    DDV_MinMaxDouble(dx, m_lonB, -180, 180);
    DDX_Text(dx, IDC_HEIGHT_B, m_heightB);
    DDX_Control(dx, IDC_COMBO_A, m_comboA);
    DDX_Control(dx, IDC_COMBO_B, m_comboB);
    DDX_Control(dx, IDC_FILE_LIST, m_fileList);
    DDX_Text(dx, IDC_GOLDEN_PATH, m_goldenPath);
    DDX_Text(dx, IDC_FOLDER, m_folder);
    DDX_Check(dx, IDC_RUN_STATIC, m_runStatic);
    DDX_Check(dx, IDC_RUN_CONTINUE, m_runContinue);
    DDX_Check(dx, IDC_RUN_NOISE, m_runNoise);
}

BEGIN_MESSAGE_MAP(CAuto, CWizDialog)
    ON_BN_CLICKED(IDC_ADD, &CAuto::OnAddLogFiles)
    ON_BN_CLICKED(IDC_GOLDEN, &CAuto::OnGoldenFile)
    ON_CBN_SELCHANGE(IDC_COMBO_A, &CAuto::OnSelectPositionA)
    ON_CBN_SELCHANGE(IDC_COMBO_B, &CAuto::OnSelectPositionB)
    ON_BN_CLICKED(IDOK, &CAuto::OnProcess)
END_MESSAGE_MAP()

BOOL CAuto::OnInitDialog() {
    CWizDialog::OnInitDialog();
    m_runStatic = m_runContinue = m_runNoise = 1;
    m_fileCount = 0;
    m_autoRun = false;

    FillRealValueCombos();
    m_comboA.SetCurSel(0);
    m_comboB.SetCurSel(0);
    OnSelectPositionA();

    statusFont_ = std::make_unique<CFont>();
    statusFont_->CreatePointFont(140, "黑体");
    if (CWnd* status = GetDlgItem(IDC_STATUS)) status->SetFont(statusFont_.get());

    pages::SetUpReportList(m_fileList, {{"ID", 25}, {"NAME", 90}, {"TYPE", 70}, {"FILEPATH", 350}});

    m_argc = pages::CopyCommandLine(m_argv);
    // Four words exactly: the program, "-AUTO", "-PATH" and the test folder;
    // any other shape is refused by the batch dispatcher.
    if (m_argc == 4 && m_argv[1] == "-AUTO" && m_argv[2] == "-PATH") {
        m_autoRun = true;
        for (int i = 2; i < m_argc; ++i) {
            if (m_argv[i] == "-PATH" && i + 1 < m_argc) {
                m_folder = CString(pages::AbsoluteArgumentPath(m_argv[i + 1].str()));
                ++i;
            }
        }
        OnProcess();
    }
    UpdateData(FALSE);
    return TRUE;
}

void CAuto::FillRealValueCombos() {
    // Every named entry: a name deleted on the "Static" page frees its slot in
    // the middle of the table, and the names after it are still stations.
    pages::ListStationNames({&m_comboA, &m_comboB});
    UpdateData(FALSE);
}

void CAuto::copyPosition(CComboBox& combo, bool alsoA) {
    UpdateData(TRUE);
    const int row = combo.GetCurSel();
    if (row >= 0) {
        CString name;
        combo.GetLBText(row, name);
        const int entry = FindRealValue(name.Left(63));
        if (entry >= 0) {
            m_latB = RealValueTable[entry].latitude;
            m_lonB = RealValueTable[entry].longitude;
            m_heightB = RealValueTable[entry].height;
            if (alsoA) {
                m_latA = m_latB;
                m_lonA = m_lonB;
                m_heightA = m_heightB;
            }
        }
        if (alsoA) m_comboB.SetCurSel(row);
    }
    UpdateData(FALSE);
}

void CAuto::OnSelectPositionA() { copyPosition(m_comboA, true); }
void CAuto::OnSelectPositionB() { copyPosition(m_comboB, false); }

void CAuto::OnAddLogFiles() {
    UpdateData(TRUE);
    pages::OpenLogFiles(this, "log", OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                        "LOG Files (*.log)|*.log|(*.LOG)|*.log|All Files (*.*)|*.*||", 8320, [this](const CString& path) {
                            AddLogFile(path);
                            return true;
                        });
}

void CAuto::AddLogFile(CString path) {
    if (m_fileCount >= kAutoTestMaxLogs) return;  // the list holds 128 logs
    m_lastPath = path.str();
    const std::string full = path.str();
    const std::string name = platform::fileName(full);
    // The test folder follows the log added last, with its final separator.
    m_folder = full.substr(0, full.size() - name.size()).c_str();
    m_filePaths[m_fileCount] = path;
    m_fileNames[m_fileCount] = name.c_str();
    CString id;
    id.Format("%d", m_fileCount + 1);
    const int row = m_fileList.InsertItem(m_fileCount, id);
    m_fileList.SetItemText(row, 1, name.c_str());
    m_fileList.SetItemText(row, 2, "Korvana");
    m_fileList.SetItemText(row, 3, path);
    ++m_fileCount;
    UpdateData(FALSE);
}

void CAuto::OnGoldenFile() {
    CFileDialog dialog(TRUE, "log", nullptr, OFN_HIDEREADONLY, "文本文件(*.log)|*.log|所有文件(*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK) return;
    m_goldenPath = dialog.GetPathName();
    UpdateData(FALSE);
}

void CAuto::OnProcess() {
    if (!m_autoRun) UpdateData(TRUE);
    // The worker gets its own copy of what it reads; the page's members change
    // only on this thread.
    auto job = std::make_unique<AutoJob>();
    job->folder = m_folder;
    job->autoRun = m_autoRun;
    job->runCopy = m_runCopy;
    for (std::size_t k = 0; k < std::size(kItems); ++k) job->ticked[k] = (this->*kItems[k].ticked) != 0;
    if (!m_autoRun && !m_folder.IsEmpty()) {
        // The page owns the configuration of its last run; the one before is
        // freed (no run is going on then: the buttons are disabled while one runs).
        ownedConfig_ = std::make_unique<CAutoTestConfig>();
        CAutoTestConfig* config = ownedConfig_.get();
        m_pConfig = config;
        config->m_folder = m_folder;
        config->m_runStatic = m_runStatic != 0;
        config->m_runContinue = m_runContinue != 0;
        config->m_runNoise = m_runNoise != 0;
        config->m_latA = m_latA;
        config->m_lonA = m_lonA;
        config->m_heightA = m_heightA;
        config->m_latB = m_latB;
        config->m_lonB = m_lonB;
        config->m_heightB = m_heightB;
        config->m_fileCount = m_fileCount;
        for (int i = 0; i < m_fileCount; ++i) {
            config->m_filePaths[i] = m_filePaths[i];
            config->m_fileNames[i] = m_fileNames[i];
        }
        config->m_goldenPath = m_goldenPath;
        job->config = std::make_unique<CAutoTestConfig>(*config);
    }
    {
        std::lock_guard<std::mutex> lock(handOver_);
        pendingJob_ = std::move(job);
    }
    AfxBeginThread(&CAuto::AutoTestThread, this);
}

UINT CAuto::AutoTestThread(LPVOID parameter) {
    auto* page = static_cast<CAuto*>(parameter);
    pages::RunUnderWay runUnderWay;
    std::unique_ptr<AutoJob> job;
    {
        std::lock_guard<std::mutex> lock(page->handOver_);
        job = std::move(page->pendingJob_);
    }
    if (!job) return 1;
    if (job->folder.IsEmpty()) {
        AfxMessageBox("请设置路径！");
        // An automatic run without a folder has nothing to do: it ends refused.
        if (job->autoRun) pages::RefuseUnattendedRun(pages::kRunRefused, "-AUTO needs \"-PATH <test folder>\"; nothing was run");
        return 1;
    }
    // The test folder is this run's until its copies have ended.
    pages::TestFolderLock folderLock;
    if (const std::string refusal = folderLock.take(job->folder.str()); !refusal.empty()) {
        if (job->autoRun) {
            pages::RefuseUnattendedRun(pages::kRunRefused, refusal);
        } else {
            AfxMessageBox(refusal.c_str());
        }
        return 1;
    }
    // The copies read the configuration: one that could not be saved whole
    // would run them on the earlier one.
    if (job->config && !job->config->Save()) {
        AfxMessageBox(("The test configuration could not be saved (" + job->config->SaveFailure() +
                       "); no test item was run.")
                          .c_str());
        return 1;
    }
    page->PostMessage(WM_USER + 5);
    std::vector<std::string> failed;
    int worst = pages::kRunDone;
    for (std::size_t k = 0; k < std::size(kItems); ++k) {
        if (!job->ticked[k]) continue;
        // A stopped run starts no more copies (the running one was ended).
        if (platform::StopRequested()) break;
        const AutoItem& item = kItems[k];
        page->PostMessage(item.message);
        int status = 0;
        {
            // The run reads no line of its own while its copy runs.
            const pages::OutsideProgramWait waiting;
            status = job->runCopy({item.word, "-PATH", job->folder.str()});
        }
        if (status != 0) {
            // Reported when the run is over; the next item still runs. A
            // copy that could not start lost its item.
            failed.push_back(std::string(item.name) +
                             (status < 0 ? " (could not start)" : " (exit status " + std::to_string(status) + ")"));
            worst = pages::WorseRunStatus(worst, status < 0 ? pages::kRunLost : status);
        }
    }
    runUnderWay.end();  // a stopped run ends the program here
    {
        std::lock_guard<std::mutex> lock(page->handOver_);
        page->finishedFailures_ = std::move(failed);
        page->finishedStatus_ = worst;
    }
    page->PostMessage(WM_USER + 4);
    return 0;
}

BOOL CAuto::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd) {
        switch (msg->message) {
            case WM_USER + 1:
            case WM_USER + 2:
            case WM_USER + 3: {
                UpdateData(TRUE);
                const AutoItem& item = kItems[msg->message - (WM_USER + 1)];
                SetDlgItemText(IDC_STATUS, (std::string("Status: Process ") + item.name + "......").c_str());
                UpdateData(FALSE);
                break;
            }
            case WM_USER + 4: {
                {
                    std::lock_guard<std::mutex> lock(handOver_);
                    m_failedItems = std::move(finishedFailures_);
                    finishedFailures_.clear();
                    m_lastRunStatus = finishedStatus_;
                }
                UpdateData(TRUE);
                EnableCtrl(IDC_ADD, TRUE);
                EnableCtrl(IDC_GOLDEN, TRUE);
                EnableCtrl(IDOK, TRUE);
                SetDlgItemText(IDC_STATUS, "Status: Finished");
                UpdateData(FALSE);
                if (!m_failedItems.empty()) {
                    std::string text = "These test items failed:";
                    for (const std::string& item : m_failedItems) text += "\n" + item;
                    AfxMessageBox(text.c_str());
                }
                if (m_autoRun) {
                    m_autoRun = false;
                    pages::EndUnattendedRun(m_lastRunStatus);
                }
                break;
            }
            case WM_USER + 5:
                UpdateData(TRUE);
                EnableCtrl(IDC_ADD, FALSE);
                EnableCtrl(IDC_GOLDEN, FALSE);
                EnableCtrl(IDOK, FALSE);
                UpdateData(FALSE);
                break;
            default:
                break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}
