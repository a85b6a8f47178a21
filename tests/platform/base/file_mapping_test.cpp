#include "platform/base/file_mapping.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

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
