// The "INS" tab page (PVTProcess, template resources::IDD_INS): compares the
// raw IMU records of a receiver's log with those of a reference log. "Process"
// filters every valid RAWIMUXA record of both logs into "SrcRawimux.txt" and
// "RefRawimux.txt" in a new run folder, writes "VelkarisPlot.bat", copies the
// outside comparison program "EXE/Velkaris.exe" of the working folder into
// the run folder, runs it and waits for it, all on the user-interface thread.
// The filtering and the batch text live in ins_run.h.
//
// Ownership: the page owns the four streams it opens; a run closes them.
#pragma once

#include <cstdio>
#include <string>

#include "app/shell/file_util.h"
#include "widgets/wiz_dialog.h"

class PVTProcess : public CWizDialog {
public:
    explicit PVTProcess(CWnd* parent = nullptr);
    ~PVTProcess() override;

    enum : int {
        IDC_PROCESS = 1004, IDC_OPEN_SOURCE = 1378, IDC_OPEN_REFERENCE = 1379, IDC_SOURCE_PATH = 1380,
        IDC_REFERENCE_PATH = 1381, IDC_OUTPUT_FOLDER = 1382, IDC_SAVE = 1383, IDC_CONFIG_TEXT = 1384,
        IDC_OPEN_CONFIG = 1385,
    };

    char m_sourceDrive[3] = {};
    std::string m_sourceFolderPart;
    std::string m_sourceName;
    char m_sourceExt[10] = {};
    std::FILE* m_sourceStream = nullptr;
    std::FILE* m_referenceStream = nullptr;
    std::string m_sourcePathCopy;
    std::string m_referencePathCopy;
    std::FILE* m_sourceRowStream = nullptr;
    std::FILE* m_referenceRowStream = nullptr;
    std::string m_sourceRowPath;
    std::string m_referenceRowPath;
    CString m_sourcePath;
    CString m_referencePath;
    CString m_outputFolder;
    CString m_configText;

    BOOL OnInitDialog() override;

    // Copies every valid RAWIMUXA record of `input` as a raw IMU row into `output`.
    void FilterRawImuLines(std::FILE* input, std::FILE* output);
    // Empties the three paths, enables "Process" and shows the members.
    void ResetInputs();

    afx_msg void OnBnClickedOpenSource();
    afx_msg void OnBnClickedOpenReference();
    afx_msg void OnBnClickedProcess();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    void closeStreams();
};
