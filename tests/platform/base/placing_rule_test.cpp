// The placing rule over the setups where a rename would lose what the file
// is: every writer that puts a file in place (a file written whole, a group
// of them, files moved into a folder, a copy) keeps the hard links, access
// list, extended attributes, owner, mode and mount of the file there, writes
// a writable file in a folder it may not write, takes a long name, shows a
// private file's new text to no one, and puts the earlier text back when the
// write fails. Each setup runs as root and as a user who is not root.
#include "platform/base/files_into_place.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::GroupOf;
using testsupport::kGroup;
using testsupport::kOther;
using testsupport::kUser;
using testsupport::RunAs;
using testsupport::StatOf;
using testsupport::TempFolder;
using testsupport::TextOf;

// The file-size limit a failing write meets, and a new text past it.
constexpr rlim_t kSizeLimit = 16 * 1024;

const std::string kEarlier = "earlier text\n";

std::string NewText() {
    std::string text;
    for (int i = 0; text.size() < 4 * kSizeLimit; ++i) text += "new line " + std::to_string(i) + "\n";
    return text;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    return names;
}

std::string XattrOf(const std::string& path, const std::string& name) {
    std::vector<char> value(4096);
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    return got < 0 ? std::string("(none)") : std::string(value.data(), static_cast<std::size_t>(got));
}

// A raw POSIX access list: the owner rw-, one more user r--, the group r--,
// the mask r--, others nothing (mode 0640 with the list).
std::string AccessList() {
    std::string bytes;
    const auto u32 = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        bytes.append(reinterpret_cast<const char*>(&tag), 2);
        bytes.append(reinterpret_cast<const char*>(&perm), 2);
        u32(id);
    };
    constexpr std::uint32_t kUndefinedId = 0xffffffffu;
    u32(2);
    entry(0x01, 6, kUndefinedId);  // the owner
    entry(0x02, 4, kOther);        // one more user
    entry(0x04, 4, kUndefinedId);  // the owning group
    entry(0x10, 4, kUndefinedId);  // the mask
    entry(0x20, 0, kUndefinedId);  // others
    return bytes;
}

// One setup made for one run: where the writer writes and what must stay.
struct Case {
    std::string folder;      // the place's folder
    std::string place;       // the path the writer is given
    std::string seen;        // where its text is read afterwards (the mounted file for a mount)
    std::string hardLink;    // a second name of the file
    std::string xattrName;   // an extended attribute that must stay
    std::string xattrValue;
    std::string mountSource; // a file mounted onto the place in the writer's child
    uid_t writer = 0;        // who writes
};

void Own(const std::string& path, uid_t uid, gid_t gid, unsigned mode) {
    ASSERT_TRUE(testsupport::Own(path, uid, gid, mode)) << path;
}

// Makes the folder `name` in `base` and the earlier file `file` in it, both
// the writer's, the file of `mode`.
void MakePlain(Case& c, const std::string& base, const std::string& file, unsigned mode) {
    c.folder = base + "/place";
    ASSERT_TRUE(platform::createFolder(c.folder));
    c.place = c.seen = c.folder + "/" + file;
    testsupport::writeWholeFile(c.place, kEarlier);
    Own(c.folder, c.writer, GroupOf(c.writer), 0755);
    Own(c.place, c.writer, GroupOf(c.writer), mode);
}

// A row of the table: makes its setup (false with the reason where this
// system cannot have it).
struct Row {
    const char* name;
    std::function<bool(Case&, const std::string& base, std::string& skip)> make;
};

const Row kRows[] = {
    {"a second hard link",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, "list.ini", 0644);
         c.hardLink = c.folder + "/other-name.ini";
         return ::link(c.place.c_str(), c.hardLink.c_str()) == 0;
     }},
    {"an access list",
     [](Case& c, const std::string& base, std::string& skip) {
         MakePlain(c, base, "list.ini", 0640);
         c.xattrName = "system.posix_acl_access";
         c.xattrValue = AccessList();
         if (::lsetxattr(c.place.c_str(), c.xattrName.c_str(), c.xattrValue.data(), c.xattrValue.size(), 0) == 0)
             return true;
         skip = "this file system takes no access list: " + std::string(std::strerror(errno));
         return false;
     }},
    {"an extended attribute",
     [](Case& c, const std::string& base, std::string& skip) {
         MakePlain(c, base, "list.ini", 0644);
         c.xattrName = "user.x";
         c.xattrValue = "kept";
         if (::lsetxattr(c.place.c_str(), c.xattrName.c_str(), c.xattrValue.data(), c.xattrValue.size(), 0) == 0)
             return true;
         skip = "this file system takes no user attribute: " + std::string(std::strerror(errno));
         return false;
     }},
    {"another owner in the writer's group",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, "list.ini", 0664);
         Own(c.place, kOther, kGroup, 0664);
         return true;
     }},
    {"a writable file in a folder the writer may not write",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, "list.ini", 0666);
         Own(c.folder, c.writer, GroupOf(c.writer), 0555);
         return true;
     }},
    {"a file that is a bind mount",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, "list.ini", 0644);
         testsupport::writeWholeFile(c.place, "the file under the mount\n");
         const std::string other = base + "/mounted";
         platform::createFolder(other);
         Own(other, c.writer, GroupOf(c.writer), 0755);
         c.mountSource = c.seen = other + "/source.ini";
         testsupport::writeWholeFile(c.seen, kEarlier);
         Own(c.seen, c.writer, GroupOf(c.writer), 0644);
         return true;
     }},
    {"a name of 250 characters",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, std::string(246, 'n') + ".ini", 0644);
         return true;
     }},
    {"a private file (0600)",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, "list.ini", 0600);
         return true;
     }},
    {"another owner's file in a sticky folder anyone may write",
     [](Case& c, const std::string& base, std::string&) {
         MakePlain(c, base, "list.ini", 0666);
         Own(c.folder, 0, 0, 01777);
         Own(c.place, kOther, kOther, 0666);
         return true;
     }},
};

enum class Writer { Whole, Together, Move, Copy };
const char* NameOf(Writer w) {
    switch (w) {
        case Writer::Whole: return "FileWrittenWhole";
        case Writer::Together: return "commitTogether";
        case Writer::Move: return "moveFilesInto";
        case Writer::Copy: return "copyFile";
    }
    return "";
}

enum class Ending {
    Written,   // the writer puts its file in place
    Abandoned, // the writer gives up (no commit, another file of its group refused)
    TooLarge,  // a write meets the file-size limit
};
const char* NameOf(Ending e) {
    switch (e) {
        case Ending::Written: return "written";
        case Ending::Abandoned: return "abandoned";
        case Ending::TooLarge: return "past the file-size limit";
    }
    return "";
}

// Child results.
constexpr int kPlaced = 0;
constexpr int kRefused = 1;
constexpr int kNoMount = 70;      // the child may not mount
constexpr int kShown = 71;        // the new text was readable by others while written
// 72: the child could not become the user (testsupport::kCouldNotBecomeUser)
constexpr int kWrongReason = 73;  // a write past the file-size limit was not named so

// Makes a write past kSizeLimit fail with EFBIG rather than end the process.
void LimitFileSize() {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {kSizeLimit, kSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Whether any file of `folder` that others may read (other than the place
// written directly) holds the start of `text`.
bool ShownToOthers(const std::string& folder, const std::string& direct, const std::string& text) {
    for (const std::string& name : Names(folder)) {
        const std::string path = folder + "/" + name;
        if (path == direct) continue;
        const struct stat st = StatOf(path);
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0044) == 0) continue;
        if (TextOf(path).compare(0, 64, text, 0, 64) == 0) return true;
    }
    return false;
}

// In the child: the writer `w` puts the new text at the case's place.
int RunWriter(Writer w, Ending e, const Case& c, const std::string& base) {
    const std::string text = NewText();
    switch (w) {
        case Writer::Whole: {
            platform::FileWrittenWhole whole(c.place);
            std::FILE* file = whole.open("wb");
            if (file == nullptr) return kRefused;
            // Held halfway: nothing readable by others holds the new text.
            std::fwrite(text.data(), 1, text.size() / 8, file);
            std::fflush(file);
            const bool direct = whole.writtenPath() == c.place;
            if (!direct && (StatOf(whole.writtenPath()).st_mode & 07777) != 0600) return kShown;
            if (ShownToOthers(c.folder, direct ? c.place : "", text)) return kShown;
            std::fwrite(text.data() + text.size() / 8, 1, text.size() - text.size() / 8, file);
            if (e == Ending::Abandoned) return kRefused;
            if (whole.commit()) return kPlaced;
            return e == Ending::TooLarge && whole.error() != EFBIG ? kWrongReason : kRefused;
        }
        case Writer::Together: {
            // Abandoned: the second file's copy into its place meets the
            // file-size limit once both are written, so the first is taken back.
            platform::FileWrittenWhole first(c.place);
            platform::FileWrittenWhole second(base + "/companion/companion.ini");
            std::FILE* a = first.open("wb");
            std::FILE* b = second.open("wb");
            if (a == nullptr || b == nullptr) return kRefused;
            std::fputs(text.c_str(), a);
            std::fputs(e == Ending::Abandoned ? text.c_str() : "companion new\n", b);
            std::fflush(a);
            std::fflush(b);
            if (e == Ending::Abandoned) LimitFileSize();
            return platform::commitTogether({&first, &second}, base + "/companion") < 0 ? kPlaced : kRefused;
        }
        case Writer::Move: {
            // Abandoned: the second file, copied into a file with two names,
            // meets the file-size limit, so the first is taken back.
            if (e == Ending::Abandoned) LimitFileSize();
            std::string failure;
            bool held = true;
            return platform::moveFilesInto(base + "/from", c.folder, {}, failure, held) ? kPlaced : kRefused;
        }
        case Writer::Copy:
            return platform::copyFile(base + "/source.ini", c.place, true) ? kPlaced : kRefused;
    }
    return kRefused;
}

// Runs one writer in a child as `c.writer`, with the case's mount and the
// ending's limit; the child's result.
int RunChild(Writer w, Ending e, const Case& c, const std::string& base) {
    const auto mount = [&] {
        if (c.mountSource.empty()) return 0;
        return ::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_PRIVATE | MS_REC, nullptr) != 0 ||
                       ::mount(c.mountSource.c_str(), c.place.c_str(), nullptr, MS_BIND, nullptr) != 0
                   ? kNoMount
                   : 0;
    };
    return RunAs(
        c.writer,
        [&] {
            if (e == Ending::TooLarge) LimitFileSize();
            return RunWriter(w, e, c, base);
        },
        mount);
}

class PlacingRule : public testing::TestWithParam<Writer> {};

// Every row, by each writer, as root and as a user, written, abandoned and
// past the file-size limit: the places hold the whole new text or the
// earlier one, and keep what the file there was.
TEST_P(PlacingRule, KeepsWhatAnInPlaceWriteKept) {
    const Writer w = GetParam();
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const bool root = ::geteuid() == 0;
    if (!root) GTEST_SKIP() << "the setups need root to make files of other owners; run as root";
    const std::string text = NewText();
    std::vector<std::string> skipped;
    int n = 0;
    {
        for (const Row& row : kRows) {
            for (const uid_t writer : {uid_t{0}, kUser}) {
                for (const Ending e : {Ending::Written, Ending::Abandoned, Ending::TooLarge}) {
                    if (w == Writer::Copy && e == Ending::Abandoned) continue;  // a copy has no second file to refuse
                    const std::string label = std::string(NameOf(w)) + ", " + row.name + ", as " +
                                              (writer == 0 ? "root" : "a user") + ", " + NameOf(e);
                    SCOPED_TRACE(label);
                    const std::string base = dir.file(std::to_string(n++));
                    ASSERT_TRUE(platform::createFolder(base));
                    ::chmod(base.c_str(), 0755);
                    Case c;
                    c.writer = writer;
                    std::string skip;
                    if (!row.make(c, base, skip)) {
                        if (skip.empty()) {
                            ADD_FAILURE() << "setup failed";
                        } else {
                            skipped.push_back(label + ": " + skip);
                        }
                        continue;
                    }
                    // What the writers read from.
                    const gid_t group = GroupOf(writer);
                    platform::createFolder(base + "/companion");
                    Own(base + "/companion", writer, group, 0755);
                    const std::string companion = base + "/companion/companion.ini";
                    testsupport::writeWholeFile(companion, "companion earlier\n");
                    Own(companion, writer, group, 0644);
                    ASSERT_EQ(::link(companion.c_str(), (base + "/companion/companion-2.ini").c_str()), 0);
                    platform::createFolder(base + "/from");
                    testsupport::writeWholeFile(base + "/from/" + platform::fileName(c.place), text);
                    Own(base + "/from", writer, group, 0755);
                    Own(base + "/from/" + platform::fileName(c.place), writer, group, 0644);
                    if (w == Writer::Move && e == Ending::Abandoned) {
                        // A second file, put after the first, into a file with two names.
                        testsupport::writeWholeFile(base + "/from/zz.ini", text);
                        Own(base + "/from/zz.ini", writer, group, 0644);
                        testsupport::writeWholeFile(c.folder + "/zz.ini", "zz earlier\n");
                        Own(c.folder + "/zz.ini", writer, group, 0666);
                        ASSERT_EQ(::link((c.folder + "/zz.ini").c_str(), (c.folder + "/zz-2.ini").c_str()), 0);
                    }
                    testsupport::writeWholeFile(base + "/source.ini", text);
                    Own(base + "/source.ini", writer, group, 0644);

                    const struct stat before = StatOf(c.seen);
                    const std::vector<std::string> namesBefore = Names(c.folder);
                    const std::string underBefore = c.mountSource.empty() ? "" : TextOf(c.place);

                    const int result = RunChild(w, e, c, base);
                    if (result == kNoMount) {
                        skipped.push_back(label + ": this process may not mount a file");
                        continue;
                    }
                    ASSERT_NE(result, testsupport::kCouldNotBecomeUser)
                        << "the child could not become a user who is not root";
                    if (result != kPlaced && result != kRefused) {
                        ADD_FAILURE() << (result == kShown ? "the new text was readable by others while written"
                                                           : "the writer ended with " + std::to_string(result));
                        continue;
                    }
                    // A move renames a file made before the limit: nothing is written past it.
                    const bool expectPlaced =
                        e == Ending::Written || (e == Ending::TooLarge && w == Writer::Move && result == kPlaced);
                    EXPECT_EQ(result, expectPlaced ? kPlaced : kRefused);
                    const std::string expected = expectPlaced ? text : kEarlier;
                    EXPECT_EQ(TextOf(c.seen) == expected, true) << TextOf(c.seen).substr(0, 40);

                    const struct stat after = StatOf(c.seen);
                    EXPECT_EQ(after.st_uid, before.st_uid) << "the owner";
                    EXPECT_EQ(after.st_gid, before.st_gid) << "the group";
                    EXPECT_EQ(after.st_mode, before.st_mode) << "the mode";
                    EXPECT_EQ(Names(c.folder), namesBefore) << "nothing left beside";
                    EXPECT_EQ(Names(base + "/companion"),
                              (std::vector<std::string>{"companion-2.ini", "companion.ini"}));
                    EXPECT_EQ(TextOf(companion), w == Writer::Together && expectPlaced ? "companion new\n"
                                                                                     : "companion earlier\n");
                    if (w == Writer::Move && e == Ending::Abandoned) {
                        EXPECT_EQ(TextOf(c.folder + "/zz-2.ini"), "zz earlier\n");
                    }
                    if (!c.hardLink.empty()) {
                        EXPECT_EQ(TextOf(c.hardLink) == expected, true) << "the other name";
                        EXPECT_EQ(StatOf(c.hardLink).st_ino, after.st_ino);
                    }
                    if (!c.xattrName.empty()) {
                        EXPECT_EQ(XattrOf(c.seen, c.xattrName), c.xattrValue);
                    }
                    if (!c.mountSource.empty()) {
                        EXPECT_EQ(TextOf(c.place), underBefore) << "the file under the mount";
                    }
                }
            }
        }
    }
    for (const std::string& s : skipped) std::printf("[ skipped ] %s\n", s.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, PlacingRule,
                         testing::Values(Writer::Whole, Writer::Together, Writer::Move, Writer::Copy),
                         [](const testing::TestParamInfo<Writer>& info) { return std::string(NameOf(info.param)); });

}  // namespace

namespace {

// Where the system guards links in sticky folders anyone may write, the
// placing follows them as the system would: a link another user planted
// there is refused, one of the writer's own is written through.
TEST(PlacingRule, ALinkPlantedInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to plant a link of another user";
    std::FILE* guard = std::fopen("/proc/sys/fs/protected_symlinks", "r");
    const int guarded = guard != nullptr ? std::fgetc(guard) : EOF;
    if (guard != nullptr) std::fclose(guard);
    if (guarded != '1') GTEST_SKIP() << "this system does not guard links in sticky folders (fs.protected_symlinks)";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string shared = dir.file("shared"), own = dir.file("own");
    ASSERT_TRUE(platform::createFolder(shared));
    ASSERT_TRUE(platform::createFolder(own));
    Own(shared, 0, 0, 01777);
    Own(own, kUser, kGroup, 0755);
    const std::string target = own + "/list.ini";
    testsupport::writeWholeFile(target, kEarlier);
    Own(target, kUser, kGroup, 0644);
    const std::string planted = shared + "/planted.ini", mine = shared + "/mine.ini";
    ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);
    ASSERT_EQ(::lchown(planted.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::symlink(target.c_str(), mine.c_str()), 0);
    ASSERT_EQ(::lchown(mine.c_str(), kUser, kGroup), 0);
    const int result = RunAs(kUser, [&] {
        platform::FileWrittenWhole refused(planted);
        if (refused.open("wb") != nullptr || refused.error() != EACCES) return 1;
        platform::FileWrittenWhole followed(mine);
        std::FILE* file = followed.open("wb");
        if (file == nullptr || std::fputs("mine\n", file) < 0 || !followed.commit()) return 2;
        return 0;
    });
    ASSERT_NE(result, -1) << "the child did not end by itself";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TextOf(target), "mine\n");
}

}  // namespace

namespace {

// A file whose folder takes no file and whose earlier text could not be kept
// aside (its owner may write it, never read it): its new text is written
// whole elsewhere first, so a write that fails touches nothing, and one that
// does not is refused with the reason rather than cutting the file.
TEST(PlacingRule, AFileWhoseEarlierTextCannotBeKeptIsNotTouched) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("closed"), place = folder + "/list.ini", tmp = dir.file("tmp");
    ASSERT_TRUE(platform::createFolder(folder));
    ASSERT_TRUE(platform::createFolder(tmp));
    Own(tmp, 0, 0, 01777);
    testsupport::writeWholeFile(place, kEarlier);
    Own(place, kUser, kGroup, 0222);  // written, never read, by its owner
    Own(folder, kUser, kGroup, 0555);
    for (const bool tooLarge : {true, false}) {
        SCOPED_TRACE(tooLarge ? "past the file-size limit" : "written");
        const int result = RunAs(kUser, [&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            if (tooLarge) LimitFileSize();
            platform::FileWrittenWhole whole(place);
            std::FILE* file = whole.open("wb");
            if (file == nullptr) return 1;
            const std::string text = tooLarge ? NewText() : std::string("new\n");
            std::fwrite(text.data(), 1, text.size(), file);
            if (whole.commit()) return 2;
            if (whole.earlierTextLost()) return 3;
            if (tooLarge) return whole.error() == EFBIG ? 0 : 4;
            return whole.failureWords().find("its earlier text could not be kept aside") != std::string::npos ? 0 : 5;
        });
        ASSERT_NE(result, -1) << "the child did not end by itself";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TextOf(place), kEarlier);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"list.ini"});
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    }
}

}  // namespace
