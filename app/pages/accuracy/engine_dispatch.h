// The dispatch of the extraction engine: which extractor takes a kept line.
// Three blocks of entries, tested in table order; the first entry whose test
// holds takes the line (and extracts it when its first table is open).
#pragma once

#include <cstdint>
#include <string_view>

#include "app/pages/accuracy/engine_tables.h"

namespace engine {

// Sorts each kept line to one action by comparing its text with constant rows: a test says where a
// row's text must stand, condition bits add further demands, and an option can switch the row off.
// Blocks A, B and C are tried in that order, so a row sees only lines that every earlier row
// refused, and moving a row can change who takes a line. Positions count from 1 with "$" as the
// first character: in "$GNGGA,", characters 4 to 7 are "GGA,". The position tests let one row
// serve different talkers, while the anywhere test also finds a text that does not start the line.
enum class Test : std::uint8_t {
    BeginsWith,  // the first characters of the line
    Contains,    // anywhere in the line
    Chars4To7,   // the four characters after "$" and a two-letter talker
    Chars5To8,   // the four characters after "$" and three further ones
};

// Further conditions of an entry, all of which must hold.
enum Condition : std::uint8_t {
    // With no bit set, the row's test alone decides, together with its option where one applies.
    // The other values are separate powers of two, so a row can join them with "|": kHasFine |
    // kNoCom is 3 and kHasFine | kHasCom is 5.
    kNoCondition = 0,
    // A plain substring, so a longer word such as "FINESTEERING" satisfies it too. Compare
    // kHasCommaFine, which needs the word on its own between commas.
    kHasFine = 1,         // contains "FINE"
    // Turns a line away from its row without dropping it, since later rows still get their try. A
    // "#PPPDOPA,COM1,..." line fails A15 through this bit and is then taken by C14, whose text
    // "#PPPDOP" it also contains, so the two forms of the log end in different actions.
    kNoCom = 2,           // does not contain ",COM"
    // The exact opposite of kNoCom; a row carrying both bits (value 6) could not take a line. It
    // is used by A17 together with kHasFine, so a "#MPPPPOSA," line needs both texts to be taken
    // there.
    kHasCom = 4,          // contains ",COM"
    // Looks at the whole line, not only at its header, so "LOCAL" in a later field also makes the
    // row refuse. It guards rows in blocks B and C only; the rows of block A do not use it.
    kNoLocal = 8,         // does not contain "LOCAL"
    // Stricter than kHasFine: ",FINE," passes both, while ",FINESTEERING," passes kHasFine and
    // fails here. Used by A32 alone. The next free bit is 32, and the byte has room for three
    // more.
    kHasCommaFine = 16,   // contains ",FINE,"
};

// What an entry does with the line it takes; one value per entry.
enum class Action : std::uint8_t {
    // Values follow the order of the tables: block A fills 0 to 48, block B starts at RtkPos with
    // 49 and block C at Range with 56. They are not row indexes, because the two C16 rows share
    // AlignBslnEnu and shift the count after them. PerformAction gets this value rather than the
    // row, so a new row with its own behaviour needs a new value here and handling there.
    DopHd2, BestNav, BestNavH, ClkDt, BestNavXyz, BestNavXyzH, SppNav, SppNavH, RecTime, AdrNav, AdrNavH, SppDop,
    SppDopH, PppNav, PppDopZd, MPppDop, MPppPos, AdrDop, AdrDopH, Obsvm, ObsvmH, SlantAp, GgaH, BaseInfo,
    SlantStatus, RxStatus, HwStatus, FreqJamStatus, MowStatus, BestPosBase2, GgaBase2, TropInfo, Gst, Gbs, ImuAtt,
    PpsStatus, GyrAtts, RawGyr2, InsAttCov, SppNavEnu, RtkPosBase2, PsrPosBase2, MatchedPosBase2, PsrVelBase2,
    RtkVelBase2, PsrDopBase2, RtkDopBase2, Base2Bias, EnvInfo,
    RtkPos, MatchedPos, Gga, PppPos, MatchedPosH, BestPos, PsrPos,
    Range, BaseRange, RtkVel, PsrVel, PsrDop, RtkDop, Time, Rmc, Vtg, BestVel, Ntr, DrPva, PvtSol, PppDop,
    PerfStat, AlignBslnEnu, Odometer, EventAll, RawImux, RtkPos2, RtkVel2, RtkDop2, MatchedPos2, BestGnssPos,
    InsPva, RawMagx, RawImu, BestPos1, BestPos2, BestVel1, BestVel2, PsrPos2, MPsrPos, PsrVel2, PsrDop2,
    BestXyz, RtkDopplerVel, InsPvax, RangeH, Agric, CanGle, FAngle, AngVel, TimedWheelData, BslnXyz, TpfInfo,
    VelData, TsvNum, NmeaRtk, Gns, GpsEphem, Bd2Ephem, GloEphem,
};

// One row of the dispatch. Its members are filled by position in the tables below, so a field
// added or moved here means touching all three of them. The rows are compile-time constants and
// their string views point at literals, so nothing has to be built or freed before a run.
struct DispatchRow {
    // Not a unique key: "C16" names two rows that differ only in their text. Code that needs one
    // exact row has to use its index, as IndexedEntry does.
    std::string_view id;     // entry name, for tests and reviews ("A1")
    // Decides how tolerant the row is of leading characters. A2 takes "#BESTNAVA" only at the very
    // start of the line, whereas C7 takes "#TIMEA," wherever it stands.
    Test test;
    // Length and punctuation keep similar logs apart. The leading "#" stops "#PSRPOSA," from
    // matching inside "#MPSRPOSA,", and the closing comma stops "GGA," from matching "$GNGGAH,".
    // Short texts reach far: "GST" in A33 takes a line that holds these letters anywhere, before
    // blocks B and C are tried. For the two position tests the text must be exactly four
    // characters, comma included.
    std::string_view text;
    // Condition bits joined with "|". Held as a plain byte because joining two enumerators yields
    // an integer, which does not convert back to Condition by itself.
    std::uint8_t conditions;
    // Opt::None marks a row that asks for no option, as throughout block A. Besides block B, the
    // last three rows of block C name one, each for its ephemeris log.
    Opt requiredOption;      // block B: the entry applies only when given
    // Two rows may share an action, as both C16 rows do, when differently named logs go to the
    // same extractor.
    Action action;
};

// clang-format off
inline constexpr DispatchRow kBlockA[] = {
    {"A1",  Test::BeginsWith, "#DOPHD2A",          kHasFine,          Opt::None, Action::DopHd2},
    {"A2",  Test::BeginsWith, "#BESTNAVA",         kHasFine,          Opt::None, Action::BestNav},
    {"A3",  Test::BeginsWith, "#BESTNAVH",         kHasFine,          Opt::None, Action::BestNavH},
    {"A4",  Test::BeginsWith, "#CLKDTA",           kHasFine | kNoCom, Opt::None, Action::ClkDt},
    {"A5",  Test::BeginsWith, "#BESTNAVXYZA",      kHasFine,          Opt::None, Action::BestNavXyz},
    {"A6",  Test::BeginsWith, "#BESTNAVXYZH",      kHasFine,          Opt::None, Action::BestNavXyzH},
    {"A7",  Test::BeginsWith, "#SPPNAVA",          kHasFine,          Opt::None, Action::SppNav},
    {"A8",  Test::BeginsWith, "#SPPNAVHA",         kHasFine,          Opt::None, Action::SppNavH},
    {"A9",  Test::BeginsWith, "#RECTIMEA",         kHasFine,          Opt::None, Action::RecTime},
    {"A10", Test::BeginsWith, "#ADRNAVA,",         kHasFine,          Opt::None, Action::AdrNav},
    {"A11", Test::BeginsWith, "#ADRNAVHA",         kHasFine,          Opt::None, Action::AdrNavH},
    {"A12", Test::BeginsWith, "#SPPDOPA",          kHasFine,          Opt::None, Action::SppDop},
    {"A13", Test::BeginsWith, "#SPPDOPHA",         kHasFine,          Opt::None, Action::SppDopH},
    {"A14", Test::BeginsWith, "#PPPNAVA,",         kHasFine,          Opt::None, Action::PppNav},
    {"A15", Test::BeginsWith, "#PPPDOPA,",         kHasFine | kNoCom, Opt::None, Action::PppDopZd},
    {"A16", Test::BeginsWith, "#MPPPDOPA,",        kHasFine | kNoCom, Opt::None, Action::MPppDop},
    {"A17", Test::BeginsWith, "#MPPPPOSA,",        kHasFine | kHasCom, Opt::None, Action::MPppPos},
    {"A18", Test::BeginsWith, "#ADRDOPA,",         kHasFine,          Opt::None, Action::AdrDop},
    {"A19", Test::BeginsWith, "#ADRDOPHA",         kHasFine,          Opt::None, Action::AdrDopH},
    {"A20", Test::BeginsWith, "#OBSVMA,",          kHasFine,          Opt::None, Action::Obsvm},
    {"A21", Test::BeginsWith, "#OBSVMHA,",         kHasFine,          Opt::None, Action::ObsvmH},
    {"A22", Test::BeginsWith, "#SLANTAPA",         kHasFine,          Opt::None, Action::SlantAp},
    {"A23", Test::BeginsWith, "$GNGGAH,",          kNoCondition,      Opt::None, Action::GgaH},
    {"A24", Test::BeginsWith, "#BASEINFOA,",       kNoCondition,      Opt::None, Action::BaseInfo},
    {"A25", Test::BeginsWith, "#SLANTSTATUSA,",    kNoCondition,      Opt::None, Action::SlantStatus},
    {"A26", Test::BeginsWith, "#RXSTATUSA,",       kNoCondition,      Opt::None, Action::RxStatus},
    {"A27", Test::BeginsWith, "#HWSTATUSA,",       kNoCondition,      Opt::None, Action::HwStatus},
    {"A28", Test::BeginsWith, "#FREQJAMSTATUSA",   kNoCondition,      Opt::None, Action::FreqJamStatus},
    {"A29", Test::BeginsWith, "#MOWSTATUSA",       kNoCondition,      Opt::None, Action::MowStatus},
    {"A30", Test::BeginsWith, "#BESTPOSBASE2A",    kNoCondition,      Opt::None, Action::BestPosBase2},
    {"A31", Test::Contains,   "$GNGGABASE2",       kNoCondition,      Opt::None, Action::GgaBase2},
    {"A32", Test::Contains,   "#TROPINFOA",        kHasCommaFine,     Opt::None, Action::TropInfo},
    {"A33", Test::Contains,   "GST",               kNoCondition,      Opt::None, Action::Gst},
    {"A34", Test::Contains,   "GBS,",              kNoCondition,      Opt::None, Action::Gbs},
    {"A35", Test::Contains,   "#IMUATTA",          kNoCondition,      Opt::None, Action::ImuAtt},
    {"A36", Test::Contains,   "#PPSSTATUSA",       kNoCondition,      Opt::None, Action::PpsStatus},
    {"A37", Test::Contains,   "%GYRATTSA,",        kNoCondition,      Opt::None, Action::GyrAtts},
    {"A38", Test::Contains,   "%RAWGYR2A,",        kNoCondition,      Opt::None, Action::RawGyr2},
    {"A39", Test::Contains,   "%INSATTCOVSA,",     kNoCondition,      Opt::None, Action::InsAttCov},
    {"A40", Test::Contains,   "#SPPNAVENUA,",      kNoCondition,      Opt::None, Action::SppNavEnu},
    {"A41", Test::Contains,   "#RTKPOSBASE2A,",    kNoCondition,      Opt::None, Action::RtkPosBase2},
    {"A42", Test::Contains,   "#PSRPOSBASE2A,",    kNoCondition,      Opt::None, Action::PsrPosBase2},
    {"A43", Test::Contains,   "#MATCHEDPOSBASE2A,", kNoCondition,     Opt::None, Action::MatchedPosBase2},
    {"A44", Test::Contains,   "#PSRVELBASE2A,",    kNoCondition,      Opt::None, Action::PsrVelBase2},
    {"A45", Test::Contains,   "#RTKVELBASE2A,",    kNoCondition,      Opt::None, Action::RtkVelBase2},
    {"A46", Test::Contains,   "#PSRDOPBASE2A,",    kNoCondition,      Opt::None, Action::PsrDopBase2},
    {"A47", Test::Contains,   "#RTKDOPBASE2A,",    kNoCondition,      Opt::None, Action::RtkDopBase2},
    {"A48", Test::Contains,   "#BASE2BIASA,",      kNoCondition,      Opt::None, Action::Base2Bias},
    {"A49", Test::BeginsWith, "#ENVINFOA,",        kNoCondition,      Opt::None, Action::EnvInfo},
};

// Each row hangs on its own option. When that option was not given, the row is passed over and the
// line goes on to block C, rather than being taken and discarded. B2 and B5 cannot compete for a
// line's log name, since "#MATCHEDPOSA" does not occur in "#MATCHEDPOSHA". B4 needs both its
// option and "FINE" in the line.
inline constexpr DispatchRow kBlockB[] = {
    {"B1", Test::Contains,  "#RTKPOSA,",     kNoLocal,     Opt::RP, Action::RtkPos},
    {"B2", Test::Contains,  "#MATCHEDPOSA",  kNoLocal,     Opt::MP, Action::MatchedPos},
    {"B3", Test::Chars4To7, "GGA,",          kNoCondition, Opt::GG, Action::Gga},
    {"B4", Test::Contains,  "#PPPPOSA",      kHasFine,     Opt::ZA, Action::PppPos},
    {"B5", Test::Contains,  "#MATCHEDPOSHA", kNoCondition, Opt::MH, Action::MatchedPosH},
    {"B6", Test::Contains,  "#BESTPOSA,",    kNoLocal,     Opt::BP, Action::BestPos},
    {"B7", Test::Contains,  "#PSRPOSA,",     kNoLocal,     Opt::PP, Action::PsrPos},
};

// Last chance for a line: if no row here holds, IndexedEntry gives -1. Broad texts such as
// "#PPPDOP" pick up what stricter rows above refused, here "#PPPDOPA," lines with ",COM" or
// without "FINE". Because C16 fills two rows, ids and indexes drift: C1 is index 0 and C15 is
// index 14, the C16 rows are 15 and 16, and from C17 on the index equals the number in the id. A
// row inserted in the middle shifts all indexes after it.
inline constexpr DispatchRow kBlockC[] = {
    {"C1",  Test::Contains,  "#RANGEA",          kNoLocal,     Opt::None, Action::Range},
    {"C2",  Test::Contains,  "#BASERANGEA,",     kNoLocal,     Opt::None, Action::BaseRange},
    {"C3",  Test::Contains,  "#RTKVELA,",        kNoLocal,     Opt::None, Action::RtkVel},
    {"C4",  Test::Contains,  "#PSRVELA,",        kNoLocal,     Opt::None, Action::PsrVel},
    {"C5",  Test::Contains,  "#PSRDOPA,",        kNoLocal,     Opt::None, Action::PsrDop},
    {"C6",  Test::Contains,  "#RTKDOPA,",        kNoLocal,     Opt::None, Action::RtkDop},
    {"C7",  Test::Contains,  "#TIMEA,",          kNoCondition, Opt::None, Action::Time},
    {"C8",  Test::Chars4To7, "RMC,",             kNoCondition, Opt::None, Action::Rmc},
    {"C9",  Test::Chars4To7, "VTG,",             kNoCondition, Opt::None, Action::Vtg},
    {"C10", Test::Contains,  "#BESTVELA,",       kNoLocal,     Opt::None, Action::BestVel},
    {"C11", Test::Chars4To7, "NTR,",             kNoCondition, Opt::None, Action::Ntr},
    {"C12", Test::Contains,  "#DRPVAA,",         kNoCondition, Opt::None, Action::DrPva},
    {"C13", Test::Contains,  "#PVTSOL",          kNoCondition, Opt::None, Action::PvtSol},
    {"C14", Test::Contains,  "#PPPDOP",          kNoCondition, Opt::None, Action::PppDop},
    {"C15", Test::Contains,  "#PERFSTAT",        kNoCondition, Opt::None, Action::PerfStat},
    {"C16", Test::Contains,  "#ALIGNBSLNENUA",   kNoCondition, Opt::None, Action::AlignBslnEnu},
    {"C16", Test::Contains,  "#BSLNENUHD2A",     kNoCondition, Opt::None, Action::AlignBslnEnu},
    {"C17", Test::Contains,  "#ODOMETER",        kNoCondition, Opt::None, Action::Odometer},
    {"C18", Test::Contains,  "#EVENTALL",        kNoCondition, Opt::None, Action::EventAll},
    {"C19", Test::Contains,  "#RAWIMUXA,",       kNoCondition, Opt::None, Action::RawImux},
    {"C20", Test::Contains,  "#RTKPOS2A,",       kNoCondition, Opt::None, Action::RtkPos2},
    {"C21", Test::Contains,  "#RTKVEL2A,",       kNoCondition, Opt::None, Action::RtkVel2},
    {"C22", Test::Contains,  "#RTKDOP2A,",       kNoCondition, Opt::None, Action::RtkDop2},
    {"C23", Test::Contains,  "#MATCHEDPOS2A,",   kNoCondition, Opt::None, Action::MatchedPos2},
    {"C24", Test::Contains,  "#BESTGNSSPOSA,",   kNoCondition, Opt::None, Action::BestGnssPos},
    {"C25", Test::Contains,  "#INSPVAA,",        kNoCondition, Opt::None, Action::InsPva},
    {"C26", Test::Contains,  "#RAWMAGXA,",       kNoCondition, Opt::None, Action::RawMagx},
    {"C27", Test::Contains,  "#RAWIMUA,",        kNoCondition, Opt::None, Action::RawImu},
    {"C28", Test::Contains,  "#BESTPOS1A,",      kNoCondition, Opt::None, Action::BestPos1},
    {"C29", Test::Contains,  "#BESTPOS2A,",      kNoCondition, Opt::None, Action::BestPos2},
    {"C30", Test::Contains,  "#BESTVEL1A,",      kNoCondition, Opt::None, Action::BestVel1},
    {"C31", Test::Contains,  "#BESTVEL2A,",      kNoCondition, Opt::None, Action::BestVel2},
    {"C32", Test::Contains,  "#PSRPOS2A,",       kNoCondition, Opt::None, Action::PsrPos2},
    {"C33", Test::Contains,  "#MPSRPOSA,",       kNoCondition, Opt::None, Action::MPsrPos},
    {"C34", Test::Contains,  "#PSRVEL2A,",       kNoCondition, Opt::None, Action::PsrVel2},
    {"C35", Test::Contains,  "#PSRDOP2A,",       kNoCondition, Opt::None, Action::PsrDop2},
    {"C36", Test::Contains,  "#BESTXYZA,",       kNoCondition, Opt::None, Action::BestXyz},
    {"C37", Test::Contains,  "#RTKDOPPLERVELA",  kNoCondition, Opt::None, Action::RtkDopplerVel},
    {"C38", Test::Contains,  "#INSPVAXA,",       kNoCondition, Opt::None, Action::InsPvax},
    {"C39", Test::Contains,  "#RANGEHA",         kNoLocal,     Opt::None, Action::RangeH},
    {"C40", Test::Contains,  "#AGRICA,",         kNoCondition, Opt::None, Action::Agric},
    {"C41", Test::Contains,  "%CANGLEA,",        kNoCondition, Opt::None, Action::CanGle},
    {"C42", Test::Contains,  "%FANGLEA,",        kNoCondition, Opt::None, Action::FAngle},
    {"C43", Test::Contains,  "%ANGVELA,",        kNoCondition, Opt::None, Action::AngVel},
    {"C44", Test::Contains,  "TIMEDWHEELDATAA",  kNoLocal,     Opt::None, Action::TimedWheelData},
    {"C45", Test::Contains,  "BSLNXYZ",          kHasFine,     Opt::None, Action::BslnXyz},
    {"C46", Test::Contains,  "#TPFINFO",         kNoCondition, Opt::None, Action::TpfInfo},
    {"C47", Test::Contains,  "#VELDATA",         kNoCondition, Opt::None, Action::VelData},
    {"C48", Test::Contains,  "TSVNUM",           kNoCondition, Opt::None, Action::TsvNum},
    {"C49", Test::Chars5To8, "RTK,",             kNoLocal,     Opt::None, Action::NmeaRtk},
    {"C50", Test::Chars4To7, "GNS,",             kNoCondition, Opt::None, Action::Gns},
    // The ephemeris options' tables receive their logs (they would stay empty
    // otherwise, and the ephemeris comparison would compare nothing).
    {"C51", Test::Contains,  "#GPSEPHEMA",       kNoCondition, Opt::EG,   Action::GpsEphem},
    {"C52", Test::Contains,  "#BD2EPHEMA",       kNoCondition, Opt::EB,   Action::Bd2Ephem},
    {"C53", Test::Contains,  "#GLOEPHEMERISA",   kNoCondition, Opt::EL,   Action::GloEphem},
};
// clang-format on

}  // namespace engine
