#include "platform/base/file_mapping.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

TEST(FileMapping, ViewsAtAnyOffsetAreCutAtTheEnd) {
    TempFolder dir;
    std::string bytes;
    for (int k = 0; k < 10000; ++k) bytes += static_cast<char>('a' + k % 26);
    testsupport::writeWholeFile(dir.file("log"), bytes);
    platform::FileMapping map;
    ASSERT_TRUE(map.open(dir.file("log")));
    EXPECT_EQ(map.size(), 10000u);
    struct Case {
        std::uint64_t offset;
        std::size_t length;
        std::size_t expectedSize;
    };
    for (Case c : {Case{0, 100, 100}, Case{4097, 50, 50}, Case{9990, 100, 10}, Case{9999, 1, 1}}) {
        platform::MappedView view = map.mapView(c.offset, c.length);
        ASSERT_TRUE(view.valid()) << c.offset;
        EXPECT_EQ(view.size(), c.expectedSize);
        EXPECT_EQ(view.offset(), c.offset);
        EXPECT_EQ(std::memcmp(view.data(), bytes.data() + c.offset, view.size()), 0);
    }
    EXPECT_FALSE(map.mapView(10000, 1).valid());
    EXPECT_FALSE(map.mapView(0, 0).valid());
}

TEST(FileMapping, ReadCopiesUpToTheEnd) {
    TempFolder dir;
    std::string bytes;
    for (int k = 0; k < 10000; ++k) bytes += static_cast<char>('a' + k % 26);
    testsupport::writeWholeFile(dir.file("log"), bytes);
    platform::FileMapping map;
    char buffer[200];
    EXPECT_EQ(map.read(0, buffer, sizeof buffer), 0u);  // not open
    ASSERT_TRUE(map.open(dir.file("log")));
    struct Case {
        std::uint64_t offset;
        std::size_t length;
        std::size_t expected;
    };
    for (Case c : {Case{0, 100, 100}, Case{4097, 50, 50}, Case{9990, 100, 10}, Case{9999, 1, 1}, Case{10000, 1, 0},
                   Case{20000, 5, 0}, Case{0, 0, 0}}) {
        std::memset(buffer, '#', sizeof buffer);
        ASSERT_EQ(map.read(c.offset, buffer, c.length), c.expected) << c.offset;
        EXPECT_EQ(std::memcmp(buffer, bytes.data() + std::min<std::uint64_t>(c.offset, bytes.size()), c.expected), 0);
        EXPECT_EQ(buffer[c.expected], '#') << "nothing is written past what was read";
    }
}

TEST(FileMapping, ViewOutlivesTheMappingAndMoves) {
    TempFolder dir;
    testsupport::writeWholeFile(dir.file("log"), "hello");
    platform::MappedView view;
    {
        platform::FileMapping map;
        ASSERT_TRUE(map.open(dir.file("log")));
        view = map.mapView(1, 3);
    }
    platform::MappedView moved = std::move(view);
    EXPECT_FALSE(view.valid());
    ASSERT_TRUE(moved.valid());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), moved.size()), "ell");
}

TEST(FileMapping, SixtyFourBitOffsetsInASparseFile) {
    TempFolder dir;
    const std::string path = dir.file("big");
    const std::uint64_t size = 5ull << 30;  // 5 GiB, no blocks on disk
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "the temporary folder cannot hold a sparse file of 5 GiB";
    }
    const char mark[] = "MARK";
    ASSERT_EQ(::pwrite(fd, mark, 4, static_cast<off_t>(size - 10)), 4);
    ::close(fd);
    platform::FileMapping map;
    ASSERT_TRUE(map.open(path));
    EXPECT_EQ(map.size(), size);
    platform::MappedView view = map.mapView(size - 10, 100);
    ASSERT_TRUE(view.valid());
    EXPECT_EQ(view.size(), 10u);
    EXPECT_EQ(std::memcmp(view.data(), "MARK", 4), 0);
}

// A file of `pages` pages, each filled with its own letter.
std::string PagedFile(const TempFolder& dir, const std::string& name, std::size_t pages) {
    const std::size_t page = platform::FileMapping::allocationGranularity();
    std::string bytes;
    for (std::size_t p = 0; p < pages; ++p) bytes.append(page, static_cast<char>('a' + p % 26));
    testsupport::writeWholeFile(dir.file(name), bytes);
    return dir.file(name);
}

// A file cut while views of it are read: each reader is held at a known
// page before the cut (it has read it), the file is cut behind that page,
// and then each reads its view to the end. No signal ends the program: the
// pages past the new end read as zeros, and both the view and the mapping
// say what happened. Several views, in several threads, at once.
TEST(FileMapping, AFileCutUnderLiveViewsIsToldNotASignal) {
    TempFolder dir;
    const std::size_t page = platform::FileMapping::allocationGranularity();
    const std::string path = PagedFile(dir, "log", 16);
    platform::FileMapping map;
    ASSERT_TRUE(map.open(path));
    EXPECT_FALSE(map.changed());
    std::vector<platform::MappedView> views;
    for (int v = 0; v < 4; ++v) views.push_back(map.mapView(0, 16 * page));
    for (const platform::MappedView& view : views) {
        ASSERT_TRUE(view.valid());
        EXPECT_EQ(view.data()[0], 'a');  // each reader is at its first page
        EXPECT_FALSE(view.cut());
    }
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(2 * page)), 0);
    std::vector<std::string> seen(views.size());
    std::vector<std::thread> readers;
    for (std::size_t v = 0; v < views.size(); ++v) {
        readers.emplace_back([&, v] {
            for (std::size_t p = 0; p < 16; ++p) seen[v] += static_cast<char>(views[v].data()[p * page + 7]);
        });
    }
    for (std::thread& t : readers) t.join();
    for (std::size_t v = 0; v < views.size(); ++v) {
        EXPECT_EQ(seen[v], std::string("ab") + std::string(14, '\0')) << v;
        EXPECT_TRUE(views[v].cut()) << v;
    }
    EXPECT_TRUE(map.changed());
    // A view made after the cut reaches no farther than the file did when it was opened.
    platform::MappedView late = map.mapView(4 * page, page);
    ASSERT_TRUE(late.valid());
    EXPECT_EQ(late.data()[0], '\0');
    EXPECT_TRUE(late.cut());
}

// What the mapping tells of its file: changed once the file is shorter or
// longer, written anew in place (its size kept), removed, or replaced by
// another one under its name; not when it was read as it was.
TEST(FileMapping, TheMappingSaysWhetherItsFileChanged) {
    const std::size_t page = platform::FileMapping::allocationGranularity();
    struct Case {
        const char* what;
        bool changed;
        void (*act)(const std::string& path, const std::string& other);
    };
    const Case cases[] = {
        {"left alone", false, [](const std::string&, const std::string&) {}},
        {"grown", true,
         [](const std::string& path, const std::string&) {
             std::FILE* f = std::fopen(path.c_str(), "ab");
             std::fputs("more", f);
             std::fclose(f);
         }},
        {"cut by one byte", true,
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(3 * platform::FileMapping::allocationGranularity() - 1)), 0);
         }},
        {"written anew in place", true,
         [](const std::string& path, const std::string& other) {
             // As "cp other log" leaves it: the same file, the same size, other bytes from the second page on.
             const std::string bytes = testsupport::readWholeFile(other);
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             const std::size_t page = platform::FileMapping::allocationGranularity();
             ASSERT_EQ(::pwrite(fd, bytes.data() + 2 * page, page, static_cast<off_t>(2 * page)),
                       static_cast<ssize_t>(page));
             ::close(fd);
         }},
        {"removed", true, [](const std::string& path, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
        {"replaced", true,
         [](const std::string& path, const std::string& other) { ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = PagedFile(dir, "log", 3);
        const std::string other = PagedFile(dir, "other", 3);
        // Written long ago: a change now moves its times, however coarse the
        // system's clock for file times is.
        const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), longAgo, 0), 0);
        platform::FileMapping map;
        ASSERT_TRUE(map.open(path));
        platform::MappedView view = map.mapView(0, 3 * page);
        ASSERT_TRUE(view.valid());
        c.act(path, other);
        EXPECT_EQ(map.changed(), c.changed);
        EXPECT_EQ(view.data()[page], 'b');  // what is still there reads as it was
        EXPECT_FALSE(view.cut());
    }
}

// A fault outside every live view is not taken for a cut log: it still ends
// the program (in a child process, which reads a page it mapped itself past
// the end of a cut file, after a view made the mapping's handler come).
TEST(FileMapping, AFaultOutsideEveryViewStillEndsTheProgram) {
    TempFolder dir;
    const std::size_t page = platform::FileMapping::allocationGranularity();
    const std::string path = PagedFile(dir, "log", 4);
    platform::FileMapping map;
    ASSERT_TRUE(map.open(path));
    platform::MappedView view = map.mapView(0, page);
    ASSERT_TRUE(view.valid());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* own = ::mmap(nullptr, 4 * page, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(own, MAP_FAILED);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(page)), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const volatile unsigned char* bytes = static_cast<const unsigned char*>(own);
        const unsigned char seen = bytes[3 * page];
        _exit(seen == 0 ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ::munmap(own, 4 * page);
    // Ended by the signal, or by a sanitizer's report of it: never as if the page held zeros.
    EXPECT_TRUE(WIFSIGNALED(raw) ? WTERMSIG(raw) == SIGBUS : WEXITSTATUS(raw) != 0 && WEXITSTATUS(raw) != 3) << raw;
    EXPECT_FALSE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
}

// A SIGBUS sent by kill is no fault of a live view: it keeps the meaning it
// had before the mapping's handler came. Each case runs in a process of its
// own, where the handler comes over the action the case sets first.
//
// By default the signal ends the program, as it did before.
TEST(FileMappingDeathTest, ABusSignalSentByKillEndsTheProgramByDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder dir;
    const std::string path = PagedFile(dir, "log", 4);
    EXPECT_EXIT(
        {
            ::signal(SIGBUS, SIG_DFL);
            platform::FileMapping map;
            if (!map.open(path)) ::_exit(2);
            platform::MappedView view = map.mapView(0, 4 * platform::FileMapping::allocationGranularity());
            if (!view.valid()) ::_exit(2);
            ::kill(::getpid(), SIGBUS);
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

// In a death test's child: the log cut behind its first page, the view
// reads zeros there and says it was cut (0), or not (3; 2: no cut made).
int CutBehindTheFirstPageIsCaught(const std::string& path, const platform::MappedView& view, std::size_t page) {
    if (::truncate(path.c_str(), static_cast<off_t>(page)) != 0) return 2;
    const volatile unsigned char* bytes = view.data();
    const unsigned char seen = bytes[3 * page];
    return seen == 0 && view.cut() ? 0 : 3;
}

// Where it was ignored it stays ignored, and the handler stays: a view cut
// afterwards is still told as cut, not a signal that ends the program.
TEST(FileMappingDeathTest, AnIgnoredBusSignalSentByKillLeavesCutViewsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder dir;
    const std::size_t page = platform::FileMapping::allocationGranularity();
    const std::string path = PagedFile(dir, "log", 4);
    EXPECT_EXIT(
        {
            ::signal(SIGBUS, SIG_IGN);
            platform::FileMapping map;
            if (!map.open(path)) ::_exit(2);
            platform::MappedView view = map.mapView(0, 4 * page);
            if (!view.valid()) ::_exit(2);
            ::kill(::getpid(), SIGBUS);
            ::_exit(CutBehindTheFirstPageIsCaught(path, view, page));
        },
        ::testing::ExitedWithCode(0), "");
}

// Where a handler of the program's own was set, it runs for the signal, and
// the mapping's handler still catches a cut view afterwards.
int g_busSignalsSeen = 0;
extern "C" void CountBusSignal(int) { ++g_busSignalsSeen; }

TEST(FileMappingDeathTest, AHandlerSetBeforeRunsForABusSignalSentByKill) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder dir;
    const std::size_t page = platform::FileMapping::allocationGranularity();
    const std::string path = PagedFile(dir, "log", 4);
    EXPECT_EXIT(
        {
            ::signal(SIGBUS, &CountBusSignal);
            platform::FileMapping map;
            if (!map.open(path)) ::_exit(2);
            platform::MappedView view = map.mapView(0, 4 * page);
            if (!view.valid()) ::_exit(2);
            ::kill(::getpid(), SIGBUS);
            if (g_busSignalsSeen != 1) ::_exit(4);
            ::_exit(CutBehindTheFirstPageIsCaught(path, view, page));
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FileMapping, OpenFailures) {
    TempFolder dir;
    platform::FileMapping map;
    EXPECT_FALSE(map.open(dir.file("missing")));
    EXPECT_FALSE(map.open(dir.path()));  // a folder
    EXPECT_FALSE(map.open(""));
    EXPECT_FALSE(map.mapView(0, 10).valid());
    testsupport::writeWholeFile(dir.file("empty"), "");
    ASSERT_TRUE(map.open(dir.file("empty")));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(map.mapView(0, 10).valid());
    EXPECT_GT(platform::FileMapping::allocationGranularity(), 0u);
}

}  // namespace
