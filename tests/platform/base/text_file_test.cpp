/*
 * Checks the stdio streams that openTextModeFile gives out, and the two whole-text conversions
 * beside it, against one rule: LF is CR LF on disk and LF in memory. Each file test works in its
 * own TempFolder and looks at the raw bytes through the shared whole-file helpers, which shows
 * what the stream itself changed. The read test also holds the stream to fromTextModeBytes, so
 * both ways of converting must agree.
 */
#include "platform/base/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::TempFolder;

TEST(TextModeFile, WritingTurnsEveryLineFeedIntoCrLf) {
    TempFolder dir;
    std::FILE* f = platform::openTextModeFile(dir.file("t.txt"), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "Static,%d\n", 1);
    // The CR already in the text does not stop the conversion: LF still gains its own CR, so
    // "\r\n" lands as "\r\r\n".
    std::fputs("FileList:2\r\n", f);
    std::fwrite("x\ny", 1, 3, f);
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("t.txt")), "Static,1\r\nFileList:2\r\r\nx\r\ny");
}

TEST(TextModeFile, AppendingAddsAtTheEnd) {
    TempFolder dir;
    testsupport::writeWholeFile(dir.file("t.txt"), "a\r\n");
    std::FILE* f = platform::openTextModeFile(dir.file("t.txt"), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("b\n", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("t.txt")), "a\r\nb\r\n");
}

TEST(TextModeFile, ReadingTurnsCrLfIntoLineFeed) {
    TempFolder dir;
    // A lone CR stays; CR CR LF gives CR LF; a CR LF across stdio's buffer
    // boundary is joined too.
    std::string bytes = "one\r\ntwo\rthree\r\r\nfour\n" + std::string(4095, 'x') + "\r\nlast\r";
    testsupport::writeWholeFile(dir.file("t.txt"), bytes);
    std::FILE* f = platform::openTextModeFile(dir.file("t.txt"), "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buffer[333];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    EXPECT_EQ(text, platform::fromTextModeBytes(bytes));
    EXPECT_EQ(text, "one\ntwo\rthree\r\nfour\n" + std::string(4095, 'x') + "\nlast\r");

    // Opened again from the start to show that line-wise reading sees converted text too: fgets
    // stops after "one\n" with no CR left before it.
    f = platform::openTextModeFile(dir.file("t.txt"), "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    std::fclose(f);
}

TEST(TextModeFile, ConversionsOfWholeTexts) {
    EXPECT_EQ(platform::toTextModeBytes("a\nb\r\n"), "a\r\nb\r\r\n");
    EXPECT_EQ(platform::fromTextModeBytes("a\r\nb\r\r\nc\r"), "a\nb\r\nc\r");
    EXPECT_EQ(platform::fromTextModeBytes(platform::toTextModeBytes("x\ny\n")), "x\ny\n");
}

TEST(TextModeFile, MissingFileAndBadMode) {
    TempFolder dir;
    EXPECT_EQ(platform::openTextModeFile(dir.file("missing"), "r"), nullptr);
    // An empty mode or an empty path yields a null stream.
    EXPECT_EQ(platform::openTextModeFile(dir.file("x"), ""), nullptr);
    EXPECT_EQ(platform::openTextModeFile("", "w"), nullptr);
}

}  // namespace
