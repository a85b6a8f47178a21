#include "platform/base/whole_read.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

std::string ReadAll(platform::WholeFileReader& reader, std::size_t block) {
    std::string bytes;
    std::string buffer(block, '\0');
    for (std::size_t got; (got = reader.read(buffer.data(), buffer.size())) > 0;) bytes.append(buffer.data(), got);
    return bytes;
}

// A reading ends whole only when the file it opened is still what it was:
// not when it was cut, grown, written anew in place with its size kept,
// removed, or replaced under its name after it was opened.
TEST(WholeFileReader, TellsAFileThatChangedWhileItWasRead) {
    struct Case {
        const char* what;
        platform::ReadEnd end;
        void (*act)(const std::string& path, const std::string& other);
    };
    const Case cases[] = {
        {"left alone", platform::ReadEnd::Whole, [](const std::string&, const std::string&) {}},
        {"cut", platform::ReadEnd::Changed,
         [](const std::string& path, const std::string&) { ASSERT_EQ(::truncate(path.c_str(), 10), 0); }},
        {"grown", platform::ReadEnd::Changed,
         [](const std::string& path, const std::string&) {
             std::FILE* f = std::fopen(path.c_str(), "ab");
             ASSERT_NE(f, nullptr);
             std::fputs("more", f);
             std::fclose(f);
         }},
        // As "cp other.log log" leaves it: the same file, the same size, other bytes.
        {"written anew in place", platform::ReadEnd::Changed,
         [](const std::string& path, const std::string& other) {
             const std::string bytes = testsupport::readWholeFile(other);
             const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
             ::close(fd);
         }},
        {"removed", platform::ReadEnd::Changed,
         [](const std::string& path, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
        {"replaced", platform::ReadEnd::Changed,
         [](const std::string& path, const std::string& other) { ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("log");
        const std::string other = dir.file("other");
        testsupport::writeWholeFile(path, std::string(5000, 'a'));
        testsupport::writeWholeFile(other, std::string(5000, 'b'));
        // Written long ago: a change now moves its time, however coarse the
        // system's clock for file times is.
        const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), longAgo, 0), 0);
        platform::WholeFileReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(reader.size(), 5000u);
        char first[100];
        ASSERT_EQ(reader.read(first, sizeof first), sizeof first);
        c.act(path, other);
        ReadAll(reader, 1000);
        EXPECT_EQ(reader.end(), c.end);
        EXPECT_FALSE(reader.failed());
    }
}

TEST(WholeFileReader, ReadsAFileWholeInBlocksAndAgainAfterARewind) {
    TempFolder dir;
    std::string bytes;
    for (int k = 0; k < 10000; ++k) bytes += static_cast<char>('a' + k % 26);
    testsupport::writeWholeFile(dir.file("log"), bytes);
    platform::WholeFileReader reader;
    ASSERT_TRUE(reader.open(dir.file("log")));
    EXPECT_EQ(ReadAll(reader, 333), bytes);
    reader.rewind();
    EXPECT_EQ(ReadAll(reader, 4096), bytes);
    EXPECT_EQ(reader.end(), platform::ReadEnd::Whole);
    EXPECT_EQ(reader.error(), 0);
}

// Only a regular file is opened (a FIFO would block); the words of a read
// error follow "Cannot read all of the log <path>: ".
TEST(WholeFileReader, RefusesWhatIsNoRegularFileAndWordsAReadError) {
    TempFolder dir;
    platform::WholeFileReader reader;
    EXPECT_FALSE(reader.open(dir.file("missing")));
    EXPECT_FALSE(reader.open(dir.path()));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(reader.open(dir.file("fifo")));
    EXPECT_EQ(reader.end(), platform::ReadEnd::Failed);

    EXPECT_EQ(platform::readErrorWords(EIO), "input/output error");
    EXPECT_EQ(platform::readErrorWords(0), "the read failed");
}

}  // namespace
