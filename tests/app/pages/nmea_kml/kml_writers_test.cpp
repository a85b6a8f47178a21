// The KML track writers: byte-exact documents, icon names and heights by
// status, line colours, PosT quality colours, file names by kind, and files
// that a standard KML reader (libkml) accepts whatever the log's name holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/accuracy/static_page.h"
#include "app/pages/nmea_kml/kml_writers.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/app/pages/nmea_kml/kml_check.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace nemakml;

// The first line of a mix log, with the newline that ends it; the count of tags in the tests below
// shows that it makes no tag of its own. Its last fifteen columns are ulObs and then fourteen
// counts by signal: four for GPS, six for BD2 and four for GLO.
const std::string kHeader =
    "Week   Second     UTCTime   Latitude     Longtitude   Height       SN   HDOP    Status  Age  \t\tulObs   "
    "GPSL1PSR GPSL1ADR GPSL2PSR GPSL2ADR BD2B1PSR BD2B1ADR BD2B2PSR BD2B2ADR BD2B3PSR BD2B3ADR GLOL1PSR GLOL1ADR "
    "GLOL2PSR GLOL2ADR\n";
// Fifteen zero counts in the order of the header's last columns, ended by the newline that closes
// the row. A row built with them therefore needs no newline of its own, and nothing may be added
// after them.
const std::string kZeroCounts =
    "       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,       0,"
    "       0,       0,       0\n";

// `head` has to end in a comma, because the counts are joined straight to it. Without that comma
// the row's age and its ulObs count would run together into one field.
std::string PositionRow(const std::string& head) { return head + kZeroCounts; }

// The text of a file as a text-mode read gives it.
std::string ReadText(const std::string& path) {
    // The line ends are turned back to plain newlines here, so a test that is about exact bytes
    // has to use readWholeFile itself.
    return platform::fromTextModeBytes(testsupport::readWholeFile(path));
}

// Gives what lies between the first `from` at or after `start` and the first `to` behind it, both
// markers left out. A missing marker gives an empty string, so a comparison with a real value then
// fails instead of throwing.
std::string Between(const std::string& text, const std::string& from, const std::string& to, std::size_t start = 0) {
    const std::size_t a = text.find(from, start);
    if (a == std::string::npos) return {};
    const std::size_t b = text.find(to, a + from.size());
    if (b == std::string::npos) return {};
    return text.substr(a + from.size(), b - a - from.size());
}

// The document of one tag, from "<Document><name>TagN</name>" to its end.
std::string TagDocument(const std::string& kml, int n) {
    // The closing "</name>" is part of the search text so that Tag1 does not match Tag10 or
    // Tag100, which begin with the same letters.
    const std::string open = "<Document><name>Tag" + std::to_string(n) + "</name>";
    const std::size_t a = kml.find(open);
    if (a == std::string::npos) return {};
    // The 11 is the length of "</Document>", which keeps the closing tag in the result. An absent
    // tag has already given an empty string above, and the tests use that to show where the
    // numbering ends.
    return kml.substr(a, kml.find("</Document>", a) + 11 - a);
}

// Gives each test a temporary folder of its own. The writers put the track beside the mix log and
// build its name from the log's, so x_Mix.log leads to names such as x_Mix_GGA.kml in the same
// folder.
class KmlWritersTest : public ::testing::Test {
protected:
    // Puts the header before `rows`, converts the line ends to those of a text-mode file and
    // returns the path for the writer. Called again with the same name, as the loops over cases
    // do, it writes the same path anew.
    std::string mix(const std::string& rows, const std::string& name = "x_Mix.log") {
        const std::string path = dir.file(name);
        testsupport::writeWholeFile(path, platform::toTextModeBytes(kHeader + rows));
        return path;
    }
    testsupport::TempFolder dir;
};

// Pins the whole document, so a change in a number's format, the order of the elements or a line
// end shows up here. The arguments after the path are colour 0, kind 1, which gives the suffix
// _GGA, and line width 3.
TEST_F(KmlWritersTest, TwoEpochTrackIsWrittenByteForByte) {
    // The line between the two rows is no row and must not use up a tag number: the rows become
    // Tag0 and Tag1. The second row has negative coordinates and the counts 1 to 14, all
    // different, so that two swapped count columns would be seen.
    const std::string path = mix(
        PositionRow("2200,100.000,120000.000,40.123456789,116.123456789,50.000000,12,0.800,4,1.000,") +
        "not a row\n" +
        "2200,101.500,120001.500,-40.223456789,-116.223456789,51.250000,13,0.960,5,1.500,"
        "      10,       1,       2,       3,       4,       5,       6,       7,       8,       9,      10,      11,"
        "      12,      13,      14\n");
    ASSERT_EQ(WritePositionKml(path, 0, 1, 3), 1);
    // Read as raw bytes, since the expected text spells out its "\r\n" line ends.
    const std::string bytes = testsupport::readWholeFile(dir.file("x_Mix_GGA.kml"));
    const std::string url = std::string(kStartEndIconUrl);
    const std::string table =
        "</TD><table border=\"1\" padding=\"1\"><tr><td>System</td><td>1PSR</td><td>1ADR</td><td>2PSR</td>"
        "<td>2ADR</td><td>3PSR</td><td>3ADR</td></tr>";
    // Rounding can be followed from the rows: latitude 40.123456789 is 40.123457 in the
    // coordinates and 40.123 in the description, and HDOP 0.960 becomes 1.0. Coordinates put
    // longitude first, as KML requires. Tag0 has no line because no point comes before it; Tag1
    // draws one from its own point back to Tag0's. An icon stands at a height chosen by status,
    // 7.500000 for status 5, while the line keeps the row's height, 51.25.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
        "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">"
        "<Folder><name>x_Mix</name><open>0</open>\r\n"
        "<Document><name>Start</name><Placemark><name>Start</name><Style><IconStyle><scale>1.2</scale><Icon><href>" +
        url +
        "</href></Icon></IconStyle></Style><Point><extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode>"
        "<coordinates>116.123457,40.123457,50.00</coordinates></Point></Placemark></Document>\r\n"
        "<Document><name>Tag0</name><Placemark><name>Tag0</name><description><![CDATA[<TABLE><TR><TD width=1000>"
        "UTC:12:00:0.0, Tag:0, PM:0,<BR>Lat:40.123N, Lon:116.123E,<BR>Alt:50.00M <font color=\"red\">SatN:12</font>,"
        " S:0.0,C:0.0,RD:0.0,HDOP:0.8" +
        table +
        "<tr><td>GPS</td><td>0</td><td>0</td><td>0</td><td>0</td><td></td><td></td></tr>"
        "<tr><td>BD2</td><td>0</td><td>0</td><td>0</td><td>0</td><td>0</td><td>0</td></tr>"
        "<tr><td>GLO</td><td>0</td><td>0</td><td>0</td><td>0</td><td></td><td></td></tr>"
        "<tr><td>ElseInfo</td><td>Week</td><td>Second</td><td>UTCS</td><td>Age</td><td>Status</td><td>ulObs</td>"
        "</tr><tr><td>Value</td><td>2200</td><td>100.0</td><td>120000.0</td><td>1.0</td><td>4</td><td>0</td></tr>"
        "</table></TR></TABLE>]]></description><Style><IconStyle><scale>0.6</scale><Icon><href>"
        "KorvanaKML/green04.png</href></Icon></IconStyle></Style><Point><extrude>1</extrude><altitudeMode>"
        "relativeToGround</altitudeMode><coordinates>116.123457,40.123457,0.000000</coordinates></Point>"
        "</Placemark></Document>\r\n"
        "<Document><name>Tag1</name><Placemark><description><![CDATA[<TABLE><TR><TD width=1000>"
        "UTC:12:00:1.5, Tag:1, PM:0,<BR>Lat:-40.223N, Lon:-116.223E,<BR>Alt:51.25M <font color=\"red\">SatN:13"
        "</font>, S:0.0,C:0.0,RD:0.0,HDOP:1.0" +
        table +
        "<tr><td>GPS</td><td>1</td><td>2</td><td>3</td><td>4</td><td></td><td></td></tr>"
        "<tr><td>BD2</td><td>5</td><td>6</td><td>7</td><td>8</td><td>9</td><td>10</td></tr>"
        "<tr><td>GLO</td><td>11</td><td>12</td><td>13</td><td>14</td><td></td><td></td></tr>"
        "<tr><td>ElseInfo</td><td>Week</td><td>Second</td><td>UTCS</td><td>Age</td><td>Status</td><td>ulObs</td>"
        "</tr><tr><td>Value</td><td>2200</td><td>101.5</td><td>120001.5</td><td>1.5</td><td>5</td><td>10</td></tr>"
        "</table></TR></TABLE>]]></description><Style><IconStyle><scale>0.6</scale><Icon><href>"
        "KorvanaKML/green05.png</href></Icon></IconStyle></Style><Point><extrude>1</extrude><altitudeMode>"
        "relativeToGround</altitudeMode><coordinates>-116.223457,-40.223457,7.500000</coordinates></Point>"
        "</Placemark><Placemark><Style><LineStyle><color>ff00ff00</color><width>3</width></LineStyle></Style>"
        "<LineString><tessellate>1</tessellate><coordinates>-116.223457,-40.223457,51.25 "
        "116.123457,40.123457,50.00</coordinates></LineString></Placemark></Document>\r\n"
        "<Document><name>End</name><Placemark><name>End</name><Style><IconStyle><scale>1.2</scale><Icon><href>" +
        url +
        "</href></Icon></IconStyle></Style><Point><extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode>"
        "<coordinates>-116.223457,-40.223457,51.25</coordinates></Point></Placemark></Document>\r\n"
        "</Folder></kml>";
    EXPECT_EQ(bytes, expected);
}

// Status 4 puts the icon at height 0, status 5 at 7.5 and the other statuses tried here at 15. The
// row's own height of 20 is not what the icon's point gets.
TEST_F(KmlWritersTest, IconPictureAndHeightFollowTheStatus) {
    struct Case {
        int color;
        int status;
        const char* tag0Icon;
        const char* tag1Icon;
        const char* height;
        const char* lineColor;
    };
    // Statuses 1 to 6 are written with a leading zero in the picture's name, but 0 and 9 are not:
    // "green04" beside "green0" and "green9". With status 6 the first tag keeps the chosen colour
    // and the second takes another, while the line keeps the chosen one: colour 4 gives red06,
    // then blue06, and a red line. Colour 11 gives the same green as colour 0.
    const Case cases[] = {
        {0, 4, "green04", "green04", "0.000000", "ff00ff00"},
        {0, 5, "green05", "green05", "7.500000", "ff00ff00"},
        {0, 1, "green01", "green01", "15.000000", "ff00ff00"},
        {0, 0, "green0", "green0", "15.000000", "ff00ff00"},
        {0, 9, "green9", "green9", "15.000000", "ff00ff00"},
        {4, 6, "red06", "blue06", "15.000000", "ff3300ff"},
        {1, 6, "orange06", "red06", "15.000000", "ff0080ff"},
        {10, 2, "white02", "white02", "15.000000", "ffffffff"},
        {8, 4, "brown04", "brown04", "0.000000", "ff2a2aa5"},
        {11, 4, "green04", "green04", "0.000000", "ff00ff00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.color) + "/" + std::to_string(c.status));
        const std::string row = "0,0.000,000000.000,30.5,114.25,20.000000,9,1.000," + std::to_string(c.status) +
                                ",0.000,";
        // The same row twice, because a line colour can be read from the second tag on and because
        // Tag0 and Tag1 may differ in icon.
        const std::string path = mix(PositionRow(row) + PositionRow(row));
        ASSERT_EQ(WritePositionKml(path, c.color, 7, 2), 1);
        const std::string kml = ReadText(dir.file("x_Mix_Psrpos.kml"));
        EXPECT_EQ(Between(TagDocument(kml, 0), "<href>KorvanaKML/", ".png</href>"), c.tag0Icon);
        EXPECT_EQ(Between(TagDocument(kml, 1), "<href>KorvanaKML/", ".png</href>"), c.tag1Icon);
        // The icon's point comes before the line in a tag's document, so the first match is the
        // icon's height and not the line's.
        EXPECT_EQ(Between(TagDocument(kml, 1), "<coordinates>114.250000,30.500000,", "</coordinates>"), c.height);
        EXPECT_EQ(Between(TagDocument(kml, 1), "<color>", "</color>"), c.lineColor);
    }
}

// The kinds are plain numbers shared with the callers, so the place of a suffix in these lists is
// its kind. A suffix put in the middle would rename the tracks of the kinds after it.
TEST_F(KmlWritersTest, FileNamesCarryTheKindSuffix) {
    const char* const position[] = {"_GGARange", "_GGA",    "_RtkposRange", "_MatchRange",   "_PsrRange", "_BestRange",
                                    "_Rtkpos",   "_Psrpos", "_Bestpos",     "_Matchedpos",   "_Drpva",    "_PosT",
                                    "_Inspva",   "_Ppppos", "_BestnavRange", "_Bestnav",     "_SppnavRange",
                                    "_Sppnav"};
    for (int kind = 0; kind < 18; ++kind) EXPECT_EQ(PositionTrackSuffix(kind), position[kind]) << kind;
    EXPECT_EQ(PositionTrackSuffix(18), "");
    EXPECT_EQ(PositionTrackSuffix(-1), "");
    // INS tracks are numbered apart from position tracks: _Drpva is kind 0 here and kind 10 above.
    const char* const ins[] = {"_Drpva", "_Inspva", "_Inspvax", "_Inspvas"};
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(InsTrackSuffix(kind), ins[kind]) << kind;
    EXPECT_EQ(InsTrackSuffix(4), "");
    // The folder's name holds a dot as well, to show that the extension is cut from the file name
    // and not at the first dot of the path.
    EXPECT_EQ(KmlPathFor("/a/b.c/x_Mix.log", "_GGARange"), "/a/b.c/x_Mix_GGARange.kml");

    const std::string path = mix(PositionRow("0,0.000,000000.000,30.5,114.25,20.0,9,1.0,4,0.0,"));
    // Kind 99 has an empty suffix, yet a track is still written, under the mix log's bare name.
    ASSERT_EQ(WritePositionKml(path, 0, 99, 2), 1);
    EXPECT_TRUE(platform::fileExists(dir.file("x_Mix.kml")));
}

// For kinds 1 to 3 the status decides: 3 keeps the chosen colour, while 6 and 7 take the next. For
// kind 0 the age decides: with status 4 and colour 1, an age of 1.0 stays orange and 1.5 turns
// red.
TEST_F(KmlWritersTest, InsIconsTakeTheNextColourOutsideAGoodSolution) {
    // Kept for the whole test, because its colour names are handed to the writer in each pass of
    // the loop.
    const llherroRTKStatic tools(nullptr);
    // The two ages stand between the UTC time and the latitude, and six more values stand between
    // the solution's age and the counts. Both groups are fields that a position row does not have.
    auto insRow = [](int status, const char* drAge) {
        return "2200,10.000,000000.000," + std::string(drAge) +
               ",0.500000,31.000000000,121.000000000,12.000000,0,0.000," + std::to_string(status) +
               ",0.000,1.000000,2.000000,3.000000,4.000000,5.000000,6.000000," + kZeroCounts;
    };
    struct Case {
        int color, kind, status;
        const char* drAge;
        const char* icon;
        const char* suffix;
    };
    const Case cases[] = {
        {10, 1, 3, "0.000000", "white03", "_Inspva"},   {10, 1, 6, "0.000000", "green06", "_Inspva"},
        {2, 2, 7, "0.000000", "blue07", "_Inspvax"},  {3, 3, 3, "0.000000", "blue03", "_Inspvas"},
        {1, 0, 4, "1.500000", "red04", "_Drpva"},       {1, 0, 4, "1.000000", "orange04", "_Drpva"},
        {4, 0, 4, "2.000000", "blue04", "_Drpva"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // The first row is a plain start with status 1 and age 0; the case under test is the
        // second row, read back as Tag1.
        const std::string path = mix(insRow(1, "0.000000") + insRow(c.status, c.drAge));
        ASSERT_EQ(WriteInsKml(path, c.color, c.kind, 2, tools.m_colorNames), 1);
        const std::string kml = ReadText(dir.file(std::string("x_Mix") + c.suffix + ".kml"));
        EXPECT_EQ(Between(TagDocument(kml, 1), "<href>KorvanaKML/", ".png</href>"), c.icon);
    }
    // This is the track the last case of the table left, whose age is 2.000000. Another kind 0
    // case put after it would change the Dr_age expected below.
    const std::string kml = ReadText(dir.file("x_Mix_Drpva.kml"));
    EXPECT_NE(TagDocument(kml, 1).find("<BR>vel:1.000000,2.000000,3.000000<BR>altitude:4.000000,5.000000,6.000000"
                                       "<BR>Dr_age:2.000000,Sol_age:0.500000</TD>"),
              std::string::npos);
    EXPECT_NE(TagDocument(kml, 1).find("UTC:00:00:0.0, Tag:1,"), std::string::npos);
}

// Line colours are written as alpha, blue, green, red, so ffff0000 is blue and pink, ffc0cb in the
// usual order, is ffcbc0ff. Quality 0 is drawn like quality 6, in red.
TEST_F(KmlWritersTest, PosTQualityChoosesIconAndLineColour) {
    struct Case {
        int q;
        const char* icon;
        const char* line;
    };
    const Case cases[] = {{1, "blue", "ffff0000"},   {2, "green", "ff00ff00"}, {3, "yellow", "ff00ffff"},
                          {4, "orange", "ff0080ff"}, {5, "pink", "ffcbc0ff"},  {6, "red", "ff3300ff"},
                          {0, "red", "ff3300ff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // Fields are parted by spaces, not commas, and the quality comes last. The row's height of
        // 45.500 is the icon's height here, unlike in the position tracks, where the status
        // chooses it.
        const std::string row = "1 345600.000 1000.0000  2000.0000 45.500 31.12345678901 121.12345678901 1.2345 "
                                "0.10000 0.20000 90.00000 " +
                                std::to_string(c.q) + "\n";
        const std::string path = mix(row + row);
        ASSERT_EQ(WritePosTKml(path, 2), 1);
        const std::string kml = ReadText(dir.file("x_Mix_PosT.kml"));
        const std::string tag1 = TagDocument(kml, 1);
        EXPECT_EQ(Between(tag1, "<href>KorvanaKML/", ".png</href>"), c.icon);
        EXPECT_EQ(Between(tag1, "<color>", "</color>"), c.line);
        EXPECT_EQ(Between(tag1, "<coordinates>121.123457,31.123457,", "</coordinates>"), "45.500000");
        EXPECT_NE(tag1.find("<description><![CDATA[<table border=\"1\" padding=\"1\"><tr><td>Quality</td>"
                            "<td>Second</td><td>Lon</td><td>Lat</td><td>Heg</td><td>Speed</td><td>Roll</td>"
                            "<td>Pitch</td><td>Heading</td></tr><tr><td>" +
                            std::to_string(c.q) +
                            "</td><td>345600.000</td><td>121.12345678901</td><td>31.12345678901</td>"
                            "<td>45.500</td><td>1.2345</td><td>0.10000</td><td>0.20000</td><td>90.00000</td>"
                            "</tr></table>]]></description>"),
                  std::string::npos);
    }
}

// The 102 rows become Tag0 to Tag101, so Tag100 has an unnamed neighbour on both sides. The empty
// Tag102 shows that neither the header nor anything else was counted as a row.
TEST_F(KmlWritersTest, EveryHundredthTagIsNamed) {
    std::string rows;
    for (int i = 0; i < 102; ++i) rows += PositionRow("0,0.000,000000.000,30.5,114.25,20.0,9,1.0,4,0.0,");
    const std::string path = mix(rows);
    ASSERT_EQ(WritePositionKml(path, 0, 1, 2), 1);
    const std::string kml = ReadText(dir.file("x_Mix_GGA.kml"));
    EXPECT_NE(TagDocument(kml, 100).find("<Placemark><name>Tag100</name><description>"), std::string::npos);
    EXPECT_EQ(TagDocument(kml, 99).find("<Placemark><name>"), std::string::npos);
    EXPECT_EQ(TagDocument(kml, 101).find("<Placemark><name>"), std::string::npos);
    EXPECT_EQ(TagDocument(kml, 102), "");
}

TEST_F(KmlWritersTest, EveryThousandthPosTTagIsNamed) {
    // Tag0 to Tag1001: the names go to Tag1000 alone, not to every hundredth.
    const std::string row = "1 345600.000 1000.0000  2000.0000 45.500 31.12345678901 121.12345678901 1.2345 "
                            "0.10000 0.20000 90.00000 2\n";
    std::string rows;
    for (int i = 0; i < 1002; ++i) rows += row;
    const std::string path = mix(rows);
    ASSERT_EQ(WritePosTKml(path, 2), 1);
    const std::string kml = ReadText(dir.file("x_Mix_PosT.kml"));
    // An absent tag would also hold no name, so the check below that Tag1001 is there belongs with
    // this loop.
    for (const int n : {1, 99, 100, 200, 999, 1001})
        EXPECT_EQ(TagDocument(kml, n).find("<Placemark><name>"), std::string::npos) << n;
    EXPECT_NE(TagDocument(kml, 1000).find("<Placemark><name>Tag1000</name><description>"), std::string::npos);
    EXPECT_NE(TagDocument(kml, 1001), "");
    EXPECT_EQ(TagDocument(kml, 1002), "");
}

// A mix log without a row the writer reads makes no track: one would only
// mark latitude 0, longitude 0.
TEST_F(KmlWritersTest, AMixLogWithoutRowsGivesNoTrack) {
    // One log ends after its header; the other goes on with lines of too few fields, "1,2,3" among
    // them.
    for (const char* rows : {"", "garbage\n\n1,2,3\n"}) {
        SCOPED_TRACE(rows);
        const std::string path = mix(rows);
        EXPECT_EQ(WritePositionKml(path, 0, 1, 2), kTrackEmpty);
        EXPECT_EQ(WriteInsKml(path, 0, 1, 2, nullptr), kTrackEmpty);
        EXPECT_EQ(WritePosTKml(path, 2), kTrackEmpty);
        // The whole folder is searched rather than one expected name, since the three writers use
        // three different suffixes.
        for (const auto& e : platform::listFolder(dir.path()).value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_EQ(e.name.find(".kml"), std::string::npos) << e.name;
    }
}

// A log that cannot be opened gives -1, which callers can tell from kTrackEmpty, the result for a
// log that was read but held no position.
TEST_F(KmlWritersTest, MissingMixLogOrUncreatableKmlGivesMinusOne) {
    EXPECT_EQ(WritePositionKml(dir.file("none_Mix.log"), 0, 1, 2), -1);
    EXPECT_EQ(WritePosTKml(dir.file("none_Mix.log"), 2), -1);
    EXPECT_EQ(WriteInsKml(dir.file("none_Mix.log"), 0, 1, 2, nullptr), -1);
    const std::string path = mix(PositionRow("0,0.000,000000.000,30.5,114.25,20.0,9,1.0,4,0.0,"));
    // A folder under the track's own name keeps the file from being created, for root as well,
    // which a file mode would not do.
    ASSERT_TRUE(platform::createFolder(dir.file("x_Mix_GGA.kml")));
    EXPECT_EQ(WritePositionKml(path, 0, 1, 2), -1);
}

TEST_F(KmlWritersTest, AnyLogNameGivesWellFormedKml) {
    // Holds the three characters that need escaping, valid UTF-8 of two and three bytes, and two
    // bad bytes: 0xFF, and 0xC3 with a space where its second byte should be. Both become U+FFFD,
    // and the space after 0xC3 stays.
    const std::string name = "a&b<c>d \xC3\xA9\xE6\x97\xA5 \xFF\xC3 q_Mix.log";
    const std::string path = mix(PositionRow("0,0.000,000000.000,30.5,114.25,20.0,9,1.0,4,0.0,") +
                                     PositionRow("0,0.000,000000.000,30.6,114.35,20.0,9,1.0,4,0.0,"),
                                 name);
    ASSERT_EQ(WritePositionKml(path, 0, 1, 2), 1);
    const std::string kmlPath = KmlPathFor(path, "_GGA");
    const std::string kml = ReadText(kmlPath);
    EXPECT_NE(kml.find("<Folder><name>a&amp;b&lt;c&gt;d \xC3\xA9\xE6\x97\xA5 \xEF\xBF\xBD\xEF\xBF\xBD q_Mix</name>"),
              std::string::npos);
    // Stands after the check of the bytes, so that check still runs on a machine without libkml.
    if (!kmlcheck::Available()) GTEST_SKIP() << "libkml is not installed (Debian libkml-dev): the reader check is skipped";
    const kmlcheck::KmlSeen seen = kmlcheck::ReadKml(kmlPath);
    ASSERT_TRUE(seen.parsed) << seen.error;
    // The reader gives the name with its entities decoded, so "&" is back, but the replaced bytes
    // stay U+FFFD.
    EXPECT_EQ(seen.folderName, "a&b<c>d \xC3\xA9\xE6\x97\xA5 \xEF\xBF\xBD\xEF\xBF\xBD q_Mix");
    const std::vector<std::string> documents = {"Start", "Tag0", "Tag1", "End"};
    EXPECT_EQ(seen.documents, documents);
    // Four documents hold five placemarks, because Tag1 has one for its icon and one for its line.
    // The order is Start, Tag0, Tag1's icon, Tag1's line, End, which is why index 3 is the line.
    ASSERT_EQ(seen.placemarks.size(), 5u);
    EXPECT_EQ(seen.placemarks[1].iconHref, "KorvanaKML/green04.png");
    EXPECT_TRUE(seen.placemarks[3].isLine);
    EXPECT_EQ(seen.placemarks[3].lineColor, "ff00ff00");
    EXPECT_EQ(seen.placemarks[3].lineWidth, 2);
    EXPECT_NE(seen.placemarks[1].description.find("<TABLE><TR><TD width=1000>UTC:"), std::string::npos);
}

TEST(KmlTextTest, EscapeKeepsUtf8AndReplacesWhatXmlCannotHold) {
    EXPECT_EQ(EscapeXmlText("a&b<c>d"), "a&amp;b&lt;c&gt;d");
    EXPECT_EQ(EscapeXmlText("\xE2\x82\xAC \xF0\x9F\x98\x80"), "\xE2\x82\xAC \xF0\x9F\x98\x80");
    // Control characters are replaced one for one, and 0x7F is treated like them.
    EXPECT_EQ(EscapeXmlText("\x01x\x7F"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    // A malformed sequence gives one U+FFFD for each of its bytes, two here and three for the
    // surrogate below.
    EXPECT_EQ(EscapeXmlText("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong "/"
    EXPECT_EQ(EscapeXmlText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

// A mix log whose reads fail (the failing-read library preloaded, so in a
// copy of this test program of its own) makes no track: the writer fails,
// names the mix log's read as lost, and a track there before stays as it
// was. A read that fails at the very first byte is such a loss too, not a
// mix log without a position: no row of it was seen.
TEST(KmlWriterReadingAFailingMixLog, MakesNoTrack) {
    // The variable carries the path of the mix log and is set for the child program alone. In an
    // ordinary run it is absent, and the test skips itself.
    const char* rows = std::getenv("GW_KML_FAILING_MIX_LOG");
    if (rows == nullptr) GTEST_SKIP() << "run by KmlWritersTest.AMixLogNotReadWholeMakesNoTrack in a program of its own";
    const std::string folder = platform::parentPath(rows);
    TrackHandOver told;
    // The first path gives the track its name, and `rows` is the file really read. The loss must
    // name the second, since that is where the read failed.
    EXPECT_EQ(WritePositionKml(folder + "/x_Mix.log", 0, 1, 2, nullptr, rows, &told), -1);
    EXPECT_EQ(told.loss, std::string("Cannot read all of the mix log ") + rows + ": input/output error");
    EXPECT_EQ(testsupport::readWholeFile(folder + "/x_Mix_GGA.kml"), "an earlier track");
}

TEST_F(KmlWritersTest, AMixLogNotReadWholeMakesNoTrack) {
    std::string rows;
    // A row is a little over 190 bytes, so the log is more than 7 MB and its middle lies some
    // 20000 rows in. The writer has then read many good rows before the failure and must still not
    // leave a track made of them.
    for (int i = 0; i < 40000; ++i)
        rows += PositionRow("0,0.000,000000.000,30.5,114.25,20.000000,9,1.000,4,0.000,");
    const std::string path = mix(rows, ".x_Mix.log.own");
    testsupport::writeWholeFile(dir.file("x_Mix_GGA.kml"), "an earlier track");
    const long long size = static_cast<long long>(platform::fileSize(path).value_or(0));
    // Reads fail from the middle on, then from byte 0, where an unread log could be mistaken for
    // an empty one.
    for (const long long past : {size / 2, 0LL}) {
        SCOPED_TRACE("reads failing from byte " + std::to_string(past));
        std::string told;
        // The test's name and the variable's name are plain strings that must match the test
        // above; renaming either there has to be done here too.
        EXPECT_TRUE(testsupport::PassesWithFailingReads("KmlWriterReadingAFailingMixLog.MakesNoTrack", path, past,
                                                        "GW_KML_FAILING_MIX_LOG", told))
            << told;
    }
}

}  // namespace
