/*
 * Checks the path helpers on strings alone, without touching a file: taking a path apart, joining
 * pieces, and adding, removing or converting separators.
 */
#include "platform/base/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, Pieces) {
    using namespace platform;
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
        const char* stem;
        const char* extension;
    };
    // The extension starts at the last dot, so "f.tar.gz" splits into "f.tar" and ".gz", while a
    // leading dot belongs to the stem. A path ending in a separator has an empty name.
    for (Case c : {Case{"dir/sub/f.ASC", "dir/sub", "f.ASC", "f", ".ASC"}, Case{"f.tar.gz", "", "f.tar.gz", "f.tar", ".gz"},
                   Case{"/f", "/", "f", "f", ""}, Case{"dir/.hidden", "dir", ".hidden", ".hidden", ""},
                   Case{"dir/", "dir", "", "", ""}}) {
        EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(fileName(c.path), c.name) << c.path;
        EXPECT_EQ(fileStem(c.path), c.stem) << c.path;
        EXPECT_EQ(fileExtension(c.path), c.extension) << c.path;
    }
}

TEST(Paths, JoinAndSeparators) {
    using namespace platform;
    EXPECT_EQ(joinPath("a", "b"), "a/b");
    EXPECT_EQ(joinPath("a/", "b"), "a/b");
    EXPECT_EQ(joinPath("a", "/b"), "a/b");
    EXPECT_EQ(joinPath("", "b"), "b");
    EXPECT_EQ(withTrailingSeparator("a"), "a/");
    EXPECT_EQ(withTrailingSeparator("a/"), "a/");
    // Empty stays empty: a separator added here would turn it into the root folder.
    EXPECT_EQ(withTrailingSeparator(""), "");
    EXPECT_EQ(withoutTrailingSeparator("a/"), "a");
    EXPECT_EQ(withoutTrailingSeparator("/"), "/");
    EXPECT_EQ(toSlashes("C:\\logs\\a.ASC"), "C:/logs/a.ASC");
    EXPECT_EQ(fileName("odd\\name"), "odd\\name");  // a backslash is part of a name here
}

}  // namespace
