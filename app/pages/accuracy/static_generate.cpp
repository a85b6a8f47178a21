/*
 * Averages the positions of one log for each checked kind and writes the means to "MeanValue.txt".
 * The output is opened first; then each checked kind has its sums reset and its extraction run,
 * the means are written, the working tables are deleted, and the file is placed or discarded. The
 * sums travel through `state`, while `extract` returns only losses, so the function passed in must
 * work on that same state object.
 */
#include "app/pages/accuracy/static_generate.h"

#include <cstdio>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"

namespace accuracy {

namespace {

// Ties together what one kind needs: its sums in the state, the option and table name for the
// extraction, the header and line format for the means file, and its name in messages. A format
// must take exactly three doubles.
struct KindRow {
    PositionKind kind;
    const char* option;
    const char* table;
    const char* header;
    const char* format;
    const char* name;
};

// The rows are indexed by GenerateKind, the same index as request.checked, so they must stay in
// the order of its enumerators.
constexpr KindRow kKinds[kGenerateKindCount] = {
    {PositionKind::Match, "-MP", "match.txt", "matched mean value\r\n", "%13.11f %13.11f %13.11f\r\n", "MATCH"},
    {PositionKind::PsrPos, "-PP", "psrpos.txt", "psrpos mean value\r\n", "%13.11f %13.11f %13.11f\r\n", "PSRPOS"},
    {PositionKind::RtkPos, "-RP", "rtkpos.txt", "rtkpos mean value\r\n", "%13.11f %13.11f %13.11f\r\n", "RTKPOS"},
    {PositionKind::BestPos, "-BP", "bestpos.txt", "bestpos mean value\r\n", "%13.11f %13.11f %13.11f\r\n", "BESTPOS"},
    {PositionKind::PppPos, "-ZA", "ppppos.txt", "ppppos mean value\r\n", "%13.10f %13.10f %13.10f\r\n", "PPPPOS"},
    {PositionKind::Gga, "-GG", "gngga.txt", "ggapos mean value\r\n", "%13.10f %13.10f %13.10f\r\n", "GGA"},
    {PositionKind::MatchH, "-MH", "matchh.txt", "matchposH mean value\r\n", "%13.10f %13.10f %13.10f\r\n",
     "MATCH-H"},
};

// The order in which the means are written.
constexpr GenerateKind kWriteOrder[kGenerateKindCount] = {kGenPsrPos, kGenRtkPos, kGenMatch,  kGenBestPos,
                                                          kGenPppPos, kGenGga,    kGenMatchH};

}  // namespace

// The two checks at the top set `refused`; a means file that cannot be opened or placed is told
// through `message` alone.
GenerateResult RunGenerate(const GenerateRequest& request, const ExtractFunction& extract, ExtractionState& state) {
    GenerateResult result;
    if (request.logPath.empty()) {
        result.refused = true;
        result.message = "Please choose ascii file firstly!";
        return result;
    }
    bool anyChecked = false;
    for (const bool c : request.checked) anyChecked = anyChecked || c;
    if (!anyChecked) {
        result.refused = true;
        result.message = "Please choose checkbox, MatchedPos PSRPos RTKFlag BESTFlag!";
        return result;
    }
    const std::string meanPath = platform::joinPath(request.logFolder, "MeanValue.txt");
    // The means go in place only when every log was read whole: a mean of a
    // part of a log is no reference position, and an earlier file stays.
    platform::FileWrittenWhole meanFile(meanPath);
    std::FILE* out = meanFile.open("wb");
    if (out == nullptr) {
        platform::noteLeftBehind(meanFile.leftBehind());
        // Nothing is extracted, so no table or position is touched.
        result.message = "Cannot create " + meanPath + ": " + meanFile.failureWords();
        return result;
    }
    // The flag stays raised during the extractions and is cleared after the tables are deleted. A
    // return added in between would leave it set for later users of the state.
    state.GenerateFlag = 1;
    std::vector<std::string> lost;
    for (int k = 0; k < kGenerateKindCount; ++k) {
        if (!request.checked[k]) continue;
        // Without the reset, sums left from an earlier run would enter this mean.
        state.ResetPositionMeanSums(kKinds[k].kind);
        // Each checked kind reads the log again, so three kinds mean three passes. A loss does not
        // end the loop: the remaining kinds still run, and their losses are reported together.
        const std::vector<std::string> kindLost =
            extract({request.logFolder, "-i", request.logPath, kKinds[k].option, kKinds[k].table}, request.boardType);
        lost.insert(lost.end(), kindLost.begin(), kindLost.end());
    }
    for (const GenerateKind k : kWriteOrder) {
        // One loss in one kind holds back the means of all kinds.
        if (!request.checked[k] || !lost.empty()) continue;
        const PositionMeanEntry& sums = state.PositionMeanSums[kKinds[k].kind];
        std::fputs(kKinds[k].header, out);
        std::fprintf(out, kKinds[k].format, sums.MeanLatitude(), sums.MeanLongitude(), sums.MeanHeight());
        // The header and line of a kind without epochs are already in the file; skipping the rest
        // keeps it from replacing a position found by another kind.
        if (sums.latitudeCount == 0) {
            result.emptyKinds.push_back(kKinds[k].name);
            continue;
        }
        // The last written kind with epochs wins: with PSRPOS and MATCH checked, MATCH comes later
        // in kWriteOrder and its mean is returned. If MATCH had no epoch, the PSRPOS mean would
        // remain.
        result.hasMean = true;
        result.latitude = sums.MeanLatitude();
        result.longitude = sums.MeanLongitude();
        result.height = sums.MeanHeight();
    }
    // The deletions come before the loss check, so they also happen when the means are withheld.
    // They must stay after the extractions, which are given these table names.
    platform::deleteFile(request.plotBatchPath);
    const auto remove = [&](const char* table) { platform::deleteFile(platform::joinPath(request.logFolder, table)); };
    if (request.checked[kGenMatch]) remove("match.txt");
    if (request.checked[kGenRtkPos]) {
        remove("rtkpos.txt");
        remove("ttff.txt");
    }
    if (request.checked[kGenPsrPos]) remove("psrpos.txt");
    if (request.checked[kGenBestPos]) remove("bestpos.txt");
    if (request.checked[kGenGga]) remove("gngga.txt");
    if (request.checked[kGenMatchH]) remove("matchh.txt");
    state.GenerateFlag = 0;
    if (!lost.empty()) {
        // Nothing of the means is kept: the file under way is removed
        // unplaced (where it cannot be, it is named).
        platform::noteLeftBehind(meanFile.discard());
        for (const auto& loss : lost) result.message += loss + "\n";
        result.message += "No mean position was written to " + meanPath;
        return result;
    }
    // Until this call an earlier "MeanValue.txt" is still the one in place.
    result.written = meanFile.commit();
    // What could not be removed (an append-only folder) is named either way.
    platform::noteLeftBehind(meanFile.leftBehind());
    // A failed write outranks empty kinds in the message, since nothing was then placed to
    // describe.
    if (!result.written) {
        result.message = "Cannot write " + meanPath + ": " + meanFile.failureWords();
    } else if (!result.emptyKinds.empty()) {
        std::string kinds;
        // The separator goes before every name but the first, giving for example "PSRPOS, GGA" in
        // write order.
        for (const auto& k : result.emptyKinds) kinds += (kinds.empty() ? "" : ", ") + k;
        result.message = "Status: Finished! No epoch counted for " + kinds;
    } else {
        result.message = "Status: Finished!";
    }
    return result;
}

}  // namespace accuracy
