// The icon pictures copied beside a log: a folder another run makes between
// the check and the make is taken as made, and a picture whose copy and put
// back both fail is named with what it holds and where its earlier text lies.
#include "app/pages/nmea_kml/icon_pictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "tests/support/run_as_user.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;
using testsupport::TextOf;

// A picture folder made by another run just before this run makes it (every
// time, by the hook): the run takes it and copies the pictures into it.
TEST(IconPictures, AFolderMadeMeanwhileByAnotherRunIsTaken) {
    TempFolder dir;
    ASSERT_TRUE(platform::createFolder(dir.file("KML")));
    ASSERT_TRUE(platform::createFolder(dir.file("KML/sub")));
    testsupport::writeWholeFile(dir.file("KML/black.png"), "black");
    testsupport::writeWholeFile(dir.file("KML/sub/red.png"), "red");
    int made = 0;
    ASSERT_TRUE(platform::createFolder(dir.file("logs")));
    nemakml::setPictureFolderHook([&](const std::string& folder) {
        if (platform::createNewFolder(folder)) ++made;
    });
    EXPECT_EQ(nemakml::CopyIconPictures(dir.file("KML"), dir.file("logs/KorvanaKML")), "");
    nemakml::setPictureFolderHook({});
    EXPECT_EQ(made, 2) << "the picture folder and its subfolder were made by the other run";
    EXPECT_EQ(TextOf(dir.file("logs/KorvanaKML/black.png")), "black");
    EXPECT_EQ(TextOf(dir.file("logs/KorvanaKML/sub/red.png")), "red");
}

// A picture with a second name (copied in) whose copy in and put back both
// fail: the words name the picture as possibly cut and the kept copy of its
// earlier text, which stays.
TEST(IconPictures, APictureWhosePutBackFailsIsNamedWithItsEarlierText) {
    TempFolder dir;
    ASSERT_TRUE(platform::createFolder(dir.file("KML")));
    ASSERT_TRUE(platform::createFolder(dir.file("KorvanaKML")));
    testsupport::writeWholeFile(dir.file("KML/black.png"), "new black");
    const std::string picture = dir.file("KorvanaKML/black.png");
    testsupport::writeWholeFile(picture, "old black");
    ASSERT_EQ(::link(picture.c_str(), dir.file("KorvanaKML/other.png").c_str()), 0);
    platform::setPlacingStepHook([](const char* step, const std::string&) {
        return std::strcmp(step, "copy in") == 0 || std::strcmp(step, "put back") == 0 ? EIO : 0;
    });
    const std::string words = nemakml::CopyIconPictures(dir.file("KML"), dir.file("KorvanaKML"));
    platform::setPlacingStepHook({});
    const std::string lies = picture + " may be cut; its earlier text lies in " + dir.file("KorvanaKML/.black.png.earlier.");
    ASSERT_NE(words.find("Cannot copy the icon picture " + dir.file("KML/black.png") + " to " + picture +
                         ": input/output error; " + lies),
              std::string::npos)
        << words;
    std::vector<std::string> kept;
    for (const platform::FolderEntry& e : platform::listFolder(dir.file("KorvanaKML")).value_or(std::vector<platform::FolderEntry>{}))
        if (e.name.rfind(".black.png.earlier.", 0) == 0) kept.push_back(e.name);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(TextOf(dir.file("KorvanaKML/" + kept[0])), "old black");
}

}  // namespace
