// The tables of the extraction engine: its option words with the files they
// open, the fixed files of every ordinary run, and the output slots that
// hold the open tables of one run. A reviewer compares these arrays with the
// option and file lists line by line; the engine and its tests walk them.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// One slot per table a run can open.
enum class Slot : std::uint8_t {
    // Option tables.
    RtkPos, Ttff, RtkPosXy, MatchedPos, BestPos, BestPosXy, Range, RangeFreq, RtkVel, PsrPos, TpfInfo, TsvNum,
    // Enumerators take their numbers from their place, starting with RtkPos at 0. PsrVel, after
    // the twelve names above it, is therefore 12. Inserting or moving a name renumbers the ones
    // behind it.
    PsrVel, PsrDop, RtkDop, SmallS, EphemGps, EphemGlo, EphemBds, Time, Gga, Rmc, Vtg, BestVel, Ntr, DrPva, PvtSol,
    Gy, TdifPos, TdifVel, PppPos, PppDop, ClkDt, PerfStat, PerfStatNames, AlignBsln, Odometer, RawImux, RawImuxC,
    RawImuxP, RtkPos2, RtkVel2, RtkDop2, MatchedPos2, BestGnss, InsPva, RawImu, BestPos1, BestPos2, BestVel1,
    BestVel2, PsrPos2, PsrVel2, PsrDop2, BestXyz, Rs, RtkDopplerVel, InsPvax, MatchedPosH, RangeH, RangeHFreq, Ks,
    // Gns, number 69, ends the option tables, and FAngle opens the fixed ones at 70. A new option
    // table belongs before that border. It moves the fixed slots up by one, which does no harm to
    // kFixedFiles because its rows name their slots instead of numbering them.
    Agric, TimedWheel, DopErrorInfo, BslnXyz, Imu2VelAttBias, RtkVelD, NmeaRtk, Gns,
    // Fixed tables, in their opening order.
    FAngle, InsAttCov, AngVel, CAngle, VelData, Gbs, BaseRange, FreqBList, SppNavEnu, GyrAtts, RawGyr2, BestPosBase2,
    GgaBase2, RtkPosBase2, PsrPosBase2, MatchBase2, RtkVelBase2, PsrVelBase2, RtkDopBase2, PsrDopBase2, TropInfo,
    MatchBias, MPsrPos, AdrNavPos, HwStatus, EnvInfo, RawMagx, MPppPos, MPppDop, PpsStatus, BaseInfo, SlantStatus,
    RxStatus, AdrNavHPos, BestNavPos, BestNavHPos, BestXyzPos, BestXyzHPos, SppNavPos, SppNavHPos, AdrNavVel,
    AdrNavHVel, BestNavVel, BestNavHVel, BestXyzVel, BestXyzHVel, SppNavVel, SppNavHVel, NTime, NHeading, NHeading2,
    PppNav, AdrDop, AdrDopH, SppDop, SppDopH, PppNavPos, PppNavVel, Obsvm, SlantAp, Obsvmh, GngGah, FreqJamStatus,
    // Event is the last real slot, number 137, and pairs with the last row of kFixedFiles. A new
    // fixed table needs three changes made together: a name here, a row at the same place in
    // kFixedFiles, and the row number in the assertion below that array.
    MowStatus, Gst, ImuAtt, DopHd2, Event,
    // Must stay last, since its value is the number of slots before it. The option table also uses
    // it to say "no table here", so a slot read from a row has to be compared with Count before it
    // serves as an index.
    Count
};
// 70 option slots and 68 fixed ones make 138. An array of this size has the valid indexes 0 to
// 137, so Slot::Count itself lies one past its end.
inline constexpr int kSlotCount = static_cast<int>(Slot::Count);

// The option words, in the order of the option flags.
enum class Opt : std::uint8_t {
    // Holds number 0 and has no row in kOptionTable, which is why an option's row stands one place
    // before its number: RP is 1 and sits in row 0, EG is 11 and sits in row 10.
    None,  // no option (dispatch rows that need none)
    // The names repeat the typed keys, including their case. One and Two are the exceptions: they
    // stand for the keys "1" and "2", because a C++ name cannot begin with a digit.
    RP, MP, BP, One, RV, PP, PV, PD, RD, s, EG, EL, EB, T, GG, GR, GV, BV, GN, D, J, GY, ZP, ZV, ZA, ZD, C, PS,
    AB, o, EV, RI, RQ, RW, RE, MQ, BG, IP, RM, B1, B2, B3, B4, P1, P2, P3, BX, RS, RX, IQ, MH, Two, KS, AG, S1,
    S2, S3, S4, S5, S6, S7, S8, S9, Sa, GS, i,
    Count
};
// 66 options and None make 67, so an array indexed by Opt needs this size even though the table
// has one row fewer.
inline constexpr int kOptCount = static_cast<int>(Opt::Count);

// How an option names its first table.
enum class NameRule : std::uint8_t {
    // For example, the words "-EG", "gpsephema.txt" give the EphemGps table the name
    // gpsephema.txt.
    NextWord,     // the next word of the vector
    // Used by "1", "PS" and "2". These are the rows that fill secondSlot, and each adds 2 to the
    // output count, one for each name.
    NextTwoWords, // the next two words (the second names the further table)
    Fixed,        // a fixed name; no word is consumed
    // Used by "EV" alone. A caller still has to pass a word after it, or the option that follows
    // would be taken as that word. The row adds 1 to the output count although it names no slot.
    ConsumedOnly, // the next word is consumed and not used
    // Used by "S1" to "S4". Their rows carry a file name, but their slot is Slot::Count, so the
    // name must not be taken as a sign that a table is opened.
    CountedOnly,  // counted; no table is opened
    // Words are counted from 0. The ephemeris comparison passes its output folder as word 0, "-i"
    // as word 1 and the log path as word 2, so "-i" has to come directly after the folder for its
    // path to be the one selected.
    InputSelect,  // "-i": selects word 2 as the log; counts nothing
};

// One option of the command vector. The key picks the row, the rule tells where the table's name
// comes from and how many words are used up, and the slots tell where the open table is kept. Rows
// stand in the order of Opt, so a new option goes to the same place in both lists.
struct OptionRow {
    // Case matters: "s" is an option of its own beside "S1" to "Sa", and "i" beside "IP" and "IQ".
    // No one-character key is also the first character of a longer one, so the first character
    // alone tells whether a second has to be read.
    std::string_view key;     // the characters after "-" that select it
    Opt opt;
    NameRule rule;
    // Not a count of the slots in the row. "PP" and "RI" add 3 while naming one slot, and "S1" to
    // "S4" add 1 while naming none. The options "-i", "-EG", "-EB" and "-EL" together add 0 + 1 +
    // 1 + 1 = 3.
    int outputCount;          // what it adds to the output count
    // Filled for Fixed and CountedOnly rows and empty for the other rules. The view points at a
    // string literal, so it stays valid for the whole run and nobody has to free it.
    std::string_view fixedName;
    // Slot::Count in the rows of "EV", "S1" to "S4" and "i", which open no table of their own.
    // Some option slots, such as Ttff, BestPosXy and RawImuxC, appear in no row, so walking the
    // rows does not reach every option table.
    Slot slot;                // first table
    // Slot::Count for every rule but NextTwoWords. For "-1" the first name word goes to Range and
    // the second to RangeFreq.
    Slot secondSlot;          // table of the second name word (NextTwoWords)
};

// clang-format off
inline constexpr OptionRow kOptionTable[] = {
    {"RP", Opt::RP, NameRule::NextWord,     1, "",                    Slot::RtkPos,        Slot::Count},
    {"MP", Opt::MP, NameRule::NextWord,     1, "",                    Slot::MatchedPos,    Slot::Count},
    {"BP", Opt::BP, NameRule::Fixed,        1, "bestpos.txt",         Slot::BestPos,       Slot::Count},
    {"1",  Opt::One, NameRule::NextTwoWords, 2, "",                   Slot::Range,         Slot::RangeFreq},
    {"RV", Opt::RV, NameRule::NextWord,     1, "",                    Slot::RtkVel,        Slot::Count},
    {"PP", Opt::PP, NameRule::NextWord,     3, "",                    Slot::PsrPos,        Slot::Count},
    {"PV", Opt::PV, NameRule::NextWord,     1, "",                    Slot::PsrVel,        Slot::Count},
    {"PD", Opt::PD, NameRule::NextWord,     1, "",                    Slot::PsrDop,        Slot::Count},
    {"RD", Opt::RD, NameRule::NextWord,     1, "",                    Slot::RtkDop,        Slot::Count},
    {"s",  Opt::s,  NameRule::NextWord,     1, "",                    Slot::SmallS,        Slot::Count},
    {"EG", Opt::EG, NameRule::NextWord,     1, "",                    Slot::EphemGps,      Slot::Count},
    {"EL", Opt::EL, NameRule::NextWord,     1, "",                    Slot::EphemGlo,      Slot::Count},
    {"EB", Opt::EB, NameRule::NextWord,     1, "",                    Slot::EphemBds,      Slot::Count},
    {"T",  Opt::T,  NameRule::NextWord,     1, "",                    Slot::Time,          Slot::Count},
    {"GG", Opt::GG, NameRule::NextWord,     1, "",                    Slot::Gga,           Slot::Count},
    {"GR", Opt::GR, NameRule::NextWord,     1, "",                    Slot::Rmc,           Slot::Count},
    {"GV", Opt::GV, NameRule::NextWord,     1, "",                    Slot::Vtg,           Slot::Count},
    {"BV", Opt::BV, NameRule::Fixed,        1, "bestvel.txt",         Slot::BestVel,       Slot::Count},
    {"GN", Opt::GN, NameRule::NextWord,     1, "",                    Slot::Ntr,           Slot::Count},
    {"D",  Opt::D,  NameRule::NextWord,     1, "",                    Slot::DrPva,         Slot::Count},
    {"J",  Opt::J,  NameRule::NextWord,     1, "",                    Slot::PvtSol,        Slot::Count},
    {"GY", Opt::GY, NameRule::NextWord,     1, "",                    Slot::Gy,            Slot::Count},
    {"ZP", Opt::ZP, NameRule::Fixed,        1, "tdifpdppos.txt",      Slot::TdifPos,       Slot::Count},
    {"ZV", Opt::ZV, NameRule::Fixed,        1, "tdifpdpvel.txt",      Slot::TdifVel,       Slot::Count},
    {"ZA", Opt::ZA, NameRule::Fixed,        1, "ppppos.txt",          Slot::PppPos,        Slot::Count},
    {"ZD", Opt::ZD, NameRule::Fixed,        1, "pppdop.txt",          Slot::PppDop,        Slot::Count},
    {"C",  Opt::C,  NameRule::NextWord,     1, "",                    Slot::ClkDt,         Slot::Count},
    {"PS", Opt::PS, NameRule::NextTwoWords, 2, "",                    Slot::PerfStat,      Slot::PerfStatNames},
    {"AB", Opt::AB, NameRule::Fixed,        1, "alignbslnenua.txt",   Slot::AlignBsln,     Slot::Count},
    {"o",  Opt::o,  NameRule::Fixed,        1, "Odometer.txt",        Slot::Odometer,      Slot::Count},
    {"EV", Opt::EV, NameRule::ConsumedOnly, 1, "",                    Slot::Count,         Slot::Count},
    {"RI", Opt::RI, NameRule::NextWord,     3, "",                    Slot::RawImux,       Slot::Count},
    {"RQ", Opt::RQ, NameRule::NextWord,     1, "",                    Slot::RtkPos2,       Slot::Count},
    {"RW", Opt::RW, NameRule::NextWord,     1, "",                    Slot::RtkVel2,       Slot::Count},
    {"RE", Opt::RE, NameRule::NextWord,     1, "",                    Slot::RtkDop2,       Slot::Count},
    {"MQ", Opt::MQ, NameRule::NextWord,     1, "",                    Slot::MatchedPos2,   Slot::Count},
    {"BG", Opt::BG, NameRule::Fixed,        1, "bestgnss.txt",        Slot::BestGnss,      Slot::Count},
    {"IP", Opt::IP, NameRule::Fixed,        1, "inspva.txt",          Slot::InsPva,        Slot::Count},
    {"RM", Opt::RM, NameRule::NextWord,     1, "",                    Slot::RawImu,        Slot::Count},
    {"B1", Opt::B1, NameRule::Fixed,        1, "bestpos1.txt",        Slot::BestPos1,      Slot::Count},
    {"B2", Opt::B2, NameRule::Fixed,        1, "bestpos2.txt",        Slot::BestPos2,      Slot::Count},
    {"B3", Opt::B3, NameRule::Fixed,        1, "bestvel1.txt",        Slot::BestVel1,      Slot::Count},
    {"B4", Opt::B4, NameRule::Fixed,        1, "bestvel2.txt",        Slot::BestVel2,      Slot::Count},
    {"P1", Opt::P1, NameRule::NextWord,     1, "",                    Slot::PsrPos2,       Slot::Count},
    {"P2", Opt::P2, NameRule::NextWord,     1, "",                    Slot::PsrVel2,       Slot::Count},
    {"P3", Opt::P3, NameRule::NextWord,     1, "",                    Slot::PsrDop2,       Slot::Count},
    {"BX", Opt::BX, NameRule::Fixed,        1, "bestxyz.txt",         Slot::BestXyz,       Slot::Count},
    {"RS", Opt::RS, NameRule::NextWord,     1, "",                    Slot::Rs,            Slot::Count},
    {"RX", Opt::RX, NameRule::NextWord,     1, "",                    Slot::RtkDopplerVel, Slot::Count},
    {"IQ", Opt::IQ, NameRule::Fixed,        1, "inspvax.txt",         Slot::InsPvax,       Slot::Count},
    {"MH", Opt::MH, NameRule::NextWord,     1, "",                    Slot::MatchedPosH,   Slot::Count},
    {"2",  Opt::Two, NameRule::NextTwoWords, 2, "",                   Slot::RangeH,        Slot::RangeHFreq},
    {"KS", Opt::KS, NameRule::NextWord,     1, "",                    Slot::Ks,            Slot::Count},
    {"AG", Opt::AG, NameRule::Fixed,        1, "agric.txt",           Slot::Agric,         Slot::Count},
    {"S1", Opt::S1, NameRule::CountedOnly,  1, "cangear.txt",         Slot::Count,         Slot::Count},
    {"S2", Opt::S2, NameRule::CountedOnly,  1, "canangle.txt",        Slot::Count,         Slot::Count},
    {"S3", Opt::S3, NameRule::CountedOnly,  1, "canspeed.txt",        Slot::Count,         Slot::Count},
    {"S4", Opt::S4, NameRule::CountedOnly,  1, "corrimudata.txt",     Slot::Count,         Slot::Count},
    {"S5", Opt::S5, NameRule::Fixed,        1, "timedwheeldata.txt",  Slot::TimedWheel,    Slot::Count},
    {"S6", Opt::S6, NameRule::Fixed,        1, "dop-ErrorInfo.txt",   Slot::DopErrorInfo,  Slot::Count},
    {"S7", Opt::S7, NameRule::Fixed,        1, "bslnxyz.txt",         Slot::BslnXyz,       Slot::Count},
    {"S8", Opt::S8, NameRule::Fixed,        1, "IMU2VELATTBIAS.txt",  Slot::Imu2VelAttBias, Slot::Count},
    {"S9", Opt::S9, NameRule::Fixed,        1, "RtkvelD.txt",         Slot::RtkVelD,       Slot::Count},
    {"Sa", Opt::Sa, NameRule::Fixed,        1, "RTK.txt",             Slot::NmeaRtk,       Slot::Count},
    {"GS", Opt::GS, NameRule::NextWord,     1, "",                    Slot::Gns,           Slot::Count},
    {"i",  Opt::i,  NameRule::InputSelect,  0, "",                    Slot::Count,         Slot::Count},
};
// clang-format on

// Letters whose option is chosen by the third character as well; after the
// first four a third character outside the table is an error, after the
// others it is passed over in silence.
inline constexpr std::string_view kTwoLetterErrorLetters = "EGKP";
// Together with the letters above, this covers the first letter of each two-character key, and no
// letter is in both lists. By the rule above, "-EZ" is an error while "-RZ" is passed over. A
// two-character key with a new first letter needs that letter added to one of the two lists.
inline constexpr std::string_view kTwoLetterSilentLetters = "ABIMRSZ";

// Ties one file name, given without a folder, to the slot that holds its open table. No option
// word is involved. Row r of kFixedFiles holds slot 70 + r, from fangle.txt at 70 to event.txt at
// 137. The assertion after the array checks the number of rows but not their order, so that has to
// be kept by hand.
struct FixedFileRow {
    std::string_view name;
    Slot slot;
};

// The fixed tables of every run outside "Generate", in opening order.
// clang-format off
inline constexpr FixedFileRow kFixedFiles[] = {
    {"fangle.txt", Slot::FAngle}, {"insattcov.txt", Slot::InsAttCov}, {"angvel.txt", Slot::AngVel},
    {"cangle.txt", Slot::CAngle}, {"veldata.txt", Slot::VelData}, {"gbs.txt", Slot::Gbs},
    {"baserange.txt", Slot::BaseRange}, {"FreqbList.txt", Slot::FreqBList}, {"sppnavenu.txt", Slot::SppNavEnu},
    {"gyratts.txt", Slot::GyrAtts}, {"rawgyr2.txt", Slot::RawGyr2}, {"bestposbase2.txt", Slot::BestPosBase2},
    {"ggabase2.txt", Slot::GgaBase2}, {"rtkposbase2.txt", Slot::RtkPosBase2},
    {"psrposbase2.txt", Slot::PsrPosBase2}, {"matchbase2.txt", Slot::MatchBase2},
    {"rtkvelbase2.txt", Slot::RtkVelBase2}, {"psrvelbase2.txt", Slot::PsrVelBase2},
    {"rtkdopbase2.txt", Slot::RtkDopBase2}, {"psrdopbase2.txt", Slot::PsrDopBase2},
    {"tropinfo.txt", Slot::TropInfo}, {"matchbias.txt", Slot::MatchBias}, {"mpsrpos.txt", Slot::MPsrPos},
    {"adrnavpos.txt", Slot::AdrNavPos}, {"hwstatus.txt", Slot::HwStatus}, {"envinfo.txt", Slot::EnvInfo},
    {"rawmagx.txt", Slot::RawMagx}, {"mppppos.txt", Slot::MPppPos}, {"mpppdop.txt", Slot::MPppDop},
    {"ppsstatus.txt", Slot::PpsStatus}, {"baseinfo.txt", Slot::BaseInfo}, {"slantstatus.txt", Slot::SlantStatus},
    {"rxstatus.txt", Slot::RxStatus}, {"adrnavhpos.txt", Slot::AdrNavHPos}, {"bestnavpos.txt", Slot::BestNavPos},
    {"bestnavhpos.txt", Slot::BestNavHPos}, {"bestxyzpos.txt", Slot::BestXyzPos},
    {"bestxyzhpos.txt", Slot::BestXyzHPos}, {"sppnavpos.txt", Slot::SppNavPos},
    {"sppnavhpos.txt", Slot::SppNavHPos}, {"adrnavvel.txt", Slot::AdrNavVel}, {"adrnavhvel.txt", Slot::AdrNavHVel},
    {"bestnavvel.txt", Slot::BestNavVel}, {"bestnavhvel.txt", Slot::BestNavHVel},
    {"bestxyzvel.txt", Slot::BestXyzVel}, {"bestxyzhvel.txt", Slot::BestXyzHVel},
    {"sppnavvel.txt", Slot::SppNavVel}, {"sppnavhvel.txt", Slot::SppNavHVel}, {"ntime.txt", Slot::NTime},
    {"nheading.txt", Slot::NHeading}, {"nheading2.txt", Slot::NHeading2}, {"pppnav.txt", Slot::PppNav},
    {"adrdop.txt", Slot::AdrDop}, {"adrdoph.txt", Slot::AdrDopH}, {"sppdop.txt", Slot::SppDop},
    {"sppdoph.txt", Slot::SppDopH}, {"pppnavpos.txt", Slot::PppNavPos}, {"pppnavvel.txt", Slot::PppNavVel},
    {"Obsvm.txt", Slot::Obsvm}, {"slantap.txt", Slot::SlantAp}, {"Obsvmh.txt", Slot::Obsvmh},
    {"gnggah.txt", Slot::GngGah}, {"Freqjamstatus.txt", Slot::FreqJamStatus}, {"mowstatus.txt", Slot::MowStatus},
    {"gst.txt", Slot::Gst}, {"imuatt.txt", Slot::ImuAtt}, {"dophd2.txt", Slot::DopHd2}, {"event.txt", Slot::Event},
};
// clang-format on
static_assert(std::size(kFixedFiles) == 68);

}  // namespace engine
