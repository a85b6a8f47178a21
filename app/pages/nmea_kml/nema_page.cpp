#include "app/pages/nmea_kml/nema_page.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/pages/common/log_list.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/common/run_under_way.h"
#include "app/pages/nmea_kml/icon_pictures.h"
#include "app/pages/nmea_kml/kml_writers.h"
#include "app/pages/nmea_kml/mix_log.h"
#include "app/pages/nmea_kml/nmea_extract.h"
#include "app/resources/templates.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/placing_lock.h"
#include "platform/base/stop_request.h"
#include "platform/ui/user_dialogs.h"

const char* const Nema::kDataTypeRows[kNemaDataTypeCount] = {
    "GGA+RANGE", "OnlyGGA", "RTKPOS+RANGE", "MatchedPos+RANGE", "PSRPOS+RANGE", "BESTPOS+RANGE", "RTKPOS",
    "PSRPOS",    "BESTPOS", "MATCHEDPOS",   "DRPVA",            "PosT",         "INSPVA",        "INSPVAX",
    "INSPVAS",   "PPPPOS",  "BESTGNSSPOS",  "BESTNAV+RANGE",    "BESTNAV",      "SPPNAV+RANGE",  "SPPNAV",
};
const char* const Nema::kBoardTypeRows[kNemaBoardTypeCount] = {"Korvana", "Novatel", "Trimble", "SiNan",
                                                               "SiWeiTuXin"};
const char* const Nema::kPeriodRows[8] = {"1 hour",  "2 hours",  "3 hours",  "4 hours",
                                          "6 hours", "8 hours", "12 hours", "24 hours"};
const int Nema::kPeriodHours[8] = {1, 2, 3, 4, 6, 8, 12, 24};

using pages::CopyText;

namespace {

// The builder each NemaDataType is handed to.
struct DataTypeRow {
    bool withRange;
    const char* kindName;
    int trackKind;  // KmlTrackKind
    bool pageFrequency;
};
constexpr DataTypeRow kDispatch[kNemaDataTypeCount] = {
    {true, "GGA", 0, true},         {false, "GGA", 1, true},         {true, "RTKPOS", 2, false},
    {true, "MATCHEDPOS", 3, false}, {true, "PSRPOS", 4, false},      {true, "BESTPOS", 5, false},
    {false, "RTKPOS", 6, true},     {false, "PSRPOS", 7, true},      {false, "BESTPOS", 8, true},
    {false, "MATCHEDPOS", 9, true}, {false, "DRPVA", 10, true},      {false, "PosT", 11, true},
    {false, "INSPVA", 12, true},    {false, "INSPVAX", 13, true},    {false, "INSPVAS", 13, true},
    {false, "PPPPOS", 13, true},    {false, "BESTGNSSPOS", 13, true}, {true, "BESTNAV", 14, false},
    {false, "BESTNAV", 15, false},  {true, "SPPNAV", 16, false},     {false, "SPPNAV", 17, false},
};

CComboBox* Combo(CWnd* page, int id) { return &DlgControl<CComboBox>(page, id); }

}  // namespace

Nema::Nema(CWnd* parent) : CWizDialog(resources::IDD_NEMA, parent), m_kmlTools(nullptr) {
    for (int i = 0; i < kNemaEntries; ++i) m_logDir[i][0] = m_logName[i][0] = m_logNameExt[i][0] = m_logPath[i][0] = 0;
    m_batchFlag = 0;
}

Nema::~Nema() = default;

void Nema::DoDataExchange(CDataExchange* dx) {
    CWizDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILE_LIST, m_fileList);
}

BEGIN_MESSAGE_MAP(Nema, CWizDialog)
    ON_BN_CLICKED(IDC_OPEN, &Nema::OnOpen)
    ON_CBN_SELCHANGE(IDC_COLOR, &Nema::OnSelectColor)
    ON_CBN_SELCHANGE(IDC_DATA_TYPE, &Nema::OnSelectDataType)
    ON_BN_CLICKED(IDC_PROCESS, &Nema::OnProcess)
    ON_BN_CLICKED(IDC_DELETE_ONE, &Nema::OnDeleteOneItem)
    ON_BN_CLICKED(IDC_DELETE_ALL, &Nema::OnDeleteAllItems)
    ON_CBN_SELCHANGE(IDC_BOARD_TYPE, &Nema::OnSelectBoardType)
    ON_CBN_SELCHANGE(IDC_PERIOD, &Nema::OnSelectPeriod)
    ON_BN_CLICKED(IDC_SPLIT_BY_STRING, &Nema::OnByFixedString)
    ON_BN_CLICKED(IDC_SPLIT_BY_PERIOD, &Nema::OnByFixedTimePeriod)
END_MESSAGE_MAP()

CString Nema::controlText(int id) const {
    CString text;
    GetDlgItemText(id, text);
    return text;
}

BOOL Nema::OnInitDialog() {
    CWizDialog::OnInitDialog();
    m_current = 0;
    m_lineWidth = 2;
    m_startTime = 0;
    m_endTime = 1000000;
    m_splitKind = 0;
    m_splitPeriod = 3600;
    m_frequency = 0;
    m_fileCount = 0;
    m_kml = m_nema = m_gga = m_ggaE4 = m_ggaE5 = m_ggaE45 = m_split = 0;
    m_crc = m_nmeaCrc = 1;
    SetDlgItemText(IDC_LINE_WIDTH, "2");
    SetDlgItemText(IDC_FREQUENCY, "0");
    SetDlgItemText(IDC_FIXED_STRING, "[COM1]");
    CheckDlgButton(IDC_CRC, 1);
    CheckDlgButton(IDC_NMEA_CRC, 1);
    CheckDlgButton(IDC_KML, 1);

    CComboBox* color = Combo(this, IDC_COLOR);
    color->ResetContent();
    for (const nemakml::KmlColor& c : nemakml::kKmlColors) color->AddString(c.boxText);
    color->SetCurSel(0);
    pages::FillCombo(*Combo(this, IDC_DATA_TYPE), kDataTypeRows);
    pages::FillCombo(*Combo(this, IDC_BOARD_TYPE), kBoardTypeRows);
    pages::FillCombo(*Combo(this, IDC_PERIOD), kPeriodRows);

    for (int i = 0; i < kNemaEntries; ++i) {
        m_logDir[i][0] = m_logName[i][0] = m_logNameExt[i][0] = m_logPath[i][0] = 0;
        m_color[i] = 0;
        m_dataType[i] = 1;
        m_boardType[i] = 1;
    }
    pages::SetUpReportList(m_fileList, {{"ID", 25}, {"NAME", 80}, {"COLOR", 50},
                                        {"DADA TYPE", 90}, {"BOARD TYPE", 80}, {"FILE PATH", 220}});
    return TRUE;
}

// ---- the file list ----

bool Nema::AddLogFile(const CString& path) {
    const int n = m_fileCount;
    if (n >= kNemaMaxFiles) {
        MessageBox("Two Many Files had chosed! The Max file number is 16!");
        return false;
    }
    const pages::LogPath log = pages::SplitLogPath(path.str());
    if (log.full.size() >= sizeof m_workPath || log.extension.size() >= sizeof m_workExt ||
        (log.name + log.extension).size() >= sizeof m_logNameExt[0]) {
        MessageBox(pages::CannotListMessage(path).c_str());
        return false;
    }
    pages::KeepLastPath(log, m_workPath, m_workDrive, m_workDir, m_workName, m_workExt);
    pages::KeepLogRow(log, m_logPath[n], m_logDir[n], m_logName[n], m_logNameExt[n]);

    CString id;
    id.Format("%d", n + 1);
    m_fileList.InsertItem(n, id);
    m_fileList.SetItemText(n, 1, log.name.c_str());

    CComboBox* color = Combo(this, IDC_COLOR);
    if (n < 10) color->SetCurSel(n);
    else if (n <= 20) color->SetCurSel(n - 10);
    else color->SetCurSel(-1);
    OnSelectColor();
    m_fileList.SetItemText(n, 2, nemakml::kKmlColors[m_color[n]].boxText);
    OnSelectDataType();
    m_fileList.SetItemText(n, 3, kDataTypeRows[m_dataType[n] - 1]);
    OnSelectBoardType();
    m_fileList.SetItemText(n, 4, kBoardTypeRows[m_boardType[n] - 1]);
    m_fileList.SetItemText(n, 5, m_logDir[n]);
    SetDlgItemText(IDC_PATH, m_workPath);
    ++m_fileCount;
    UpdateData(FALSE);
    return true;
}

void Nema::OnOpen() {
    if (m_fileCount >= kNemaMaxFiles) {
        MessageBox("Two Many Files had chosed! The Max file number is 16!");
        return;
    }
    // A choice past the 99th file is refused once, with the message above.
    pages::OpenLogFiles(this, "log", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT,
                        "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||", 8320,
                        [this](const CString& path) { return AddLogFile(path); });
}

void Nema::OnSelectColor() {
    const int row = Combo(this, IDC_COLOR)->GetCurSel();
    const int code = row >= 0 && row < nemakml::kKmlColorCount ? row : 0;
    m_color[m_fileCount] = code;
    const int selected = pages::FirstSelectedRow(m_fileList);
    if (selected < 0 || selected >= kNemaEntries) return;
    m_color[selected] = code;
    m_fileList.SetItemText(selected, 2, nemakml::kKmlColors[code].boxText);
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void Nema::OnSelectDataType() {
    const int row = Combo(this, IDC_DATA_TYPE)->GetCurSel();
    const int code = row >= 0 && row < kNemaDataTypeCount ? row + 1 : 1;
    m_dataType[m_fileCount] = code;
    const int selected = pages::FirstSelectedRow(m_fileList);
    if (selected < 0 || selected >= kNemaEntries) return;
    m_dataType[selected] = code;
    m_fileList.SetItemText(selected, 3, kDataTypeRows[code - 1]);
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void Nema::OnSelectBoardType() {
    const int row = Combo(this, IDC_BOARD_TYPE)->GetCurSel();
    const int code = row >= 0 && row < kNemaBoardTypeCount ? row + 1 : 1;
    m_boardType[m_fileCount] = code;
    const int selected = pages::FirstSelectedRow(m_fileList);
    if (selected < 0 || selected >= kNemaEntries) return;
    m_boardType[selected] = code;
    m_fileList.SetItemText(selected, 4, kBoardTypeRows[code - 1]);
    UpdateData(FALSE);
}

void Nema::OnSelectPeriod() {
    const int row = Combo(this, IDC_PERIOD)->GetCurSel();
    m_splitPeriod = row >= 0 && row < 8 ? kPeriodHours[row] * 3600 : 21600;
    UpdateData(FALSE);
}

void Nema::OnByFixedString() {
    CheckDlgButton(IDC_SPLIT, 1);
    CheckDlgButton(IDC_SPLIT_BY_STRING, 1);
    CheckDlgButton(IDC_SPLIT_BY_PERIOD, 0);
    m_splitKind = 1;
}

void Nema::OnByFixedTimePeriod() {
    CheckDlgButton(IDC_SPLIT, 1);
    CheckDlgButton(IDC_SPLIT_BY_PERIOD, 1);
    CheckDlgButton(IDC_SPLIT_BY_STRING, 0);
    m_splitKind = 2;
}

void Nema::OnDeleteOneItem() {
    const int k = pages::RowToDelete(*this, m_fileList, m_fileCount, "Please Choose ASCII File Firstly!");
    if (k < 0) return;
    pages::DeleteListRow(m_fileList, k, m_fileCount);
    pages::MoveRowsUp(k, m_fileCount, m_logDir, m_logName, m_logNameExt, m_logPath, m_color, m_dataType, m_boardType);
    pages::EmptyTextRow(m_fileCount - 1, m_logDir, m_logName, m_logNameExt, m_logPath);
    --m_fileCount;
}

void Nema::OnDeleteAllItems() {
    m_fileList.DeleteAllItems();
    for (int i = 0; i < kNemaEntries; ++i)
        m_logDir[i][0] = m_logName[i][0] = m_logNameExt[i][0] = m_logPath[i][0] = 0;
    m_fileCount = 0;
    m_workPath[0] = 0;
    m_splitFolder[0] = 0;
    for (const int id : {IDC_COLOR, IDC_DATA_TYPE, IDC_BOARD_TYPE}) Combo(this, id)->SetCurSel(0);
}

// ---- "Process" ----

void Nema::finishRun(const char* message, const char* status) {
    if (message != nullptr) MessageBox(message);
    SetDlgItemText(IDC_STATUS, status);
    SetDlgItemText(IDC_PATH, "");
    OnDeleteAllItems();
}

void Nema::refuseRun(const char* message, int id) {
    MessageBox(message);
    SetDlgItemText(IDC_STATUS, "Status:Refused, nothing processed");
    if (CWnd* control = id != 0 ? GetDlgItem(id) : nullptr) control->SetFocus();
}

void Nema::OnProcess() {
    m_lastRunFailures = -1;
    SetDlgItemText(IDC_STATUS, "Status:Processing");
    UpdateData(TRUE);
    UpdateData(FALSE);

    // A time is a whole number from 0 to 1000000, as the batch modes read
    // whole numbers ("12abc" and "nan" are none).
    const struct {
        int id;
        const char* refusal;
        int* member;
    } times[] = {{IDC_START_TIME, "Please check the start time", &m_startTime},
                 {IDC_END_TIME, "Please check the end time", &m_endTime}};
    for (const auto& t : times) {
        const CString text = controlText(t.id);
        if (text.IsEmpty()) continue;
        const auto read = pages::ReadWholeNumberField("", text.str(), 0, 1000000, "time");
        if (!read.ok()) {
            refuseRun(t.refusal, t.id);
            return;
        }
        *t.member = read.value;
    }
    struct Switch {
        int id;
        int* member;
    };
    const Switch switches[] = {{IDC_SPLIT, &m_split}, {IDC_KML, &m_kml},     {IDC_CRC, &m_crc},
                               {IDC_NMEA_CRC, &m_nmeaCrc}, {IDC_NEMA, &m_nema}, {IDC_GGA, &m_gga},
                               {IDC_GGA_E4, &m_ggaE4},  {IDC_GGA_E5, &m_ggaE5}, {IDC_GGA_E45, &m_ggaE45}};
    for (const Switch& s : switches) *s.member = IsDlgButtonChecked(s.id) ? 1 : 0;
    if (IsDlgButtonChecked(IDC_SPLIT_BY_STRING)) m_splitKind = 1;
    else if (IsDlgButtonChecked(IDC_SPLIT_BY_PERIOD)) m_splitKind = 2;

    if (m_kml == 0 && m_nema == 0 && m_gga == 0 && m_ggaE4 == 0 && m_ggaE5 == 0 && m_ggaE45 == 0 && m_split == 0) {
        if (m_batchFlag != 0) {
            MessageBox("Please Set Processing KML Or NEMA Data Or Split File!");
            return;
        }
        finishRun("Please Set Processing KML Or NEMA Data Or Split File!");
        return;
    }
    if (m_kml != 0) runKmlJob();
    else runGetDataJob();
}

void Nema::runKmlJob() {
    // Whole numbers as the "kml" batch mode reads them: a track's line is at
    // least one pixel wide; a frequency of 0 keeps every epoch.
    const struct {
        int id;
        const char* field;
        int low;
        int* member;
        const char* what;
    } numbers[] = {{IDC_LINE_WIDTH, "LineWidth", 1, &m_lineWidth, "line width"},
                   {IDC_FREQUENCY, "Frequency(Hz)", std::numeric_limits<int>::min(), &m_frequency, "frequency"}};
    for (const auto& n : numbers) {
        const auto read = pages::ReadWholeNumberField(n.field, controlText(n.id).str(), n.low,
                                                      std::numeric_limits<int>::max(), n.what);
        if (!read.ok()) {
            refuseRun(read.refusal.c_str(), n.id);
            return;
        }
        *n.member = read.value;
    }
    const std::string iconSource = platform::joinPath(platform::currentFolder(), "KML");
    // SIGTERM or SIGINT (or the window's close) stops the job after the line
    // it is reading; the program then ends with kStoppedRunStatus below.
    pages::RunUnderWay runUnderWay;
    // A wait for another run that places a pair in the same folder is told
    // after what the status says the run does, until the wait is over; in
    // the window the page waits in the window's thread, which keeps painting
    // the status and taking the close meanwhile.
    CString statusBeforeWait;
    const platform::LockWaitTeller tellLockWaits([this, &statusBeforeWait](const std::string& words) {
        if (words.empty()) {
            SetDlgItemText(IDC_STATUS, statusBeforeWait);
            return;
        }
        statusBeforeWait = controlText(IDC_STATUS);
        SetDlgItemText(IDC_STATUS, (statusBeforeWait.str() + " " + words).c_str());
    });
    int failures = 0;
    // A loss that came with a log whose track was made (its icon pictures).
    bool lostBesideTracks = false;
    m_lastRunLosses = pages::RunStatus();
    int i = 0;
    for (; i < m_fileCount && !platform::StopRequested(); ++i) {
        m_current = i;
        const std::size_t lossesBefore = m_lastRunLosses.losses().size();
        // The icon pictures beside the log; a track is written without them
        // too when there are none, but pictures that are there and cannot be
        // copied are files the run was to make.
        // A copy an earlier run made stays when it is the same, and is
        // replaced otherwise: it never stops a later run.
        const std::string iconCopy = std::string(m_logDir[i]) + "KorvanaKML";
        if (platform::folderExists(iconSource)) {
            const std::string text = nemakml::CopyIconPictures(iconSource, iconCopy);
            if (!text.empty()) {
                m_lastRunLosses.Lost(text);
                if (m_batchFlag == 0) MessageBox(text.c_str());
            }
        }
        CString status;
        status.Format("Status: Generate KML File of  the %d File...", i + 1);
        SetDlgItemText(IDC_STATUS, status);
        const int type = m_dataType[i];
        if (type < 1 || type > kNemaDataTypeCount) continue;
        const DataTypeRow& row = kDispatch[type - 1];
        nemakml::MixLogJob job;
        job.logPath = m_logPath[i];
        job.kindName = row.kindName;
        job.color = m_color[i];
        job.trackKind = row.trackKind;
        job.lineWidth = m_lineWidth;
        job.boardType = m_boardType[i];
        job.crcCheck = m_crc;
        job.nmeaCrcCheck = m_nmeaCrc;
        job.frequency = row.pageFrequency ? m_frequency : 0;
        job.colorNames = m_kmlTools.m_colorNames;
        job.stop = &platform::StopFlag();
        std::vector<std::string> losses;
        job.losses = &losses;
        const int result = row.withRange ? nemakml::BuildMixLogWithRange(job) : nemakml::BuildMixLog(job);
        // A log not read whole, a file that could not be made or written: each named.
        if (result == nemakml::kMixLogStopped) {
            for (const std::string& loss : losses) m_lastRunLosses.Lost(loss);
            break;
        }
        // A log without a position of its kind makes no track, rather than
        // one at latitude 0, longitude 0; a mix log and track of an earlier
        // run stay as they were.
        if (result == nemakml::kMixLogNoPosition)
            losses.push_back(std::string("The log ") + m_logPath[i] + " holds no " + row.kindName +
                             " position: no KML track was made of it");
        // A log that could not be read is named with the reason, as every mode names it;
        // a job that named what it lost read its log (which may have gone since with its folder).
        if (result != 1 && result != nemakml::kMixLogNoPosition && result != nemakml::kMixLogLost &&
            losses.empty() && !pages::LogReadProblem(m_logPath[i]).empty())
            losses.push_back(pages::CannotReadLogText(m_logPath[i]));
        for (const std::string& loss : losses) m_lastRunLosses.Lost(loss);
        if (result != 1) {
            ++failures;
            // The person at the window hears why, in the words the batch
            // mode writes on standard error after its run.
            std::string text = std::string("Fail To Process ") + m_logPath[i];
            if (m_batchFlag == 0)
                for (const std::string& loss : losses) text += "\n" + loss;
            MessageBox(text.c_str());
            continue;
        }
        if (m_lastRunLosses.losses().size() != lossesBefore) lostBesideTracks = true;
        status.Format("Status: Generate KML File of the %d File Finished!", i + 1);
        SetDlgItemText(IDC_STATUS, status);
    }
    m_lastRunFailures = failures;
    // Every log was taken to its end (a stop breaks off before): a stop from
    // here on cut nothing, and is not told as if it had.
    if (i == m_fileCount) runUnderWay.done();
    // Intermediate files and the job's own mix log and track removed: a stopped job ends the program here.
    runUnderWay.end();
    // A batch run ends here; the batch mode ends the process from the outcome.
    if (m_batchFlag != 0) return;
    if (failures == 0 && !m_lastRunLosses.lost()) {
        finishRun("Generate KML File Successfully!");
        return;
    }
    // Success is told only when every log went through: the person who
    // clicked hears what the batch mode's status tells its caller.
    std::string outcome;
    if (failures > 0) {
        outcome = std::to_string(failures) + " of " + std::to_string(m_fileCount) + " logs failed";
        if (lostBesideTracks) outcome += " and something else was lost";
    } else {
        outcome = "every track was made, but something was lost";
    }
    finishRun(("Generate KML File finished: " + outcome + "; see the messages before").c_str(),
              ("Status:Finished: " + outcome).c_str());
}

void Nema::runGetDataJob() {
    std::string fixed;
    if (m_split != 0) {
        if (m_splitKind == 0) {
            refuseRun("Please select split type!", 0);
            return;
        }
        if (m_splitKind == 1) {
            fixed = controlText(IDC_FIXED_STRING).str();
            if (fixed.empty()) {
                refuseRun("Please Make Sure The Fixed String!", IDC_FIXED_STRING);
                return;
            }
            if (fixed == " " || fixed == "," || fixed == ";") {
                refuseRun("It does not support symbol, you should input one string!", IDC_FIXED_STRING);
                return;
            }
        }
    }
    // SIGTERM, SIGINT or SIGHUP (or the window's close) stops the run after
    // the line it is reading, also while its failure box is up; what it was
    // writing is not put in place, and the program ends with
    // kStoppedRunStatus when the run ends below.
    pages::RunUnderWay runUnderWay;
    const std::atomic<bool>* stop = &platform::StopFlag();
    bool stopped = false;
    if (m_split != 0) {
        for (int i = 0; i < m_fileCount && !(stopped = platform::StopRequested()); ++i) {
            std::string why;
            const int result = m_splitKind == 1 ? nemakml::SplitByFixedString(m_logPath[i], fixed, &why, stop)
                                                : nemakml::SplitByFixedPeriod(m_logPath[i], m_splitPeriod, &why, stop);
            if (result == nemakml::kExtractStopped) {
                stopped = true;
                break;
            }
            if (result != 1) {
                failGetDataRun(CString("Fail To Process ") + m_logPath[i], why);
                return;
            }
        }
    }
    struct Extraction {
        int* wanted;
        bool nmea;
        nemakml::GgaFilter filter;
    };
    const Extraction steps[] = {
        {&m_nema, true, nemakml::GgaFilter::All},     {&m_gga, false, nemakml::GgaFilter::All},
        {&m_ggaE4, false, nemakml::GgaFilter::Fixed}, {&m_ggaE5, false, nemakml::GgaFilter::Float},
        {&m_ggaE45, false, nemakml::GgaFilter::Rtk},
    };
    for (const Extraction& step : steps) {
        if (stopped || *step.wanted == 0) continue;
        for (int i = 0; i < m_fileCount && !(stopped = platform::StopRequested()); ++i) {
            long long line = 0;
            int result = 0;
            std::string why;
            if (step.nmea) {
                result = nemakml::ExtractNmeaLog(m_logPath[i], &why, stop);
                line = result;
            } else {
                result = nemakml::ExtractGgaSentences(m_logPath[i], m_startTime, m_endTime, step.filter, m_nmeaCrc,
                                                      line, &why, stop);
            }
            if (result == nemakml::kExtractStopped) {
                stopped = true;
                break;
            }
            if (result != 1) {
                CString text;
                text.Format("Fail To Process %sOn The Line%lld", m_logPath[i], line);
                failGetDataRun(text, why);
                return;
            }
        }
    }
    if (stopped) {
        // The run ends the program here; the list stays as it was.
        m_lastRunFailures = 1;
        SetDlgItemText(IDC_STATUS, "Status:Stopped");
        return;
    }
    // Every step took every log to its end: a stop from here on cut nothing.
    runUnderWay.done();
    runUnderWay.end();
    m_lastRunFailures = 0;
    finishRun("Get Data Successfully!");
}

void Nema::failGetDataRun(const CString& failure, const std::string& why) {
    // The list stays for another try; the status says the run is over and why.
    m_lastRunFailures = 1;
    MessageBox(why.empty() ? failure.GetString() : (failure.str() + "\n" + why).c_str());
    SetDlgItemText(IDC_STATUS, ("Status:Failed: " + (why.empty() ? failure.str() : why)).c_str());
}
