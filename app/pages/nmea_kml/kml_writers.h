// The KML track writers of the "Nema" page: a mix log (mix_log.h) becomes a
// KML 2.2 file beside it. Every epoch is one Document with an icon
// placemark (picture and height by the epoch's track status) and, from the
// second epoch on, a line placemark joining it to the epoch before; a Start
// and an End document mark the first and last epochs.
//
// The files are well-formed XML whatever the log's name holds (the name is
// escaped, bytes that are not UTF-8 become U+FFFD), the icon pictures are
// referred to as "KorvanaKML/<name>.png", a line style gives its colour
// before its width, and every description is one CDATA section.
#pragma once

#include <atomic>

#include <string>
#include <string_view>

namespace nemakml {

class TextModeWriter;

// KmlColorIndex: the rows of the page's colour box.
inline constexpr int kKmlColorCount = 11;
struct KmlColor {
    const char* boxText;    // row of the colour box
    const char* iconName;   // icon pictures "<iconName><status>.png"
    const char* lineColor;  // aabbggrr
};
extern const KmlColor kKmlColors[kKmlColorCount];

// KmlTrackKind (0 .. 17) and InsTrackKind (0 .. 3): the file name suffixes.
// Other numbers give no suffix.
std::string_view PositionTrackSuffix(int trackKind);
std::string_view InsTrackSuffix(int insKind);

// The KML file a writer makes of a mix log: its path without ".log" (or
// whatever extension it has), then the suffix and ".kml".
std::string KmlPathFor(const std::string& mixLogPath, std::string_view suffix);

// The icon picture name of a status: the colour name and the status digits
// ("green04"; status 0 gives "green0", 9 "green9").
std::string IconName(std::string_view colorName, int status);

// Height of an epoch's icon: 0 for status 4, 7.5 for 5, 15 otherwise.
double IconHeight(int status);

// Text made safe for XML character data: "&", "<", ">" escaped, bytes that
// do not form UTF-8 and control characters replaced by U+FFFD.
std::string EscapeXmlText(std::string_view text);

// 1 when the KML file was written, -1 when the mix log cannot be opened or
// read whole (as it was opened) or the KML file cannot be created or written, kTrackEmpty when the mix log
// holds no row the writer reads (no KML file is made: a track without an
// epoch would stand at latitude 0, longitude 0), kTrackStopped when `stop`
// (looked at before every row of the mix log) was set: the writing ended
// after the row being read and the KML file, which would be cut, was removed.
// `colorNames`: the eleven icon colour names of the page's embedded
// llherroRTKStatic object (KmlColorIndex order). The KML file is written
// under a name of its own and takes its place only when whole: a track
// there before stays until then, and after a failure or a stop. `rowsFrom`,
// when given, is the file the rows are read from (a mix log still under a
// name of its own); the track is named after `mixLogPath` all the same.
// `handOver`, when given, receives the words of a failure (-1: which file,
// which step, the reason), and with its `track` set the writer writes the
// track into that writer and leaves it under its own name (1): the caller
// puts it in place, together with the mix log it was made of.
inline constexpr int kTrackStopped = 2;
inline constexpr int kTrackEmpty = 3;
struct TrackHandOver {
    TextModeWriter* track = nullptr;
    std::string loss;
};
int WritePositionKml(const std::string& mixLogPath, int color, int trackKind, int lineWidth,
                     const std::atomic<bool>* stop = nullptr, const std::string& rowsFrom = {},
                     TrackHandOver* handOver = nullptr);
int WriteInsKml(const std::string& mixLogPath, int color, int insKind, int lineWidth,
                const char* const* colorNames, const std::atomic<bool>* stop = nullptr,
                const std::string& rowsFrom = {}, TrackHandOver* handOver = nullptr);
int WritePosTKml(const std::string& mixLogPath, int lineWidth, const std::atomic<bool>* stop = nullptr,
                 const std::string& rowsFrom = {}, TrackHandOver* handOver = nullptr);

// Icon URL of the Start and End placemarks.
inline constexpr std::string_view kStartEndIconUrl = "http://maps.google.com/mapfiles/kml/paddle/wht-circle.png";

}  // namespace nemakml
