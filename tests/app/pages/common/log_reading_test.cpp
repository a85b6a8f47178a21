// The shared reading of a log: its lines as a text-mode stream's fgets gives
// them (the converters' and the Nema page's tables must not change by a
// byte), and its copy into a run folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "app/pages/common/log_reading.h"
#include "app/pages/common/run_under_way.h"
#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

// Every piece fgets gives from a text-mode stream with a buffer of `size`.
std::string PiecesOfTheStream(const std::string& path, int size) {
    std::FILE* f = platform::openTextModeFile(path, "r");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return "";
    std::string pieces;
    std::string line(static_cast<std::size_t>(size), '\0');
    while (std::fgets(line.data(), size, f) != nullptr) pieces += std::string(line.c_str()) + "|";
    std::fclose(f);
    return pieces;
}

std::string PiecesOfTheLines(const std::string& path, int size) {
    pages::TextModeLogLines lines;
    EXPECT_TRUE(lines.open(path));
    std::string pieces;
    std::string line(static_cast<std::size_t>(size), '\0');
    while (lines.gets(line.data(), size)) pieces += std::string(line.c_str()) + "|";
    EXPECT_EQ(lines.loss(path), "");
    return pieces;
}

TEST(TextModeLogLines, GivesThePiecesATextModeStreamGives) {
    testsupport::TempFolder dir;
    // CR LF, CR CR LF, a lone CR, a NUL byte, a line longer than the buffer,
    // a CR LF across the reader's block end, a last line without a line end.
    std::string bytes = "$GNGGA,1\r\nsecond\r\r\nlone\rcr\r\nnul\0byte\r\n" + std::string(3000, 'x') + "\r\n";
    bytes += std::string((1 << 20) - 1 - bytes.size(), 'y') + "\r\n" + "last";
    testsupport::writeWholeFile(dir.file("log"), bytes);
    for (const int size : {2, 1024, 10240}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(PiecesOfTheLines(dir.file("log"), size), PiecesOfTheStream(dir.file("log"), size));
    }
}

// A copy is put in place only whole; a stop leaves nothing, and is no loss.
TEST(CopyLog, PutsAWholeCopyInPlaceAndAStopLeavesNothing) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.log"), std::string(3 << 20, 'g'));
    ASSERT_EQ(::chmod(dir.file("a.log").c_str(), 0640), 0);
    bool stopped = true;
    EXPECT_EQ(pages::CopyLog(dir.file("a.log"), dir.file("copy.log"), nullptr, stopped), "");
    EXPECT_FALSE(stopped);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("copy.log")), testsupport::readWholeFile(dir.file("a.log")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("copy.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const std::atomic<bool> stop{true};
    EXPECT_EQ(pages::CopyLog(dir.file("a.log"), dir.file("stopped.log"), &stop, stopped), "");
    EXPECT_TRUE(stopped);
    pages::ClearRunStop();  // the stop's reason was noted as one during a log copy
    EXPECT_EQ(platform::listFolder(dir.path()).value_or(std::vector<platform::FolderEntry>{}).size(), 2u);

    EXPECT_EQ(pages::CopyLog(dir.file("none.log"), dir.file("n.log"), nullptr, stopped),
              "Cannot copy the log " + dir.file("none.log") + " to " + dir.file("n.log") + ": no such file or directory");
}

}  // namespace
