/*
 * Keeps one fixed word list per process type and hands out the matching one by reference, so
 * callers share it without a copy. The words are views of string literals, which live as long as
 * the program. In each list an option is followed by its file names: one as a rule, but two after
 * "-1", "-2" and "-PS" in the default list, so the words cannot be walked blindly in steps of two.
 */
#include "app/pages/accuracy/process_options.h"

namespace accuracy {

namespace {

const std::vector<std::string_view> kEphemaWords = {"-EG", "gpsephema.txt", "-EB", "bd2ephema.txt",
                                                    "-EL", "gloephemerisa.txt"};
// Here "match.txt" follows "-M", while the default list has it after "-MP"; the other three pairs
// are the same in both.
const std::vector<std::string_view> kArtkWords = {"-M",  "match.txt",  "-BP", "bestpos.txt",
                                                  "-PP", "psrpos.txt", "-RP", "rtkpos.txt"};
// "-EV" occurs in this list alone; the other two pairs are also in the default list.
const std::vector<std::string_view> kEventWords = {"-BP", "bestpos.txt", "-GG", "gngga.txt", "-EV", "event.txt"};
// 60 options, 123 words.
const std::vector<std::string_view> kAcuracyWords = {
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

}  // namespace

// An unknown number is no error. A new process type needs its own case here, or it quietly runs
// with the long default list.
const std::vector<std::string_view>& ProcessOptionWords(int processType) {
    switch (processType) {
    case kProcessEphemeris: return kEphemaWords;
    case kProcessArtk: return kArtkWords;
    case kProcessEvent: return kEventWords;
    default: return kAcuracyWords;
    }
}

}  // namespace accuracy
