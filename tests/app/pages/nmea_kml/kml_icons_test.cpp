// The icon pictures the project ships in examples/KML for the KML tracks:
// the shipped files are the generated ones, they are PNG files, and every
// picture name the track writers can refer to is there.
// GW_WRITE_EXAMPLES=1 writes the files anew (after a change of the generator).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/pages/nmea_kml/kml_writers.h"
#include "platform/base/files.h"
#include "tests/support/example_log.h"
#include "tests/support/kml_icons.h"
#include "tests/support/shared_data.h"

namespace {

std::string IconFolder() { return testsupport::SourceDir() + "/examples/KML"; }

TEST(KmlIconsTest, TheShippedIconsAreTheGeneratedOnes) {
    const auto files = testsupport::KmlIconFiles();
    if (const char* write = std::getenv("GW_WRITE_EXAMPLES"); write && std::string(write) == "1") {
        platform::createFolderTree(IconFolder());
        for (const auto& [name, bytes] : files) std::ofstream(IconFolder() + "/" + name, std::ios::binary) << bytes;
    }
    for (const auto& [name, bytes] : files) {
        ASSERT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << name;
        EXPECT_EQ(bytes.substr(12, 4), "IHDR") << name;
        const std::string path = IconFolder() + "/" + name;
        ASSERT_TRUE(platform::fileExists(path)) << path << ": run this test with GW_WRITE_EXAMPLES=1";
        EXPECT_EQ(testsupport::readWholeFile(path), bytes)
            << name << " differs from its generator; run this test with GW_WRITE_EXAMPLES=1";
    }
    const auto entries = platform::listFolder(IconFolder());
    ASSERT_TRUE(entries.has_value());
    std::size_t pictures = 0;
    for (const platform::FolderEntry& e : *entries) pictures += e.name.size() > 4 && e.name.ends_with(".png");
    EXPECT_EQ(pictures, files.size());
}

TEST(KmlIconsTest, EveryPictureTheWritersNameIsShipped) {
    const auto files = testsupport::KmlIconFiles();
    // The eleven icon colours, and the status digits: "0" in front of 1 to 8.
    const char* const colours[] = {"green", "orange", "yellow", "blue", "red",  "teal",
                                   "pink",  "gray",   "brown",  "black", "white"};
    const char* const digits[] = {"0", "01", "02", "03", "04", "05", "06", "07", "08", "9"};
    for (const char* colour : colours) {
        for (int status = 0; status <= 9; ++status) {
            const std::string name = std::string(colour) + digits[status];
            EXPECT_EQ(nemakml::IconName(colour, status), name);
            EXPECT_EQ(files.count(name + ".png"), 1u) << name;
        }
        EXPECT_EQ(files.count(std::string(colour) + ".png"), 1u) << colour;  // the PosT pictures
    }
    // The writers' own colour table names the same eleven colours in that order.
    ASSERT_EQ(std::size(nemakml::kKmlColors), std::size(colours));
    for (std::size_t i = 0; i < std::size(colours); ++i) EXPECT_STREQ(nemakml::kKmlColors[i].iconName, colours[i]) << i;
    EXPECT_EQ(files.count("green04.png"), 1u);
    EXPECT_EQ(files.count("green0.png"), 1u);
    EXPECT_EQ(files.count("green9.png"), 1u);
}

}  // namespace
