// The engine's option words and their files, and its fixed files, against
// the lists as the receiver tools define them, written out here word by word
// (never read from the engine's own tables): each option alone, in Generate
// mode (where only the options' files are opened), creates exactly its files;
// an ordinary run creates the 68 fixed files.
#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/extraction_engine.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

// Reads the folder with opendir and readdir and returns the names in a set, so the order in which
// the system lists them cannot affect a comparison. A folder that cannot be opened gives an empty
// set.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // readdir also reports the folder itself and its parent. Left in, these two would make
            // even a run that creates nothing look as if it had made files.
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

// One row of the option table. The words go to the engine as they stand, so words[0] is the option
// and also labels a failed row. An empty `files` means that the option must create nothing in
// Generate mode, as for "-EV".
struct OptionCase {
    std::vector<std::string> words;  // the option and the name words it takes
    std::set<std::string> files;     // what it creates
};

// The option table, in its order. Name words are "n1.txt" and "n2.txt".
const std::vector<OptionCase> kOptionTable = {
    {{"-RP", "n1.txt"}, {"n1.txt", "ttff.txt", "RtkPosXY.txt"}},
    {{"-MP", "n1.txt"}, {"n1.txt"}},
    {{"-BP"}, {"bestpos.txt", "BstPosXY.txt"}},
    {{"-1", "n1.txt", "n2.txt"}, {"n1.txt", "n2.txt"}},
    {{"-RV", "n1.txt"}, {"n1.txt"}},
    {{"-PP", "n1.txt"}, {"n1.txt", "tpfinfo.txt", "tsvnum.txt"}},
    {{"-PV", "n1.txt"}, {"n1.txt"}},
    {{"-PD", "n1.txt"}, {"n1.txt"}},
    {{"-RD", "n1.txt"}, {"n1.txt"}},
    {{"-s", "n1.txt"}, {"n1.txt"}},
    {{"-EG", "n1.txt"}, {"n1.txt"}},
    {{"-EL", "n1.txt"}, {"n1.txt"}},
    {{"-EB", "n1.txt"}, {"n1.txt"}},
    {{"-T", "n1.txt"}, {"n1.txt"}},
    {{"-GG", "n1.txt"}, {"n1.txt"}},
    {{"-GR", "n1.txt"}, {"n1.txt"}},
    {{"-GV", "n1.txt"}, {"n1.txt"}},
    {{"-BV"}, {"bestvel.txt"}},
    {{"-GN", "n1.txt"}, {"n1.txt"}},
    {{"-D", "n1.txt"}, {"n1.txt"}},
    {{"-J", "n1.txt"}, {"n1.txt"}},
    {{"-GY", "n1.txt"}, {"n1.txt"}},
    {{"-ZP"}, {"tdifpdppos.txt"}},
    {{"-ZV"}, {"tdifpdpvel.txt"}},
    {{"-ZA"}, {"ppppos.txt"}},
    {{"-ZD"}, {"pppdop.txt"}},
    {{"-C", "n1.txt"}, {"n1.txt"}},
    {{"-PS", "n1.txt", "n2.txt"}, {"n1.txt", "n2.txt"}},
    {{"-AB"}, {"alignbslnenua.txt"}},
    {{"-o"}, {"Odometer.txt"}},
    {{"-EV", "n1.txt"}, {}},
    {{"-RI", "n1.txt"}, {"n1.txt", "RawImuxC.txt", "RawImuxP.txt"}},
    {{"-RQ", "n1.txt"}, {"n1.txt"}},
    {{"-RW", "n1.txt"}, {"n1.txt"}},
    {{"-RE", "n1.txt"}, {"n1.txt"}},
    {{"-MQ", "n1.txt"}, {"n1.txt"}},
    {{"-BG"}, {"bestgnss.txt"}},
    {{"-IP"}, {"inspva.txt"}},
    {{"-RM", "n1.txt"}, {"n1.txt"}},
    {{"-B1"}, {"bestpos1.txt"}},
    {{"-B2"}, {"bestpos2.txt"}},
    {{"-B3"}, {"bestvel1.txt"}},
    {{"-B4"}, {"bestvel2.txt"}},
    {{"-P1", "n1.txt"}, {"n1.txt"}},
    {{"-P2", "n1.txt"}, {"n1.txt"}},
    {{"-P3", "n1.txt"}, {"n1.txt"}},
    {{"-BX"}, {"bestxyz.txt"}},
    {{"-RS", "n1.txt"}, {"n1.txt"}},
    {{"-RX", "n1.txt"}, {"n1.txt"}},
    {{"-IQ"}, {"inspvax.txt"}},
    {{"-MH", "n1.txt"}, {"n1.txt"}},
    {{"-2", "n1.txt", "n2.txt"}, {"n1.txt", "n2.txt"}},
    {{"-KS", "n1.txt"}, {"n1.txt"}},
    {{"-AG"}, {"agric.txt"}},
    {{"-S1"}, {}},
    {{"-S2"}, {}},
    {{"-S3"}, {}},
    {{"-S4"}, {}},
    {{"-S5"}, {"timedwheeldata.txt"}},
    {{"-S6"}, {"dop-ErrorInfo.txt"}},
    {{"-S7"}, {"bslnxyz.txt"}},
    {{"-S8"}, {"IMU2VELATTBIAS.txt"}},
    {{"-S9"}, {"RtkvelD.txt"}},
    {{"-Sa"}, {"RTK.txt"}},
    {{"-GS", "n1.txt"}, {"n1.txt"}},
};

// The fixed files of every ordinary run.
const std::vector<std::string> kFixedFileList = {
    "fangle.txt",        "insattcov.txt",   "angvel.txt",       "cangle.txt",        "veldata.txt",
    "gbs.txt",           "baserange.txt",   "FreqbList.txt",    "sppnavenu.txt",     "gyratts.txt",
    "rawgyr2.txt",       "bestposbase2.txt", "ggabase2.txt",    "rtkposbase2.txt",   "psrposbase2.txt",
    "matchbase2.txt",    "rtkvelbase2.txt", "psrvelbase2.txt",  "rtkdopbase2.txt",   "psrdopbase2.txt",
    "tropinfo.txt",      "matchbias.txt",   "mpsrpos.txt",      "adrnavpos.txt",     "hwstatus.txt",
    "envinfo.txt",       "rawmagx.txt",     "mppppos.txt",      "mpppdop.txt",       "ppsstatus.txt",
    "baseinfo.txt",      "slantstatus.txt", "rxstatus.txt",     "adrnavhpos.txt",    "bestnavpos.txt",
    "bestnavhpos.txt",   "bestxyzpos.txt",  "bestxyzhpos.txt",  "sppnavpos.txt",     "sppnavhpos.txt",
    "adrnavvel.txt",     "adrnavhvel.txt",  "bestnavvel.txt",   "bestnavhvel.txt",   "bestxyzvel.txt",
    "bestxyzhvel.txt",   "sppnavvel.txt",   "sppnavhvel.txt",   "ntime.txt",         "nheading.txt",
    "nheading2.txt",     "pppnav.txt",      "adrdop.txt",       "adrdoph.txt",       "sppdop.txt",
    "sppdoph.txt",       "pppnavpos.txt",   "pppnavvel.txt",    "Obsvm.txt",         "slantap.txt",
    "Obsvmh.txt",        "gnggah.txt",      "Freqjamstatus.txt", "mowstatus.txt",    "gst.txt",
    "imuatt.txt",        "dophd2.txt",      "event.txt",
};

// Gives each test an empty input log and a reset extraction state. The state is one object shared
// by the whole process, so it is reset both before and after a test; otherwise flags set here
// would reach other tests.
class EngineOptionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheExtractionState().ResetAll();
        testsupport::writeWholeFile(logPath, "");
    }
    void TearDown() override { TheExtractionState().ResetAll(); }

    // Runs the engine once in a new folder and returns the names found there afterwards. Because
    // each call has its own folder, a file from one option cannot be counted for the next.
    // `generate` chooses between opening the options' files alone and an ordinary run.
    std::set<std::string> FilesOfRun(const std::vector<std::string>& words, bool generate) {
        TempFolder folder;
        TheExtractionState().GenerateFlag = generate ? 1 : 0;
        // The engine receives the output folder as its first word, then "-i" and the log, then the
        // words under test. For {"-BP"} that makes four arguments: folder, "-i", log path, "-BP".
        std::vector<std::string> all = {folder.path(), "-i", logPath};
        all.insert(all.end(), words.begin(), words.end());
        std::vector<const char*> argv;
        // The pointers lead into the strings of `all`, so `all` must be complete before this loop
        // and must stay unchanged until the engine returns.
        for (const std::string& w : all) argv.push_back(w.c_str());
        ::testing::internal::CaptureStdout();
        RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), ExtractionSettings{}, TheExtractionState());
        ::testing::internal::GetCapturedStdout();
        // The table test calls this method many times without a reset in between, so the flag is
        // put back here and not left to TearDown.
        TheExtractionState().GenerateFlag = 0;
        // The names are gathered while `folder` is still in scope; the returned set no longer
        // depends on it.
        return FilesIn(folder.path());
    }

    // Must stay declared before `logPath`: members are initialised in order of declaration, and
    // the path is built from this folder. Being apart from the output folder, the log never
    // appears among the created files.
    TempFolder logs;
    std::string logPath = logs.file("log.txt");
};

TEST_F(EngineOptionFilesTest, EveryOptionWordCreatesExactlyItsFiles) {
    // Guards the table itself: a row lost or added by accident stops the test before the loop. A
    // new option needs its row and this number changed together.
    ASSERT_EQ(kOptionTable.size(), 65u);  // the rows of the option table, "-i" aside
    for (const OptionCase& c : kOptionTable) {
        // Compares whole sets, so a missing file and a surplus file both fail. EXPECT lets the
        // remaining options run after a failure, and the option word names the failing row.
        EXPECT_EQ(FilesOfRun(c.words, true), c.files) << c.words[0];
    }
}

TEST_F(EngineOptionFilesTest, AnOrdinaryRunCreatesTheFixedFiles) {
    ASSERT_EQ(kFixedFileList.size(), 68u);
    const std::set<std::string> fixed(kFixedFileList.begin(), kFixedFileList.end());
    // The list has 68 entries; the set must have as many. A name written twice would shrink the
    // set and make the comparison below weaker than the list suggests.
    ASSERT_EQ(fixed.size(), 68u);
    // "-S1" is counted but opens nothing: the run holds the fixed files alone.
    EXPECT_EQ(FilesOfRun({"-S1"}, false), fixed);
}

}  // namespace
