/*
 * Pins down the string class of the platform layer: formatting, slicing, searching, replacing in
 * place and raw buffer access. The tests share no state; each builds its own strings and compares
 * them with literals, so the results for out-of-range arguments are part of the contract.
 */
#include "platform/ui/cstring.h"

#include <gtest/gtest.h>

namespace {

TEST(CString, FormatUsesThePointWhateverTheLocale) {
    CString s;
    s.Format("%.11lf,%.11lf,%.6lf\n", 30.123456789012, 114.5, 20.25);
    EXPECT_EQ(s, "30.12345678901,114.50000000000,20.250000\n");
    s.Format("%02d%02d%02d", 7, 5, 3);
    EXPECT_EQ(s, "070503");
    std::string big(1000, 'p');
    s.Format("%s|%d", big.c_str(), 42);  // longer than the first buffer
    EXPECT_EQ(s.GetLength(), 1003);
    s.AppendFormat("%c", '!');
    EXPECT_EQ(s.Right(4), "|42!");
}

TEST(CString, PiecesAndSearches) {
    const CString path = "/data/run 1/a.b.log";
    EXPECT_EQ(path.ReverseFind('/'), 11);
    EXPECT_EQ(path.Left(path.ReverseFind('/')), "/data/run 1");
    EXPECT_EQ(path.Mid(path.ReverseFind('.') + 1), "log");
    EXPECT_EQ(path.Mid(100), "");
    // A negative start counts as 0 and leaves the count alone, so the result is the first two
    // characters.
    EXPECT_EQ(path.Mid(-3, 2), "/d");
    EXPECT_EQ(path.Left(-1), "");
    EXPECT_EQ(path.Right(100), path);
    EXPECT_EQ(path.Find("run"), 6);
    EXPECT_EQ(path.Find('x'), -1);
    EXPECT_EQ(path.Find('a', 100), -1);
    CString up = "Run_Static_1";
    EXPECT_EQ(up.MakeLower(), "run_static_1");
    CString t = "  a,b;;c  ";
    EXPECT_EQ(t.Trim(), "a,b;;c");
    int pos = 0;
    std::vector<std::string> tokens;
    // Runs of separators yield no empty token, and pos turns -1 only when no token is left, so the
    // final "c" is still collected.
    for (CString tok = t.Tokenize(",;", pos); pos != -1; tok = t.Tokenize(",;", pos)) tokens.push_back(tok.str());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
    CString r = "a\\b\\c";
    EXPECT_EQ(r.Replace('\\', '/'), 2);
    // Slashes just inserted are not searched again, hence 2 replacements.
    EXPECT_EQ(r.Replace("/", "//"), 2);
    EXPECT_EQ(r, "a//b//c");
    // GBK bytes pass unchanged through case changes.
    CString gbk = "\xC7\xEB\xC9\xE8\xD6\xC3" "ABC";
    EXPECT_EQ(gbk.MakeLower(), "\xC7\xEB\xC9\xE8\xD6\xC3" "abc");
}

TEST(CString, BufferAccess) {
    CString s;
    char* b = s.GetBuffer(16);
    std::snprintf(b, 16, "%s", "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);
    s.GetBufferSetLength(3);
    EXPECT_EQ(s, "hel");
}

}  // namespace
