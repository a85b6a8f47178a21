#include "app/shell/auto_test_config.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"

namespace {

// Positions whose three values are all this close to zero are not written.
constexpr double kZeroPosition = 1e-6;

struct ModeRow {
    const char* word;
    bool CAutoTestConfig::*flag;
};
// The lines of "mode.ini", in file order.
constexpr ModeRow kModes[] = {
    {"Static", &CAutoTestConfig::m_runStatic},     {"Dynamic", &CAutoTestConfig::m_runDynamic},
    {"Noise", &CAutoTestConfig::m_runNoise},       {"Initial", &CAutoTestConfig::m_runInitial},
    {"Continue", &CAutoTestConfig::m_runContinue}, {"Nmea", &CAutoTestConfig::m_runNmea},
    {"RangePlot", &CAutoTestConfig::m_runRangePlot},
};

// The lines of a configuration file read whole, each line whole however
// long (a name is never cut into two entries). The UTF-8 byte-order mark
// that Windows editors put at the start of a file is read as nothing, so the
// first line is read as the same text without it.
class LineReader {
public:
    explicit LineReader(const std::string& text) : text_(text) {}
    // The next line without its final line feed and a carriage return just
    // before it; false at the end of the file.
    bool next(std::string& line) {
        if (at_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos) end = text_.size();
        line.assign(text_, at_, end - at_);
        at_ = end + 1;
        if (first_ && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first_ = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    bool first_ = true;
};

bool positionWritten(double a, double b, double c) {
    return std::fabs(a) > kZeroPosition || std::fabs(b) > kZeroPosition || std::fabs(c) > kZeroPosition;
}

}  // namespace

CAutoTestConfig::CAutoTestConfig(CString folder) {
    if (!folder.IsEmpty()) {
        m_folder = folder;
        Load(folder);
    }
}

CAutoTestConfig::CAutoTestConfig(const AutoTestConfigRecord& record)
    : m_folder(record.folder),
      m_latA(record.latA), m_lonA(record.lonA), m_heightA(record.heightA),
      m_latB(record.latB), m_lonB(record.lonB), m_heightB(record.heightB),
      m_fileCount(record.fileCount < 0 ? 0 : (record.fileCount < kAutoTestMaxLogs ? record.fileCount : kAutoTestMaxLogs)),
      m_goldenPath(record.goldenPath), m_goldenName(record.goldenName),
      m_runStatic(record.runStatic), m_runDynamic(record.runDynamic), m_runNoise(record.runNoise),
      m_runInitial(record.runInitial), m_runContinue(record.runContinue), m_runNmea(record.runNmea),
      m_runRangePlot(record.runRangePlot) {
    for (int i = 0; i < kAutoTestMaxLogs; ++i) {
        m_fileNames[i] = record.fileNames[i];
        m_filePaths[i] = record.filePaths[i];
    }
    const bool listWritten = m_fileCount > 0 && !m_filePaths[0].IsEmpty();
    if (!Save()) return;
    // Reading appends to the list: when the file holds the list, start it
    // afresh, or every name would be listed twice.
    if (listWritten) {
        m_fileCount = 0;
        for (CString& name : m_fileNames) name.Empty();
        if (!m_goldenPath.IsEmpty()) m_goldenName.Empty();
    }
    Load(m_folder);
    m_latA = record.latA, m_lonA = record.lonA, m_heightA = record.heightA;
    m_latB = record.latB, m_lonB = record.lonB, m_heightB = record.heightB;
}

CString CAutoTestConfig::ConfigFolder(const CString& folder) {
    return CString(platform::joinPath(folder.str(), "AutoTestConfig"));
}

BOOL CAutoTestConfig::Save() { return Save(m_folder); }

// The three files are what an automatic run reads as one configuration: a
// list of one save with the modes of another would run the wrong work. They
// are written whole beside their places and put there together (through a
// link, keeping each file's protection), or the earlier three stay.
BOOL CAutoTestConfig::Save(CString folder) {
    m_saveFailure.clear();
    if (folder.IsEmpty()) return FALSE;
    const std::string config = ConfigFolder(folder).str();
    if (!platform::createFolder(config))
        m_saveFailure = "cannot create the folder " + config + ": " + platform::readErrorWords(errno);
    const CString paths[] = {CString(platform::joinPath(config, "filelist.ini")),
                             CString(platform::joinPath(config, "realvalue.ini")),
                             CString(platform::joinPath(config, "mode.ini"))};
    platform::FileWrittenWhole fileList(paths[0].str());
    platform::FileWrittenWhole realValue(paths[1].str());
    platform::FileWrittenWhole mode(paths[2].str());
    platform::FileWrittenWhole* const wholes[] = {&fileList, &realValue, &mode};
    std::FILE* files[3] = {};
    for (int i = 0; i < 3; ++i) {
        files[i] = wholes[i]->open("w");
        if (files[i] == nullptr) NoteWriteFailure(paths[i], wholes[i]->failureWords());
    }
    // One file that cannot be written: none of the three is replaced (what
    // of the others' could not be removed, in an append-only folder, is named).
    const std::vector<platform::FileWrittenWhole*> group = {&fileList, &realValue, &mode};
    if (!m_saveFailure.empty()) {
        for (platform::FileWrittenWhole* whole : wholes) whole->discard();
        platform::noteLeftBehind(platform::groupLeftBehind(group));
        return FALSE;
    }
    PrintFileList(files[0]);
    PrintRealValue(files[1]);
    PrintMode(files[2]);
    const int failed = platform::commitTogether(group, config);
    // A private file that could not be removed (an append-only folder) is
    // named whether the three went in or not; a save in place is no failure
    // for it.
    platform::noteLeftBehind(platform::groupLeftBehind(group));
    if (failed >= 0) {
        // The file that failed, why, and every other file of the three that
        // does not hold what it held.
        NoteWriteFailure(paths[failed], platform::groupFailureWords(group, failed));
        return FALSE;
    }
    return TRUE;
}

void CAutoTestConfig::NoteWriteFailure(const CString& path, const std::string& words) {
    if (m_saveFailure.empty()) m_saveFailure = "cannot write " + path.str() + ": " + words;
}

bool CAutoTestConfig::PrintFileList(std::FILE* file) const {
    // No list: the file is written empty, as it always was.
    if (m_fileCount <= 0 || m_filePaths[0].IsEmpty()) return false;
    const int count = m_fileCount < kAutoTestMaxLogs ? m_fileCount : kAutoTestMaxLogs;
    std::fprintf(file, "FileList:%d\r\n", count);
    for (int i = 0; i < count; ++i) std::fprintf(file, "%s\r\n", platform::fileName(m_filePaths[i].str()).c_str());
    std::fprintf(file, "\r\n");
    if (!m_goldenPath.IsEmpty()) {
        std::fprintf(file, "GoldenFile:\r\n");
        std::fprintf(file, "%s\r\n", platform::fileName(m_goldenPath.str()).c_str());
    }
    return true;
}

void CAutoTestConfig::PrintRealValue(std::FILE* file) const {
    if (positionWritten(m_latA, m_lonA, m_heightA))
        std::fprintf(file, "%.10f,%.10f,%.10f\r\n", m_latA, m_lonA, m_heightA);
    if (positionWritten(m_latB, m_lonB, m_heightB))
        std::fprintf(file, "%.10f,%.10f,%.10f\r\n", m_latB, m_lonB, m_heightB);
}

void CAutoTestConfig::PrintMode(std::FILE* file) const {
    for (const ModeRow& row : kModes) std::fprintf(file, "%s,%d\r\n", row.word, (this->*row.flag) ? 1 : 0);
}

// Each file alone is written whole beside its place and put there (through a
// link, keeping the file's protection), or the earlier one stays.
BOOL CAutoTestConfig::WriteFileList(CString path) {
    platform::FileWrittenWhole whole(path.str());
    std::FILE* file = whole.open("w");
    if (!file) {
        platform::noteLeftBehind(whole.leftBehind());
        NoteWriteFailure(path, whole.failureWords());
        return FALSE;
    }
    if (!PrintFileList(file)) {
        Committed(whole, path);
        return FALSE;
    }
    return Committed(whole, path);
}

BOOL CAutoTestConfig::WriteRealValue(CString path) {
    platform::FileWrittenWhole whole(path.str());
    std::FILE* file = whole.open("w");
    if (!file) {
        platform::noteLeftBehind(whole.leftBehind());
        NoteWriteFailure(path, whole.failureWords());
        return FALSE;
    }
    PrintRealValue(file);
    return Committed(whole, path);
}

BOOL CAutoTestConfig::WriteMode(CString path) {
    platform::FileWrittenWhole whole(path.str());
    std::FILE* file = whole.open("w");
    if (!file) {
        platform::noteLeftBehind(whole.leftBehind());
        NoteWriteFailure(path, whole.failureWords());
        return FALSE;
    }
    PrintMode(file);
    return Committed(whole, path);
}

BOOL CAutoTestConfig::Committed(platform::FileWrittenWhole& whole, const CString& path) {
    const bool placed = whole.commit();
    // What could not be removed (an append-only folder) is named either way.
    platform::noteLeftBehind(whole.leftBehind());
    if (placed) return TRUE;
    NoteWriteFailure(path, whole.failureWords());
    return FALSE;
}

bool CAutoTestConfig::ReadWhole(const CString& path, std::string& text) {
    const platform::WholeText read = platform::readWholeText(path.str());
    if (!read.opened) return false;
    if (read.end != platform::ReadEnd::Whole) {
        // Nothing of a part is taken: the run would do a part of its work as if it were all.
        if (m_readLoss.empty()) m_readLoss = platform::readLossText("auto-test configuration", path.str(), read.end, read.error);
        return false;
    }
    // As a text-mode stream reads it: CR LF is a line feed.
    text = platform::fromTextModeBytes(read.bytes);
    return true;
}

void CAutoTestConfig::Load(CString folder) {
    m_readLoss.clear();
    const std::string config = ConfigFolder(folder).str();
    if (!ReadFileList(CString(platform::joinPath(config, "filelist.ini")))) return;
    if (!ReadMode(CString(platform::joinPath(config, "mode.ini")))) return;
    ReadRealValue(CString(platform::joinPath(config, "realvalue.ini")));
}

BOOL CAutoTestConfig::ReadFileList(CString path) {
    std::string text;
    if (!ReadWhole(path, text)) return FALSE;
    LineReader reader(text);
    std::string line;
    while (reader.next(line)) {
        if (line.compare(0, 8, "FileList") == 0) {
            int announced = 0;
            if (std::sscanf(line.c_str(), "%*[^:]:%d", &announced) != 1) continue;
            for (int i = 0; i < announced; ++i) {
                if (!reader.next(line)) break;
                if (m_fileCount < kAutoTestMaxLogs) m_fileNames[m_fileCount++] = line.c_str();
            }
        } else if (line.compare(0, 10, "GoldenFile") == 0) {
            if (reader.next(line)) m_goldenName = line.c_str();
        }
    }
    return TRUE;
}

BOOL CAutoTestConfig::ReadMode(CString path) {
    std::string text;
    if (!ReadWhole(path, text)) return FALSE;
    LineReader reader(text);
    std::string line;
    while (reader.next(line)) {
        std::string word(line.size() + 1, '\0');
        int value = 0;
        if (std::sscanf(line.c_str(), "%[^,],%d", word.data(), &value) != 2 || value != 1) continue;
        for (const ModeRow& row : kModes)
            if (std::strcmp(word.c_str(), row.word) == 0) this->*row.flag = true;
    }
    return TRUE;
}

BOOL CAutoTestConfig::ReadRealValue(CString path) {
    std::string text;
    if (!ReadWhole(path, text)) return FALSE;
    LineReader reader(text);
    std::string line;
    BOOL ok = FALSE;
    if (reader.next(line) && std::sscanf(line.c_str(), "%lf,%lf,%lf", &m_latA, &m_lonA, &m_heightA) == 3 &&
        reader.next(line) && std::sscanf(line.c_str(), "%lf,%lf,%lf", &m_latB, &m_lonB, &m_heightB) == 3)
        ok = TRUE;
    return ok;
}
