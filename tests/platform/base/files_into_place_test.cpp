// Files put in place whole: a file written anew keeps what the file it
// replaces had (its mode, the link it is reached through), a file the run may
// not write is refused and kept, and nothing of the writer stays beside.
#include "platform/base/files_into_place.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/folder_tree.h"
#include "platform/base/paths.h"
#include "tests/support/read_override.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    return names;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool WriteWhole(const std::string& path, const std::string& text, int* error = nullptr) {
    platform::FileWrittenWhole whole(path);
    std::FILE* file = whole.open("wb");
    const bool ok = file != nullptr && std::fputs(text.c_str(), file) >= 0 && whole.commit();
    if (error != nullptr) *error = whole.error();
    return ok;
}

// A folder on another file system than the build folder's (tmpfs under
// /dev/shm), removed at the end; empty path when there is none.
struct OtherFileSystemFolder {
    std::string path;
    OtherFileSystemFolder(const std::string& here) {
        struct stat a {}, b {};
        if (::stat("/dev/shm", &b) != 0 || ::stat(here.c_str(), &a) != 0 || a.st_dev == b.st_dev) return;
        path = platform::createPrivateFolder("/dev/shm", "placing-test-");
    }
    ~OtherFileSystemFolder() {
        if (!path.empty()) platform::deleteFolderTree(path);
    }
};

// A file written anew keeps the permission bits of the one it replaces; a
// new file gets those of a file the run makes.
TEST(FileWrittenWhole, AReplacedFileKeepsItsMode) {
    for (const unsigned mode : {0600u, 0640u, 0664u, 0755u, 0444u}) {
        SCOPED_TRACE(mode);
        TempFolder dir;
        const std::string path = dir.file("list.ini");
        testsupport::writeWholeFile(path, "earlier");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Root writes a read-only file as it did before: it may.
        if (mode == 0444u && ::access(path.c_str(), W_OK) != 0) continue;
        ASSERT_TRUE(WriteWhole(path, "new"));
        EXPECT_EQ(testsupport::readWholeFile(path), "new");
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.ini"});
    }
}

// A link is written through: the file it leads to gets the new bytes and
// keeps its mode, the link stays a link, and the new file was made beside
// the target (also on another file system), not beside the link.
TEST(FileWrittenWhole, ALinkIsWrittenThrough) {
    TempFolder dir;
    OtherFileSystemFolder other(dir.path());
    std::vector<std::string> targets = {dir.file("shared/list.ini")};
    if (!other.path.empty()) targets.push_back(other.path + "/list.ini");
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        platform::createFolder(dir.file("shared"));
        platform::createFolder(dir.file("config"));
        testsupport::writeWholeFile(target, "shared list");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        const std::string link = dir.file("config/list.ini");
        platform::deleteFile(link);
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        ASSERT_TRUE(WriteWhole(link, "new list"));
        EXPECT_TRUE(IsLink(link));
        EXPECT_EQ(testsupport::readWholeFile(target), "new list");
        EXPECT_EQ(ModeOf(target), 0640u);
        EXPECT_EQ(Names(dir.file("config")), std::vector<std::string>{"list.ini"});
        EXPECT_EQ(Names(platform::parentPath(target)), std::vector<std::string>{"list.ini"});
    }
    if (other.path.empty()) GTEST_SKIP() << "/dev/shm is no other file system here: only the link within one was written";
}

// A file its owner made read-only is not the run's to replace: the write is
// refused with the reason, and the file stays as it was. A writable file in a
// folder the run may not write gets its new text copied in, as an editor
// writes it, once that text was written whole elsewhere.
TEST(FileWrittenWhole, AFileTheRunMayNotWriteIsRefusedAndKept) {
    TempFolder dir;
    const std::string readOnly = dir.file("list.ini");
    testsupport::writeWholeFile(readOnly, "mine");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    platform::createFolder(dir.file("closed"));
    const std::string inClosed = dir.file("closed/list.ini");
    testsupport::writeWholeFile(inClosed, "theirs");
    ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0555), 0);
    if (!testsupport::UnwritableWithoutOverride(readOnly))
        GTEST_SKIP() << "this system lets every file be written here: " << readOnly;
    // The new text for the folder the run may not write is written here first.
    const std::string tmp = dir.file("tmp");
    ASSERT_TRUE(platform::createFolder(tmp));
    const int status = testsupport::RunWithoutOverride([&] {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        int first = 0, second = 0;
        const bool a = WriteWhole(readOnly, "new", &first);
        const bool b = WriteWhole(inClosed, "new", &second);
        return (a ? 1 : 0) + (b ? 2 : 0) + (first == EACCES ? 4 : 0) + (second == 0 ? 8 : 0);
    });
    ::chmod(dir.file("closed").c_str(), 0755);
    EXPECT_EQ(status, 2 + 4 + 8) << "refused the read-only file for want of permission, wrote the other in place";
    EXPECT_EQ(testsupport::readWholeFile(readOnly), "mine");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_EQ(testsupport::readWholeFile(inClosed), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"closed", "list.ini", "tmp"}));
    EXPECT_EQ(Names(tmp), std::vector<std::string>{});
    EXPECT_EQ(Names(dir.file("closed")), std::vector<std::string>{"list.ini"});
}

// Files moved into a folder keep the protection of those they replace and
// are written through the links there, on the links' file systems; a file
// there that the run may not write makes the whole move fail, and the folder
// holds what it held.
TEST(MoveFilesInto, KeepsModesAndLinksAndRefusesAFileItMayNotWrite) {
    TempFolder dir;
    OtherFileSystemFolder other(dir.path());
    const std::string to = dir.file("to");
    const std::string from = dir.file("from");
    platform::createFolder(to);
    platform::createFolder(from);
    const std::string elsewhere = other.path.empty() ? dir.file("elsewhere") : other.path;
    platform::createFolder(elsewhere);
    testsupport::writeWholeFile(to + "/a.rf", "old a");
    ASSERT_EQ(::chmod((to + "/a.rf").c_str(), 0640), 0);
    testsupport::writeWholeFile(elsewhere + "/b.rf", "old b");
    ASSERT_EQ(::chmod((elsewhere + "/b.rf").c_str(), 0604), 0);
    ASSERT_EQ(::symlink((elsewhere + "/b.rf").c_str(), (to + "/b.rf").c_str()), 0);
    for (const char* name : {"a.rf", "b.rf", "c.rf"}) testsupport::writeWholeFile(from + "/" + name, std::string("new ") + name);
    std::string failure;
    bool held = true;
    ASSERT_TRUE(platform::moveFilesInto(from, to, {}, failure, held)) << failure;
    EXPECT_EQ(testsupport::readWholeFile(to + "/a.rf"), "new a.rf");
    EXPECT_EQ(ModeOf(to + "/a.rf"), 0640u);
    EXPECT_TRUE(IsLink(to + "/b.rf"));
    EXPECT_EQ(testsupport::readWholeFile(elsewhere + "/b.rf"), "new b.rf");
    EXPECT_EQ(ModeOf(elsewhere + "/b.rf"), 0604u);
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"b.rf"});
    EXPECT_EQ(Names(to), (std::vector<std::string>{"a.rf", "b.rf", "c.rf"}));

    // Again, with c.rf read-only to the run: nothing moves.
    ASSERT_EQ(::chmod((to + "/c.rf").c_str(), 0444), 0);
    if (!testsupport::UnwritableWithoutOverride(to + "/c.rf"))
        GTEST_SKIP() << "this system lets every file be written here: " << to << "/c.rf";
    platform::deleteFolderTree(from);
    platform::createFolder(from);
    for (const char* name : {"a.rf", "b.rf", "c.rf"}) testsupport::writeWholeFile(from + "/" + name, "newer");
    const int status = testsupport::RunWithoutOverride([&] {
        std::string why;
        bool stayed = true;
        if (platform::moveFilesInto(from, to, {}, why, stayed)) return 1;
        return why == "cannot create " + to + "/c.rf: permission denied" ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testsupport::readWholeFile(to + "/a.rf"), "new a.rf");
    EXPECT_EQ(testsupport::readWholeFile(elsewhere + "/b.rf"), "new b.rf");
    EXPECT_EQ(testsupport::readWholeFile(to + "/c.rf"), "new c.rf");
    EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"b.rf"});
    EXPECT_EQ(Names(to), (std::vector<std::string>{"a.rf", "b.rf", "c.rf"}));
    if (other.path.empty()) GTEST_SKIP() << "/dev/shm is no other file system here: the link stayed on one";
}

}  // namespace

// A copy that replaces a file is put in place by the same rule: through the
// link that names it, keeping the mode of the file it replaces, and a file
// the run may not write is refused and kept. A new copy takes the source's
// mode less the mask.
TEST(CopyFile, AReplacedCopyKeepsTheLinkAndModeOfTheFileItReplaces) {
    TempFolder dir;
    const std::string source = dir.file("source.rf");
    testsupport::writeWholeFile(source, "new series");
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);
    platform::createFolder(dir.file("shared"));
    platform::createFolder(dir.file("ref"));
    const std::string target = dir.file("shared/GPS-1.rf");
    testsupport::writeWholeFile(target, "earlier series");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const std::string link = dir.file("ref/GPS-1.rf");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    ASSERT_TRUE(platform::copyFile(source, link, true));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(testsupport::readWholeFile(target), "new series");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_EQ(Names(dir.file("shared")), std::vector<std::string>{"GPS-1.rf"});
    EXPECT_EQ(Names(dir.file("ref")), std::vector<std::string>{"GPS-1.rf"});

    ASSERT_TRUE(platform::copyFile(source, dir.file("ref/GPS-2.rf"), false));
    EXPECT_EQ(ModeOf(dir.file("ref/GPS-2.rf")), 0600u);

    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    if (!testsupport::UnwritableWithoutOverride(target))
        GTEST_SKIP() << "this system lets every file be written here: " << target;
    testsupport::writeWholeFile(source, "later series");
    const int status = testsupport::RunWithoutOverride([&] { return platform::copyFile(source, link, true) ? 1 : 0; });
    EXPECT_EQ(status, 0) << "a read-only file is not the copy's to replace";
    EXPECT_EQ(testsupport::readWholeFile(target), "new series");
    EXPECT_EQ(ModeOf(target), 0444u);
    EXPECT_EQ(Names(dir.file("shared")), std::vector<std::string>{"GPS-1.rf"});
}

namespace {

// A link in the place that leads to a FIFO or a device: nothing is put in
// place of either, by any writer; they stay what they are.
TEST(FileWrittenWhole, ALinkToAFifoOrADeviceIsRefused) {
    TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
    std::vector<std::pair<std::string, unsigned>> specials = {{dir.file("fifo"), S_IFIFO}};
    if (::mknod(dir.file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        specials.push_back({dir.file("null"), S_IFCHR});
    testsupport::writeWholeFile(dir.file("source"), "new");
    for (const auto& [special, type] : specials) {
        SCOPED_TRACE(special);
        const std::string link = dir.file("link");
        platform::deleteFile(link);
        ASSERT_EQ(::symlink(special.c_str(), link.c_str()), 0);
        const std::vector<std::string> before = Names(dir.path());
        platform::FileWrittenWhole whole(link);
        EXPECT_EQ(whole.open("wb"), nullptr);
        EXPECT_EQ(whole.error(), EINVAL);
        EXPECT_FALSE(platform::copyFile(dir.file("source"), link, true));
        struct stat st {};
        ASSERT_EQ(::lstat(special.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, type);
        EXPECT_TRUE(IsLink(link));
        EXPECT_EQ(Names(dir.path()), before);
    }
    if (specials.size() == 1) GTEST_SKIP() << "no device can be made here: only the FIFO was tried";
}

// Names planted ahead of a run where a run of this process once took its
// hidden names (".<name>.<process>-<n>", also ".<name>.earlier.<process>-<n>"
// for a kept earlier text, beside the place and in the temporary folder) do
// not block it: its names cannot be guessed. A planted link is not followed
// and nothing planted is touched.
TEST(FileWrittenWhole, PlantedNamesBlockNothing) {
    TempFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_TRUE(platform::createFolder(tmp));
    const std::string path = dir.file("list.ini"), linked = dir.file("linked.ini"), victim = dir.file("victim");
    testsupport::writeWholeFile(path, "earlier");
    testsupport::writeWholeFile(linked, "earlier linked");
    ASSERT_EQ(::link(linked.c_str(), dir.file("linked-2.ini").c_str()), 0);  // copied in: its earlier text is kept aside
    testsupport::writeWholeFile(victim, "victim");
    const std::string pid = std::to_string(::getpid());
    std::size_t planted = 0;
    for (const std::string& folder : {dir.path(), tmp}) {
        for (const char* name : {"list.ini", "linked.ini"}) {
            for (const std::string& part : {std::string("."), std::string(".earlier.")}) {
                for (int n = 0; n < 300; ++n, ++planted) {
                    const std::string at = folder + "/." + name + part + pid + "-" + std::to_string(n);
                    ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0);
                }
            }
        }
    }
    const std::vector<std::string> before = Names(dir.path());
    ASSERT_TRUE(WriteWhole(path, "new"));
    ASSERT_TRUE(WriteWhole(linked, "new linked"));
    EXPECT_EQ(testsupport::readWholeFile(path), "new");
    EXPECT_EQ(testsupport::readWholeFile(linked), "new linked");
    EXPECT_EQ(testsupport::readWholeFile(victim), "victim");
    EXPECT_EQ(Names(dir.path()), before);
    EXPECT_EQ(Names(tmp).size(), planted / 2);
}

// A group is placed whole: all its files, or, when one cannot be placed,
// none (the earlier files stay, nothing of the new ones is left).
TEST(CommitTogether, PlacesAllOrNone) {
    TempFolder dir;
    const std::string a = dir.file("a.ini"), b = dir.file("b.ini");
    testsupport::writeWholeFile(a, "earlier a");
    testsupport::writeWholeFile(b, "earlier b");
    {
        platform::FileWrittenWhole first(a), second(b);
        ASSERT_NE(first.open("wb"), nullptr);
        ASSERT_NE(second.open("wb"), nullptr);
        std::fputs("new a", first.open("wb"));
        std::fputs("new b", second.open("wb"));
        EXPECT_EQ(platform::commitTogether({&first, &second}, dir.path()), -1);
    }
    EXPECT_EQ(testsupport::readWholeFile(a), "new a");
    EXPECT_EQ(testsupport::readWholeFile(b), "new b");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.ini", "b.ini"}));

    // A folder takes the second one's place while both are written.
    {
        platform::FileWrittenWhole first(a), second(b);
        ASSERT_NE(first.open("wb"), nullptr);
        ASSERT_NE(second.open("wb"), nullptr);
        std::fputs("newer a", first.open("wb"));
        std::fputs("newer b", second.open("wb"));
        ASSERT_TRUE(platform::deleteFile(b));
        ASSERT_TRUE(platform::createFolder(b));
        EXPECT_EQ(platform::commitTogether({&first, &second}, dir.path()), 1);
        EXPECT_EQ(second.error(), EISDIR);
    }
    EXPECT_EQ(testsupport::readWholeFile(a), "new a");
    EXPECT_TRUE(platform::folderExists(b));
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.ini", "b.ini"}));
}

}  // namespace

// A new copy gets its source's mode less the file mode creation mask, as cp
// gives it; a copy over a file there keeps that file's mode.
TEST(CopyFile, ANewCopyTakesItsSourcesModeLessTheMask) {
    struct Case {
        unsigned mask, source, copy;
    };
    const Case cases[] = {
        {077, 0644, 0600}, {077, 0444, 0400}, {022, 0644, 0644}, {022, 0666, 0644}, {002, 0775, 0775},
    };
    TempFolder dir;
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + " " + std::to_string(c.source));
        const std::string source = dir.file("source"), copy = dir.file("copy");
        platform::deleteFile(copy);
        testsupport::writeWholeFile(source, "series");
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        ::umask(c.mask);
        EXPECT_TRUE(platform::copyFile(source, copy, false));
        EXPECT_EQ(ModeOf(copy), c.copy);
        // Over a file that is there: its own mode stays.
        ASSERT_EQ(::chmod(copy.c_str(), 0640), 0);
        EXPECT_TRUE(platform::copyFile(source, copy, true));
        EXPECT_EQ(ModeOf(copy), 0640u);
        ::umask(022);
    }
    ::umask(mask);
}

// The folder a run fills beside its place is private until it is placed;
// placed, it has the mode of a folder the run makes.
TEST(MoveFilesInto, AFolderFilledBesideItsPlaceIsPrivateUntilPlaced) {
    TempFolder dir;
    const mode_t mask = ::umask(022);
    const std::string aside = platform::createFolderBeside(dir.path(), ".REF.");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ModeOf(aside), 0700u);
    ASSERT_TRUE(platform::moveFolderIntoPlace(aside, dir.file("REF")));
    EXPECT_EQ(ModeOf(dir.file("REF")), 0755u);
    ::umask(mask);
}
