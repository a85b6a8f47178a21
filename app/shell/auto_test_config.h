// CAutoTestConfig: what an automatic test run processes - the test folder,
// the logs, an optional golden log, two reference positions and the mode
// flags of the pages. The "AUTO" page saves it as three text files in
// folder/AutoTestConfig ("filelist.ini", "mode.ini", "realvalue.ini"); each
// copy of the program it starts reads them back, so these files are the
// channel between the two processes. Their lines end on disk in CR CR LF
// (the formats end in "\r\n" and the files are written in text mode).
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/cstring.h"

namespace platform {
class FileWrittenWhole;
}

constexpr int kAutoTestMaxLogs = 128;

// The values of a configuration as a plain record, field for field.
struct AutoTestConfigRecord {
    CString folder;
    double latA = 0, lonA = 0, heightA = 0;
    double latB = 0, lonB = 0, heightB = 0;
    int fileCount = 0;
    CString fileNames[kAutoTestMaxLogs];
    CString filePaths[kAutoTestMaxLogs];
    CString goldenPath;
    CString goldenName;
    bool runStatic = false, runDynamic = false, runNoise = false, runInitial = false, runContinue = false,
         runNmea = false, runRangePlot = false;
};

class CAutoTestConfig {
public:
    CAutoTestConfig() = default;
    // A fresh configuration; when the folder is not empty it is kept and the
    // configuration is loaded from it.
    explicit CAutoTestConfig(CString folder);
    // Every value of the record, then saved and read back: the names and the
    // golden name become those the files hold (taken from the paths). The
    // positions stay the record's (a zero position A is not written, so the
    // file could hand B back as A). Nothing is read when the record has no
    // folder or a file could not be saved.
    explicit CAutoTestConfig(const AutoTestConfigRecord& record);

    // FALSE when m_folder is empty; otherwise creates folder/AutoTestConfig
    // and writes the three files, put in place together: FALSE when one of
    // them could not be written: then none of the three is replaced and the
    // earlier three stay, and SaveFailure() names the file and why (and any
    // of the three whose earlier text could not be put back, with where it
    // lies).
    BOOL Save();
    BOOL Save(CString folder);
    BOOL WriteFileList(CString path);
    BOOL WriteRealValue(CString path);
    BOOL WriteMode(CString path);
    // Reads "filelist.ini", then (only when that worked) "mode.ini", then
    // (only when that worked) "realvalue.ini"; failures leave fresh values.
    // Each file is read whole as it was opened or not at all: one whose
    // reading fails partway or that changes while it is read gives nothing
    // of itself, and m_readLoss names it.
    void Load(CString folder);
    BOOL ReadFileList(CString path);
    BOOL ReadMode(CString path);
    BOOL ReadRealValue(CString path);

    // What the last Save (or a single-file writer) could not do: "cannot
    // write <path>: <reason>", the file that failed, why, and what that means
    // for the files there where they do not simply hold what they held (the
    // earlier text kept in another file, two of the three that are one
    // file); "" when it wrote every file.
    const std::string& SaveFailure() const { return m_saveFailure; }

    // folder + "/AutoTestConfig"
    static CString ConfigFolder(const CString& folder);

    CString m_folder;
    double m_latA = 0, m_lonA = 0, m_heightA = 0;
    double m_latB = 0, m_lonB = 0, m_heightB = 0;
    int m_fileCount = 0;
    CString m_fileNames[kAutoTestMaxLogs];  // file name with extension (stored)
    CString m_filePaths[kAutoTestMaxLogs];  // full paths (filled by the "AUTO" page; not stored)
    CString m_goldenPath;                   // not stored
    CString m_goldenName;                   // filled when reading
    bool m_runStatic = false, m_runDynamic = false, m_runNoise = false, m_runInitial = false,
         m_runContinue = false, m_runNmea = false, m_runRangePlot = false;
    // The configuration file the last Load did not read whole, in the words
    // of a log not read whole ("Cannot read all of the auto-test
    // configuration <path>: <reason>"); "" when none. A run that finds it
    // set has lost its configuration and runs none of it.
    std::string m_readLoss;

private:
    // Keeps the first failure: "cannot write <path>: <words>".
    void NoteWriteFailure(const CString& path, const std::string& words);
    // The text of each file onto `file`; PrintFileList is false when there
    // is no list (the file stays empty).
    bool PrintFileList(std::FILE* file) const;
    void PrintRealValue(std::FILE* file) const;
    void PrintMode(std::FILE* file) const;
    BOOL Committed(platform::FileWrittenWhole& whole, const CString& path);
    // The bytes of the file `path` when it was read whole; false otherwise
    // (m_readLoss names a file that was opened but not read whole).
    bool ReadWhole(const CString& path, std::string& text);

    std::string m_saveFailure;
};
