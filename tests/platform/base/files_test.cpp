/*
 * Runs the platform file helpers on real files in temporary folders: looking, listing, creating,
 * deleting, copying, moving and opening. The later tests check that an open for reading refuses a
 * FIFO, a device or a folder instead of waiting on it or reading from it. The table of openers,
 * the check of a file to read and the writing modes go through OpenWithinTime, whose empty result
 * equals neither true nor false, so an open that had to be released fails the test. Findings made
 * without root's power come back from a forked child in its exit status.
 */
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/base/file_mapping.h"
#include "platform/base/text_file.h"

#include "tests/support/read_override.h"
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
    // A missing file gives no value rather than 0, which keeps it apart from an empty file.
    EXPECT_FALSE(platform::fileSize(dir.file("missing")).has_value());
    EXPECT_FALSE(platform::folderExists(""));
}

TEST(Files, CreateListAndDelete) {
    TempFolder dir;
    EXPECT_TRUE(platform::createFolder(dir.file("a")));
    EXPECT_TRUE(platform::createFolder(dir.file("a")));  // exists already
    EXPECT_FALSE(platform::createFolder(dir.file("x/y")));  // parent missing
    // Unlike createFolder, the tree call makes the missing parents too, and a separator at the end
    // is accepted.
    EXPECT_TRUE(platform::createFolderTree(dir.file("x/y/z/")));
    writeWholeFile(dir.file("b.txt"), "b");
    EXPECT_FALSE(platform::createFolder(dir.file("b.txt")));  // a file of that name
    auto entries = platform::listFolder(dir.path());
    ASSERT_TRUE(entries.has_value());
    // The three are a, b.txt and x; y and z lie deeper and are not listed. The folders a and x
    // were made before b.txt, so the indexes below hold because the entries come sorted by name,
    // not in the order they were made.
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "a");
    EXPECT_TRUE((*entries)[0].isFolder);
    EXPECT_EQ((*entries)[1].name, "b.txt");
    EXPECT_FALSE((*entries)[1].isFolder);
    EXPECT_FALSE(platform::listFolder(dir.file("missing")).has_value());
    EXPECT_TRUE(platform::deleteFile(dir.file("b.txt")));
    // Deleting a file succeeds when the file is absent afterwards, whether or not this call
    // removed it.
    EXPECT_TRUE(platform::deleteFile(dir.file("b.txt")));  // gone already
    EXPECT_TRUE(platform::deleteFolder(dir.file("a")));
    EXPECT_FALSE(platform::deleteFolder(dir.file("x")));  // not empty
}

TEST(Files, CopyWithAndWithoutOverwrite) {
    TempFolder dir;
    // The length is given because the text holds a NUL: 6 bytes for the line with its CR LF, 1 for
    // the NUL, 6 for "binary", 13 in all. Without it the string would end after 6 bytes, and a
    // copy cut at the NUL would pass.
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
    // Just src and dst: the two failed copies left neither a target nor a partial file.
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
    // Mode "w" without b puts a CR before each LF, even where one stands already: the 5 bytes
    // "a\nb\r\n" become the 7 bytes "a\r\nb\r\r\n". Mode "wb" above leaves the same bytes alone.
    EXPECT_EQ(readWholeFile(dir.file("text")), "a\r\nb\r\r\n");
    EXPECT_EQ(platform::openFile(dir.file("missing/x"), "wb"), nullptr);
    EXPECT_EQ(platform::openFile("", "rb"), nullptr);
}

// Every way a file is opened for reading, each giving whether it opened.
struct ReadingOpener {
    const char* name;
    // The folder is for an opener that needs somewhere to write, as copyFile does; the others
    // ignore it.
    std::function<bool(const std::string& path, const TempFolder& dir)> open;
};

// Closes the stream at once, so that trying many openers leaves no descriptor open.
bool OpenedStream(std::FILE* f) {
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// A new way of opening a file for reading is covered by adding a row here. The "r+b" row differs
// from the plain reads: on Linux a FIFO opened for both reading and writing does not wait but
// succeeds, so there the refusal has to come from a look at the file's type.
const ReadingOpener kReadingOpeners[] = {
    {"openFile rb", [](const std::string& p, const TempFolder&) { return OpenedStream(platform::openFile(p, "rb")); }},
    {"openFile r", [](const std::string& p, const TempFolder&) { return OpenedStream(platform::openFile(p, "r")); }},
    {"openFile r+b", [](const std::string& p, const TempFolder&) { return OpenedStream(platform::openFile(p, "r+b")); }},
    {"openTextModeFile r",
     [](const std::string& p, const TempFolder&) { return OpenedStream(platform::openTextModeFile(p, "r")); }},
    {"FileMapping::open", [](const std::string& p, const TempFolder&) { return platform::FileMapping().open(p); }},
    {"copyFile", [](const std::string& p, const TempFolder& d) { return platform::copyFile(p, d.file("copy"), true); }},
    {"openFileDescriptor",
     [](const std::string& p, const TempFolder&) {
         const int fd = platform::openFileDescriptor(p, O_RDONLY);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
     }},
};

// Runs `open` on `path`; a FIFO's open that is still waiting after a
// generous time is released (a writer and reader appear), so the test
// fails instead of hanging. Nothing when it had to be released.
std::optional<bool> OpenWithinTime(const std::function<bool()>& open, const std::string& path) {
    std::packaged_task<bool()> task(open);
    // Taken before the task is moved into the thread; afterwards `task` has no shared state to
    // give a future.
    std::future<bool> result = task.get_future();
    std::thread opener(std::move(task));
    std::optional<bool> opened;
    if (result.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        opened = result.get();
    } else {
        // On Linux this open of a FIFO returns at once and stands for both ends, so it frees a
        // waiting reader as well as a waiting writer. It stays open until the task has finished.
        const int release = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        result.wait();
        if (release >= 0) ::close(release);
    }
    // Needed on both paths: destroying a thread that is still joinable ends the whole program.
    opener.join();
    return opened;
}

TEST(Files, EveryReadingOpenRefusesAnythingButARegularFileAtOnce) {
    for (const ReadingOpener& opener : kReadingOpeners) {
        SCOPED_TRACE(opener.name);
        TempFolder dir;
        writeWholeFile(dir.file("log"), "line\r\n");
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link to fifo").c_str()), 0);
        ASSERT_TRUE(platform::createFolder(dir.file("folder")));
        // The regular file comes first to show that the opener works at all; otherwise one that
        // always failed would pass the refusals below.
        EXPECT_EQ(OpenWithinTime([&] { return opener.open(dir.file("log"), dir); }, dir.file("log")), true);
        // The link shows that the type of the file it leads to counts, not that of the link.
        // /dev/zero opens without waiting but never comes to an end, so reading it whole would not
        // finish.
        for (const std::string& bad : {dir.file("fifo"), dir.file("link to fifo"), std::string("/dev/zero"),
                                       dir.file("folder")}) {
            EXPECT_EQ(OpenWithinTime([&] { return opener.open(bad, dir); }, bad), false) << bad;
        }
    }
}

TEST(Files, RefusalsSayWhatStoodThere) {
    TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {{dir.file("fifo"), EINVAL}, {"/dev/zero", EINVAL}, {dir.path(), EISDIR}, {dir.file("none"), ENOENT}};
    for (const auto& c : cases) {
        // Cleared so that a value left by the case before cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(platform::openFileDescriptor(c.path, O_RDONLY), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

TEST(Files, CheckFileToReadSaysWhatStandsThere) {
    TempFolder dir;
    writeWholeFile(dir.file("log"), "line\r\n");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // A link whose target does not exist counts as Missing, as does a path that goes on below a
    // regular file ("log/below") and the empty path.
    ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("link to nothing").c_str()), 0);
    ASSERT_TRUE(platform::createFolder(dir.file("folder")));
    using platform::FileToRead;
    const struct {
        std::string path;
        FileToRead found;
    } cases[] = {
        {dir.file("log"), FileToRead::Readable},          {dir.file("none"), FileToRead::Missing},
        {dir.file("link to nothing"), FileToRead::Missing}, {dir.file("log/below"), FileToRead::Missing},
        {"", FileToRead::Missing},                         {dir.file("folder"), FileToRead::NotRegular},
        {dir.file("fifo"), FileToRead::NotRegular},         {"/dev/zero", FileToRead::NotRegular},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenWithinTime([&] { return platform::checkFileToRead(c.path) == c.found; }, c.path), true)
            << c.path;
    }
}

// A file whose mode lets this process not read it, and one in a folder it
// may not search, cannot be read. Root reads any file: the check runs in a
// child that gave that power up.
TEST(Files, CheckFileToReadSaysWhenTheSystemRefusesTheReading) {
    TempFolder dir;
    const std::string closedFile = dir.file("closed");
    const std::string closedFolder = dir.file("shut");
    const std::string inClosedFolder = closedFolder + "/log";
    writeWholeFile(closedFile, "line\r\n");
    ASSERT_TRUE(platform::createFolder(closedFolder));
    writeWholeFile(inClosedFolder, "line\r\n");
    ASSERT_EQ(::chmod(closedFile.c_str(), 0), 0);
    // Mode 0 takes away the right to search the folder, so the log in it cannot be reached
    // although its own mode would allow reading. Both files had to be written before this.
    ASSERT_EQ(::chmod(closedFolder.c_str(), 0), 0);
    // Gives the modes back on every way out of the test, a failed ASSERT or a skip included.
    // Declared after `dir`, it is destroyed first, so the folder can be entered again by the time
    // `dir` goes.
    struct Reopen {
        std::string file, folder;
        ~Reopen() {
            ::chmod(folder.c_str(), 0755);
            ::chmod(file.c_str(), 0644);
        }
    } reopen{closedFile, closedFolder};
    if (!testsupport::UnreadableWithoutOverride(closedFile))
        GTEST_SKIP() << "this system lets every file be read here: " << closedFile;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither runs the destructors above, which would reopen
    // the files under the parent, nor returns into the test runner. Status 99 tells that the power
    // could not be given up.
    if (child == 0) {
        if (!testsupport::DropReadOverride()) ::_exit(99);
        const auto a = platform::checkFileToRead(closedFile);
        const auto b = platform::checkFileToRead(inClosedFolder);
        ::_exit(static_cast<int>(a) * 8 + static_cast<int>(b));
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ASSERT_TRUE(WIFEXITED(raw));
    constexpr int kUnreadable = static_cast<int>(platform::FileToRead::Unreadable);
    // Both findings travel in one status, the first times 8 plus the second: findings of 2 and 1
    // would arrive as 17. This works while the values stay below 8, as a status carries 8 bits.
    EXPECT_EQ(WEXITSTATUS(raw), kUnreadable * 8 + kUnreadable) << "the file's and the hidden file's findings";
}

TEST(Files, WritingIntoAFifoWithoutAReaderFailsAtOnce) {
    TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // A plain open of a FIFO for writing waits until a reader comes; truncating, appending and
    // text mode must all return a null stream instead.
    for (const char* mode : {"wb", "ab", "w"}) {
        EXPECT_EQ(OpenWithinTime([&] { return OpenedStream(platform::openFile(dir.file("fifo"), mode)); },
                                 dir.file("fifo")),
                  false)
            << mode;
    }
}

}  // namespace
