// "Split File" when its parts cannot all be put in place: the split's folder
// keeps what it held (or its loss is named with where each earlier text
// lies), no hidden file of the run is left unnamed, and the split fails; and
// a split's folder the user may not write, whose parts take their appends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/nmea_kml/nmea_extract.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "tests/support/full_file_system.h"
#include "tests/support/run_as_user.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::kGroup;
using testsupport::kUser;

// The names in `folder` that begin with ".", a folder's with a trailing "/".
std::vector<std::string> HiddenIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        if (e.name[0] == '.') names.push_back(folder + "/" + e.name + (e.isFolder ? "/" : ""));
    }
    return names;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        if (e.name[0] != '.') names.push_back(e.name);
    return names;
}

// Whether `path` is a part in the split's folder itself (not in the run's own folder).
bool IsPlacedPart(const std::string& path) { return path.find("/x_FixedString/Split") != std::string::npos; }
// Whether `path` is a part in the run's own folder (an earlier text copied in there).
bool IsOwnPart(const std::string& path) { return path.find("/x_FixedString/.Split.") != std::string::npos; }

// Each row makes one step of the split's placing fail, by the placing's
// step hook or by a real condition (a folder or file the user may not
// write or read, a full file system), on a log whose split makes three parts
// where the split's folder holds two earlier ones (the first row's the
// folder is not there).
TEST(SplitPlacing, AFailedStepLeavesTheFolderAsItWasAndIsALoss) {
    const std::string logText = "a\r\n[COM1]\r\nb\r\n[COM1]\r\nc\r\n";
    const std::vector<std::string> earlier = {"earlier 0\r\n", "earlier 1\r\n", "earlier 2\r\n"};
    struct Case {
        const char* what;
        uid_t writer;
        bool folderThere;
        // Makes the step fail (the folder and its earlier parts are there);
        // false to skip the row with `why`.
        std::function<bool(const std::string& logFolder, const std::string& folder, std::string& why)> setUp;
        std::function<int(const char* step, const std::string& path)> hook;
        // The loss begins with these words, in which "<folder>" stands for the split's folder.
        std::string lossStart;
        // The folder holds its earlier parts as they were (else: each part
        // holds its earlier text or is named as holding its new text, with
        // where that earlier text lies).
        bool heldAsBefore;
        // How many earlier parts the split's folder holds.
        std::size_t earlierParts = 2;
    };
    int placed = 0;
    const Case cases[] = {
        {"a later part refused", 0, true, {},
         [&placed](const char* step, const std::string& path) {
             return std::strcmp(step, "place") == 0 && IsPlacedPart(path) && ++placed == 2 ? EIO : 0;
         },
         "cannot put <folder>/Split", true},
        {"a later part refused and the first cannot be taken back", 0, true, {},
         [&placed](const char* step, const std::string& path) {
             if (std::strcmp(step, "place") == 0 && IsPlacedPart(path)) return ++placed == 2 ? EIO : 0;
             return std::strcmp(step, "take back") == 0 || std::strcmp(step, "exchange back") == 0 ? EPERM : 0;
         },
         "cannot put <folder>/Split", false},
        {"the copy of an earlier part cannot be placed in the run's folder", 0, true, {},
         [](const char* step, const std::string& path) {
             return std::strcmp(step, "place") == 0 && IsOwnPart(path) && platform::fileName(path) == "Split1.txt"
                        ? ENOSPC
                        : 0;
         },
         "Cannot keep the earlier text of the part <folder>/Split1.txt: no space left on device", true},
        // (The log's folder is a full file system of its own.)
        {"the copy of an earlier part meets a full file system", 0, true, {}, {}, "Cannot keep the earlier text of the part <folder>/Split0.txt: no space left on device", true},
        {"an earlier part the user may not read", kUser, true,
         [](const std::string&, const std::string& folder, std::string&) {
             return testsupport::Own(folder + "/Split1.txt", kUser, kGroup, 0200);
         },
         {}, "Cannot keep the earlier text of the part <folder>/Split1.txt: permission denied", true},
        // (A folder the user may not write takes appends to its parts only.)
        {"a new part in a split's folder the user may not write", kUser, true,
         [](const std::string&, const std::string& folder, std::string&) {
             return testsupport::Own(folder, kUser, kGroup, 0555);
         },
         {}, "Cannot make the part <folder>/Split2.txt: permission denied", true},
        {"a part the user may not write in a split's folder the user may not write", kUser, true,
         [](const std::string&, const std::string& folder, std::string&) {
             return testsupport::Own(folder + "/Split1.txt", kUser, kGroup, 0444) &&
                    testsupport::Own(folder, kUser, kGroup, 0555);
         },
         {}, "Cannot write the part <folder>/Split1.txt: permission denied", true, 3},
        {"the split's folder cannot be made", kUser, false,
         [](const std::string& logFolder, const std::string&, std::string&) {
             return testsupport::Own(logFolder, kUser, kGroup, 0555);
         },
         {}, "Cannot make the folder <folder>: permission denied", true},
    };
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        if (c.writer != 0 && ::geteuid() != 0) {
            std::cout << "[ SKIPPED ] " << c.what << ": running the split as a user who is not root needs root\n";
            continue;
        }
        const std::string logFolder = dir.file("case" + std::to_string(n));
        std::unique_ptr<testsupport::FullFileSystem> full;
        const bool onFullDisk = std::strstr(c.what, "full file system") != nullptr;
        if (onFullDisk) {
            full = std::make_unique<testsupport::FullFileSystem>(logFolder);
            if (!full->mounted()) {
                std::cout << "[ SKIPPED ] " << c.what << ": mounting a tmpfs is not allowed here\n";
                continue;
            }
        } else {
            ASSERT_TRUE(platform::createFolder(logFolder));
        }
        const std::string log = logFolder + "/x.log";
        const std::string folder = logFolder + "/x_FixedString";
        testsupport::writeWholeFile(log, logText);
        if (c.folderThere) {
            ASSERT_TRUE(platform::createFolder(folder));
            for (std::size_t i = 0; i < c.earlierParts; ++i)
                testsupport::writeWholeFile(folder + "/Split" + std::to_string(i) + ".txt", earlier[i]);
        }
        // The run's temporary folder, the user's own.
        const std::string temporary = logFolder + "-tmp";
        if (c.writer != 0) {
            ASSERT_TRUE(platform::createFolder(temporary));
            ASSERT_TRUE(testsupport::Own(temporary, kUser, kGroup, 0700));
            ASSERT_TRUE(testsupport::Own(logFolder, kUser, kGroup, 0755));
            ASSERT_TRUE(testsupport::Own(log, kUser, kGroup, 0644));
            if (c.folderThere) {
                ASSERT_TRUE(testsupport::Own(folder, kUser, kGroup, 0755));
                for (const std::string& name : NamesIn(folder))
                    ASSERT_TRUE(testsupport::Own(folder + "/" + name, kUser, kGroup, 0644));
            }
        }
        if (onFullDisk) {
            ASSERT_TRUE(full->fill({}, {}));
        } else if (c.setUp) {
            std::string why;
            ASSERT_TRUE(c.setUp(logFolder, folder, why)) << why;
        }

        placed = 0;
        std::string lost;
        int result = -1;
        testing::internal::CaptureStderr();
        if (c.writer == 0) {
            platform::setPlacingStepHook(c.hook);
            result = nemakml::SplitByFixedString(log, "[COM1]", &lost);
            platform::setPlacingStepHook({});
        } else {
            const std::string told = testsupport::TellingFile(dir, n);
            result = testsupport::RunAs(c.writer, [&] {
                ::setenv("TMPDIR", temporary.c_str(), 1);
                std::string words;
                const int r = nemakml::SplitByFixedString(log, "[COM1]", &words);
                testsupport::Tell(told, words);
                return r;
            });
            lost = testsupport::TextOf(told);
        }
        const std::string notes = testing::internal::GetCapturedStderr();
        // Back to what root sees, to read what the run left.
        ::chmod(logFolder.c_str(), 0755);
        if (c.folderThere) ::chmod(folder.c_str(), 0755);

        EXPECT_EQ(result, 0) << lost;
        std::string start = c.lossStart;
        start.replace(start.find("<folder>"), std::strlen("<folder>"), folder);
        EXPECT_EQ(lost.rfind(start, 0), 0u) << lost;
        const std::string heldWords = "; " + folder + " holds what it held before";
        if (c.heldAsBefore) {
            if (c.folderThere) {
                std::vector<std::string> names;
                for (std::size_t i = 0; i < c.earlierParts; ++i) names.push_back("Split" + std::to_string(i) + ".txt");
                EXPECT_EQ(NamesIn(folder), names);
                for (std::size_t i = 0; i < c.earlierParts; ++i) {
                    const std::string part = folder + "/Split" + std::to_string(i) + ".txt";
                    ::chmod(part.c_str(), 0644);
                    EXPECT_EQ(testsupport::TextOf(part), earlier[i]) << part;
                }
            } else {
                EXPECT_FALSE(platform::pathExists(folder));
            }
            // The loss says so where the parts were being placed.
            if (start.rfind("cannot put", 0) == 0) {
                EXPECT_NE(lost.find(heldWords), std::string::npos) << lost;
            }
        } else {
            EXPECT_EQ(lost.find(heldWords), std::string::npos) << lost;
            // Each earlier part holds its earlier text, or is named as
            // holding its new text with the place of its earlier text,
            // which holds it whole.
            for (std::size_t i = 0; i < c.earlierParts; ++i) {
                const std::string part = folder + "/Split" + std::to_string(i) + ".txt";
                const std::string named = part + " holds its new text; its earlier text lies in ";
                const std::size_t at = lost.find(named);
                if (at == std::string::npos) {
                    EXPECT_EQ(testsupport::TextOf(part), earlier[i]) << part << ": " << lost;
                    continue;
                }
                const std::size_t from = at + named.size();
                const std::size_t to = lost.find(';', from);
                const std::string kept = lost.substr(from, to == std::string::npos ? std::string::npos : to - from);
                EXPECT_EQ(testsupport::TextOf(kept), earlier[i]) << kept;
                EXPECT_NE(testsupport::TextOf(part), earlier[i]) << part;
            }
        }
        // Every hidden file or folder left is named, in the loss or in a note.
        for (const std::string& folderSeen : {logFolder, folder, temporary}) {
            for (const std::string& hidden : HiddenIn(folderSeen)) {
                std::string name = hidden;
                if (name.back() == '/') name.pop_back();
                EXPECT_TRUE(lost.find(name) != std::string::npos || notes.find(name) != std::string::npos)
                    << hidden << " is left unnamed: " << lost << "\n" << notes;
            }
        }
        if (c.heldAsBefore) {
            EXPECT_EQ(HiddenIn(folder), std::vector<std::string>{}) << notes;
            EXPECT_EQ(HiddenIn(logFolder), std::vector<std::string>{}) << notes;
            if (c.writer != 0) {
                EXPECT_EQ(HiddenIn(temporary), std::vector<std::string>{}) << notes;
            }
        }
    }
}

// A split's folder the user may not write, holding every part the split
// makes (the user's to write): the split appends to them as an append to each
// part did, through its own file (its inode and mode stay), the run's own
// folder going into the temporary folder, and it is no loss.
TEST(SplitPlacing, AFolderTheUserMayNotWriteTakesAppendsToItsParts) {
    if (::geteuid() != 0) GTEST_SKIP() << "running the split as a user who is not root needs root";
    const std::vector<std::string> earlier = {"earlier 0\r\n", "earlier 1\r\n", "earlier 2\r\n"};
    const std::vector<std::string> appended = {"a\r\n[COM1]\r\n", "[COM1]\r\nb\r\n[COM1]\r\n", "[COM1]\r\nc\r\n"};
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string logFolder = dir.file("logs");
    const std::string temporary = dir.file("tmp");
    const std::string log = logFolder + "/x.log";
    const std::string folder = logFolder + "/x_FixedString";
    ASSERT_TRUE(platform::createFolder(logFolder));
    ASSERT_TRUE(platform::createFolder(folder));
    ASSERT_TRUE(platform::createFolder(temporary));
    testsupport::writeWholeFile(log, "a\r\n[COM1]\r\nb\r\n[COM1]\r\nc\r\n");
    std::vector<ino_t> inodes;
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        const std::string part = folder + "/Split" + std::to_string(i) + ".txt";
        testsupport::writeWholeFile(part, earlier[i]);
        ASSERT_TRUE(testsupport::Own(part, kUser, kGroup, 0640));
        inodes.push_back(testsupport::StatOf(part).st_ino);
    }
    ASSERT_TRUE(testsupport::Own(temporary, kUser, kGroup, 0700));
    ASSERT_TRUE(testsupport::Own(logFolder, kUser, kGroup, 0755));
    ASSERT_TRUE(testsupport::Own(log, kUser, kGroup, 0644));
    ASSERT_TRUE(testsupport::Own(folder, kUser, kGroup, 0555));

    const std::string told = testsupport::TellingFile(dir, 1);
    testing::internal::CaptureStderr();
    const int result = testsupport::RunAs(kUser, [&] {
        ::setenv("TMPDIR", temporary.c_str(), 1);
        std::string words;
        const int r = nemakml::SplitByFixedString(log, "[COM1]", &words);
        testsupport::Tell(told, words);
        return r;
    });
    const std::string notes = testing::internal::GetCapturedStderr();
    const std::string lost = testsupport::TextOf(told);

    EXPECT_EQ(result, 1) << lost;
    EXPECT_EQ(lost, "");
    EXPECT_EQ(notes, "");
    EXPECT_EQ(testsupport::StatOf(folder).st_mode & 07777, 0555u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"Split0.txt", "Split1.txt", "Split2.txt"}));
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        const std::string part = folder + "/Split" + std::to_string(i) + ".txt";
        EXPECT_EQ(testsupport::TextOf(part), earlier[i] + appended[i]) << part;
        const struct stat st = testsupport::StatOf(part);
        EXPECT_EQ(st.st_ino, inodes[i]) << part;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << part;
        EXPECT_EQ(st.st_uid, kUser) << part;
    }
    EXPECT_EQ(HiddenIn(folder), std::vector<std::string>{});
    EXPECT_EQ(HiddenIn(logFolder), std::vector<std::string>{});
    EXPECT_EQ(platform::listFolder(temporary).value_or(std::vector<platform::FolderEntry>{}).size(), 0u);
}

}  // namespace
