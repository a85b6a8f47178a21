// The one writer of batch lines: byte-exact lines, and every path it takes
// read back whole by the batch runner; the paths it cannot carry are refused.
#include "app/pages/common/batch_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(BatchLines, EveryPathIsQuotedAndEverythingElseStaysAsGiven) {
    EXPECT_EQ(pages::BatchQuoted("/a b/c"), "\"/a b/c\"");
    EXPECT_EQ(pages::BatchCd("/w/a b&c"), "cd \"/w/a b&c\"");
    EXPECT_EQ(pages::BatchCopy("/w/x y.txt", "/w/JPG/x y.txt"), "copy \"/w/x y.txt\" \"/w/JPG/x y.txt\"");
    EXPECT_EQ(pages::BatchMove("/w/a|b", "/w/c;d"), "move \"/w/a|b\" \"/w/c;d\"");
    EXPECT_EQ(pages::BatchDel("/w/JPG/%PATH%"), "del \"/w/JPG/%PATH%\"");
    const std::string line = pages::BatchLine("Caskaro.exe static yes")
                                 .Path("/l/-x.log")
                                 .Path("/r/HeadingControl.txt")
                                 .Text("   0  1  ")
                                 .str();
    EXPECT_EQ(line, "Caskaro.exe static yes \"/l/-x.log\" \"/r/HeadingControl.txt\"   0  1  ");
    // A line that begins with the program's path; gaps as the file has them.
    EXPECT_EQ(pages::BatchLine().Path("/w/EXE/Yandrel.exe", "").Path("/t/a.log -o v.bin").Text(" -batch -b").str(),
              "\"/w/EXE/Yandrel.exe\" \"/t/a.log -o v.bin\" -batch -b");
    EXPECT_EQ(pages::BatchLine("cd").Path("/j", "  ").str(), "cd  \"/j\"");
    // Empty texts add nothing but the quotes.
    EXPECT_EQ(pages::BatchLine("x").Path("").str(), "x \"\"");
}

TEST(BatchLines, LineBreaksAndAQuoteBeforeABlankAreRefusedWithThePathShown) {
    for (const char* usable : {"/a b/c", "/a\"b", "/a\"", "/\"a", "/a\"\"", "/a&b|c%d;e", "/t/-x", "/t/a ", " a"})
        EXPECT_EQ(pages::BatchPathRefusal(usable), "") << usable;
    for (const char* refused : {"/t/a\nb", "/t/a\rb", "/t/a\r\n", "/a\" b", "/a\"\tb", "/a\"\" b"})
        EXPECT_NE(pages::BatchPathRefusal(refused), "") << refused;
    EXPECT_EQ(pages::BatchPathRefusalText("the path", "/t/x"), "");
    EXPECT_EQ(pages::BatchPathRefusalText("the path", "/w/T\nx\r"),
              "the path \"/w/T\\nx\\r\" holds a line break, which no batch line carries");
    EXPECT_EQ(pages::BatchPathRefusalText("The log", "/a\" b"),
              "The log \"/a\" b\" holds a double quote before a blank, which no batch line carries whole");
}

// A path that no batch line can carry cannot become a line: every form of
// the writer puts the mark of its refusal in its place, the mark stays when
// the line is joined into a batch text, and the one batch-file writer
// refuses that text before anything is written, naming the file and the
// path.
TEST(BatchLines, APathNoLineCanCarryNeverBecomesALine) {
    testsupport::TempFolder dir;
    const std::string fine = dir.file("fine");
    struct Refused {
        std::string path;
        const char* named;  // the refusal as the writer names it
    };
    const Refused refused[] = {
        {"/w/T\nx/EXE/Zembrik.exe", "the path \"/w/T\\nx/EXE/Zembrik.exe\" holds a line break"},
        {"/w/T\rx", "the path \"/w/T\\rx\" holds a line break"},
        {"/w/work\" dir/EXE/Zembrik.exe",
         "the path \"/w/work\" dir/EXE/Zembrik.exe\" holds a double quote before a blank"},
        {"/w/a\"\tb", "the path \"/w/a\"\tb\" holds a double quote before a blank"},
        {std::string("/w/a\0b", 6), "the path \"/w/a\\0b\" holds a NUL byte"},
    };
    for (const Refused& r : refused) {
        const std::string lines[] = {
            pages::BatchQuoted(r.path),
            pages::BatchCd(r.path),
            pages::BatchCopy(fine, r.path),
            pages::BatchCopy(r.path, fine),
            pages::BatchMove(r.path, fine),
            pages::BatchDel(r.path),
            pages::BatchLine().Path(r.path, "").Path(fine).Text(" -batch -b"),
            pages::BatchLine("Caskaro.exe static yes").Path(fine).Path(r.path).Text("   0  1  "),
        };
        for (const std::string& line : lines) {
            // The mark (the refusal between two NUL bytes) stands where the path would be.
            const std::size_t mark = line.find('\0');
            ASSERT_NE(mark, std::string::npos) << r.named;
            const std::size_t markEnd = line.find('\0', mark + 1);
            ASSERT_NE(markEnd, std::string::npos) << r.named;
            const std::string outside = line.substr(0, mark) + line.substr(markEnd + 1);
            EXPECT_EQ(outside.find(r.path), std::string::npos) << r.named;
            EXPECT_EQ(outside.find('\0'), std::string::npos) << r.named;
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << r.named;
            const std::string text = "C:\n" + pages::BatchCd(fine) + "\n" + line + "\nexit\n";
            EXPECT_EQ(pages::BatchTextRefusal(text).rfind(r.named, 0), 0u) << pages::BatchTextRefusal(text);
            const std::string file = dir.file("run.bat");
            const std::string problem = pages::WriteBatchFile(file, text);
            EXPECT_EQ(problem.rfind("Cannot write " + file + ": " + r.named, 0), 0u) << problem;
            EXPECT_FALSE(platform::pathExists(file)) << r.named;
            // A file already there is left as it was.
            testsupport::writeWholeFile(file, "kept");
            EXPECT_NE(pages::WriteBatchFile(file, text), "");
            EXPECT_EQ(testsupport::readWholeFile(file), "kept");
            platform::deleteFile(file);
        }
    }
    // A text without a refused path is written whole, each line end as CR LF.
    const std::string file = dir.file("plot.bat");
    const std::string text = pages::BatchCd("/w/a b") + "\n" + pages::BatchLine("x").Path("/w/a\"b").str() + "\r\nexit\n";
    EXPECT_EQ(pages::BatchTextRefusal(text), "");
    EXPECT_EQ(pages::WriteBatchFile(file, text), "");
    EXPECT_EQ(testsupport::readWholeFile(file), "cd \"/w/a b\"\r\nx \"/w/a\"b\"\r\r\nexit\r\n");
    // One that cannot be made is named.
    EXPECT_EQ(pages::WriteBatchFile(dir.file("none/plot.bat"), text), "Cannot write " + dir.file("none/plot.bat"));
}

// Each usable path, written by the writer into a program line and a "cd"
// line, reaches the program as one argument, byte for byte, and the "cd"
// leads into the folder of that name.
TEST(BatchLines, TheRunnerReadsEveryUsablePathBackWhole) {
    testsupport::TempFolder dir;
    const std::string record = dir.file("record.txt");
    setenv("GW_STAND_IN_RECORD", record.c_str(), 1);
    const std::vector<std::string> names = {"a b", "a\"b", "tail\"", "\"head", "x\"\"", "a&b", "a|b", "%PATH%",
                                            "a;b", "-x", "blank ", "a\tb", "$(x)`y`", "*"};
    std::string text;
    for (const std::string& name : names) {
        const std::string folder = dir.file(name);
        ASSERT_TRUE(platform::createFolder(folder)) << name;
        ASSERT_EQ(pages::BatchPathRefusal(folder), "") << name;
        text += pages::BatchCd(folder) + "\r\n";
        text += pages::BatchLine().Path(GW_RECORDING_TOOL_PATH, "").Path(folder).Text(" -batch").str() + "\r\n";
    }
    const std::string batch = dir.file("run.bat");
    testsupport::writeWholeFile(batch, text);
    platform::BatchOptions quiet;
    quiet.reportToStandardError = false;
    const platform::BatchResult result = platform::RunBatchFile(batch, quiet);
    unsetenv("GW_STAND_IN_RECORD");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.problems.empty()) << (result.problems.empty() ? "" : result.problems[0]);
    std::string expected;
    for (const std::string& name : names) {
        const std::string folder = dir.file(name);
        // program, its folder (the one the cd led into), the folder's files, the arguments
        expected += "recording_tool\x1f" + folder + "\x1f\x1f" + folder + "\x1f-batch\n";
    }
    EXPECT_EQ(testsupport::readWholeFile(record), expected);
}

}  // namespace
