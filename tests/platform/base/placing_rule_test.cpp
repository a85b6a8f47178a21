// The placing rule over the setups where a rename would lose what the file
// is: every writer that puts a file in place (a file written whole, a group
// of them, files moved into a folder, a copy) keeps the hard links, access
// list, extended attributes, owner, mode and mount of the file there, writes
// a writable file in a folder it may not write, takes a long name, shows a
// private file's new text to no one, and leaves the earlier text whole when
// the write fails. Further setups: a writer that ends early, an earlier text
// that cannot be kept aside, a take back that fails, two names of one file,
// a folder's default access list, a writer killed while it copies in, and
// what others do to the place while it is written. The setups run as root
// and as a user who is not root where the two differ.
#include "platform/base/files_into_place.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"
#include "tests/support/file_attributes.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmp_view.h"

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
    using namespace testsupport;
    return AccessListBytes({{kAclUserObj, 6, kAclNoId},
                            {kAclUser, 4, kOther},
                            {kAclGroupObj, 4, kAclNoId},
                            {kAclMask, 4, kAclNoId},
                            {kAclOther, 0, kAclNoId}});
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
constexpr int kNoView = 74;       // /tmp could not be made unusable around the project's folders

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
            // Where the place's folder takes no file, the new text is written there.
            ::setenv("TMPDIR", (base + "/tmp").c_str(), 1);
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
                    platform::createFolder(base + "/tmp");
                    Own(base + "/tmp", 0, 0, 01777);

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
                    EXPECT_EQ(Names(base + "/tmp"), std::vector<std::string>{}) << "nothing left elsewhere";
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

// The system's guard of links in sticky folders, turned on for a test where
// this process may and set back as it was afterwards.
class LinkGuardOn {
public:
    LinkGuardOn() {
        earlier_ = Read();
        if (earlier_ == '0' && Write('1')) restore_ = true;
    }
    ~LinkGuardOn() {
        if (restore_) Write(earlier_);
    }
    bool on() const { return Read() == '1'; }

private:
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    static int Read() {
        std::FILE* f = std::fopen(kPath, "r");
        const int value = f != nullptr ? std::fgetc(f) : EOF;
        if (f != nullptr) std::fclose(f);
        return value;
    }
    static bool Write(int value) {
        std::FILE* f = std::fopen(kPath, "w");
        if (f == nullptr) return false;
        const bool ok = std::fputc(value, f) != EOF;
        return std::fclose(f) == 0 && ok;
    }
    int earlier_ = EOF;
    bool restore_ = false;
};

// Where the system guards links in sticky folders anyone may write, the
// placing follows them as the system would: a link another user planted
// there is refused, one of the writer's own is written through.
TEST(PlacingRule, ALinkPlantedInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to plant a link of another user";
    LinkGuardOn guard;
    if (!guard.on()) GTEST_SKIP() << "this system does not guard links in sticky folders (fs.protected_symlinks)";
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

namespace {

// A further group of the writer for the setups that need two.
constexpr gid_t kSecondGroup = 4244;

void Make(const std::string& path, const std::string& text, uid_t uid, gid_t gid, unsigned mode) {
    testsupport::writeWholeFile(path, text);
    Own(path, uid, gid, mode);
}

void MakeFolder(const std::string& path, uid_t uid, gid_t gid, unsigned mode) {
    ASSERT_TRUE(platform::createFolder(path)) << path;
    Own(path, uid, gid, mode);
}

// The names of `folder` that start with `prefix`.
std::vector<std::string> NamesStarting(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : Names(folder)) {
        if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
    }
    return found;
}

bool Contains(const std::string& words, const std::string& part) { return words.find(part) != std::string::npos; }

// In a child: `ok` or the code `code`, telling the words the writer gave.
int Expect(bool ok, int code, const std::string& words) {
    if (ok) return 0;
    std::fprintf(stderr, "[ words ] %s\n", words.c_str());
    return code;
}

// Writes "new\n" whole into `place` as a writer does: 0, 1 when it cannot
// be begun, 2 (its failure words told) when it cannot be put in place.
int WriteNew(const std::string& place) {
    platform::FileWrittenWhole whole(place);
    std::FILE* file = whole.open("wb");
    if (file == nullptr || std::fputs("new\n", file) < 0) return 1;
    return whole.commit() ? 0 : Expect(false, 2, whole.failureWords());
}

// A place's folder taken out of the hands of root as well (an immutable
// folder takes no new file); cleared again when the guard goes.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string path) : path_(std::move(path)) { set_ = Set(true); }
    ~ImmutableFolder() {
        if (set_) Set(false);
    }
    bool set() const { return set_; }

private:
    bool Set(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    std::string path_;
    bool set_ = false;
};

// How a writer ends before its text is whole.
enum class EarlyEnd { Abandoned, WriteFails, TooLarge, Killed };
const char* NameOf(EarlyEnd e) {
    switch (e) {
        case EarlyEnd::Abandoned: return "abandoned";
        case EarlyEnd::WriteFails: return "a write fails";
        case EarlyEnd::TooLarge: return "past the file-size limit";
        case EarlyEnd::Killed: return "killed";
    }
    return "";
}

// A file in a folder that takes no file from the writer.
struct ClosedFolderRow {
    const char* name;
    uid_t writer;
    uid_t owner;
    gid_t group;
    unsigned mode;
    std::size_t size;  // of its earlier text; 0 for kEarlier
};
const ClosedFolderRow kClosedFolderRows[] = {
    {"another user's file the writer may write but not read (0622)", kUser, kOther, kOther, 0622, 0},
    {"the writer's own file", kUser, kUser, kGroup, 0644, 0},
    {"the writer's own file, larger than the file-size limit", kUser, kUser, kGroup, 0644, 4 * kSizeLimit},
    {"a file over 64 MiB, as root in an immutable folder", 0, kUser, kGroup, 0644, (64u << 20) + 4099},
};

std::string EarlierOfSize(std::size_t size) {
    if (size == 0) return kEarlier;
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += "earlier line " + std::to_string(text.size()) + "\n";
    text.resize(size);
    return text;
}

// In the child: writes half the new text at `place`, then ends as `e`.
int WriteAndEndEarly(const std::string& place, EarlyEnd e) {
    if (e == EarlyEnd::TooLarge) LimitFileSize();
    const std::string text = NewText();
    platform::FileWrittenWhole whole(place);
    std::FILE* file = whole.open("wb");
    if (file == nullptr) return Expect(false, 10, whole.failureWords());
    if (whole.writtenPath() == place || !whole.inPlace()) return 11;  // written straight into the file
    std::fwrite(text.data(), 1, text.size() / 2, file);
    std::fflush(file);
    switch (e) {
        case EarlyEnd::Abandoned: return 0;  // no commit
        case EarlyEnd::Killed: ::raise(SIGKILL); return 12;
        case EarlyEnd::WriteFails: ::close(::fileno(file)); break;
        case EarlyEnd::TooLarge: break;
    }
    std::fwrite(text.data() + text.size() / 2, 1, text.size() - text.size() / 2, file);
    if (whole.commit()) return 13;
    if (whole.earlierTextLost() || !whole.lossWords().empty()) return Expect(false, 14, whole.lossWords());
    return e == EarlyEnd::TooLarge && whole.error() != EFBIG ? 15 : 0;
}

// A file whose folder takes no file, written by a writer that ends before
// its text is whole (gives up, meets a failing write or the file-size limit,
// is killed): the file holds its earlier text whole, also one the writer may
// not read and one larger than any text kept in memory, and nothing is left
// beside it.
TEST(PlacingRule, AFileInAFolderThatTakesNoFileIsWholeWhenItsWriterEndsEarly) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make files of other owners; run as root";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const ClosedFolderRow& row : kClosedFolderRows) {
        const std::string earlier = EarlierOfSize(row.size);
        for (const EarlyEnd e : {EarlyEnd::Abandoned, EarlyEnd::WriteFails, EarlyEnd::TooLarge, EarlyEnd::Killed}) {
            SCOPED_TRACE(std::string(row.name) + ", " + NameOf(e));
            const std::string base = dir.file(std::to_string(n++));
            MakeFolder(base, 0, 0, 0755);
            const std::string folder = base + "/closed", place = folder + "/list.ini", tmp = base + "/tmp";
            MakeFolder(folder, row.writer, GroupOf(row.writer), row.writer == 0 ? 0755 : 0555);
            MakeFolder(tmp, 0, 0, 01777);
            Make(place, earlier, row.owner, row.group, row.mode);
            const struct stat before = StatOf(place);
            std::unique_ptr<ImmutableFolder> closed;
            if (row.writer == 0) {
                closed = std::make_unique<ImmutableFolder>(folder);
                if (!closed->set()) {
                    std::printf("[ skipped ] %s: this file system takes no immutable folder\n", row.name);
                    break;
                }
            }
            const int result = RunAs(row.writer, [&] {
                ::setenv("TMPDIR", tmp.c_str(), 1);
                return WriteAndEndEarly(place, e);
            });
            closed.reset();
            EXPECT_EQ(result, e == EarlyEnd::Killed ? -1 : 0);
            const std::string now = TextOf(place);
            EXPECT_TRUE(now == earlier) << "it holds " << now.size() << " bytes: " << now.substr(0, 40);
            const struct stat after = StatOf(place);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(Names(folder), std::vector<std::string>{"list.ini"});
            // A killed writer leaves its private new text where it was written.
            for (const std::string& name : Names(tmp)) {
                EXPECT_EQ(e, EarlyEnd::Killed) << name << " was left";
                EXPECT_EQ(StatOf(tmp + "/" + name).st_mode & 07777, 0600u) << name;
            }
        }
    }
}

// A group whose member copied in (a second hard link) has an earlier text
// the writer may not read (0200), with another member that fails while
// placed: the first member's earlier text cannot be kept aside, so nothing
// of the group is touched, and the words say why.
TEST(PlacingRule, AGroupWhoseEarlierTextCannotBeKeptTouchesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    for (const Writer w : {Writer::Together, Writer::Move}) {
        SCOPED_TRACE(NameOf(w));
        TempFolder dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir.file("place"), from = dir.file("from"), tmp = dir.file("tmp");
        MakeFolder(folder, kUser, kGroup, 0755);
        MakeFolder(from, kUser, kGroup, 0700);
        MakeFolder(tmp, 0, 0, 01777);
        const std::string a = folder + "/a.ini", b = folder + "/b.ini";
        Make(a, kEarlier, kUser, kGroup, 0200);
        Make(b, "b earlier\n", kUser, kGroup, 0644);
        ASSERT_EQ(::link(a.c_str(), (folder + "/a-2.ini").c_str()), 0);
        ASSERT_EQ(::link(b.c_str(), (folder + "/b-2.ini").c_str()), 0);
        Make(from + "/a.ini", "a new\n", kUser, kGroup, 0644);
        Make(from + "/b.ini", NewText(), kUser, kGroup, 0644);
        const int result = RunAs(kUser, [&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const std::string kept = "its earlier text could not be kept aside: permission denied";
            if (w == Writer::Move) {
                LimitFileSize();  // the second member's copy in fails
                std::string failure;
                bool held = false;
                const bool moved = platform::moveFilesInto(from, folder, {}, failure, held);
                return Expect(!moved && held && Contains(failure, a) && Contains(failure, kept), 1, failure);
            }
            platform::FileWrittenWhole first(a), second(b);
            std::FILE* fa = first.open("wb");
            std::FILE* fb = second.open("wb");
            if (fa == nullptr || fb == nullptr) return 2;
            std::fputs("a new\n", fa);
            std::fputs(NewText().c_str(), fb);
            std::fflush(fa);
            std::fflush(fb);
            LimitFileSize();  // the second member's copy in fails
            const int failed = platform::commitTogether({&first, &second}, "");
            const std::string words = platform::groupFailureWords({&first, &second}, failed);
            return Expect(failed == 0 && Contains(words, kept) && first.lossWords().empty(), 3, words);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TextOf(a), kEarlier);
        EXPECT_EQ(TextOf(b), "b earlier\n");
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"a-2.ini", "a.ini", "b-2.ini", "b.ini"}));
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    }
}

// A group that fails at its last member, whose members placed before cannot
// be taken back (the system refuses it): what holds each earlier text is kept
// under a name that tells it, and the words name the file, what it holds and
// where its earlier text lies.
TEST(PlacingRule, ATakeBackThatFailsKeepsAndNamesTheEarlierText) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    for (const uid_t writer : {uid_t{0}, kUser}) {
        for (const Writer w : {Writer::Together, Writer::Move}) {
            SCOPED_TRACE(std::string(NameOf(w)) + ", " + testsupport::WriterName(writer));
            TempFolder dir;
            ::chmod(dir.path().c_str(), 0755);
            const gid_t group = GroupOf(writer);
            const std::string folder = dir.file("place"), from = dir.file("from");
            MakeFolder(folder, writer, group, 0755);
            MakeFolder(from, writer, group, 0700);
            // a: renamed in; b: copied in (a second name); c: new, refused.
            const std::string a = folder + "/a.ini", b = folder + "/b.ini", c = folder + "/c.ini";
            Make(a, "a earlier\n", writer, group, 0644);
            Make(b, "b earlier\n", writer, group, 0644);
            ASSERT_EQ(::link(b.c_str(), (folder + "/b-2.ini").c_str()), 0);
            for (const char* name : {"a.ini", "b.ini", "c.ini"})
                Make(from + "/" + name, std::string(name) + " new\n", writer, group, 0644);
            const int result = RunAs(writer, [&] {
                platform::setPlacingStepHook([&](const char* step, const std::string& path) {
                    if (std::strcmp(step, "place") == 0 && path == c) return EIO;
                    return std::strcmp(step, "take back") == 0 ? EPERM : 0;
                });
                const std::string aLost = a + " holds its new text; its earlier text lies in " + folder + "/.a.ini.earlier.";
                // Refused before the put back began: the file still holds its new text, whole.
                const std::string bLost =
                    b + " holds its new text; its earlier text lies in " + folder + "/.b.ini.earlier.";
                if (w == Writer::Move) {
                    std::string failure;
                    bool held = true;
                    const bool moved = platform::moveFilesInto(from, folder, {}, failure, held);
                    return Expect(!moved && !held && Contains(failure, "cannot put " + c + " in place") &&
                                      Contains(failure, aLost) && Contains(failure, bLost),
                                  1, failure);
                }
                platform::FileWrittenWhole fa(a), fb(b), fc(c);
                for (platform::FileWrittenWhole* f : {&fa, &fb, &fc}) {
                    std::FILE* file = f->open("wb");
                    if (file == nullptr) return 2;
                    std::fputs((platform::fileName(f == &fa ? a : f == &fb ? b : c) + " new\n").c_str(), file);
                }
                const int failed = platform::commitTogether({&fa, &fb, &fc}, "");
                const std::string words = platform::groupFailureWords({&fa, &fb, &fc}, failed);
                return Expect(failed == 2 && Contains(fa.lossWords(), aLost) && Contains(fb.lossWords(), bLost) &&
                                  fa.earlierTextLost() && Contains(words, aLost) && Contains(words, bLost) &&
                                  fc.lossWords().empty(),
                              3, words);
            });
            EXPECT_EQ(result, 0);
            EXPECT_EQ(TextOf(a), "a.ini new\n");
            EXPECT_EQ(TextOf(b), "b.ini new\n");
            EXPECT_EQ(StatOf(c).st_mode, 0u) << "the refused member is not there";
            const std::vector<std::string> aKept = NamesStarting(folder, ".a.ini.earlier.");
            const std::vector<std::string> bKept = NamesStarting(folder, ".b.ini.earlier.");
            ASSERT_EQ(aKept.size(), 1u);
            ASSERT_EQ(bKept.size(), 1u);
            EXPECT_EQ(TextOf(folder + "/" + aKept[0]), "a earlier\n");
            EXPECT_EQ(TextOf(folder + "/" + bKept[0]), "b earlier\n");
            EXPECT_EQ(Names(folder).size(), 5u) << "a, b, b-2 and the two kept texts";
        }
    }
}

// Two members of one group that lead to one file (a second hard link, a
// symbolic link) are refused before anything is placed, naming both.
TEST(PlacingRule, TwoMembersThatAreOneFileAreRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    for (const uid_t writer : {uid_t{0}, kUser}) {
        for (const bool hardLink : {true, false}) {
            for (const Writer w : {Writer::Together, Writer::Move}) {
                SCOPED_TRACE(std::string(NameOf(w)) + (hardLink ? ", a hard link, " : ", a symbolic link, ") +
                             testsupport::WriterName(writer));
                TempFolder dir;
                ::chmod(dir.path().c_str(), 0755);
                const gid_t group = GroupOf(writer);
                const std::string folder = dir.file("place"), from = dir.file("from");
                MakeFolder(folder, writer, group, 0755);
                MakeFolder(from, writer, group, 0700);
                const std::string a = folder + "/a.ini", b = folder + "/b.ini";
                Make(a, kEarlier, writer, group, 0644);
                ASSERT_EQ(hardLink ? ::link(a.c_str(), b.c_str()) : ::symlink("a.ini", b.c_str()), 0);
                if (!hardLink) {
                    ASSERT_EQ(::lchown(b.c_str(), writer, group), 0);
                }
                Make(from + "/a.ini", "a new\n", writer, group, 0644);
                Make(from + "/b.ini", "b new\n", writer, group, 0644);
                const int result = RunAs(writer, [&] {
                    const std::string same = b + " is the same file as " + a;
                    if (w == Writer::Move) {
                        std::string failure;
                        bool held = false;
                        const bool moved = platform::moveFilesInto(from, folder, {}, failure, held);
                        return Expect(!moved && held && Contains(failure, same), 1, failure);
                    }
                    platform::FileWrittenWhole fa(a), fb(b);
                    std::FILE* x = fa.open("wb");
                    std::FILE* y = fb.open("wb");
                    if (x == nullptr || y == nullptr) return 2;
                    std::fputs("a new\n", x);
                    std::fputs("b new\n", y);
                    const int failed = platform::commitTogether({&fa, &fb}, "");
                    const std::string words = platform::groupFailureWords({&fa, &fb}, failed);
                    return Expect(failed == 1 && words == same, 3, words);
                });
                EXPECT_EQ(result, 0);
                EXPECT_EQ(TextOf(a), kEarlier);
                EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.ini", "b.ini"}));
            }
        }
    }
}

// A folder with a default access list gives a new file what a file made
// there gets: the list with no file mode creation mask, limited by 0666 (a
// copy or a moved file: by its source's mode, as cp does), whichever writer
// makes it.
TEST(PlacingRule, ANewFileInAFolderWithADefaultAccessListGetsTheList) {
    const bool root = ::geteuid() == 0;
    for (const uid_t writer : {uid_t{0}, kUser}) {
        if (!root && writer != 0) continue;  // only root runs a writer as another user
        SCOPED_TRACE(testsupport::WriterName(writer));
        TempFolder dir;
        ::chmod(dir.path().c_str(), 0755);
        const uid_t self = root ? writer : ::geteuid();
        const gid_t group = root ? GroupOf(writer) : ::getegid();
        const std::string folder = dir.file("shared"), from = dir.file("from");
        MakeFolder(folder, self, group, 0755);
        MakeFolder(from, self, group, 0700);
        // A plain file there (made before the list), replaced by a rename:
        // it gets no list it did not have.
        Make(folder + "/plain.ini", kEarlier, self, group, 0644);
        std::string why;
        if (!testsupport::SetDefaultAccessList(folder, kOther, why)) {
            GTEST_SKIP() << why;
        }
        Make(dir.file("source.ini"), "copied\n", self, group, 0644);
        Make(dir.file("private.ini"), "private\n", self, group, 0600);
        Make(from + "/moved.ini", "moved\n", self, group, 0644);
        const int result = RunAs(root ? writer : 0, [&] {
            ::umask(022);
            if (WriteNew(folder + "/new.ini") != 0) return 1;
            if (WriteNew(folder + "/plain.ini") != 0) return 4;
            if (!platform::copyFile(dir.file("private.ini"), folder + "/private.ini", false)) return 5;
            if (!platform::copyFile(dir.file("source.ini"), folder + "/copy.ini", false)) return 2;
            std::string failure;
            bool held = true;
            return platform::moveFilesInto(from, folder, {}, failure, held) ? 0 : Expect(false, 3, failure);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(StatOf(folder + "/new.ini").st_mode & 07777, 0664u);
        EXPECT_EQ(testsupport::AccessMaskOf(folder + "/new.ini"), 6);
        // A copy and a moved file take their source's mode (0644) as cp does.
        for (const char* name : {"new.ini", "copy.ini", "moved.ini"}) EXPECT_EQ(StatOf(folder + "/" + name).st_uid, self) << name;
        for (const char* name : {"copy.ini", "moved.ini"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(StatOf(folder + "/" + name).st_mode & 07777, 0644u);
            EXPECT_EQ(testsupport::AccessMaskOf(folder + "/" + name), 4);
        }
        EXPECT_EQ(TextOf(folder + "/new.ini"), "new\n");
        // A private source stays private: others get nothing the list would give.
        EXPECT_EQ(StatOf(folder + "/private.ini").st_mode & 07777, 0600u);
        EXPECT_EQ(testsupport::AccessMaskOf(folder + "/private.ini"), 0);
        EXPECT_EQ(TextOf(folder + "/plain.ini"), "new\n");
        EXPECT_EQ(StatOf(folder + "/plain.ini").st_mode & 07777, 0644u);
        EXPECT_EQ(XattrOf(folder + "/plain.ini", "system.posix_acl_access"), "(none)");
    }
}

// A writer killed while its new text is copied into another user's file
// (a second hard link keeps it from a rename): the file is cut, and its
// earlier text lies whole beside it in ".<name>.earlier.<process>-<n>",
// private and the file owner's, who can read it back.
TEST(PlacingRule, AWriterKilledWhileCopyingInLeavesTheEarlierTextToTheFilesOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to write another user's file";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("place"), place = folder + "/list.ini";
    MakeFolder(folder, kUser, kGroup, 0755);
    Make(place, kEarlier, kUser, kGroup, 0644);
    ASSERT_EQ(::link(place.c_str(), (folder + "/list-2.ini").c_str()), 0);
    const int result = RunAs(0, [&] {
        platform::setPlacingStepHook([](const char* step, const std::string&) {
            if (std::strcmp(step, "copy in") == 0) ::raise(SIGKILL);
            return 0;
        });
        platform::FileWrittenWhole whole(place);
        std::FILE* file = whole.open("wb");
        if (file == nullptr) return 1;
        std::fputs(NewText().c_str(), file);
        whole.commit();
        return 2;
    });
    EXPECT_EQ(result, -1) << "the writer was killed";
    EXPECT_EQ(TextOf(place), "") << "the file was cut";
    const std::vector<std::string> kept = NamesStarting(folder, ".list.ini.earlier.");
    ASSERT_EQ(kept.size(), 1u) << "the names beside: " << Names(folder).size();
    const std::string copy = folder + "/" + kept[0];
    const struct stat st = StatOf(copy);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(RunAs(kUser, [&] { return testsupport::TextOf(copy) == kEarlier ? 0 : 1; }), 0)
        << "its owner reads the earlier text back";
}

// Gives up the power to remove other users' files in sticky folders,
// keeping the one to give files away.
bool DropFileOwnerPower() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, sets) != 0) return false;
    constexpr __u32 kOwner = 1u << CAP_FOWNER;
    sets[0].effective &= ~kOwner;
    sets[0].permitted &= ~kOwner;
    return ::syscall(SYS_capset, &header, sets) == 0;
}

// A rename refused at placing (EPERM: a writer that may give files away but
// not remove another user's file in a sticky folder): the text is copied in,
// the file keeps its inode, owner and mode, and nothing is left beside.
TEST(PlacingRule, ARenameRefusedWhilePlacedIsCopiedIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to drop one of its powers";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("sticky"), place = folder + "/list.ini";
    MakeFolder(folder, kUser, kGroup, 01777);
    Make(place, kEarlier, kOther, kOther, 0666);
    const struct stat before = StatOf(place);
    const int result = RunAs(0, [&] {
        if (!DropFileOwnerPower()) return 9;
        return WriteNew(place);
    });
    if (result == 9) GTEST_SKIP() << "this process may not drop its powers";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TextOf(place), "new\n");
    const struct stat after = StatOf(place);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kOther);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"list.ini"});
}

// Whether a rename may replace another user's file in a sticky folder of a
// third follows the power over other users' files, not the user id: root
// that dropped it knows from the start (open()) that the text is copied into
// the file there, which keeps its inode; root with it renames the new text
// in. Either way the file keeps its owner and holds the new text.
TEST(PlacingRule, TheStickyFolderRuleFollowsThePowerNotTheUserId) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to drop one of its powers";
    for (const bool power : {true, false}) {
        SCOPED_TRACE(power ? "root" : "root without its power over other users' files");
        TempFolder dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir.file("sticky"), place = folder + "/list.ini";
        MakeFolder(folder, kUser, kGroup, 01777);
        Make(place, kEarlier, kOther, kOther, 0666);
        const struct stat before = StatOf(place);
        const int result = RunAs(0, [&] {
            if (!power && !DropFileOwnerPower()) return 9;
            platform::FileWrittenWhole whole(place);
            std::FILE* file = whole.open("wb");
            if (file == nullptr) return 1;
            if (whole.inPlace() == power) return 2;
            std::fputs("new\n", file);
            return whole.commit() ? 0 : 3;
        });
        if (result == 9) GTEST_SKIP() << "this process may not drop its powers";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TextOf(place), "new\n");
        EXPECT_EQ(StatOf(place).st_ino == before.st_ino, !power);
        EXPECT_EQ(StatOf(place).st_uid, kOther);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"list.ini"});
    }
}

// A writer's own file in another of its groups keeps that group.
TEST(PlacingRule, TheWritersOwnFileKeepsItsOtherGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("place"), place = folder + "/list.ini";
    MakeFolder(folder, kUser, kGroup, 0755);
    Make(place, kEarlier, kUser, kSecondGroup, 0640);
    const int result = RunAs(
        0,
        [&] { return WriteNew(place); },
        [] {
            const gid_t groups[] = {kGroup, kSecondGroup};
            return ::setgroups(2, groups) == 0 && ::setresgid(kGroup, kGroup, kGroup) == 0 &&
                           ::setresuid(kUser, kUser, kUser) == 0
                       ? 0
                       : testsupport::kCouldNotBecomeUser;
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TextOf(place), "new\n");
    EXPECT_EQ(StatOf(place).st_gid, kSecondGroup);
    EXPECT_EQ(StatOf(place).st_mode & 07777, 0640u);
}

// A copy that must not overwrite: a target made while it runs (while the
// text is written, or between readying and placing) is kept and the copy fails.
TEST(PlacingRule, ACopyThatMustNotOverwriteKeepsATargetMadeMeanwhile) {
    for (const bool whilePlacing : {false, true}) {
        SCOPED_TRACE(whilePlacing ? "made between readying and placing" : "made while written");
        TempFolder dir;
        const std::string target = dir.file("copy.ini");
        platform::setPlacingStepHook([&](const char* step, const std::string&) {
            if (whilePlacing && std::strcmp(step, "place") == 0) testsupport::writeWholeFile(target, "theirs\n");
            return 0;
        });
        const bool copied = platform::writeInPlaceOf(target, false, 0644, [&](int fd) {
            if (!whilePlacing) testsupport::writeWholeFile(target, "theirs\n");
            return platform::writeAll(fd, "mine\n", 5);
        });
        platform::setPlacingStepHook({});
        EXPECT_FALSE(copied);
        EXPECT_EQ(TextOf(target), "theirs\n");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"copy.ini"});
    }
}

// A folder or a file put at the place between readying and placing is not
// taken: the placing fails and it stays.
TEST(PlacingRule, WhatIsPutAtThePlaceWhileReadyIsKept) {
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "a folder in place of the file" : "a file where none was");
        TempFolder dir;
        const std::string place = dir.file("list.ini");
        if (existed) testsupport::writeWholeFile(place, kEarlier);
        platform::setPlacingStepHook([&](const char* step, const std::string&) {
            if (std::strcmp(step, "place") != 0) return 0;
            if (existed) {
                ::rename(place.c_str(), dir.file("moved.ini").c_str());
                ::mkdir(place.c_str(), 0755);
            } else {
                testsupport::writeWholeFile(place, "theirs\n");
            }
            return 0;
        });
        platform::FileWrittenWhole whole(place);
        std::FILE* file = whole.open("wb");
        ASSERT_NE(file, nullptr);
        std::fputs("new\n", file);
        const bool placed = whole.commit();
        platform::setPlacingStepHook({});
        EXPECT_FALSE(placed);
        if (existed) {
            EXPECT_EQ(whole.error(), EISDIR);
            EXPECT_TRUE(S_ISDIR(StatOf(place).st_mode));
            EXPECT_EQ(Names(place), std::vector<std::string>{});
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"list.ini", "moved.ini"}));
        } else {
            EXPECT_EQ(TextOf(place), "theirs\n");
            EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.ini"});
        }
    }
}

// Writes through `link` to `target` (not yet made): 0 when the file was
// made there, the link stayed and nothing else was left.
int WriteThroughLink(const std::string& link, const std::string& target) {
    if (WriteNew(link) != 0) return 1;
    if (!S_ISLNK(StatOf(link).st_mode)) return 2;
    if (TextOf(target) != "new\n") return 3;
    const std::vector<std::string> one = {"list.ini"};
    return Names(platform::parentPath(target)) == one && Names(platform::parentPath(link)) == one ? 0 : 4;
}

// A symbolic link to a file not yet made on another file system: the file is
// made there, beside the link's target, and the link stays.
TEST(PlacingRule, ALinkToAFileNotYetMadeOnAnotherFileSystemIsWrittenThrough) {
    TempFolder dir;
    const std::string other = dir.file("other"), config = dir.file("config");
    ASSERT_TRUE(platform::createFolder(other));
    ASSERT_TRUE(platform::createFolder(config));
    const std::string link = config + "/list.ini";
    // A file system mounted for the test in a child's own view of the mounts.
    int result = kNoMount;
    if (::geteuid() == 0) {
        ASSERT_EQ(::symlink((other + "/list.ini").c_str(), link.c_str()), 0);
        result = RunAs(0, [&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_PRIVATE | MS_REC, nullptr) != 0 ||
                ::mount("placing-test", other.c_str(), "tmpfs", 0, "size=1m") != 0)
                return kNoMount;
            return WriteThroughLink(link, other + "/list.ini");
        });
    }
    if (result != kNoMount) {
        EXPECT_EQ(result, 0);
        return;
    }
    // Else /dev/shm, where it is another file system than the build folder's.
    if (StatOf("/dev/shm/.").st_dev == 0 || StatOf("/dev/shm/.").st_dev == StatOf(dir.path()).st_dev)
        GTEST_SKIP() << "no other file system here: this process may not mount one, and /dev/shm is none";
    const std::string shm = platform::createPrivateFolder("/dev/shm", "placing-test-");
    ASSERT_FALSE(shm.empty());
    platform::deleteFile(link);
    ASSERT_EQ(::symlink((shm + "/list.ini").c_str(), link.c_str()), 0);
    EXPECT_EQ(WriteThroughLink(link, shm + "/list.ini"), 0);
    platform::deleteFile(shm + "/list.ini");
    platform::deleteFolder(shm);
}

// A folder of files moved in that fails at its second file names that file.
TEST(PlacingRule, AGroupThatFailsWhilePlacedNamesTheFileThatFailed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to limit a child";
    TempFolder dir;
    const std::string folder = dir.file("place"), from = dir.file("from");
    ASSERT_TRUE(platform::createFolder(folder));
    ASSERT_TRUE(platform::createFolder(from));
    testsupport::writeWholeFile(folder + "/b.ini", "b earlier\n");
    ASSERT_EQ(::link((folder + "/b.ini").c_str(), (folder + "/b-2.ini").c_str()), 0);
    testsupport::writeWholeFile(from + "/a.ini", "a new\n");
    testsupport::writeWholeFile(from + "/b.ini", NewText());
    const int result = RunAs(0, [&] {
        LimitFileSize();
        std::string failure;
        bool held = false;
        const bool moved = platform::moveFilesInto(from, folder, {}, failure, held);
        return Expect(!moved && held && failure.rfind("cannot put " + folder + "/b.ini in place: file too large", 0) == 0 &&
                          !Contains(failure, "a.ini"),
                      1, failure);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TextOf(folder + "/b.ini"), "b earlier\n");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"b-2.ini", "b.ini"}));
}

}  // namespace

namespace {

// Whether `words` holds `part`, told on failure.
bool Says(const std::string& words, const std::string& part) {
    if (words.find(part) != std::string::npos) return true;
    std::fprintf(stderr, "[ words ] %s\n[ wanted ] %s\n", words.c_str(), part.c_str());
    return false;
}

// A copy into a file with a second name that fails, whose put back fails
// too: the writer, a copy and a group name the file as possibly cut and the
// kept copy of its earlier text, which stays whole; a new file of the group
// that cannot be taken back is named as new. Run by the user itself.
TEST(PlacingRule, APutBackThatFailsNamesTheFileAndKeepsItsEarlierText) {
    for (const char* writer : {"FileWrittenWhole", "copyFile", "commitTogether"}) {
        SCOPED_TRACE(writer);
        TempFolder dir;
        const std::string place = dir.file("list.ini"), fresh = dir.file("fresh.ini");
        testsupport::writeWholeFile(place, kEarlier);
        ASSERT_EQ(::link(place.c_str(), dir.file("list-2.ini").c_str()), 0);
        testsupport::writeWholeFile(dir.file("source"), "new\n");
        const bool group = std::strcmp(writer, "commitTogether") == 0;
        platform::setPlacingStepHook([&](const char* step, const std::string& path) {
            if (std::strcmp(step, "copy in") == 0 || std::strcmp(step, "put back") == 0) return EIO;
            return std::strcmp(step, "take back") == 0 && path == fresh ? EPERM : 0;
        });
        std::string words, loss;
        if (std::strcmp(writer, "copyFile") == 0) {
            EXPECT_FALSE(platform::copyFile(dir.file("source"), place, true, nullptr, &loss));
            words = loss;
        } else if (!group) {
            platform::FileWrittenWhole whole(place);
            std::FILE* file = whole.open("wb");
            ASSERT_NE(file, nullptr);
            std::fputs("new\n", file);
            EXPECT_FALSE(whole.commit());
            words = whole.failureWords();
            loss = whole.lossWords();
        } else {
            // The new file goes in first, then the copy fails.
            platform::FileWrittenWhole first(fresh), second(place);
            for (platform::FileWrittenWhole* f : {&first, &second}) {
                std::FILE* file = f->open("wb");
                ASSERT_NE(file, nullptr);
                std::fputs("new\n", file);
            }
            EXPECT_EQ(platform::commitTogether({&first, &second}, ""), 1);
            words = platform::groupFailureWords({&first, &second}, 1);
            loss = second.lossWords();
            EXPECT_TRUE(Says(words, fresh + " holds its new text; no file was there before"));
            EXPECT_EQ(TextOf(fresh), "new\n");
        }
        platform::setPlacingStepHook({});
        EXPECT_TRUE(Says(loss, place + " may be cut; its earlier text lies in " + dir.path() + "/.list.ini.earlier."));
        EXPECT_TRUE(Says(words, loss));
        EXPECT_EQ(words.find("nothing was touched"), std::string::npos) << words;
        const std::vector<std::string> kept = NamesStarting(dir.path(), ".list.ini.earlier.");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(TextOf(dir.file(kept[0])), kEarlier);
        EXPECT_EQ(StatOf(dir.file(kept[0])).st_mode & 07777, 0600u);
        EXPECT_EQ(Names(dir.path()).size(), group ? 5u : 4u) << "the file, its second name, the source and the kept copy";
    }
}

// The temporary folder that takes a text whose place's folder takes none:
// $TMPDIR where it is a folder this process may write and search; else
// (missing, a file, a folder it may not write, a relative path) /tmp. The
// folders tried are named where none takes it.
TEST(PlacingRule, TheTemporaryFolderIsTmpdirWhereItIsUsable) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("closed"), place = folder + "/list.ini";
    MakeFolder(folder, kUser, kGroup, 0755);
    Make(place, kEarlier, kUser, kGroup, 0644);
    Own(folder, kUser, kGroup, 0555);
    MakeFolder(dir.file("usable"), kUser, kGroup, 0700);
    MakeFolder(dir.file("closedtmp"), kUser, kGroup, 0555);
    Make(dir.file("afile"), "", kUser, kGroup, 0644);
    struct Row {
        const char* name;
        std::string tmpdir;
        std::string expected;  // the folder the new text is written in
    };
    const Row rows[] = {
        {"a usable folder", dir.file("usable"), dir.file("usable")},
        {"missing", dir.file("missing"), "/tmp"},
        {"a file", dir.file("afile"), "/tmp"},
        {"a folder the writer may not write", dir.file("closedtmp"), "/tmp"},
        {"a relative path", "usable", "/tmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int result = RunAs(kUser, [&] {
            ::setenv("TMPDIR", row.tmpdir.c_str(), 1);
            platform::FileWrittenWhole whole(place);
            std::FILE* file = whole.open("wb");
            if (file == nullptr) return Expect(false, 1, whole.failureWords());
            if (platform::parentPath(whole.writtenPath()) != row.expected) return Expect(false, 2, whole.writtenPath());
            std::fputs("new\n", file);
            return whole.commit() ? 0 : Expect(false, 3, whole.failureWords());
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TextOf(place), "new\n");
        EXPECT_EQ(Names(folder), std::vector<std::string>{"list.ini"});
        EXPECT_EQ(Names(dir.file("usable")), std::vector<std::string>{});
        testsupport::writeWholeFile(place, kEarlier);
    }
    {
        SCOPED_TRACE("no folder takes it: /tmp, in the child's own view of the mounts, takes no file either");
        // The test's own folder stays as it is there, also where it lies under /tmp.
        const testsupport::TmpView closedTmp(testsupport::TmpView::Kind::Closed);
        const int result = RunAs(
            kUser,
            [&] {
                ::unsetenv("TMPDIR");
                platform::FileWrittenWhole whole(place);
                const bool refused = whole.open("wb") == nullptr;
                return Expect(refused && Says(whole.failureWords(),
                                              "no file can be made in " + folder + ": permission denied, nor in /tmp: permission denied"),
                              1, whole.failureWords());
            },
            [&] {
                switch (closedTmp.enter()) {
                    case testsupport::TmpView::Entered::Yes: return 0;
                    case testsupport::TmpView::Entered::NotAllowed: return kNoMount;
                    case testsupport::TmpView::Entered::Failed: break;
                }
                return kNoView;
            });
        if (result == kNoMount) GTEST_SKIP() << "this process may not mount a file system";
        ASSERT_NE(result, kNoView) << "/tmp could not be closed around the test's own folder";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TextOf(place), kEarlier);
    }
}

// Two members of a group that lead to one file not yet there (spelt apart)
// are refused before anything is placed, naming both.
TEST(PlacingRule, TwoMembersThatLeadToOneNewFileAreRefused) {
    TempFolder dir;
    const std::string a = dir.file("new.ini"), b = dir.path() + "/./new.ini";
    platform::FileWrittenWhole fa(a), fb(b);
    std::FILE* x = fa.open("wb");
    std::FILE* y = fb.open("wb");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    std::fputs("a new\n", x);
    std::fputs("b new\n", y);
    const int failed = platform::commitTogether({&fa, &fb}, "");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(platform::groupFailureWords({&fa, &fb}, failed), b + " is the same file as " + a);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});
}

// The hidden files of a placing (the new texts, the earlier texts kept or
// swapped out) are never more open than 0600 while they are hidden, at
// every step, but for the new text right before its rename, which has its
// place's mode then (a new file's too). Rows: the writer's own 0644 files in a group renamed in; another user's 0666 file in
// a sticky folder (copied in); root over a user's set-uid program (renamed
// in, owner given back, set-id bits kept).
TEST(PlacingRule, HiddenFilesArePrivateAtEveryStep) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make files of other owners";
    struct Row {
        const char* name;
        uid_t writer;
        uid_t folderOwner;
        unsigned folderMode;
        uid_t owner;
        unsigned mode;
    };
    const Row rows[] = {
        {"the writer's own files", kUser, kUser, 0755, kUser, 0644},
        {"another user's 0666 file in root's sticky folder", kUser, 0, 01777, kOther, 0666},
        {"root over a user's set-uid program", 0, kUser, 0755, kUser, 04755},
        {"root over a user's set-gid program", 0, kUser, 0755, kUser, 02755},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir.file("place"), tmp = dir.file("tmp");
        MakeFolder(folder, row.folderOwner, GroupOf(row.folderOwner), row.folderMode);
        MakeFolder(tmp, 0, 0, 01777);
        const std::string a = folder + "/a.ini", b = folder + "/b.ini", c = folder + "/c.ini";
        const mode_t mask = ::umask(022);
        ::umask(mask);
        Make(a, "a earlier\n", row.owner, row.owner == kOther ? kOther : kGroup, row.mode);
        Make(b, "b earlier\n", row.owner, row.owner == kOther ? kOther : kGroup, row.mode);
        const std::string told = testsupport::TellingFile(dir, 0);
        const int result = RunAs(row.writer, [&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            std::string open;
            platform::setPlacingStepHook([&](const char* step, const std::string& place) {
                // Right before its rename, the new text of the file going in
                // has its place's mode, and only it.
                const std::string going = std::string(step) == "rename in"
                                              ? "." + place.substr(place.find_last_of('/') + 1) + "."
                                              : std::string();
                for (const std::string& f : {folder, tmp}) {
                    for (const std::string& name : Names(f)) {
                        if (name[0] != '.') continue;
                        const struct stat st = StatOf(f + "/" + name);
                        if (!going.empty() && f == folder && name.rfind(going, 0) == 0 &&
                            (st.st_mode & 07777) == (place == c ? 0666u & ~mask : row.mode))
                            continue;
                        if ((st.st_mode & 07177) != 0)
                            open += std::string(step) + ": " + name + " " + std::to_string(st.st_mode & 07777) + "\n";
                    }
                }
                return 0;
            });
            // And a new file, which gets what a file made in its folder gets.
            platform::FileWrittenWhole fa(a), fb(b), fc(c);
            for (platform::FileWrittenWhole* f : {&fa, &fb, &fc}) {
                std::FILE* file = f->open("wb");
                if (file == nullptr) return 1;
                std::fputs(f == &fa ? "a new\n" : f == &fb ? "b new\n" : "c new\n", file);
            }
            const int failed = platform::commitTogether({&fa, &fb, &fc}, "");
            testsupport::Tell(told, open);
            return failed < 0 && open.empty() ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << "open while hidden: " << TextOf(told);
        EXPECT_EQ(TextOf(a), "a new\n");
        EXPECT_EQ(TextOf(b), "b new\n");
        EXPECT_EQ(TextOf(c), "c new\n");
        EXPECT_EQ(StatOf(c).st_mode & 07777, 0666u & ~mask);
        for (const std::string& path : {a, b}) {
            EXPECT_EQ(StatOf(path).st_mode & 07777, row.mode) << path;
            EXPECT_EQ(StatOf(path).st_uid, row.owner) << path;
        }
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.ini", "b.ini", "c.ini"}));
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    }
}

}  // namespace

namespace {

// How a keep-aside ends part way through the earlier text.
enum class KeepEnds { SizeLimit, FullDisk, ReadFails };

// A keep-aside that fails part way through the earlier text (the file-size
// limit, a full file system, a failing read or write): nothing is touched,
// the words say why and that nothing was touched, and no part of a kept copy
// is left, beside the file (a second hard link makes it a copy in) or in the
// temporary folder (its folder takes no file). The checks run in the writer
// (a full file system is a small one mounted in its own view of the mounts).
TEST(PlacingRule, AKeepAsideThatFailsPartWayLeavesNoPartialCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the writer as a user and to mount";
    struct Row {
        const char* name;
        KeepEnds ends;
        bool away;  // the place's folder takes no file: the copy is kept in the temporary folder
        const char* reason;
    };
    const Row rows[] = {
        {"the file-size limit, beside", KeepEnds::SizeLimit, false, "file too large"},
        {"the file-size limit, in the temporary folder", KeepEnds::SizeLimit, true, "file too large"},
        {"a full file system, beside", KeepEnds::FullDisk, false, "no space left on device"},
        {"a full file system, in the temporary folder", KeepEnds::FullDisk, true, "no space left on device"},
        {"a failing read or write, beside", KeepEnds::ReadFails, false, "input/output error"},
        {"a failing read or write, in the temporary folder", KeepEnds::ReadFails, true, "input/output error"},
    };
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string earlier = EarlierOfSize(4 * kSizeLimit);
    std::vector<std::string> skipped;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string base = dir.file(std::to_string(n++));
        MakeFolder(base, 0, 0, 0755);
        const std::string folder = base + "/place", place = folder + "/list.ini", tmp = base + "/tmp";
        MakeFolder(folder, kUser, kGroup, 0755);
        MakeFolder(tmp, 0, 0, 01777);
        const auto makePlace = [&] {
            Make(place, earlier, kUser, kGroup, 0644);
            if (!row.away) return ::link(place.c_str(), (folder + "/list-2.ini").c_str()) == 0;
            return ::chmod(folder.c_str(), 0555) == 0;
        };
        const bool full = row.ends == KeepEnds::FullDisk;
        if (!full) {
            ASSERT_TRUE(makePlace());
        }
        const std::string told = testsupport::TellingFile(dir, n);
        const int result = RunAs(
            kUser,
            [&] {
                ::setenv("TMPDIR", tmp.c_str(), 1);
                if (row.ends == KeepEnds::ReadFails)
                    platform::setPlacingStepHook(
                        [](const char* step, const std::string&) { return std::strcmp(step, "keep aside") == 0 ? EIO : 0; });
                platform::FileWrittenWhole whole(place);
                std::FILE* file = whole.open("wb");
                if (file == nullptr) return Expect(false, 1, whole.failureWords());
                std::fputs("new\n", file);
                std::fflush(file);
                if (row.ends == KeepEnds::SizeLimit) LimitFileSize();
                if (whole.commit()) return 2;
                const std::string words = whole.failureWords();
                std::string seen = words + "\n";
                for (const std::string& f : {folder, tmp})
                    for (const std::string& name : Names(f)) seen += f + "/" + name + "\n";
                testsupport::Tell(told, seen);
                const std::vector<std::string> beside =
                    row.away ? std::vector<std::string>{"list.ini"} : std::vector<std::string>{"list-2.ini", "list.ini"};
                return Expect(Contains(words, "its earlier text could not be kept aside") &&
                                  Contains(words, row.reason) && Contains(words, "nothing was touched") &&
                                  whole.lossWords().empty() && TextOf(place) == earlier && Names(folder) == beside &&
                                  Names(tmp).empty(),
                              3, words);
            },
            [&] {
                if (!full) return 0;
                // A small file system where the copy is kept: room for the
                // new text, not for a second copy of the earlier one.
                const std::string at = row.away ? tmp : folder;
                const std::string options = row.away ? "size=32k,mode=1777" : "size=96k,mode=0755,uid=" +
                                                                                  std::to_string(kUser) + ",gid=" +
                                                                                  std::to_string(kGroup);
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_PRIVATE | MS_REC, nullptr) != 0 ||
                    ::mount("placing-test", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
                    return kNoMount;
                return makePlace() ? 0 : kNoMount;
            });
        if (result == kNoMount) {
            skipped.push_back(std::string(row.name) + ": this process may not mount a file system");
            continue;
        }
        EXPECT_EQ(result, 0) << TextOf(told);
    }
    for (const std::string& s : skipped) std::printf("[ skipped ] %s\n", s.c_str());
}

// A group of two of the user's files, a.ini and b.ini, in a folder `place`
// the user may write, with their new texts in the user's private staging
// folder `from`; b.ini has the mode `bMode`.
struct UsersPair {
    std::string folder, from, a, b;
};

UsersPair MakeUsersPair(TempFolder& dir, unsigned bMode) {
    ::chmod(dir.path().c_str(), 0755);
    UsersPair p;
    p.folder = dir.file("place");
    p.from = dir.file("from");
    MakeFolder(p.folder, kUser, kGroup, 0755);
    MakeFolder(p.from, kUser, kGroup, 0700);
    p.a = p.folder + "/a.ini";
    p.b = p.folder + "/b.ini";
    Make(p.a, "a earlier\n", kUser, kGroup, 0644);
    Make(p.b, "b earlier\n", kUser, kGroup, bMode);
    Make(p.from + "/a.ini", "a new\n", kUser, kGroup, 0644);
    Make(p.from + "/b.ini", "b new\n", kUser, kGroup, 0644);
    return p;
}

// A placing whose rename the system refuses though it was not foreseen (the
// folder closed to the writer, or made append-only, once the first member is
// in): the group fails, the member placed is taken back, and the words name
// the refusal, never that nothing was touched. (The earlier text of the
// member refused cannot be read by the writer: a copy in of it could not be
// kept aside either.)
TEST(PlacingRule, ARenameRefusedWhilePlacingTakesTheGroupBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the writer as a user";
    struct Row {
        const char* name;
        uid_t writer;
        bool appendOnly;  // otherwise the folder is made 0555
        const char* reason;
    };
    const Row rows[] = {
        {"a folder closed to the writer", kUser, false, "permission denied"},
        {"a folder made append-only, as root", 0, true, "operation not permitted"},
    };
    for (const Row& row : rows) {
        for (const Writer w : {Writer::Together, Writer::Move}) {
            SCOPED_TRACE(std::string(row.name) + ", " + NameOf(w));
            TempFolder dir;
            const UsersPair pair = MakeUsersPair(dir, 0200);
            const std::string &folder = pair.folder, &from = pair.from, &a = pair.a, &b = pair.b;
            std::string why;
            bool closed = false;
            const auto close = [&](bool on) {
                closed = on;
                if (!row.appendOnly) return ::chmod(folder.c_str(), on ? 0555 : 0755) == 0;
                return testsupport::SetAppendOnly(folder, on, why);
            };
            if (row.appendOnly) {
                if (!close(true)) GTEST_SKIP() << why;
                close(false);
            }
            const std::string told = testsupport::TellingFile(dir, 0);
            const int result = RunAs(row.writer, [&] {
                platform::setPlacingStepHook([&](const char* step, const std::string& path) {
                    if (std::strcmp(step, "place") == 0 && path == b) close(true);
                    if (std::strcmp(step, "take back") == 0 && closed) close(false);
                    return 0;
                });
                std::string words;
                bool failed = false;
                if (w == Writer::Move) {
                    bool held = false;
                    failed = !platform::moveFilesInto(from, folder, {}, words, held) && held;
                } else {
                    platform::FileWrittenWhole fa(a), fb(b);
                    for (platform::FileWrittenWhole* f : {&fa, &fb}) {
                        std::FILE* file = f->open("wb");
                        if (file == nullptr) return 1;
                        std::fputs(f == &fa ? "a new\n" : "b new\n", file);
                    }
                    const int at = platform::commitTogether({&fa, &fb}, "");
                    words = platform::groupFailureWords({&fa, &fb}, at);
                    failed = at == 1 && fa.lossWords().empty() && fb.lossWords().empty();
                }
                close(false);
                testsupport::Tell(told, words);
                return failed && Contains(words, row.reason) && !Contains(words, "nothing was touched") ? 0 : 2;
            });
            close(false);
            EXPECT_EQ(result, 0) << TextOf(told);
            EXPECT_EQ(TextOf(a), "a earlier\n");
            EXPECT_EQ(TextOf(b), "b earlier\n");
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.ini", "b.ini"}));
        }
    }
}

// A good placing into an append-only folder (its files may be written, a
// name added, none removed): files there are copied in, a new file is linked
// in, the run succeeds, and the hidden files it could not remove (the new
// text copied in, the kept earlier text, the new file's hidden name) are
// named for a note.
TEST(PlacingRule, WhatAGoodPlacingLeavesInAnAppendOnlyFolderIsNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
    for (const Writer w : {Writer::Whole, Writer::Together, Writer::Move}) {
        SCOPED_TRACE(NameOf(w));
        TempFolder dir;
        const std::string folder = dir.file("place"), from = dir.file("from");
        ASSERT_TRUE(platform::createFolder(folder));
        ASSERT_TRUE(platform::createFolder(from));
        const std::string a = folder + "/a.ini", b = folder + "/b.ini", c = folder + "/c.ini";
        testsupport::writeWholeFile(a, "a earlier\n");
        testsupport::writeWholeFile(b, "b earlier\n");
        for (const char* name : {"a", "b", "c"})
            testsupport::writeWholeFile(from + "/" + name + ".ini", std::string(name) + " new\n");
        std::string why;
        if (!testsupport::SetAppendOnly(folder, true, why)) GTEST_SKIP() << why;
        std::string left;
        bool placed = false;
        if (w == Writer::Move) {
            std::string failure;
            bool held = true;
            placed = platform::moveFilesInto(from, folder, {}, failure, held, &left);
            EXPECT_EQ(failure, "");
        } else {
            // One file: a new one (a first run into the folder); a group: two there and a new one.
            platform::FileWrittenWhole fa(a), fb(b), fc(c);
            std::vector<platform::FileWrittenWhole*> group = {&fc};
            if (w == Writer::Together) group = {&fa, &fb, &fc};
            for (platform::FileWrittenWhole* f : group) {
                std::FILE* file = f->open("wb");
                ASSERT_NE(file, nullptr);
                std::fputs(f == &fa ? "a new\n" : f == &fb ? "b new\n" : "c new\n", file);
            }
            placed = platform::commitTogether(group, "") < 0;
            left = platform::groupLeftBehind(group);
            if (w == Writer::Whole) {
                EXPECT_EQ(left, fc.leftBehind());
            }
        }
        const std::vector<std::string> names = Names(folder);
        testsupport::SetAppendOnly(folder, false, why);
        EXPECT_TRUE(placed) << left;
        EXPECT_EQ(TextOf(a), w == Writer::Whole ? "a earlier\n" : "a new\n");
        EXPECT_EQ(TextOf(b), w == Writer::Whole ? "b earlier\n" : "b new\n");
        EXPECT_EQ(TextOf(c), "c new\n");
        // Every name beside the files is named in the note, with what it holds.
        std::size_t hidden = 0;
        for (const std::string& name : names) {
            if (name == "a.ini" || name == "b.ini" || name == "c.ini") continue;
            ++hidden;
            EXPECT_TRUE(Says(left, folder + "/" + name + " (")) << name;
        }
        EXPECT_EQ(hidden, w == Writer::Whole ? 1u : w == Writer::Together ? 5u : 2u);
        if (w != Writer::Whole) {
            EXPECT_TRUE(Says(left, "a copy of the earlier text of " + a));
        }
        if (w != Writer::Move) {
            EXPECT_TRUE(Says(left, "a second name of " + c));
        }
        EXPECT_TRUE(Says(left, "could not be removed: operation not permitted"));
    }
}

// A writer killed between two renames of a group (commitTogether, and
// moveFilesInto as a REF run uses it), run by a user: the first file holds
// its new text, the second its earlier one, and the first's earlier text lies
// whole under a hidden name beside it (in a move: in the staging folder under
// the file's own name), private (0600), as the README says.
TEST(PlacingRule, AWriterKilledBetweenTwoRenamesLeavesTheEarlierTextHidden) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setup needs root to run the writer as a user";
    for (const Writer w : {Writer::Together, Writer::Move}) {
        SCOPED_TRACE(NameOf(w));
        TempFolder dir;
        const UsersPair pair = MakeUsersPair(dir, 0644);
        const std::string &folder = pair.folder, &from = pair.from, &a = pair.a, &b = pair.b;
        const int result = RunAs(kUser, [&] {
            platform::setPlacingStepHook([&](const char* step, const std::string& path) {
                if (std::strcmp(step, "place") == 0 && path == b) ::raise(SIGKILL);
                return 0;
            });
            if (w == Writer::Move) {
                std::string failure;
                bool held = true;
                platform::moveFilesInto(from, folder, {}, failure, held);
                return 1;
            }
            platform::FileWrittenWhole fa(a), fb(b);
            for (platform::FileWrittenWhole* f : {&fa, &fb}) {
                std::FILE* file = f->open("wb");
                if (file == nullptr) return 2;
                std::fputs(f == &fa ? "a new\n" : "b new\n", file);
            }
            platform::commitTogether({&fa, &fb}, "");
            return 1;
        });
        EXPECT_EQ(result, -1) << "the writer was killed";
        EXPECT_EQ(TextOf(a), "a new\n");
        EXPECT_EQ(TextOf(b), "b earlier\n");
        EXPECT_EQ(StatOf(a).st_mode & 07777, 0644u);
        // Where the earlier text of a lies: a hidden name beside it, or the staging folder.
        const std::string hidden = w == Writer::Move ? from : folder;
        std::vector<std::string> earlier;
        for (const std::string& name : Names(hidden)) {
            if (TextOf(hidden + "/" + name) == "a earlier\n") earlier.push_back(name);
        }
        ASSERT_EQ(earlier.size(), 1u);
        if (w == Writer::Move) {
            EXPECT_EQ(earlier[0], "a.ini");
        } else {
            EXPECT_EQ(earlier[0].rfind(".a.ini.", 0), 0u) << earlier[0];
        }
        EXPECT_EQ(StatOf(hidden + "/" + earlier[0]).st_mode & 07777, 0600u) << earlier[0];
    }
}

}  // namespace

namespace {

const std::string kNoName = "no hidden name can be drawn: the system's random source failed: function not implemented";

// What a writer does in one row of the table below.
enum class Act { Write, WriteNew, Copy, FolderBeside, FileBeside };

// The words `act` gives on `place` (in `folder`): why it failed, or "done".
std::string ActWords(Act act, const std::string& folder, const std::string& place, const std::string& source) {
    std::string why;
    switch (act) {
        case Act::Write:
        case Act::WriteNew: {
            platform::FileWrittenWhole whole(act == Act::Write ? place : folder + "/new.ini");
            std::FILE* file = whole.open("wb");
            if (file == nullptr) return whole.failureWords();
            std::fputs("new\n", file);
            return whole.commit() ? "done" : whole.failureWords();
        }
        case Act::Copy: {
            const platform::WholeCopyEnd ended = platform::copyWholeFile(source, place, true);
            return ended.written ? "done" : ended.writeFailure;
        }
        case Act::FolderBeside: {
            const std::string made = platform::createFolderBeside(folder, ".REF.", &why);
            if (!made.empty()) ::rmdir(made.c_str());
            return made.empty() ? why : "done";
        }
        case Act::FileBeside: {
            std::string temp;
            const int fd = platform::createFileBeside(place, temp, &why);
            if (fd < 0) return why;
            ::close(fd);
            ::unlink(temp.c_str());
            return "done";
        }
    }
    return "";
}

// Where the system's random source fails at a draw of a hidden name (the
// step "draw" of that name fails with ENOSYS), the words say so with its
// reason, at every draw: not the bare reason, which reads like a fault of
// the disk or the folder. Nothing is placed, and nothing of the writer's
// stays: the file holds its earlier text with its own mode.
TEST(PlacingRule, ARandomSourceThatFailsIsToldAtEveryDraw) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the writer as a user";
    struct Row {
        const char* name;
        Act act;
        bool closedFolder;  // the place's folder takes no file (0555): the new text goes to $TMPDIR
        bool secondLink;    // the file has a second name: its text is copied in, its earlier text kept aside
        bool noExchange;    // a file system without an exchange: the earlier file is linked aside
        std::function<std::string(const std::string& folder, const std::string& tmp)> failing;  // the name drawn
        std::function<std::string(const std::string& folder, const std::string& tmp)> expected;
    };
    const auto beside = [](const char* name) {
        return [name](const std::string& folder, const std::string&) { return folder + "/" + name; };
    };
    const auto inTmp = [](const char* name) {
        return [name](const std::string&, const std::string& tmp) { return tmp + "/" + name; };
    };
    const auto noName = [](const std::string&, const std::string&) { return kNoName; };
    const Row rows[] = {
        {"the new text beside its place", Act::Write, false, false, false, beside(".list.ini."), noName},
        {"a new file beside its place", Act::WriteNew, false, false, false, beside(".new.ini."), noName},
        {"the new text in the temporary folder", Act::Write, true, false, false, inTmp(".list.ini."),
         [](const std::string& folder, const std::string& tmp) {
             return "no file can be made in " + folder + ": permission denied, nor in " + tmp + ": " + kNoName;
         }},
        {"the kept copy of the earlier text beside it", Act::Write, false, true, false, beside(".list.ini.earlier."),
         [](const std::string&, const std::string&) {
             return "its earlier text could not be kept aside: " + kNoName + "; nothing was touched";
         }},
        {"the kept copy of the earlier text in the temporary folder", Act::Write, true, true, false,
         inTmp(".list.ini.earlier."),
         [](const std::string& folder, const std::string& tmp) {
             return "its earlier text could not be kept aside in " + folder + ": permission denied, nor in " + tmp +
                    ": " + kNoName + "; nothing was touched";
         }},
        {"the earlier file's name where the system knows no exchange", Act::Write, false, false, true,
         beside(".list.ini."), noName},
        {"a copy", Act::Copy, false, false, false, beside(".list.ini."), noName},
        {"a folder beside", Act::FolderBeside, false, false, false, beside(".REF."), noName},
        {"a file beside", Act::FileBeside, false, false, false, beside(".list.ini."), noName},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir.file("place"), tmp = dir.file("tmp"), place = folder + "/list.ini";
        const std::string source = dir.file("source.txt");
        MakeFolder(folder, kUser, kGroup, 0755);
        MakeFolder(tmp, 0, 0, 01777);
        Make(place, kEarlier, kUser, kGroup, 0644);
        Make(source, "new\n", kUser, kGroup, 0644);
        std::vector<std::string> names = {"list.ini"};
        if (row.secondLink) {
            ASSERT_EQ(::link(place.c_str(), (folder + "/other.ini").c_str()), 0);
            names.push_back("other.ini");
        }
        if (row.closedFolder) Own(folder, kUser, kGroup, 0555);
        const std::string failing = row.failing(folder, tmp);
        const std::string told = testsupport::TellingFile(dir, n++);
        const int result = RunAs(kUser, [&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            bool renaming = !row.noExchange;
            platform::setPlacingStepHook([&](const char* step, const std::string& path) {
                if (std::strcmp(step, "rename in") == 0 && row.noExchange) {
                    renaming = true;
                    return EINVAL;
                }
                return std::strcmp(step, "draw") == 0 && path == failing && renaming ? ENOSYS : 0;
            });
            const std::string words = ActWords(row.act, folder, place, source);
            testsupport::Tell(told, words);
            return 0;
        });
        Own(folder, kUser, kGroup, 0755);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TextOf(told), row.expected(folder, tmp));
        EXPECT_EQ(TextOf(place), kEarlier);
        EXPECT_EQ(StatOf(place).st_mode & 07777, 0644u);
        EXPECT_EQ(Names(folder), names);
        EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    }
}

// Two files placed together whose second one's rename into place is refused
// (EIO): both hold their earlier text with their own mode again, the one
// refused too (made private in its place right before the rename, it gets
// its mode back), and nothing hidden stays. Also where the system knows no
// exchange, and the first file was linked aside and renamed over: its take
// back gives it its own mode again as well.
TEST(PlacingRule, AFileRefusedOrTakenBackGetsItsOwnModeAgain) {
    struct Row {
        const char* name;
        bool noExchange;
    };
    for (const Row& row : {Row{"by an exchange", false}, Row{"where the system knows no exchange", true}}) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        const std::string a = dir.file("a.ini"), b = dir.file("b.ini");
        testsupport::writeWholeFile(a, "a earlier\n");
        testsupport::writeWholeFile(b, "b earlier\n");
        ASSERT_EQ(::chmod(a.c_str(), 0644), 0);
        ASSERT_EQ(::chmod(b.c_str(), 0640), 0);
        std::vector<std::string> renamed;
        platform::setPlacingStepHook([&](const char* step, const std::string& path) {
            if (std::strcmp(step, "rename in") != 0) return 0;
            renamed.push_back(platform::fileName(path));
            if (path == b) return EIO;
            return row.noExchange ? EINVAL : 0;
        });
        platform::FileWrittenWhole fa(a), fb(b);
        for (platform::FileWrittenWhole* f : {&fa, &fb}) {
            std::FILE* file = f->open("wb");
            ASSERT_NE(file, nullptr);
            std::fputs("new\n", file);
        }
        const int failed = platform::commitTogether({&fa, &fb}, "");
        platform::setPlacingStepHook({});
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(fb.failureWords(), "input/output error");
        EXPECT_EQ(renamed, (std::vector<std::string>{"a.ini", "b.ini"}));
        EXPECT_EQ(TextOf(a), "a earlier\n");
        EXPECT_EQ(TextOf(b), "b earlier\n");
        EXPECT_EQ(StatOf(a).st_mode & 07777, 0644u) << "the file taken back";
        EXPECT_EQ(StatOf(b).st_mode & 07777, 0640u) << "the file refused";
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.ini", "b.ini"}));
    }
}

// Where the system knows no exchange, a group goes in by linking each
// earlier file aside and renaming over it: every file holds its new text
// with the earlier file's mode, and nothing hidden stays.
TEST(PlacingRule, WithoutAnExchangeAGroupGoesInWithItsModes) {
    TempFolder dir;
    const std::string a = dir.file("a.ini"), b = dir.file("b.ini");
    testsupport::writeWholeFile(a, "a earlier\n");
    testsupport::writeWholeFile(b, "b earlier\n");
    ASSERT_EQ(::chmod(a.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(b.c_str(), 0604), 0);
    platform::setPlacingStepHook(
        [](const char* step, const std::string&) { return std::strcmp(step, "rename in") == 0 ? EINVAL : 0; });
    platform::FileWrittenWhole fa(a), fb(b);
    for (platform::FileWrittenWhole* f : {&fa, &fb}) {
        std::FILE* file = f->open("wb");
        ASSERT_NE(file, nullptr);
        std::fputs("new\n", file);
    }
    const int failed = platform::commitTogether({&fa, &fb}, "");
    platform::setPlacingStepHook({});
    EXPECT_EQ(failed, -1) << fa.failureWords() << fb.failureWords();
    EXPECT_EQ(TextOf(a), "new\n");
    EXPECT_EQ(TextOf(b), "new\n");
    EXPECT_EQ(StatOf(a).st_mode & 07777, 0644u);
    EXPECT_EQ(StatOf(b).st_mode & 07777, 0604u);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.ini", "b.ini"}));
}

}  // namespace
