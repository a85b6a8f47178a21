// What each dispatch entry of the extraction engine does with its line: the
// extractor calls with their tables and variants, and the rebuilding of the
// navigation-form logs into classic lines.
#include <cstdlib>
#include <cstring>

#include "app/extraction/baseline_extractors.h"
#include "app/extraction/dop_extractors.h"
#include "app/extraction/ephemeris_extractors.h"
#include "app/extraction/extraction_state.h"
#include "app/extraction/imu_extractors.h"
#include "app/extraction/ins_extractors.h"
#include "app/extraction/nmea_extractors.h"
#include "app/extraction/number_format.h"
#include "app/extraction/observation_extractors.h"
#include "app/extraction/position_extractors.h"
#include "app/extraction/status_extractors.h"
#include "app/extraction/vehicle_extractors.h"
#include "app/extraction/velocity_extractors.h"
#include "app/pages/accuracy/engine_run.h"

namespace {

// Integer of a header field as a formatted "%d" read would take it.
int HeaderInteger(std::string_view field) {
    // A string_view need not end in a null character, while strtol reads on until something stops
    // it. The zeroed buffer takes at most 31 characters, so its last byte stays zero. "2190" gives
    // 2190, "12.5" gives 12, and an empty field gives 0.
    char buffer[32] = {};
    const std::size_t n = std::min(field.size(), sizeof(buffer) - 1);
    std::memcpy(buffer, field.data(), n);
    return static_cast<int>(std::strtol(buffer, nullptr, 10));
}

// Reads idle (second field), week (fifth) and milliseconds (sixth) of a
// navigation-form header; the header is the text before the first ";".
bool ReadNavigationHeader(std::string_view line, int& idle, int& week, int& milliseconds, std::size_t& bodyStart) {
    // Only commas before this semicolon count as header commas. Without a semicolon the line is
    // refused and the outputs keep the caller's values.
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) return false;
    const std::string_view header = line.substr(0, semicolon);
    std::string_view fields[6];
    std::size_t start = 0;
    for (int f = 0; f < 6; ++f) {
        // Once the header is used up, start lands one past its size, which is how a missing field
        // is caught. For "a,b" (size 3) the second field ends at 3, start becomes 4 and the third
        // round returns false. A closing comma leaves start equal to the size and counts as an
        // empty field.
        if (start > header.size()) return false;
        const std::size_t comma = header.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? header.size() : comma;
        fields[f] = header.substr(start, end - start);
        start = end + 1;
    }
    // The header "#BESTNAVA,97,GPS,FINE,2190,364100000" yields idle 97, week 2190 and 364100000
    // milliseconds. The outputs are assigned only once all six fields were found, so a false
    // return changes none of them.
    idle = HeaderInteger(fields[1]);
    week = HeaderInteger(fields[4]);
    milliseconds = HeaderInteger(fields[5]);
    bodyStart = semicolon + 1;
    return true;
}

// "#NAME,COM1,0,<idle>,FINE,<week>,<seconds>,929473751,3,18;"
bool AppendTemplateHeader(std::string& out, std::string_view name, int idle, int week, int milliseconds) {
    // The classic header has one more field before the week than the navigation form. Under the
    // name BESTPOSA, idle 97, week 2190 and 364100000 ms become
    // "#BESTPOSA,COM1,0,97,FINE,2190,364100.000,929473751,3,18;".
    out += '#';
    out += name;
    // Dividing by 1000.0 keeps the fraction: 364100250 ms is written as 364100.250, where an
    // integer division would lose the .250.
    AppendRow(out, ",COM1,0,%d,FINE,%d,%.3lf,929473751,3,18;", idle, week, milliseconds / 1000.0);
    return true;
}

// Copies the whole text or nothing: one that breaks either limit is refused, not cut, and out
// stays as it was. The added 1 is room for the closing null, so a buffer of 100 takes at most 99
// characters.
bool CopyOut(const std::string& text, char* out, std::size_t outSize) {
    if (text.size() > kMaxRebuiltLineLength || text.size() + 1 > outSize) return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

}  // namespace

// Puts a classic header under classicName in front of everything that follows the semicolon, which
// is carried over unchanged with the line's own ending. False means that the header could not be
// read or the result does not fit; out is then untouched.
bool RebuildSingleLine(std::string_view line, std::string_view classicName, char* out, std::size_t outSize) {
    int idle = 0, week = 0, milliseconds = 0;
    std::size_t body = 0;
    if (!ReadNavigationHeader(line, idle, week, milliseconds, body)) return false;
    std::string text;
    AppendTemplateHeader(text, classicName, idle, week, milliseconds);
    text.append(line.substr(body));
    return CopyOut(text, out, outSize);
}

// Cuts one navigation-form line into a position line and a velocity line with the same idle, week
// and time. Each output needs room for outSize characters. A body with fewer than 21 commas is
// refused before anything is written.
bool RebuildLinePair(std::string_view line, std::string_view positionName, std::string_view velocityName,
                     char* positionOut, char* velocityOut, std::size_t outSize) {
    int idle = 0, week = 0, milliseconds = 0;
    std::size_t bodyStart = 0;
    if (!ReadNavigationHeader(line, idle, week, milliseconds, bodyStart)) return false;
    const std::string_view body = line.substr(bodyStart);
    std::size_t comma = std::string_view::npos;
    std::size_t from = 0;
    // After the loop, comma is the place of the body's 21st comma. Fields 1 to 21 go to the
    // position line and the velocity line begins with field 22; the comma between them goes to
    // neither.
    for (int n = 0; n < 21; ++n) {
        comma = body.find(',', from);
        if (comma == std::string_view::npos) return false;
        from = comma + 1;
    }
    std::string position;
    AppendTemplateHeader(position, positionName, idle, week, milliseconds);
    position.append(body.substr(0, comma));
    // The position half is cut off before the end of the line, so it gets a fixed ending. The
    // eight characters after the star are constant, not computed from the text. The velocity half
    // keeps the ending of the source line.
    position += "*abcdef12\r\n";
    std::string velocity;
    AppendTemplateHeader(velocity, velocityName, idle, week, milliseconds);
    velocity.append(body.substr(comma + 1));
    // The position is copied first, so when only the velocity does not fit, positionOut already
    // holds the new line although the result is false.
    return CopyOut(position, positionOut, outSize) && CopyOut(velocity, velocityOut, outSize);
}

namespace engine {
namespace {

bool NoLocal(const char* text) { return std::strstr(text, "LOCAL") == nullptr; }

// Rebuilds a pair into the run's two line buffers.
bool Pair(EngineRun& run, const char* line, std::size_t length, std::string_view position,
          std::string_view velocity) {
    // The one size passed on is that of rebuiltPosition, so rebuiltVelocity must be at least as
    // large. The next rebuild overwrites the buffers, so their lines have to be extracted before
    // Pair or Single is called again.
    return RebuildLinePair(std::string_view(line, length), position, velocity, run.rebuiltPosition.data(),
                           run.rebuiltVelocity.data(), run.rebuiltPosition.size());
}

// Rebuilds into the buffer that Pair uses for positions and returns it, or null when the rebuild
// is refused. The text lasts only until the next rebuild.
const char* Single(EngineRun& run, const char* line, std::size_t length, std::string_view name) {
    return RebuildSingleLine(std::string_view(line, length), name, run.rebuiltPosition.data(),
                             run.rebuiltPosition.size())
               ? run.rebuiltPosition.data()
               : nullptr;
}

// The time of the first navigation fix, taken from the first BESTNAVA line
// that holds "SOL_COMPUTED" while the record is empty.
void FirstFixStep(EngineRun& run, const char* line, std::size_t length) {
    FirstFixRecord& first = run.state.FirstFixTime;
    // strstr reads up to a null character, so line must be terminated although its length is given
    // too.
    if (std::strstr(line, "SOL_COMPUTED") == nullptr) return;
    // One nonzero member is enough to count the record as taken, so later fixes do not replace the
    // first. This function does not set done, but a nonzero value there also keeps it from
    // writing.
    if (first.week != 0 || first.seconds != 0.0 || first.done != 0) return;
    int idle = 0, week = 0, milliseconds = 0;
    std::size_t body = 0;
    // An unreadable header leaves the record empty, so a later line can still fill it.
    if (!ReadNavigationHeader(std::string_view(line, length), idle, week, milliseconds, body)) return;
    first.week = week;
    first.seconds = milliseconds / 1000.0;
}

// An entry hands its line on only when the first table of the call is open.
bool Open(const EngineRun& run, Slot slot) { return run.file(slot) != nullptr; }

}  // namespace

// Hands one line to the extractor that belongs to the action. The line must end in a null
// character and length must be its size: the rebuilding goes by the length, while the extractors
// get only a pointer. Where one extractor serves several logs, a closing number can tell them
// apart: ExtractPsrDop gets 1 for SppDop and 0 for PsrDop. The switch has no default, so an action
// without a case does nothing.
void PerformAction(EngineRun& run, Action action, const char* line, std::size_t length) {
    switch (action) {
    // --- Block A -----------------------------------------------------------
    case Action::DopHd2: if (Open(run, Slot::DopHd2)) ExtractPsrDop(line, run.file(Slot::DopHd2), 1); break;
    case Action::BestNav:
        // Comes before the option tests, so the first fix is recorded even when neither BP nor BV
        // is chosen. It needs the original line: in a rebuilt header the week stands in the sixth
        // field, where ReadNavigationHeader expects the milliseconds.
        FirstFixStep(run, line, length);
        // The options are tested before the rebuild, so a line wanted by neither costs no copying.
        // One rebuild serves both halves.
        if ((run.has(Opt::BP) || run.has(Opt::BV)) && Pair(run, line, length, "BESTPOSA", "BESTVELA")) {
            const char* position = run.rebuiltPosition.data();
            const char* velocity = run.rebuiltVelocity.data();
            // Each half is tested by itself: a "LOCAL" in the position fields drops the position
            // and leaves the velocity to be extracted.
            if (run.has(Opt::BP) && NoLocal(position)) {
                // BestNavPos alone decides. BestPosXy is handed over untested and is null when
                // that table is not open.
                if (Open(run, Slot::BestNavPos))
                ExtractBestPos(position, run.file(Slot::BestNavPos), run.file(Slot::BestPosXy), 1);
            }
            if (run.has(Opt::BV) && NoLocal(velocity)) {
                if (Open(run, Slot::BestNavVel)) ExtractBestVel(velocity, run.file(Slot::BestNavVel), 1);
            }
        }
        break;
    case Action::BestNavH:
        // Works like BestNav under names ending in 2A, but records no first fix and passes no xy
        // table.
        if ((run.has(Opt::BP) || run.has(Opt::BV)) && Pair(run, line, length, "BESTPOS2A", "BESTVEL2A")) {
            const char* position = run.rebuiltPosition.data();
            const char* velocity = run.rebuiltVelocity.data();
            if (run.has(Opt::BP) && NoLocal(position)) {
                if (Open(run, Slot::BestNavHPos)) ExtractBestPos2(position, run.file(Slot::BestNavHPos), 1);
            }
            if (run.has(Opt::BV) && NoLocal(velocity)) {
                if (Open(run, Slot::BestNavHVel)) ExtractBestVel2(velocity, run.file(Slot::BestNavHVel), 1);
            }
        }
        break;
    case Action::ClkDt:
        // The table is tested before the rebuild, so a closed one costs no work. A line that
        // cannot be rebuilt is passed over silently.
        if (Open(run, Slot::ClkDt)) if (const char* rebuilt = Single(run, line, length, "CLKDTA")) {
            ExtractClkDt(rebuilt, run.file(Slot::ClkDt));
        }
        break;
    case Action::BestNavXyz:
        if (Open(run, Slot::BestXyzPos)) if (const char* rebuilt = Single(run, line, length, "BESTXYZA")) {
            ExtractBestXyz(rebuilt, run.file(Slot::BestXyzPos), 1);
        }
        break;
    case Action::BestNavXyzH:
        // The rebuilt name is the same as for BestNavXyz; the table and the closing 2 set this log
        // apart. BestNavXyz passes 1 and the classic BestXyz 0.
        if (Open(run, Slot::BestXyzHPos)) if (const char* rebuilt = Single(run, line, length, "BESTXYZA")) {
            ExtractBestXyz(rebuilt, run.file(Slot::BestXyzHPos), 2);
        }
        break;
    case Action::SppNav:
        // The rebuild comes first here because its halves go to two tables, either of which may be
        // open alone. Unlike in BestNav, no option is asked and "LOCAL" is not looked for.
        if (Pair(run, line, length, "PSRPOSA", "PSRVELA")) {
            if (Open(run, Slot::SppNavPos)) ExtractPsrPos(run.rebuiltPosition.data(), run.file(Slot::SppNavPos), 1);
            if (Open(run, Slot::SppNavVel)) ExtractPsrVel(run.rebuiltVelocity.data(), run.file(Slot::SppNavVel), 1);
        }
        break;
    case Action::SppNavH:
        if (Pair(run, line, length, "PSRPOS2A", "PSRVEL2A")) {
            if (Open(run, Slot::SppNavHPos)) ExtractPsrPos2(run.rebuiltPosition.data(), run.file(Slot::SppNavHPos), 1);
            if (Open(run, Slot::SppNavHVel)) ExtractPsrVel2(run.rebuiltVelocity.data(), run.file(Slot::SppNavHVel), 1);
        }
        break;
    case Action::RecTime:
        if (Open(run, Slot::NTime)) if (const char* rebuilt = Single(run, line, length, "TIMEA")) {
            ExtractTime(rebuilt, run.file(Slot::NTime), 1);
        }
        break;
    case Action::AdrNav:
        // AdrNav and RtkPos pass the same RtkFixStatistics and the same Ttff and RtkPosXy tables,
        // so a log with both kinds of line feeds both into them. The variant is 1 here and 0
        // there. Each action's own position table must be open before its line gets that far.
        if (Pair(run, line, length, "RTKPOSA", "RTKVELA")) {
            if (Open(run, Slot::AdrNavPos))
            ExtractRtkPos(run.rebuiltPosition.data(), run.file(Slot::AdrNavPos), run.file(Slot::Ttff),
                          run.state.RtkFixStatistics, run.file(Slot::RtkPosXy), 1);
            if (Open(run, Slot::AdrNavVel)) ExtractRtkVel(run.rebuiltVelocity.data(), run.file(Slot::AdrNavVel), 1);
        }
        break;
    case Action::AdrNavH:
        if (Pair(run, line, length, "RTKPOS2A", "RTKVEL2A")) {
            if (Open(run, Slot::AdrNavHPos)) ExtractRtkPos2(run.rebuiltPosition.data(), run.file(Slot::AdrNavHPos), 1);
            if (Open(run, Slot::AdrNavHVel)) ExtractRtkVel2(run.rebuiltVelocity.data(), run.file(Slot::AdrNavHVel), 1);
        }
        break;
    // The line goes on as it stands, with no rebuild; the 1 tells the extractor that it does not
    // come from PsrDop.
    case Action::SppDop: if (Open(run, Slot::SppDop)) ExtractPsrDop(line, run.file(Slot::SppDop), 1); break;
    case Action::SppDopH: if (Open(run, Slot::SppDopH)) ExtractPsrDop2(line, run.file(Slot::SppDopH), 1); break;
    case Action::PppNav:
        if (Open(run, Slot::PppNavPos)) if (const char* rebuilt = Single(run, line, length, "PPPPOSA")) {
            ExtractPppPos(rebuilt, run.file(Slot::PppNavPos), 1);
        }
        break;
    // Uses the same PppDop table as Action::PppDop, with variant 1 instead of 0, so a log with
    // both kinds sends both to one table.
    case Action::PppDopZd: if (Open(run, Slot::PppDop)) ExtractPppDop(line, run.file(Slot::PppDop), 1); break;
    case Action::MPppDop: if (Open(run, Slot::MPppDop)) ExtractPppDop(line, run.file(Slot::MPppDop), 1); break;
    case Action::MPppPos: if (Open(run, Slot::MPppPos)) ExtractPppPos(line, run.file(Slot::MPppPos), 1); break;
    case Action::AdrDop: if (Open(run, Slot::AdrDop)) ExtractRtkDop(line, run.file(Slot::AdrDop), 1); break;
    case Action::AdrDopH: if (Open(run, Slot::AdrDopH)) ExtractRtkDop2(line, run.file(Slot::AdrDopH), 1); break;
    case Action::Obsvm:
        // RangeFreq is shared with Action::Range, as RangeHFreq is between ObsvmH and RangeH,
        // while the first tables are separate. The frequency table is passed untested and may be
        // null.
        if (Open(run, Slot::Obsvm)) ExtractRange(line, run.file(Slot::Obsvm), run.file(Slot::RangeFreq));
        break;
    case Action::ObsvmH:
        if (Open(run, Slot::Obsvmh)) ExtractRangeH(line, run.file(Slot::Obsvmh), run.file(Slot::RangeHFreq));
        break;
    case Action::SlantAp: if (Open(run, Slot::SlantAp)) ExtractSlantAp(line, run.file(Slot::SlantAp)); break;
    case Action::GgaH: if (Open(run, Slot::GngGah)) ExtractNmeaGgaH(line, run.file(Slot::GngGah)); break;
    case Action::BaseInfo: if (Open(run, Slot::BaseInfo)) ExtractBaseInfo(line, run.file(Slot::BaseInfo)); break;
    case Action::SlantStatus:
        if (Open(run, Slot::SlantStatus)) ExtractSlantStatus(line, run.file(Slot::SlantStatus));
        break;
    case Action::RxStatus: if (Open(run, Slot::RxStatus)) ExtractRxStatus(line, run.file(Slot::RxStatus)); break;
    case Action::HwStatus: if (Open(run, Slot::HwStatus)) ExtractHwStatus(line, run.file(Slot::HwStatus)); break;
    case Action::FreqJamStatus:
        if (Open(run, Slot::FreqJamStatus)) ExtractFreqJamStatus(line, run.file(Slot::FreqJamStatus));
        break;
    case Action::MowStatus: if (Open(run, Slot::MowStatus)) ExtractMowStatus(line, run.file(Slot::MowStatus)); break;
    case Action::BestPosBase2:
        if (Open(run, Slot::BestPosBase2)) ExtractBestPosBase2(line, run.file(Slot::BestPosBase2), 0);
        break;
    case Action::GgaBase2: if (Open(run, Slot::GgaBase2)) ExtractNmeaGgaBase2(line, run.file(Slot::GgaBase2)); break;
    case Action::TropInfo: if (Open(run, Slot::TropInfo)) ExtractTropInfo(line, run.file(Slot::TropInfo)); break;
    case Action::Gst: if (Open(run, Slot::Gst)) ExtractNmeaGst(line, run.file(Slot::Gst)); break;
    case Action::Gbs: if (Open(run, Slot::Gbs)) ExtractNmeaGbs(line, run.file(Slot::Gbs)); break;
    case Action::ImuAtt: if (Open(run, Slot::ImuAtt)) ExtractImuAtt(line, run.file(Slot::ImuAtt)); break;
    case Action::PpsStatus: if (Open(run, Slot::PpsStatus)) ExtractPpsStatus(line, run.file(Slot::PpsStatus)); break;
    case Action::GyrAtts: if (Open(run, Slot::GyrAtts)) ExtractGyrAtts(line, run.file(Slot::GyrAtts)); break;
    case Action::RawGyr2: if (Open(run, Slot::RawGyr2)) ExtractRawGyr2(line, run.file(Slot::RawGyr2)); break;
    case Action::InsAttCov: if (Open(run, Slot::InsAttCov)) ExtractInsAttCov(line, run.file(Slot::InsAttCov)); break;
    case Action::SppNavEnu: if (Open(run, Slot::SppNavEnu)) ExtractSppNavEnu(line, run.file(Slot::SppNavEnu)); break;
    case Action::RtkPosBase2:
        if (Open(run, Slot::RtkPosBase2)) ExtractRtkPosBase2(line, run.file(Slot::RtkPosBase2), 0);
        break;
    case Action::PsrPosBase2:
        if (Open(run, Slot::PsrPosBase2)) ExtractPsrPosBase2(line, run.file(Slot::PsrPosBase2), 0);
        break;
    case Action::MatchedPosBase2:
        if (Open(run, Slot::MatchBase2)) ExtractMatchedPosBase2(line, run.file(Slot::MatchBase2));
        break;
    case Action::PsrVelBase2:
        if (Open(run, Slot::PsrVelBase2)) ExtractPsrVelBase2(line, run.file(Slot::PsrVelBase2), 0);
        break;
    case Action::RtkVelBase2:
        if (Open(run, Slot::RtkVelBase2)) ExtractRtkVelBase2(line, run.file(Slot::RtkVelBase2), 0);
        break;
    case Action::PsrDopBase2:
        if (Open(run, Slot::PsrDopBase2)) ExtractPsrDopBase2(line, run.file(Slot::PsrDopBase2), 0);
        break;
    case Action::RtkDopBase2:
        if (Open(run, Slot::RtkDopBase2)) ExtractRtkDopBase2(line, run.file(Slot::RtkDopBase2), 0);
        break;
    case Action::Base2Bias: if (Open(run, Slot::MatchBias)) ExtractBase2Bias(line, run.file(Slot::MatchBias)); break;
    case Action::EnvInfo: if (Open(run, Slot::EnvInfo)) ExtractEnvInfo(line, run.file(Slot::EnvInfo)); break;

    // --- Block B -----------------------------------------------------------
    case Action::RtkPos:
        // From this block on, lines go to their extractors unchanged; nothing below uses the
        // rebuild buffers.
        if (Open(run, Slot::RtkPos))
        ExtractRtkPos(line, run.file(Slot::RtkPos), run.file(Slot::Ttff), run.state.RtkFixStatistics,
                      run.file(Slot::RtkPosXy), 0);
        break;
    case Action::MatchedPos:
        if (Open(run, Slot::MatchedPos)) ExtractMatchedPos(line, run.file(Slot::MatchedPos));
        break;
    case Action::Gga: if (Open(run, Slot::Gga)) ExtractNmeaGga(line, run.file(Slot::Gga)); break;
    case Action::PppPos: if (Open(run, Slot::PppPos)) ExtractPppPos(line, run.file(Slot::PppPos), 0); break;
    case Action::MatchedPosH:
        if (Open(run, Slot::MatchedPosH)) ExtractMatchedPosH(line, run.file(Slot::MatchedPosH));
        break;
    case Action::BestPos:
        // BestPosXy is shared with BestNav. A closed BestPos table keeps this line from the
        // extractor even when BestPosXy is open.
        if (Open(run, Slot::BestPos)) ExtractBestPos(line, run.file(Slot::BestPos), run.file(Slot::BestPosXy), 0);
        break;
    case Action::PsrPos: if (Open(run, Slot::PsrPos)) ExtractPsrPos(line, run.file(Slot::PsrPos), 0); break;

    // --- Block C -----------------------------------------------------------
    case Action::Range:
        if (Open(run, Slot::Range)) ExtractRange(line, run.file(Slot::Range), run.file(Slot::RangeFreq));
        break;
    case Action::BaseRange:
        if (Open(run, Slot::BaseRange)) ExtractBaseRange(line, run.file(Slot::BaseRange), run.file(Slot::FreqBList));
        break;
    case Action::RtkVel: if (Open(run, Slot::RtkVel)) ExtractRtkVel(line, run.file(Slot::RtkVel), 0); break;
    case Action::PsrVel: if (Open(run, Slot::PsrVel)) ExtractPsrVel(line, run.file(Slot::PsrVel), 0); break;
    case Action::PsrDop: if (Open(run, Slot::PsrDop)) ExtractPsrDop(line, run.file(Slot::PsrDop), 0); break;
    case Action::RtkDop: if (Open(run, Slot::RtkDop)) ExtractRtkDop(line, run.file(Slot::RtkDop), 0); break;
    case Action::Time: if (Open(run, Slot::Time)) ExtractTime(line, run.file(Slot::Time), 0); break;
    case Action::Rmc: if (Open(run, Slot::Rmc)) ExtractNmeaRmc(line, run.file(Slot::Rmc)); break;
    case Action::Vtg: if (Open(run, Slot::Vtg)) ExtractNmeaVtg(line, run.file(Slot::Vtg)); break;
    case Action::BestVel: if (Open(run, Slot::BestVel)) ExtractBestVel(line, run.file(Slot::BestVel), 0); break;
    case Action::Ntr: if (Open(run, Slot::Ntr)) ExtractNmeaNtr(line, run.file(Slot::Ntr)); break;
    case Action::DrPva: if (Open(run, Slot::DrPva)) ExtractDrPva(line, run.file(Slot::DrPva)); break;
    case Action::PvtSol: if (Open(run, Slot::PvtSol)) ExtractPvtSol(line, run.file(Slot::PvtSol)); break;
    case Action::PppDop: if (Open(run, Slot::PppDop)) ExtractPppDop(line, run.file(Slot::PppDop), 0); break;
    case Action::PerfStat:
        // Only the PerfStat table is tested; PerfStatNames may be null in the call. The header
        // flag comes from the run, not from this line.
        if (Open(run, Slot::PerfStat))
        ExtractPerfStat(line, run.file(Slot::PerfStat), run.file(Slot::PerfStatNames), run.headerPendingFlag());
        break;
    case Action::AlignBslnEnu:
        if (Open(run, Slot::AlignBsln)) ExtractAlignBslnEnu(line, run.file(Slot::AlignBsln));
        break;
    case Action::Odometer: if (Open(run, Slot::Odometer)) ExtractOdometer(line, run.file(Slot::Odometer)); break;
    case Action::EventAll: if (Open(run, Slot::Event)) ExtractEventAll(line, run.file(Slot::Event)); break;
    case Action::RawImux: if (Open(run, Slot::RawImux)) ExtractRawImux(line, run.file(Slot::RawImux)); break;
    // RtkPos2 and RtkVel2 share their extractors with AdrNavH, which passes 1 and has its own
    // tables, so the two forms of the log stay apart.
    case Action::RtkPos2: if (Open(run, Slot::RtkPos2)) ExtractRtkPos2(line, run.file(Slot::RtkPos2), 0); break;
    case Action::RtkVel2: if (Open(run, Slot::RtkVel2)) ExtractRtkVel2(line, run.file(Slot::RtkVel2), 0); break;
    case Action::RtkDop2: if (Open(run, Slot::RtkDop2)) ExtractRtkDop2(line, run.file(Slot::RtkDop2), 0); break;
    case Action::MatchedPos2:
        if (Open(run, Slot::MatchedPos2)) ExtractMatchedPos2(line, run.file(Slot::MatchedPos2));
        break;
    case Action::BestGnssPos: if (Open(run, Slot::BestGnss)) ExtractBestGnssPos(line, run.file(Slot::BestGnss)); break;
    case Action::InsPva: if (Open(run, Slot::InsPva)) ExtractInsPva(line, run.file(Slot::InsPva)); break;
    case Action::RawMagx: if (Open(run, Slot::RawMagx)) ExtractRawMagx(line, run.file(Slot::RawMagx)); break;
    case Action::RawImu:
        // The board type is taken from the run's settings, not worked out from the line.
        if (Open(run, Slot::RawImu)) ExtractRawImu(line, run.file(Slot::RawImu), run.settings.rawImuBoardType);
        break;
    case Action::BestPos1: if (Open(run, Slot::BestPos1)) ExtractBestPos1(line, run.file(Slot::BestPos1), 0); break;
    case Action::BestPos2: if (Open(run, Slot::BestPos2)) ExtractBestPos2(line, run.file(Slot::BestPos2), 0); break;
    case Action::BestVel1: if (Open(run, Slot::BestVel1)) ExtractBestVel1(line, run.file(Slot::BestVel1)); break;
    case Action::BestVel2: if (Open(run, Slot::BestVel2)) ExtractBestVel2(line, run.file(Slot::BestVel2), 0); break;
    case Action::PsrPos2: if (Open(run, Slot::PsrPos2)) ExtractPsrPos2(line, run.file(Slot::PsrPos2), 0); break;
    case Action::MPsrPos: if (Open(run, Slot::MPsrPos)) ExtractPsrPos2(line, run.file(Slot::MPsrPos), 0); break;
    case Action::PsrVel2: if (Open(run, Slot::PsrVel2)) ExtractPsrVel2(line, run.file(Slot::PsrVel2), 0); break;
    case Action::PsrDop2: if (Open(run, Slot::PsrDop2)) ExtractPsrDop2(line, run.file(Slot::PsrDop2), 0); break;
    case Action::BestXyz: if (Open(run, Slot::BestXyz)) ExtractBestXyz(line, run.file(Slot::BestXyz), 0); break;
    case Action::RtkDopplerVel:
        if (Open(run, Slot::RtkDopplerVel)) ExtractRtkDopplerVel(line, run.file(Slot::RtkDopplerVel));
        break;
    case Action::InsPvax: if (Open(run, Slot::InsPvax)) ExtractInsPvax(line, run.file(Slot::InsPvax)); break;
    case Action::RangeH:
        if (Open(run, Slot::RangeH)) ExtractRangeH(line, run.file(Slot::RangeH), run.file(Slot::RangeHFreq));
        break;
    case Action::Agric: if (Open(run, Slot::Agric)) ExtractAgric(line, run.file(Slot::Agric)); break;
    // CanGle, FAngle and AngVel share one extractor and differ only in the table, so a change to
    // ExtractCanGle affects all three.
    case Action::CanGle: if (Open(run, Slot::CAngle)) ExtractCanGle(line, run.file(Slot::CAngle)); break;
    case Action::FAngle: if (Open(run, Slot::FAngle)) ExtractCanGle(line, run.file(Slot::FAngle)); break;
    case Action::AngVel:
        if (Open(run, Slot::AngVel)) {
            ExtractCanGle(line, run.file(Slot::AngVel));
            // Pushes the row out of the stdio buffer at once, at the cost of a flush per line; no
            // other case here does so. The call must stay inside the test above, because fflush
            // with a null pointer flushes every open output stream.
            std::fflush(run.file(Slot::AngVel));
        }
        break;
    case Action::TimedWheelData:
        if (Open(run, Slot::TimedWheel)) ExtractTimedWheelData(line, run.file(Slot::TimedWheel));
        break;
    case Action::BslnXyz: if (Open(run, Slot::BslnXyz)) ExtractBslnXyz(line, run.file(Slot::BslnXyz)); break;
    case Action::TpfInfo: if (Open(run, Slot::TpfInfo)) ExtractTpfInfo(line, run.file(Slot::TpfInfo)); break;
    case Action::VelData: if (Open(run, Slot::VelData)) ExtractVelData(line, run.file(Slot::VelData), 0); break;
    case Action::TsvNum: if (Open(run, Slot::TsvNum)) ExtractTsvNum(line, run.file(Slot::TsvNum)); break;
    case Action::NmeaRtk: if (Open(run, Slot::NmeaRtk)) ExtractNmeaRtk(line, run.file(Slot::NmeaRtk)); break;
    case Action::Gns: if (Open(run, Slot::Gns)) ExtractNmeaGns(line, run.file(Slot::Gns)); break;
    // The three ephemeris actions each have their own extractor and table; Bd2Ephem goes to the
    // slot named EphemBds.
    case Action::GpsEphem: if (Open(run, Slot::EphemGps)) ExtractGpsEphem(line, run.file(Slot::EphemGps)); break;
    case Action::Bd2Ephem: if (Open(run, Slot::EphemBds)) ExtractBd2Ephem(line, run.file(Slot::EphemBds)); break;
    case Action::GloEphem: if (Open(run, Slot::EphemGlo)) ExtractGloEphemeris(line, run.file(Slot::EphemGlo)); break;
    }
}


}  // namespace engine
