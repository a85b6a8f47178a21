// Every row of the extraction engine's dispatch, exercised through the
// engine: one log line made for each entry of blocks A, B and C (the
// navigation-form pairs and single lines rebuilt by their entries included),
// read with the option words the "Static" page hands the engine for its
// process types. Exactly the tables of the row receive rows; every other
// table of the run stays empty. The table names and option words are written
// out here as the receiver tools name them, never read from the engine's own
// tables, so a row routed to a wrong table, a wrong test text or a wrong
// option makes a case fail.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/extraction_engine.h"
#include "app/pages/accuracy/process_options.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeaderLine;
using testsupport::NmeaSentence;
using testsupport::ShortHeaderLine;
using testsupport::TempFolder;
using testsupport::WithLogCrc;
using Words = std::vector<std::string>;

// The "Acuracy" process type's words after folder, "-i" and log: 60 options,
// 123 words.
const Words kAcuracyWords = {
    "-RP", "rtkpos.txt", "-RV", "rtkvel.txt", "-RD", "rtkdop.txt", "-MP", "match.txt", "-PP", "psrpos.txt",
    "-PV", "psrvel.txt", "-PD", "psrdop.txt", "-T", "time.txt", "-1", "range.txt", "FreqList.txt", "-BP",
    "bestpos.txt", "-GG", "gngga.txt", "-GR", "gnrmc.txt", "-GV", "gnvtg.txt", "-BV", "bestvel.txt", "-GN",
    "gpntr.txt", "-D", "drpva.txt", "-J", "pvtsol.txt", "-GY", "gyoacc.txt", "-ZP", "tdifpdppos.txt", "-ZV",
    "tdifpdpvel.txt", "-ZA", "ppppos.txt", "-ZD", "pppdop.txt", "-C", "clkdt.txt", "-PS", "perfstat.txt",
    "perfstat_Name.txt", "-AB", "alignbslnenua.txt", "-o", "Odometer.txt", "-RI", "RawImux.txt", "-RQ",
    "rtkpos2.txt", "-RW", "rtkvel2.txt", "-RE", "rtkdop2.txt", "-MQ", "match2.txt", "-BG", "bestgnss.txt", "-IP",
    "inspva.txt", "-RM", "RawImu.txt", "-B1", "bestpos1.txt", "-B2", "bestpos2.txt", "-B3", "bestvel1.txt", "-B4",
    "bestvel2.txt", "-P1", "psrpos2.txt", "-P2", "psrvel2.txt", "-P3", "psrdop2.txt", "-BX", "bestxyz.txt", "-RS",
    "refstation.txt", "-RX", "rtkdopplervel.txt", "-IQ", "inspvax.txt", "-MH", "matchh.txt", "-2", "rangeh.txt",
    "FreqhList.txt", "-KS", "ksxt.txt", "-AG", "agric.txt", "-S1", "cangear.txt", "-S2", "canangle.txt", "-S3",
    "canspeed.txt", "-S4", "corrimudata.txt", "-S5", "timedwheeldata.txt", "-S6", "dop-ErrorInfo.txt", "-S7",
    "bslnxyz.txt", "-S8", "IMU2VELATTBIASA.txt", "-S9", "rtkvelD.txt", "-Sa", "RTK.txt", "-GS", "GNS.txt"};
// Three options with one table name each. Ephemeris lines are read with these words and again with
// the "Acuracy" words, which hold none of the three.
const Words kEphemaWords = {"-EG", "gpsephema.txt", "-EB", "bd2ephema.txt", "-EL", "gloephemerisa.txt"};
// The match table is asked for with "-M" here, while the longer lists use "-MP". The order counts
// as well, because the list is compared word by word with what the page hands over for process
// type 3.
const Words kArtkWords = {"-M", "match.txt", "-BP", "bestpos.txt", "-PP", "psrpos.txt", "-RP", "rtkpos.txt"};
// No line is extracted with these words in the tests below; they are compared with the page's
// words for process type 4. The "Acuracy" list has no "-EV", yet entry C18 is still expected to
// fill event.txt under it.
const Words kEventWords = {"-BP", "bestpos.txt", "-GG", "gngga.txt", "-EV", "event.txt"};

// The seven position kinds "Generate" extracts, one run each in the page; here
// in one vector, so a line of block B reaches its table in Generate mode too.
const Words kGenerateWords = {"-MP", "match.txt", "-PP", "psrpos.txt", "-RP", "rtkpos.txt", "-BP", "bestpos.txt",
                              "-ZA", "ppppos.txt", "-GG", "gngga.txt", "-MH", "matchh.txt"};

// A table counts when it holds at least one byte, so a file that was created but received no row
// is left out. A folder that cannot be opened gives an empty set, which looks the same as a run
// that wrote nothing.
std::set<std::string> NonEmptyFiles(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // The name is copied because readdir may reuse its entry on the next call.
            const std::string name = entry->d_name;
            struct stat st {};
            // readdir gives bare names, so the folder is put in front for stat; otherwise the name
            // would be looked up in the working directory. "." and ".." are skipped because
            // folders usually have a size above zero and would pass for tables.
            if (name != "." && name != ".." && stat((folder + "/" + name).c_str(), &st) == 0 && st.st_size > 0) {
                names.insert(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// --- Bodies of the log kinds ------------------------------------------------

Words Join(Words a, const Words& b) {
    // The first list is taken by value, so the shared bodies stay unchanged. Joining kPosition and
    // kVelocity gives 21 + 9 = 30 fields, with the velocity part starting at index 21.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// P1..P21 of the classic position logs.
const Words kPosition = {"SOL_COMPUTED", "NARROW_INT", "40.07900438611", "116.23679719722", "60.3014", "-9.2000",
                         "WGS84", "0.0090", "0.0073", "0.0187", "\"0\"", "1.000", "0.000", "31", "26", "26", "22",
                         "0", "0", "0", "33"};
// V1..V9 of the classic velocity logs.
const Words kVelocity = {"SOL_COMPUTED", "DOPPLER_VELOCITY", "0.150", "0.000", "0.0123", "45.6", "0.0045", "0.0",
                         "0.1"};
// D1..D5, a field, the satellite count and the satellites.
const Words kDop = {"2.0268", "1.7665", "0.8726", "1.3225", "0.9937", "0.0", "3", "3", "17", "40"};
// The DOP body of the navigation-form DOP logs.
const Words kNavigationDop = {"0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "9", "10", "3", "5", "44", "200"};
// X, Y, Z position and velocity of BESTXYZA.
const Words kXyz = {"SOL_COMPUTED", "NARROW_INT", "-2148744.4263", "4426641.2145", "4044655.8542", "0.0100", "0.0100",
                    "0.0100", "SOL_COMPUTED", "DOPPLER_VELOCITY", "-0.0015", "0.0011", "0.0003", "0.0100", "0.0100",
                    "0.0100", "\"0\"", "0.150", "1.000", "0.000", "22", "21", "21", "21", "0", "01", "00", "33"};
// The baseline body of ALIGNBSLNENUA, BSLNENUHD2A and BSLNXYZA.
const Words kBaseline = {"SOL_COMPUTED", "NARROW_INT", "1.2345", "-2.3456", "0.5678", "0.01", "0.02", "0.03",
                         "\"0\"", "\"1\"", "20", "18", "0", "0", "0", "0", "0"};

// One observation block of ten fields, in which just the satellite number and the status word
// vary. kRange puts the block count "2" in front of two such blocks, 21 fields in all; adding a
// block means raising that count too.
std::vector<std::string> RangeBlock(int prn, const char* status) {
    return {std::to_string(prn), "0", "21491230.859", "0.050", "-111560708.203125", "0.006", "2814.695", "45.0",
            "1787.062", status};
}
// Two GPS blocks (L1 and L2 of satellite 5).
const Words kRange = Join(Join({"2"}, RangeBlock(5, "00001400")), RangeBlock(5, "01201400"));

// Makes a body of "0" fields and overwrites the listed places, for long logs of which a few fields
// matter. Places count from 0 and must lie below the size, since the access is unchecked.
// Filled(25, {{20, "5"}}) is 25 fields with "5" as the twenty-first. Where the body is a whole
// sentence, as for C49, place 0 is the sentence name and the time comes at place 1.
Words Filled(std::size_t size, std::initializer_list<std::pair<std::size_t, const char*>> values) {
    Words body(size, "0");
    for (auto [at, text] : values) body[at] = text;
    return body;
}

// One set of fields serves the GGA kinds, which differ in the sentence word alone. The default
// quality "4" is for lines that must give a row; C9 passes "0" so that its GGA supplies a time
// without filling gngga.txt.
std::string Gga(const std::string& word, const std::string& quality = "4") {
    return NmeaSentence({word, "103607.00", "3110.08741234", "N", "12126.32574321", "E", quality, "34", "0.6",
                         "18.234", "M", "9.876", "M", "1.0", "1024"});
}

// One expectation: what is fed to the engine and the full set of tables that may hold rows
// afterwards. An empty set is a real expectation as well, that the run writes nothing.
struct RowCase {
    // The first letter is also read by the Generate test to tell block B from the others, so it
    // has to be the block's letter. The rest serves the failure messages.
    std::string entry;  // the dispatch entry
    // The bytes of the whole log, which may be more than one sentence: C9 puts a GGA in front of
    // its VTG.
    std::string line;
    // Compared as a set, so the order in which names are listed does not matter. Many of the
    // names, such as dophd2.txt for A1, stand in no option word; those tables are expected without
    // being asked for.
    std::set<std::string> tables;  // the tables that receive rows
};

// Lists entries A1 to A49, B1 to B7 and C1 to C50, with C16 twice because two different logs lead
// to it. C51 to C53 have a test of their own, as they need other option words. A new dispatch
// entry needs a case here, or none of the loops below will notice it.
std::vector<RowCase> AcuracyCases() {
    const LongHeader classic;
    // C15 is the one case built with this header, whose time status is exactly "FINE". The other
    // long-header cases keep the default status of LongHeader.
    LongHeader perfFine;
    perfFine.timeStatus = "FINE";
    // The header kind is part of a case. A15 and C14 both carry the log name PPPDOPA and both fill
    // pppdop.txt, but they differ in header and body and so stand for two entries. Logs that join
    // position and velocity, such as A2, must fill a table for each part, and some positions also
    // feed derived tables: B1 expects RtkPosXY.txt and ttff.txt beside rtkpos.txt.
    std::vector<RowCase> cases = {
        // Block A.
        {"A1", MillisecondHeaderLine("DOPHD2A", {}, kDop), {"dophd2.txt"}},
        {"A2", MillisecondHeaderLine("BESTNAVA", {}, Join(kPosition, kVelocity)),
         {"bestnavpos.txt", "BstPosXY.txt", "bestnavvel.txt"}},
        {"A3", MillisecondHeaderLine("BESTNAVHA", {}, Join(kPosition, kVelocity)),
         {"bestnavhpos.txt", "bestnavhvel.txt"}},
        {"A4", MillisecondHeaderLine("CLKDTA", {}, Words(31, "1")), {"clkdt.txt"}},
        {"A5", MillisecondHeaderLine("BESTNAVXYZA", {}, kXyz), {"bestxyzpos.txt"}},
        {"A6", MillisecondHeaderLine("BESTNAVXYZHA", {}, kXyz), {"bestxyzhpos.txt"}},
        {"A7", MillisecondHeaderLine("SPPNAVA", {}, Join(kPosition, kVelocity)), {"sppnavpos.txt", "sppnavvel.txt"}},
        {"A8", MillisecondHeaderLine("SPPNAVHA", {}, Join(kPosition, kVelocity)),
         {"sppnavhpos.txt", "sppnavhvel.txt"}},
        {"A9", MillisecondHeaderLine("RECTIMEA", {}, {"VALID", "1e-9", "1e-9", "-18", "2018", "6", "28", "23", "37",
                                                       "31000", "VALID"}),
         {"ntime.txt"}},
        {"A10", MillisecondHeaderLine("ADRNAVA", {}, Join(kPosition, kVelocity)),
         {"adrnavpos.txt", "RtkPosXY.txt", "ttff.txt", "adrnavvel.txt"}},
        {"A11", MillisecondHeaderLine("ADRNAVHA", {}, Join(kPosition, kVelocity)),
         {"adrnavhpos.txt", "adrnavhvel.txt"}},
        {"A12", MillisecondHeaderLine("SPPDOPA", {}, kNavigationDop), {"sppdop.txt"}},
        {"A13", MillisecondHeaderLine("SPPDOPHA", {}, kNavigationDop), {"sppdoph.txt"}},
        {"A14", MillisecondHeaderLine("PPPNAVA", {}, kPosition), {"pppnavpos.txt"}},
        {"A15", MillisecondHeaderLine("PPPDOPA", {}, kNavigationDop), {"pppdop.txt"}},
        {"A16", MillisecondHeaderLine("MPPPDOPA", {}, kNavigationDop), {"mpppdop.txt"}},
        {"A17", LongHeaderLine("MPPPPOSA", classic, kPosition), {"mppppos.txt"}},
        {"A18", MillisecondHeaderLine("ADRDOPA", {}, kNavigationDop), {"adrdop.txt"}},
        {"A19", MillisecondHeaderLine("ADRDOPHA", {}, kNavigationDop), {"adrdoph.txt"}},
        {"A20", MillisecondHeaderLine("OBSVMA", {}, {"0"}), {"Obsvm.txt"}},
        {"A21", MillisecondHeaderLine("OBSVMHA", {}, {"0"}), {"Obsvmh.txt"}},
        {"A22", MillisecondHeaderLine("SLANTAPA", {}, {"3", "x", "x", "x", "1.5", "2.5", "3.5", "x", "x", "x", "4.5",
                                                       "5.5"}),
         {"slantap.txt"}},
        {"A23", Gga("GNGGAH"), {"gnggah.txt"}},
        // The base information extractor writes nothing: the entry takes the
        // line and every table stays empty.
        {"A24", LongHeaderLine("BASEINFOA", classic, {"1", "2", "3", "4", "5", "6"}), {}},
        {"A25", MillisecondHeaderLine("SLANTSTATUSA", {}, {"STATIC", "1", "2", "x", "5"}), {"slantstatus.txt"}},
        {"A26", LongHeaderLine("RXSTATUSA", classic, {"0", "4", "0", "0", "0", "0", "87", "8", "0", "0000020d", "0"}),
         {"rxstatus.txt"}},
        {"A27", MillisecondHeaderLine("HWSTATUSA", {}, {"45000", "1.5", "2.5", "3.5", "x", "6.5", "a", "b", "c", "1f"}),
         {"hwstatus.txt"}},
        {"A28", MillisecondHeaderLine("FREQJAMSTATUSA", {}, {"a", "1", "b", "2", "c", "3"}), {"Freqjamstatus.txt"}},
        {"A29", MillisecondHeaderLine("MOWSTATUSA", {}, Filled(25, {{20, "5"}})), {"mowstatus.txt"}},
        {"A30", LongHeaderLine("BESTPOSBASE2A", classic, kPosition), {"bestposbase2.txt"}},
        {"A31", Gga("GNGGABASE2"), {"ggabase2.txt"}},
        {"A32", MillisecondHeaderLine("TROPINFOA", {}, {"a", "1.5", "2.5", "3.5", "4.5"}), {"tropinfo.txt"}},
        {"A33", NmeaSentence({"GPGST", "103607.00", "1", "2", "3", "4", "1.5", "2.5", "3.5"}), {"gst.txt"}},
        {"A34", NmeaSentence({"GNGBS", "103607.5", "1", "2", "3", "17", "0.5", "1", "2", "1"}), {"gbs.txt"}},
        {"A35", MillisecondHeaderLine("IMUATTA", {}, {"INS_SOLUTION_FREE", "X", "1.5", "2.5", "3.5"}), {"imuatt.txt"}},
        {"A36", MillisecondHeaderLine("PPSSTATUSA", {}, {"3", "x", "7"}), {"ppsstatus.txt"}},
        {"A37", ShortHeaderLine("GYRATTSA", 2200, 5000, {"INS_SOLUTION_FREE", "X", "7", "8"}), {"gyratts.txt"}},
        {"A38", ShortHeaderLine("RAWGYR2A", 2200, 1500, {"a", "b", "3", "-4", "5"}), {"rawgyr2.txt"}},
        {"A39", ShortHeaderLine("INSATTCOVSA", 2200, 1500, {"W", "SBAS", "1", "2", "3", "4", "5", "6", "7", "8", "9"}),
         {"insattcov.txt"}},
        {"A40", MillisecondHeaderLine("SPPNAVENUA", {}, {"SOL_COMPUTED", "SINGLE", "1", "2", "3", "4", "5", "6"}),
         {"sppnavenu.txt"}},
        {"A41", LongHeaderLine("RTKPOSBASE2A", classic, kPosition), {"rtkposbase2.txt"}},
        {"A42", LongHeaderLine("PSRPOSBASE2A", classic, kPosition), {"psrposbase2.txt"}},
        {"A43", LongHeaderLine("MATCHEDPOSBASE2A", classic, kPosition), {"matchbase2.txt"}},
        {"A44", LongHeaderLine("PSRVELBASE2A", classic, kVelocity), {"psrvelbase2.txt"}},
        {"A45", LongHeaderLine("RTKVELBASE2A", classic, kVelocity), {"rtkvelbase2.txt"}},
        {"A46", LongHeaderLine("PSRDOPBASE2A", classic, kDop), {"psrdopbase2.txt"}},
        {"A47", LongHeaderLine("RTKDOPBASE2A", classic, kDop), {"rtkdopbase2.txt"}},
        {"A48", LongHeaderLine("BASE2BIASA", classic, {"0", "SOL_COMPUTED", "a", "b", "c", "d", "e", "1.5", "-2.5",
                                                       "3.25"}),
         {"matchbias.txt"}},
        {"A49", MillisecondHeaderLine("ENVINFOA", {}, {"12", "3.456", "7", "8"}), {"envinfo.txt"}},
        // Block B.
        {"B1", LongHeaderLine("RTKPOSA", classic, kPosition), {"rtkpos.txt", "RtkPosXY.txt", "ttff.txt"}},
        {"B2", LongHeaderLine("MATCHEDPOSA", classic, kPosition), {"match.txt"}},
        {"B3", Gga("GPGGA"), {"gngga.txt"}},
        {"B4", LongHeaderLine("PPPPOSA", classic, kPosition), {"ppppos.txt"}},
        {"B5", LongHeaderLine("MATCHEDPOSHA", classic, kPosition), {"matchh.txt"}},
        {"B6", LongHeaderLine("BESTPOSA", classic, kPosition), {"bestpos.txt", "BstPosXY.txt"}},
        {"B7", LongHeaderLine("PSRPOSA", classic, kPosition), {"psrpos.txt"}},
        // Block C.
        {"C1", LongHeaderLine("RANGEA", classic, kRange), {"range.txt", "FreqList.txt"}},
        {"C2", LongHeaderLine("BASERANGEA", classic, kRange), {"baserange.txt", "FreqbList.txt"}},
        {"C3", LongHeaderLine("RTKVELA", classic, kVelocity), {"rtkvel.txt"}},
        {"C4", LongHeaderLine("PSRVELA", classic, kVelocity), {"psrvel.txt"}},
        {"C5", LongHeaderLine("PSRDOPA", classic, kDop), {"psrdop.txt"}},
        {"C6", LongHeaderLine("RTKDOPA", classic, kDop), {"rtkdop.txt"}},
        {"C7", LongHeaderLine("TIMEA", classic, {"VALID", "1e-9", "1e-9", "-18", "2018", "6", "28", "23", "37",
                                                 "31000", "VALID"}),
         {"time.txt"}},
        {"C8", NmeaSentence({"GNRMC", "103607.00", "A", "5327.03942", "S", "00214.42462", "W", "0.046", "12.5",
                             "060321", "1.5", "E", "A", "V"}),
         {"gnrmc.txt"}},
        // A VTG row carries the time of the GGA before it; a GGA of fix
        // quality 0 gives its time and no row of its own.
        {"C9", Gga("GNGGA", "0") + NmeaSentence({"GNVTG", "12.25", "T", "3.5", "M", "0.046", "N", "0.085", "K", "A"}), {"gnvtg.txt"}},
        {"C10", LongHeaderLine("BESTVELA", classic, kVelocity), {"bestvel.txt"}},
        {"C11", NmeaSentence({"GNNTR", "103607.25", "3", "1.5", "2.5", "3.5", "4.5", "12"}), {"gpntr.txt"}},
        {"C12", LongHeaderLine("DRPVAA", classic,
                               Filled(40, {{1, "WIDE_INT"}, {5, "12"}, {6, "250"}, {7, "1.5"}, {8, "2.5"},
                                           {9, "31.123456789012"}, {10, "121.5"}, {11, "10.25"}})),
         {"drpva.txt"}},
        {"C13", LongHeaderLine("PVTSOLA", classic,
                               Filled(72, {{0, "NARROW_INT"}, {2, "31.5"}, {3, "121.25"}, {4, "L1_FLOAT"},
                                           {6, "31.25"}, {7, "121.5"}, {16, "WIDE_INT"}})),
         {"pvtsol.txt"}},
        {"C14", LongHeaderLine("PPPDOPA", classic, kDop), {"pppdop.txt"}},
        {"C15", LongHeaderLine("PERFSTATA", perfFine,
                               {"RTQMain", "5", "12.5", "IDLE", "100", "80.25", "NVMLOOPCOUNT:3", "0", "0"}),
         {"perfstat.txt", "perfstat_Name.txt"}},
        {"C16", LongHeaderLine("ALIGNBSLNENUA", classic, kBaseline), {"alignbslnenua.txt"}},
        {"C16", MillisecondHeaderLine("BSLNENUHD2A", {}, kBaseline), {"alignbslnenua.txt"}},
        {"C17", LongHeaderLine("ODOMETERA", classic, {"1", "-2", "300000", "4"}), {"Odometer.txt"}},
        {"C18", LongHeaderLine("EVENTALLA", classic,
                               {"a", "b", "c", "d", "2200", "123456.5", "500000000", "0", "7", "8", "SOL_COMPUTED",
                                "NARROW_INT", "31.123", "121.456", "10.0", "-5.0", "WGS84", "0.01", "0.02", "0.03"}),
         {"event.txt"}},
        {"C19", LongHeaderLine("RAWIMUXA", classic,
                               {"04", "74", "2200", "123457.0", "00000000", "1000", "0", "0", "0", "0", "1000"}),
         {"RawImux.txt"}},
        {"C20", LongHeaderLine("RTKPOS2A", classic, kPosition), {"rtkpos2.txt"}},
        {"C21", LongHeaderLine("RTKVEL2A", classic, kVelocity), {"rtkvel2.txt"}},
        {"C22", LongHeaderLine("RTKDOP2A", classic, kDop), {"rtkdop2.txt"}},
        {"C23", LongHeaderLine("MATCHEDPOS2A", classic, kPosition), {"match2.txt"}},
        {"C24", LongHeaderLine("BESTGNSSPOSA", classic, kPosition), {"bestgnss.txt"}},
        {"C25", LongHeaderLine("INSPVAA", classic,
                               {"2200", "123456.5", "31.1", "121.2", "10.5", "1.0", "2.0", "3.0", "0.1", "0.2", "0.3",
                                "INS_SOLUTION_FREE"}),
         {"inspva.txt"}},
        {"C26", LongHeaderLine("RAWMAGXA", classic, {"01", "7", "x", "10", "-20", "30"}), {"rawmagx.txt"}},
        {"C27", LongHeaderLine("RAWIMUA", classic,
                               {"2200", "123456.000", "00000077", "-8153423", "-22566", "-15245", "-2171", "1460",
                                "-1207"}),
         {"RawImu.txt"}},
        {"C28", LongHeaderLine("BESTPOS1A", classic, kPosition), {"bestpos1.txt"}},
        {"C29", LongHeaderLine("BESTPOS2A", classic, kPosition), {"bestpos2.txt"}},
        {"C30", LongHeaderLine("BESTVEL1A", classic, kVelocity), {"bestvel1.txt"}},
        {"C31", LongHeaderLine("BESTVEL2A", classic, kVelocity), {"bestvel2.txt"}},
        {"C32", LongHeaderLine("PSRPOS2A", classic, kPosition), {"psrpos2.txt"}},
        {"C33", LongHeaderLine("MPSRPOSA", classic, kPosition), {"mpsrpos.txt"}},
        {"C34", LongHeaderLine("PSRVEL2A", classic, kVelocity), {"psrvel2.txt"}},
        {"C35", LongHeaderLine("PSRDOP2A", classic, kDop), {"psrdop2.txt"}},
        {"C36", LongHeaderLine("BESTXYZA", classic, kXyz), {"bestxyz.txt"}},
        {"C37", LongHeaderLine("RTKDOPPLERVELA", classic, {"SOL_COMPUTED", "L1_INT", "0.150", "0.250", "0.0239",
                                                           "19.451947", "-0.0290", "0.0"}),
         {"rtkdopplervel.txt"}},
        {"C38", LongHeaderLine("INSPVAXA", classic,
                               {"INS_SOLUTION_GOOD", "INS_RTKFIXED", "31.1", "121.2", "10.5", "-5.5", "1.0", "2.0",
                                "3.0", "0.1", "0.2", "0.3", "0.01", "0.02", "0.03", "a", "b", "c", "d", "e", "f", "g",
                                "42"}),
         {"inspvax.txt"}},
        {"C39", LongHeaderLine("RANGEHA", classic, kRange), {"rangeh.txt", "FreqhList.txt"}},
        {"C40", MillisecondHeaderLine("AGRICA", {},
                                      Filled(57, {{8, "4"}, {29, "31.123456789012"}, {30, "121.5"}, {48, "1.5"},
                                                  {50, "16777217"}})),
         {"agric.txt"}},
        {"C41", ShortHeaderLine("CANGLEA", 2200, 123456789, {"3412", "FFFF", "0001", "1000"}), {"cangle.txt"}},
        {"C42", ShortHeaderLine("FANGLEA", 2200, 123456789, {"3412", "FFFF", "0001", "1000"}), {"fangle.txt"}},
        {"C43", ShortHeaderLine("ANGVELA", 2200, 123456789, {"3412", "FFFF", "0001", "1000"}), {"angvel.txt"}},
        {"C44", LongHeaderLine("TIMEDWHEELDATAA", classic, {"1", "2", "0.5", "3", "7", "9", "11"}),
         {"timedwheeldata.txt"}},
        {"C45", LongHeaderLine("BSLNXYZA", classic, kBaseline), {"bslnxyz.txt"}},
        {"C46", WithLogCrc("#TPFINFO,1,2,3"), {"tpfinfo.txt"}},
        {"C47", LongHeaderLine("VELDATAA", classic,
                               {"1", "2", "3", "4", "5", "6.5", "7.25", "-8.125", "9", "10.5", "11.5", "12.5", "13"}),
         {"veldata.txt"}},
        {"C48", WithLogCrc("#TSVNUM,0000F00003,FFFFF00000,0000000000,0000100001"), {"tsvnum.txt"}},
        {"C49", NmeaSentence(Filled(35, {{0, "GPSRTK"}, {1, "103607.00"}, {3, "5327.03942"}, {4, "N"},
                                         {5, "00214.42462"}, {6, "W"}, {8, "7"}, {10, "1500"}, {11, "250"}})),
         {"RTK.txt"}},
        {"C50", NmeaSentence({"GNGNS", "103607.00", "5327.03942", "N", "00214.42462", "W", "AANN", "06", "5.88",
                              "56.0", "48.5", "", "", "V"}),
         {"GNS.txt"}},
    };
    return cases;
}

// Runs the engine itself on a small log and judges it by the files it leaves. The extraction state
// is shared by the whole program, so it is reset before and after each test to keep the tests
// independent of their order.
class EngineDispatchRows : public ::testing::Test {
protected:
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }

    // Reads a log of one line with the words and returns the tables that
    // received rows.
    std::set<std::string> TablesOf(const std::string& line, const Words& words, bool generate) {
        // The tests call this in a loop over more than a hundred lines, so the reset in SetUp is
        // not enough: what one line leaves in the shared state must not decide where the next one
        // goes.
        TheExtractionState().ResetAll();
        // Set after the reset, so that the reset cannot undo it.
        TheExtractionState().GenerateFlag = generate ? 1 : 0;
        testsupport::writeWholeFile(logPath, line);
        // A new output folder for each call, so a table written for an earlier line cannot be
        // counted for this one. The log is kept in another folder because log.txt is not empty and
        // would be reported as a table.
        TempFolder folder;
        // The engine's words begin with the output folder, with no program name before it,
        // followed by "-i", the log and then the option words.
        Words all = {folder.path(), "-i", logPath};
        all.insert(all.end(), words.begin(), words.end());
        // The pointers lead into the strings of "all", so they are collected after the last
        // insert, which could move the strings, and "all" must stay untouched until the engine
        // returns.
        std::vector<const char*> argv;
        for (const std::string& w : all) argv.push_back(w.c_str());
        ::testing::internal::CaptureStdout();
        // The count is the one bound the engine gets, as no null pointer closes the list: 3 + 123
        // = 126 words with the "Acuracy" options. Standard output is captured around the call so
        // that any message can be held against the case.
        const ExtractionOutcome outcome =
            RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), ExtractionSettings{}, TheExtractionState());
        const std::string messages = ::testing::internal::GetCapturedStdout();
        // Cleared at once, so Generate mode does not stay switched on in the shared state for code
        // that runs after this call.
        TheExtractionState().GenerateFlag = 0;
        // EXPECT and not ASSERT: the function returns a value, which a fatal assertion does not
        // allow, and the caller can still compare the tables after a failure here. A case needs a
        // successful outcome and no printed text, as well as the right tables.
        EXPECT_EQ(outcome, ExtractionOutcome::Extracted);
        EXPECT_EQ(messages, "");
        // The names are gathered into the result before "folder" goes out of scope.
        return NonEmptyFiles(folder.path());
    }

    // Has to be declared before logPath, whose initial value is made from it; members are
    // initialised in the order of their declaration.
    TempFolder logs;
    std::string logPath = logs.file("log.txt");
};

TEST_F(EngineDispatchRows, TheStaticPageHandsTheEngineTheWordsOfItsProcessType) {
    // Checks the list typed above before it is used as a measure. Sixty options with one name each
    // make 120 words, and "-1", "-PS" and "-2" each carry a second name, which gives 123.
    ASSERT_EQ(kAcuracyWords.size(), 123u);
    // Copies the page's words into owned strings, so that they compare directly with the lists
    // above. The comparison covers order and count as well as the words.
    const auto words = [](int processType) {
        Words w;
        for (std::string_view s : accuracy::ProcessOptionWords(processType)) w.emplace_back(s);
        return w;
    };
    EXPECT_EQ(words(0), kAcuracyWords);
    EXPECT_EQ(words(1), kEphemaWords);
    EXPECT_EQ(words(2), kAcuracyWords);  // "CompareEphema" extracts like "Acuracy"
    EXPECT_EQ(words(3), kArtkWords);
    EXPECT_EQ(words(4), kEventWords);
    // Process type 7 shares the list of types 0 and 2, so a change to the "Acuracy" words has to
    // hold for all three.
    EXPECT_EQ(words(7), kAcuracyWords);
}

TEST_F(EngineDispatchRows, EveryEntryWritesExactlyItsTables) {
    // The equality works both ways: a missing table fails the case, and so does an extra one,
    // which is how a line taken by a wrong entry shows up.
    for (const RowCase& c : AcuracyCases()) {
        // Names the entry and the line in failures raised inside TablesOf too, where the case is
        // not known.
        SCOPED_TRACE(c.entry + ": " + c.line);
        EXPECT_EQ(TablesOf(c.line, kAcuracyWords, false), c.tables);
    }
}

// The same lines are read a second time with the flag set and the seven position options, which
// correspond to B1 to B7. Lines of blocks A and C must then leave the folder without rows, even
// those whose tables need no option word in the normal mode.
TEST_F(EngineDispatchRows, InGenerateModeOnlyTheEntriesOfBlockBWrite) {
    for (const RowCase& c : AcuracyCases()) {
        SCOPED_TRACE(c.entry + ": " + c.line);
        // A block B entry is expected to fill the same tables as in the normal mode, side tables
        // included: B1 still gives RtkPosXY.txt and ttff.txt, and B6 still gives BstPosXY.txt.
        const std::set<std::string> expected = c.entry[0] == 'B' ? c.tables : std::set<std::string>{};
        EXPECT_EQ(TablesOf(c.line, kGenerateWords, true), expected);
    }
}

TEST_F(EngineDispatchRows, EphemerisLinesReachTheTablesOfTheEphemerisOptions) {
    // The fields GPSEPHEMA and BD2EPHEMA have in common: 8 written out, 15 from the loop and 3
    // more, 26 in all. The loop makes the ninth field "9.5" and the twenty-third "23.5", so a
    // value tells its own place when a table is inspected.
    Words kepler = {"7", "116256.0", "0", "10", "10", "2200", "2200", "116256.0"};
    for (int n = 9; n <= 23; ++n) kepler.push_back(std::to_string(n) + ".5");
    kepler.insert(kepler.end(), {"10", "115200.0", "1.0e-09"});
    // The GLONASS body has 12 + 12 + 5 = 29 fields. Those from the loop carry their place in
    // front, so field 13 is "13250" and field 24 is "24250".
    Words glo = {"38", "-7", "0", "x", "2200", "86400000", "4", "5", "y", "z", "11", "12"};
    for (int n = 13; n <= 24; ++n) glo.push_back(std::to_string(n) + "250");
    glo.insert(glo.end(), {"25", "26", "27", "28", "29"});
    const LongHeader classic;
    // Join works on a copy, so both Kepler logs start from the same 26 fields. Six more make 32
    // for GPSEPHEMA and eight more make 34 for BD2EPHEMA.
    const std::vector<RowCase> cases = {
        {"C51", LongHeaderLine("GPSEPHEMA", classic, Join(kepler, {"2.5e-05", "3.5e-12", "0.0", "FALSE", "1.5e-04",
                                                                   "4.0"})),
         {"gpsephema.txt"}},
        {"C52", LongHeaderLine("BD2EPHEMA", classic, Join(kepler, {"0.27", "1.5", "2.5", "3.5", "TRUE", "4.5", "5.5",
                                                                   "6.5"})),
         {"bd2ephema.txt"}},
        {"C53", LongHeaderLine("GLOEPHEMERISA", classic, glo), {"gloephemerisa.txt"}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.entry);
        // Reads the line with its options first, which proves that it is well formed. Without this
        // step, the empty result expected from the second read could just as well come from a line
        // the engine cannot parse.
        EXPECT_EQ(TablesOf(c.line, kEphemaWords, false), c.tables);
        // Without the ephemeris options the line reaches no table.
        EXPECT_EQ(TablesOf(c.line, kAcuracyWords, false), std::set<std::string>{});
    }
}

}  // namespace
