/*
 * Turns the rows of a mix log into a KML track: a Start point, one document for each row that
 * parses, and an End point. The three public writers at the end choose a style and a file suffix,
 * then hand over to WriteTrack, which owns the reading, the output file and the return codes. A
 * style keeps the row it parsed last, so its point, icon, colour and description are asked for
 * after a successful parse() and before the next one. The Append helpers build the markup in the
 * writer's buffer, and some leave elements open that a later helper closes, so their order
 * matters. A track that was stopped or not read whole is discarded rather than finished.
 */
#include "app/pages/nmea_kml/kml_writers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/extraction/number_format.h"
#include "app/pages/nmea_kml/mix_log_rows.h"
#include "app/pages/nmea_kml/text_mode_io.h"
#include "platform/base/files.h"
#include "platform/base/whole_read.h"

namespace nemakml {

// The position in the table is the colour index the callers pass. Index 0 is the fallback for an
// unknown index, and index 4 (red) is tested by number in the styles, so reordering changes the
// tracks. The last column is in KML order, alpha, blue, green, red: ff0080ff is opaque with blue
// 00, green 80 and red ff, an orange.
const KmlColor kKmlColors[kKmlColorCount] = {
    {"Green", "green", "ff00ff00"}, {"Orange", "orange", "ff0080ff"}, {"Yellow", "yellow", "ff00ffff"},
    {"Blue", "blue", "ffff0000"},   {"Red", "red", "ff3300ff"},       {"Teal", "teal", "ff33ccff"},
    {"Pink", "pink", "ffcbc0ff"},   {"Gray", "gray", "ffcccccc"},     {"Brown", "brown", "ff2a2aa5"},
    {"Black", "black", "ff000000"}, {"White", "white", "ffffffff"},
};

namespace {

// Indexed by trackKind, so the order is part of the interface: 0 gives "_GGARange", 17 gives
// "_Sppnav". A new suffix belongs at the end.
constexpr std::string_view kPositionSuffixes[] = {
    "_GGARange", "_GGA",    "_RtkposRange", "_MatchRange", "_PsrRange", "_BestRange",
    "_Rtkpos",   "_Psrpos", "_Bestpos",     "_Matchedpos", "_Drpva",    "_PosT",
    "_Inspva",   "_Ppppos", "_BestnavRange", "_Bestnav",   "_SppnavRange", "_Sppnav",
};
// Indexed by insKind. InsStyle::iconName also treats kind 0 apart from the others, so the first
// entry must stay first.
constexpr std::string_view kInsSuffixes[] = {"_Drpva", "_Inspva", "_Inspvax", "_Inspvas"};

// Leaves the kml element open; WriteTrack closes it together with the Folder as its last step.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
    "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">";

void AppendTwoDigits(std::string& out, long long value) {
    // The common case is written without a format call. A value outside 0 to 99 keeps all its
    // digits and its sign: 7 gives "07", 123 gives "123".
    if (value >= 0 && value < 100) {
        out.push_back(static_cast<char>('0' + value / 10));
        out.push_back(static_cast<char>('0' + value % 10));
    } else {
        AppendRow(out, "%02lld", value);
    }
}

// "lon,lat,height" as "%.6f,%.6f,%.2f" (the Start and End points).
void AppendPoint(std::string& out, double lon, double lat, double height) {
    // Six decimals of a degree are about 0.1 m on the ground.
    rowformat::AppendFixed(out, lon, 6);
    out.push_back(',');
    rowformat::AppendFixed(out, lat, 6);
    out.push_back(',');
    rowformat::AppendFixed(out, height, 2);
}

// The Start and End documents.
void AppendEndPoint(std::string& out, std::string_view name, double lon, double lat, double height) {
    // The name goes in unescaped, which holds as long as the callers pass plain words such as
    // "Start" and "End".
    out.append("<Document><name>").append(name).append("</name><Placemark><name>").append(name);
    out.append("</name><Style><IconStyle><scale>1.2</scale><Icon><href>").append(kStartEndIconUrl);
    out.append("</href></Icon></IconStyle></Style><Point><extrude>1</extrude><altitudeMode>relativeToGround"
               "</altitudeMode><coordinates>");
    AppendPoint(out, lon, lat, height);
    out.append("</coordinates></Point></Placemark></Document>");
}

// "<Document><name>TagN</name><Placemark>[<name>TagN</name>]<description>".
void AppendTagOpening(std::string& out, long long n, bool named) {
    // Leaves Document, Placemark and description open. AppendIconPoint closes the last two, and
    // WriteTrack closes the Document after the segment.
    out.append("<Document><name>Tag");
    rowformat::AppendInt(out, n);
    out.append("</name><Placemark>");
    if (named) {
        out.append("<name>Tag");
        rowformat::AppendInt(out, n);
        out.append("</name>");
    }
    out.append("<description>");
}

// An epoch's point as "%.6f,%.6f," (longitude, latitude) and "%.2f" (height),
// formatted once for its icon, its own segment and the next epoch's.
struct PointText {
    // Ends with a comma, so either the epoch's own height or the icon's height can be put behind
    // the same text.
    std::string lonLat;
    std::string height;
    void set(double lon, double lat, double h) {
        // The strings are reused from an earlier epoch through the swap in WriteTrack, so the old
        // text must go first.
        lonLat.clear();
        rowformat::AppendFixed(lonLat, lon, 6);
        lonLat.push_back(',');
        rowformat::AppendFixed(lonLat, lat, 6);
        lonLat.push_back(',');
        height.clear();
        rowformat::AppendFixed(height, h, 2);
    }
};

// Closes the description and writes the icon style and point.
void AppendIconPoint(std::string& out, std::string_view iconName, const PointText& point, double iconHeight) {
    // The picture's path is relative, so the picture folder has to lie beside the track.
    out.append("</description><Style><IconStyle><scale>0.6</scale><Icon><href>KorvanaKML/").append(iconName);
    out.append(".png</href></Icon></IconStyle></Style><Point><extrude>1</extrude><altitudeMode>relativeToGround"
               "</altitudeMode><coordinates>");
    out.append(point.lonLat);
    // This is the style's icon height, which may differ from the height in the point text used by
    // the segments.
    rowformat::AppendFixed(out, iconHeight, 6);
    out.append("</coordinates></Point></Placemark>");
}

// Draws the line from the new point back to the previous one. No altitude mode is given, so by the
// KML default the line is clamped to the ground and tessellate lets it follow the terrain; the
// heights are written but do not lift it.
void AppendSegment(std::string& out, std::string_view widthText, std::string_view lineColor, const PointText& point,
                   const PointText& previous) {
    out.append("<Placemark><Style><LineStyle><color>").append(lineColor).append("</color><width>");
    out.append(widthText);
    out.append("</width></LineStyle></Style><LineString><tessellate>1</tessellate><coordinates>");
    out.append(point.lonLat).append(point.height).push_back(' ');
    out.append(previous.lonLat).append(previous.height);
    out.append("</coordinates></LineString></Placemark>");
}

// The description of the position and INS writers.
void AppendCountsDescription(std::string& out, long long tag, const PositionEpoch& e, const InsExtras* ins) {
    // Inside CDATA the HTML needs no escaping.
    out.append("<![CDATA[<TABLE><TR><TD width=1000>UTC:");
    const double t = e.utc;
    // The time is one number of the form hhmmss.s. For 123519.5, hours is floor(12.35195) = 12,
    // minutes is floor(3519.5 / 100) = 35 and 19.5 seconds remain, giving "12:35:19.5". Seconds
    // get no leading zero: 120005 gives "12:00:5.0".
    const double hours = std::floor(t / 10000);
    const double minutes = std::floor((t - hours * 10000) / 100);
    const double seconds = t - hours * 10000 - minutes * 100;
    AppendTwoDigits(out, static_cast<long long>(hours));
    out.push_back(':');
    AppendTwoDigits(out, static_cast<long long>(minutes));
    out.push_back(':');
    rowformat::AppendFixed(out, seconds, 1);
    out.append(", Tag:");
    rowformat::AppendInt(out, tag);
    out.append(", PM:0,<BR>Lat:");
    rowformat::AppendFixed(out, e.latitude, 3);
    out.append("N, Lon:");
    rowformat::AppendFixed(out, e.longitude, 3);
    out.append("E,<BR>Alt:");
    rowformat::AppendFixed(out, e.height, 2);
    out.append("M <font color=\"red\">SatN:");
    rowformat::AppendInt(out, e.satellites);
    // S, C and RD are fixed text, like PM above; the row's own values resume with HDOP.
    out.append("</font>, S:0.0,C:0.0,RD:0.0,HDOP:");
    rowformat::AppendFixed(out, e.hdop, 1);
    if (ins != nullptr) {
        // "%-5.6f" is never shorter than its width: "%.6f".
        out.append("<BR>vel:");
        for (int i = 0; i < 3; ++i) {
            if (i > 0) out.push_back(',');
            rowformat::AppendFixed(out, ins->velocity[i], 6);
        }
        out.append("<BR>altitude:");
        for (int i = 0; i < 3; ++i) {
            if (i > 0) out.push_back(',');
            rowformat::AppendFixed(out, ins->angle[i], 6);
        }
        out.append("<BR>Dr_age:");
        rowformat::AppendFixed(out, ins->drAge, 6);
        out.append(",Sol_age:");
        rowformat::AppendFixed(out, ins->solutionAge, 6);
    }
    out.append("</TD><table border=\"1\" padding=\"1\"><tr><td>System</td><td>1PSR</td><td>1ADR</td><td>2PSR</td>"
               "<td>2ADR</td><td>3PSR</td><td>3ADR</td></tr><tr><td>GPS</td><td>");
    const int* c = e.counts;  // ulObs, then the 14 signal counts
    // The table has six signal columns. GPS fills four from c[1] to c[4], and two empty cells
    // behind them keep the row as wide as the others.
    for (int i = 1; i <= 4; ++i) {
        if (i > 1) out.append("</td><td>");
        rowformat::AppendInt(out, c[i]);
    }
    out.append("</td><td></td><td></td></tr><tr><td>BD2</td><td>");
    // BD2 fills all six columns, from c[5] to c[10], so no empty cells follow.
    for (int i = 5; i <= 10; ++i) {
        if (i > 5) out.append("</td><td>");
        rowformat::AppendInt(out, c[i]);
    }
    out.append("</td></tr><tr><td>GLO</td><td>");
    // GLO takes the last four counts, c[11] to c[14], and is padded like GPS. The next header row
    // reuses the same seven columns for general values.
    for (int i = 11; i <= 14; ++i) {
        if (i > 11) out.append("</td><td>");
        rowformat::AppendInt(out, c[i]);
    }
    out.append("</td><td></td><td></td></tr><tr><td>ElseInfo</td><td>Week</td><td>Second</td><td>UTCS</td><td>Age"
               "</td><td>Status</td><td>ulObs</td></tr><tr><td>Value</td><td>");
    rowformat::AppendInt(out, e.week);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.seconds, 1);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.utc, 1);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.age, 1);
    out.append("</td><td>");
    rowformat::AppendInt(out, e.status);
    out.append("</td><td>");
    // The first count is written last, under its ulObs heading.
    rowformat::AppendInt(out, c[0]);
    out.append("</td></tr></table></TR></TABLE>]]>");
}

// The cells must keep the order of the nine headings. Roll, pitch and heading close the row and
// share one format, so they are written in a loop.
void AppendPosTDescription(std::string& out, const PosTEpoch& e) {
    out.append("<![CDATA[<table border=\"1\" padding=\"1\"><tr><td>Quality</td><td>Second</td><td>Lon</td><td>Lat"
               "</td><td>Heg</td><td>Speed</td><td>Roll</td><td>Pitch</td><td>Heading</td></tr><tr><td>");
    rowformat::AppendInt(out, e.quality);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.gpsTime, 3);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.longitude, 11);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.latitude, 11);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.height, 3);
    out.append("</td><td>");
    rowformat::AppendFixed(out, e.speed, 4);
    for (const double v : {e.roll, e.pitch, e.heading}) {
        out.append("</td><td>");
        rowformat::AppendFixed(out, v, 5);
    }
    out.append("</td></tr></table>]]>");
}

// What a writer needs of its row kind: parse a row, give its point, icon,
// line colour and description.
struct TrackStyle {
    virtual ~TrackStyle() = default;
    // A true result makes the row the style's current epoch, which the other methods describe. On
    // false WriteTrack skips the row and asks the style nothing about it.
    virtual bool parse(std::string_view line) = 0;
    virtual void point(double& lon, double& lat, double& height) const = 0;
    // The tag is the epoch's number in the track, 0 for the first; a style may choose another
    // picture by it.
    virtual std::string iconName(long long tag) const = 0;
    virtual double iconHeight() const = 0;
    virtual std::string_view lineColor() const = 0;
    virtual void description(std::string& out, long long tag) const = 0;
    // Tags whose number divides evenly by this get a visible name, which keeps a long track from
    // being covered in labels. It is used as a divisor and must not be 0.
    virtual int nameEvery() const { return 100; }
};

// The colour index may be out of range here: both the icon and the line check it and fall back to
// green.
struct PositionStyle final : TrackStyle {
    PositionEpoch e;
    int color = 0;
    bool parse(std::string_view line) override { return ParsePositionRow(line, e); }
    void point(double& lon, double& lat, double& height) const override {
        lon = e.longitude;
        lat = e.latitude;
        height = e.height;
    }
    std::string iconName(long long tag) const override {
        const bool known = color >= 0 && color < kKmlColorCount;
        std::string_view name = known ? kKmlColors[color].iconName : "green";
        // Status 6 stands out in red, or in blue on a track that is red itself (index 4). Tag 0
        // keeps the track's colour: with colour 0 and status 6, tag 0 shows "green06" and tag 1
        // shows "red06".
        if (tag >= 1 && e.status == 6) name = color == 4 ? "blue" : "red";
        return IconName(name, e.status);
    }
    double iconHeight() const override { return IconHeight(e.status); }
    std::string_view lineColor() const override {
        return color >= 0 && color < kKmlColorCount ? kKmlColors[color].lineColor : "ff00ff00";
    }
    void description(std::string& out, long long tag) const override { AppendCountsDescription(out, tag, e, nullptr); }
};

// Unlike PositionStyle, this one indexes the colour table without a check, so the colour must be
// in range before the style is used; WriteInsKml sees to that.
struct InsStyle final : TrackStyle {
    PositionEpoch e;
    InsExtras x;
    int color = 0;  // 0 .. 10 (other indexes show as green)
    int kind = 0;
    const char* const* names = nullptr;
    bool parse(std::string_view line) override { return ParseInsRow(line, e, x); }
    void point(double& lon, double& lat, double& height) const override {
        lon = e.longitude;
        lat = e.latitude;
        height = e.height;
    }
    std::string_view colorName(int index) const {
        // A caller's name list replaces the table's icon names. It needs an entry for all 11
        // colours, since the step to the next colour can reach any index.
        return names != nullptr ? std::string_view(names[index]) : std::string_view(kKmlColors[index].iconName);
    }
    std::string iconName(long long) const override {
        std::string_view name;
        if (kind == 0) {
            // Kind 0 marks epochs by drAge instead of status: above 1 the icon turns red, or blue
            // on a red track. These two names are fixed and do not come from the caller's list.
            name = x.drAge > 1 ? (color == 4 ? "blue" : "red") : colorName(color);
        } else {
            // The other kinds keep the track's colour at status 3 and take the next one in the
            // table otherwise. The remainder wraps the last index: 10 becomes (10 + 1) % 11 = 0,
            // green.
            name = e.status == 3 ? colorName(color) : colorName((color + 1) % kKmlColorCount);
        }
        return IconName(name, e.status);
    }
    double iconHeight() const override { return IconHeight(e.status); }
    std::string_view lineColor() const override { return kKmlColors[color].lineColor; }
    void description(std::string& out, long long tag) const override { AppendCountsDescription(out, tag, e, &x); }
};

// Has no track colour: the quality of the row picks both icon and line, so the colour changes
// along the track.
struct PosTStyle final : TrackStyle {
    PosTEpoch e;
    bool parse(std::string_view line) override { return ParsePosTRow(line, e); }
    void point(double& lon, double& lat, double& height) const override {
        lon = e.longitude;
        lat = e.latitude;
        height = e.height;
    }
    std::string iconName(long long) const override {
        // These names carry no status number, unlike those from IconName, so the pictures are
        // "blue.png" and the like.
        switch (e.quality) {
            case 1: return "blue";
            case 2: return "green";
            case 3: return "yellow";
            case 4: return "orange";
            case 5: return "pink";
            default: return "red";
        }
    }
    // The icon sits at the epoch's measured height, where the other styles use a height chosen by
    // status.
    double iconHeight() const override { return e.height; }
    std::string_view lineColor() const override {
        // The cases must match those of iconName, so that a line has the colour of its icon. The
        // values are those of the same colours in kKmlColors.
        switch (e.quality) {
            case 1: return "ffff0000";
            case 2: return "ff00ff00";
            case 3: return "ff00ffff";
            case 4: return "ff0080ff";
            case 5: return "ffcbc0ff";
            default: return "ff3300ff";
        }
    }
    void description(std::string& out, long long) const override { AppendPosTDescription(out, e); }
    // Names a tenth as many tags as the other styles do.
    int nameEvery() const override { return 1000; }
};

// Returns 1 for a finished track, kTrackEmpty when no row parsed, kTrackStopped after a stop and
// -1 for a loss. The reason for a loss goes into handOver->loss; without a handOver the caller
// learns just the -1.
int WriteTrack(const std::string& mixLogPath, std::string_view suffix, int lineWidth, TrackStyle& style,
               const std::atomic<bool>* stop, const std::string& rowsFrom, TrackHandOver* handOver) {
    // The flag carries no other data with it, so a relaxed load is enough.
    const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    const auto lose = [handOver](std::string text) {
        if (handOver != nullptr) handOver->loss = std::move(text);
        return -1;
    };
    // Rows may come from another file, but the track's path and folder name still follow
    // mixLogPath.
    const std::string& rowsPath = rowsFrom.empty() ? mixLogPath : rowsFrom;
    const auto notWhole = [&](const TextLineReader& read) {
        return lose(platform::readLossText("mix log", rowsPath, read.end(), read.error()));
    };
    TextLineReader rows;
    if (!rows.open(rowsPath))
        return lose("Cannot open the mix log " + rowsPath + ": " + platform::readErrorWords(errno));
    std::string_view line;
    bool ended = false;
    rows.next(line, ended);  // the header line
    bool found = false;
    // The first epoch is looked for before the output is opened, so a log without one leaves an
    // existing track untouched. The style keeps this epoch for Start and Tag0 below.
    while (rows.next(line, ended)) {
        if (style.parse(line)) {
            found = true;
            break;
        }
    }
    // No epoch, no track: one would only mark latitude 0, longitude 0. A
    // mix log not read whole is no track's source either, and is a loss,
    // also when its very first read failed: no row was seen of it.
    if (!found) return rows.end() == platform::ReadEnd::Whole ? kTrackEmpty : notWhole(rows);
    const std::string kmlPath = KmlPathFor(mixLogPath, suffix);
    // A track of another run of the same log stays until this one is whole.
    TextModeWriter own;
    // Which writer is in use also decides the ending: the local one is closed, a handed-over one
    // is finished and left to the caller.
    TextModeWriter& kml = handOver != nullptr && handOver->track != nullptr ? *handOver->track : own;
    if (!kml.openWhole(kmlPath))
        return lose("Cannot make the KML track " + kmlPath + ": " + kml.failureWords());

    // The helpers append straight to the writer's own buffer; lineEnd() follows each finished
    // document.
    std::string& out = kml.buffer();
    kml.write(kHead);
    // The folder is named after the mix log.
    std::string folderName = mixLogPath;
    const std::size_t slash = folderName.find_last_of('/');
    if (slash != std::string::npos) folderName.erase(0, slash + 1);
    // Looked for after the folders are cut off, so a dot in a folder's name does not count. Only
    // the last extension goes: "/logs/drive.one.txt" gives "drive.one".
    const std::size_t dot = folderName.find_last_of('.');
    if (dot != std::string::npos) folderName.erase(dot);
    out.append("<Folder><name>");
    // A file name may hold "&" or "<", or bytes that are not UTF-8, which would make the whole KML
    // unreadable.
    kml.write(EscapeXmlText(folderName));
    out.append("</name><open>0</open>");
    kml.lineEnd();

    double lon = 0, lat = 0, height = 0;
    style.point(lon, lat, height);
    AppendEndPoint(out, "Start", lon, lat, height);
    kml.lineEnd();
    PointText point, previous;
    point.set(lon, lat, height);
    std::string widthText;
    // The width is the same for all segments, so it is turned into text once.
    rowformat::AppendInt(widthText, lineWidth);

    // Tag0: the first epoch, without a line placemark.
    out.append("<Document><name>Tag0</name><Placemark><name>Tag0</name><description>");
    style.description(out, 0);
    AppendIconPoint(out, style.iconName(0), point, style.iconHeight());
    out.append("</Document>");
    kml.lineEnd();

    long long tag = 0;
    // The last epoch's numbers are kept for the End point. If no further row parses, End falls on
    // the same spot as Start.
    double prevLon = lon, prevLat = lat, prevHeight = height;
    // The stop is tested before a row is fetched, so an epoch already begun is written in full.
    while (!stopped() && rows.next(line, ended)) {
        // A row that does not parse takes no tag number and does not break the line: the next
        // segment joins the epochs on either side of it.
        if (!style.parse(line)) continue;
        ++tag;
        style.point(lon, lat, height);
        // Hands the last epoch's text to previous without formatting it again. At tag 2, point
        // holds epoch 1 and previous epoch 0; after the swap previous is epoch 1, and set()
        // overwrites the old text with epoch 2.
        std::swap(point, previous);
        point.set(lon, lat, height);
        AppendTagOpening(out, tag, tag % style.nameEvery() == 0);
        style.description(out, tag);
        AppendIconPoint(out, style.iconName(tag), point, style.iconHeight());
        AppendSegment(out, widthText, style.lineColor(), point, previous);
        out.append("</Document>");
        kml.lineEnd();
        prevLon = lon;
        prevLat = lat;
        prevHeight = height;
    }
    // Tested before the read result, so a stopped run is reported as stopped and not as a loss. A
    // stop that comes after the last row also discards the track.
    if (stopped()) {
        kml.discard();
        return kTrackStopped;
    }
    // The loop ends the same way at the end of the log and on a failed read; only end() tells them
    // apart.
    if (rows.end() != platform::ReadEnd::Whole) {
        kml.discard();
        return notWhole(rows);
    }
    AppendEndPoint(out, "End", prevLon, prevLat, prevHeight);
    kml.lineEnd();
    out.append("</Folder></kml>");
    // A track handed over stays under its own name: its caller places it.
    if (&kml == &own ? kml.close() : kml.finish()) return 1;
    // Copied before discard(), so nothing done there can change the reason reported.
    const std::string words = kml.failureWords();
    kml.discard();
    return lose("Cannot write the KML track " + kmlPath + ": " + words);
}

}  // namespace

std::string_view PositionTrackSuffix(int trackKind) {
    // An unknown kind gives an empty suffix, and the track is then named after the mix log alone.
    if (trackKind < 0 || trackKind >= static_cast<int>(std::size(kPositionSuffixes))) return {};
    return kPositionSuffixes[trackKind];
}

std::string_view InsTrackSuffix(int insKind) {
    if (insKind < 0 || insKind >= static_cast<int>(std::size(kInsSuffixes))) return {};
    return kInsSuffixes[insKind];
}

std::string KmlPathFor(const std::string& mixLogPath, std::string_view suffix) {
    std::string path = mixLogPath;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // The dot must lie behind the last slash, or a folder such as "run.1" would be cut:
    // "/run.1/mix" with "_GGA" gives "/run.1/mix_GGA.kml", and "/a/mix.txt" gives
    // "/a/mix_GGA.kml".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path.append(suffix).append(".kml");
    return path;
}

std::string IconName(std::string_view colorName, int status) {
    std::string name(colorName);
    // Statuses 1 to 8 get a leading zero, others are written as they are: "green04", but "green0",
    // "green9" and "green50". The result has to match a picture's file name.
    if (status >= 1 && status <= 8) name.push_back('0');
    rowformat::AppendInt(name, status);
    return name;
}

// The height tells the status and not the position: 4 lies on the ground, 5 floats at 7.5 m and
// the rest at 15 m.
double IconHeight(int status) {
    if (status == 4) return 0;
    if (status == 5) return 7.5;
    return 15.0;
}

// Makes text fit for the inside of an element; quotes are left alone, so it does not suit
// attribute values. What XML cannot carry becomes U+FFFD.
std::string EscapeXmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c == '&') out.append("&amp;");
            else if (c == '<') out.append("&lt;");
            else if (c == '>') out.append("&gt;");
            else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') out.append(kReplacement);
            else if (c == 0x7F) out.append(kReplacement);
            else out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length, the smallest code point it may
        // carry, and continuation bytes 10xxxxxx.
        int length = 0;
        unsigned int code = 0;
        unsigned int least = 0;
        // Lead bytes C0 and C1 could only begin overlong forms, and those above F4 lie past the
        // last code point. They keep length 0, as does a stray continuation byte, and are refused
        // below.
        if (c >= 0xC2 && c <= 0xDF) { length = 2; code = c & 0x1F; least = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { length = 3; code = c & 0x0F; least = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { length = 4; code = c & 0x07; least = 0x10000; }
        // A sequence cut off by the end of the text is refused here, which also keeps the loop
        // below inside the text.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char d = p[i + static_cast<std::size_t>(k)];
            if ((d & 0xC0) != 0x80) valid = false;
            // Each continuation byte adds six bits: E2 82 AC runs 0x2, 0x82, 0x20AC.
            code = (code << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, such as E0 80 AF, whose value 0x2F is below 0x800, and the
        // surrogates and the two noncharacters, which XML 1.0 does not allow.
        if (valid && (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
                      code == 0xFFFF))
            valid = false;
        if (!valid) {
            out.append(kReplacement);
            // Moves on by one byte and not by the supposed length, so a valid character behind a
            // broken sequence survives: E2 82 41 gives two replacements and then "A".
            ++i;
            continue;
        }
        out.append(text.substr(i, static_cast<std::size_t>(length)));
        i += static_cast<std::size_t>(length);
    }
    return out;
}

int WritePositionKml(const std::string& mixLogPath, int color, int trackKind, int lineWidth,
                     const std::atomic<bool>* stop, const std::string& rowsFrom, TrackHandOver* handOver) {
    PositionStyle style;
    // Passed on unchecked, since PositionStyle handles an index outside the table itself.
    style.color = color;
    return WriteTrack(mixLogPath, PositionTrackSuffix(trackKind), lineWidth, style, stop, rowsFrom, handOver);
}

int WriteInsKml(const std::string& mixLogPath, int color, int insKind, int lineWidth,
                const char* const* colorNames, const std::atomic<bool>* stop, const std::string& rowsFrom,
                TrackHandOver* handOver) {
    InsStyle style;
    // InsStyle relies on a valid index, so anything outside the table becomes 0, green.
    style.color = color >= 0 && color < kKmlColorCount ? color : 0;
    style.kind = insKind;
    style.names = colorNames;
    return WriteTrack(mixLogPath, InsTrackSuffix(insKind), lineWidth, style, stop, rowsFrom, handOver);
}

int WritePosTKml(const std::string& mixLogPath, int lineWidth, const std::atomic<bool>* stop,
                 const std::string& rowsFrom, TrackHandOver* handOver) {
    PosTStyle style;
    // The suffix is fixed and equals entry 11 of kPositionSuffixes; the two must be changed
    // together to keep the names alike.
    return WriteTrack(mixLogPath, "_PosT", lineWidth, style, stop, rowsFrom, handOver);
}

}  // namespace nemakml
