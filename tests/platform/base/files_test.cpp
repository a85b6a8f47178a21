#include "platform/base/files.h"

#include <gtest/gtest.h>

#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::readWholeFile;
using testsupport::TempFolder;
using testsupport::writeWholeFile;

TEST(Files, TestsAndSizes) {
    TempFolder dir;
    writeWholeFile(dir.file("f"), "12345");
    EXPECT_TRUE(platform::folderExists(dir.path()));
    EXPECT_TRUE(platform::folderExists(dir.path() + "/"));
    EXPECT_FALSE(platform::folderExists(dir.file("f")));
    EXPECT_TRUE(platform::fileExists(dir.file("f")));
    EXPECT_FALSE(platform::fileExists(dir.path()));
    EXPECT_EQ(platform::fileSize(dir.file("f")), 5u);
    EXPECT_FALSE(platform::fileSize(dir.file("missing")).has_value());
    EXPECT_FALSE(platform::folderExists(""));
}

TEST(Files, CreateListAndDelete) {
    TempFolder dir;
    EXPECT_TRUE(platform::createFolder(dir.file("a")));
    EXPECT_TRUE(platform::createFolder(dir.file("a")));  // exists already
    EXPECT_FALSE(platform::createFolder(dir.file("x/y")));  // parent missing
    EXPECT_TRUE(platform::createFolderTree(dir.file("x/y/z/")));
    writeWholeFile(dir.file("b.txt"), "b");
    EXPECT_FALSE(platform::createFolder(dir.file("b.txt")));  // a file of that name
    auto entries = platform::listFolder(dir.path());
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "a");
    EXPECT_TRUE((*entries)[0].isFolder);
    EXPECT_EQ((*entries)[1].name, "b.txt");
    EXPECT_FALSE((*entries)[1].isFolder);
    EXPECT_FALSE(platform::listFolder(dir.file("missing")).has_value());
    EXPECT_TRUE(platform::deleteFile(dir.file("b.txt")));
    EXPECT_TRUE(platform::deleteFile(dir.file("b.txt")));  // gone already
    EXPECT_TRUE(platform::deleteFolder(dir.file("a")));
    EXPECT_FALSE(platform::deleteFolder(dir.file("x")));  // not empty
}

TEST(Files, CopyWithAndWithoutOverwrite) {
    TempFolder dir;
    writeWholeFile(dir.file("src"), std::string("line\r\n\0binary", 13));
    EXPECT_TRUE(platform::copyFile(dir.file("src"), dir.file("dst"), false));
    EXPECT_EQ(readWholeFile(dir.file("dst")), std::string("line\r\n\0binary", 13));
    writeWholeFile(dir.file("dst"), "other");
    EXPECT_FALSE(platform::copyFile(dir.file("src"), dir.file("dst"), false));
    EXPECT_EQ(readWholeFile(dir.file("dst")), "other");
    EXPECT_TRUE(platform::copyFile(dir.file("src"), dir.file("dst"), true));
    EXPECT_EQ(readWholeFile(dir.file("dst")), std::string("line\r\n\0binary", 13));
    EXPECT_FALSE(platform::copyFile(dir.file("missing"), dir.file("d2"), true));
    EXPECT_FALSE(platform::copyFile(dir.file("src"), dir.file("no/such/folder/d"), true));
    EXPECT_FALSE(platform::fileExists(dir.file("d2")));
    // No temporary file is left behind.
    auto entries = platform::listFolder(dir.path());
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->size(), 2u);
}

TEST(Files, MoveFile) {
    TempFolder dir;
    writeWholeFile(dir.file("a"), "a");
    EXPECT_TRUE(platform::moveFile(dir.file("a"), dir.file("b")));
    EXPECT_FALSE(platform::fileExists(dir.file("a")));
    EXPECT_EQ(readWholeFile(dir.file("b")), "a");
}

TEST(Files, OpenFileBinaryAndTextModes) {
    TempFolder dir;
    std::FILE* f = platform::openFile(dir.file("bin"), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\r\n", f);
    std::fclose(f);
    EXPECT_EQ(readWholeFile(dir.file("bin")), "a\nb\r\n");
    f = platform::openFile(dir.file("text"), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\r\n", f);
    std::fclose(f);
    EXPECT_EQ(readWholeFile(dir.file("text")), "a\r\nb\r\r\n");
    EXPECT_EQ(platform::openFile(dir.file("missing/x"), "wb"), nullptr);
    EXPECT_EQ(platform::openFile("", "rb"), nullptr);
}

}  // namespace
