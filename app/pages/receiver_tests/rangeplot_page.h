// The "RangePlot" tab page (CCN0CompareDlg, template resources::IDD_RANGEPLOT):
// lists receiver observation logs with a data type and board type each and
// turns them into per-satellite series files and epoch summaries for the
// outside range plotters. Single mode: every listed log by itself; compare
// mode: every log against a reference log of its own; ref mode (batch only):
// the log's series as ".rf" files in a "REF" folder beside it, no plot.
// "Process" (StartProcessing) copies the entries for a worker thread
// (RangePlotThread), which runs rangeplot::RunRangePlot and posts
// WM_USER + 1 when it is over; the page then resets itself.
//
// Started by the main dialog's "rangeplot" batch mode (m_batchFlag), the
// worker ends the process when the run is over: 0 when every entry was read
// and plotted, kRangeExitRefused when the page refused (no input path, a log
// that cannot be opened), kRangeExitPlotterMissing when the series files
// were written but a plotter was not there, kRangeExitIncomplete when a
// folder or file could not be made (each named on standard error).
//
// Ownership: the page owns its entry arrays and the series writer (its
// buffers are allocated at the first run and kept for the life of the page).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/pages/receiver_tests/rangeplot_run.h"
#include "app/shell/file_util.h"
#include "platform/ui/controls.h"
#include "widgets/wiz_dialog.h"

// Entries the page lists.
constexpr int kRangeMaxEntries = 1000;
// The L2C mask of board class 0 until another is typed.
constexpr const char* kDefaultL2cMaskText = "0x75814971";

// End statuses of batch runs of the page.
constexpr int kRangeExitRefused = 1;
constexpr int kRangeExitPlotterMissing = 4;
constexpr int kRangeExitIncomplete = 5;

// The page's run kind (rangeplot::kModeSingle, kModeCompare, kModeRef).
extern std::atomic<int> RangePlotMode;

class CCN0CompareDlg : public CWizDialog {
public:
    explicit CCN0CompareDlg(CWnd* parent = nullptr);
    ~CCN0CompareDlg() override;

    enum : int {
        IDC_PROCESS = 1, IDC_SOURCE_PATH = 1002, IDC_REF_PATH = 1003, IDC_SAVE_FOLDER = 1006, IDC_STATUS = 1013,
        IDC_SAVE = 1040, IDC_CLEAR = 1046, IDC_ADD_SOURCE = 1087, IDC_ADD_REFERENCE = 1088, IDC_SINGLE = 1213,
        IDC_REF_DATA_TYPE = 1233, IDC_SIMPLIFY = 1308, IDC_SOURCE_DATA_TYPE = 1338, IDC_SOURCE_BOARD_TYPE = 1340,
        IDC_REF_BOARD_TYPE = 1341, IDC_PROGRESS = 1358, IDC_COMPARE = 1359, IDC_SOURCE_L2C = 1360,
        IDC_REF_L2C = 1361, IDC_RESULT_LIST = 1369,
    };

    CProgressCtrl m_progress;
    CString m_refPathText;
    CString m_sourcePathText;
    CString m_saveFolder;
    CString m_sourceMaskText;
    CString m_refMaskText;
    CString m_sourceName[kRangeMaxEntries];
    CString m_sourcePath[kRangeMaxEntries];
    int m_sourceDataType[kRangeMaxEntries] = {};
    int m_sourceBoardType[kRangeMaxEntries] = {};
    CString m_sourceMask[kRangeMaxEntries];
    CString m_refName[kRangeMaxEntries];
    CString m_refPath[kRangeMaxEntries];
    int m_refDataType[kRangeMaxEntries] = {};
    int m_refBoardType[kRangeMaxEntries] = {};
    CString m_refMask[kRangeMaxEntries];
    int m_entryCount = 0;
    int m_presetEntryCount = 0;
    int m_refCount = 0;
    CString m_outFolder;
    CFileUtil m_fileUtil;
    char m_timeText[20] = {};
    int m_batchFlag = 0;
    int UseRefFolder = 0;
    CListCtrl m_resultList;

    // Page state of the add operations.
    int m_addIndex = 0;
    int m_awaitingReference = 0;
    int m_sourceDataTypeSelection = 0;
    int m_refDataTypeSelection = 0;
    int m_sourceBoardClass = 0;
    int m_refBoardClass = 0;
    CString m_workFolder;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // "Process" and the batch mode.
    virtual void StartProcessing();

    void ResetPage();
    static UINT RangePlotThread(LPVOID parameter);

    afx_msg void OnBnClickedSingle();
    afx_msg void OnBnClickedCompare();
    afx_msg void OnAddSourceFile();
    afx_msg void OnAddReferenceFile();
    afx_msg void OnSave();
    afx_msg void OnClear();
    afx_msg void OnSourceDataTypeChosen();
    afx_msg void OnRefDataTypeChosen();
    afx_msg void OnSourceBoardTypeChosen();
    afx_msg void OnRefBoardTypeChosen();
    afx_msg void OnSourceDataTypeChange();
    afx_msg void OnRefDataTypeChange();
    afx_msg void OnSourceBoardTypeChange();
    afx_msg void OnRefBoardTypeChange();
    afx_msg void OnDblclkResultList(NMHDR* header, LRESULT* result);

    // The end status of the last run (0 or one of the statuses above).
    int m_lastRunStatus = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void newTimeText();
    void clearEntries();
    // The name an entry shows for a data-type row ("_H", "_BR").
    static CString NameWithSuffix(const CString& name, int dataType);
    rangeplot::RangeRunSettings runSettings();
    void endBatchRun(int status);

    std::unique_ptr<rangeplot::RangeSeriesWriter> writer_;
    std::mutex runMutex_;  // guards the settings handed to the worker and its result
    rangeplot::RangeRunSettings pendingRun_;
    rangeplot::RangeRunResult lastRun_;
};
