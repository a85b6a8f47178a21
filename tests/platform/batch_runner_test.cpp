#include "platform/base/batch_runner.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>

#include "tests/platform/recorder.h"

using namespace platformtest;

namespace {

// Batch files reach the disk as the pages write them: text mode, so every
// line feed becomes CR LF.
std::string textMode(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

std::set<std::string> folderNames(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

class BatchRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeFolder(tmp / "EXE");
        tool = installRecorder(tmp / "EXE", "Zembrik.exe");
    }
    platform::BatchResult runFile(const std::string& text, const std::string& startFolder = {}) {
        const std::string bat = tmp / "run.bat";
        writeFile(bat, textMode(text));
        platform::BatchOptions opt;
        opt.workingFolder = startFolder.empty() ? tmp.path() : startFolder;
        opt.reportToStandardError = false;
        return platform::RunBatchFile(bat, opt);
    }
    TempFolder tmp;
    std::string tool;
};

TEST_F(BatchRunnerTest, PlotBatchShapeStartsTheToolInTheFolder) {
    makeFolder(tmp / "out");
    RecorderSession session(tmp / "log");
    auto r = runFile("C:\ncd \"" + tmp / "out" + "\"\n\"" + tool + "\"  \"" + tmp / "out" +
                     "\" JPG  realvalue.txt 0 0 1\nexit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.problems.empty());
    auto runs = session.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].workingFolder, tmp / "out");
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{tool, tmp / "out", "JPG", "realvalue.txt", "0", "0", "1"}));
}

TEST_F(BatchRunnerTest, LineShapes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> expectedArgs;  // after argv[0]
        std::string expectedFolder;                          // relative to tmp
        bool problem;
    };
    const std::string exe = tmp / "EXE";
    const Case cases[] = {
        {"unquoted cd with blanks, program from the current folder",
         "cd " + exe + "\nZembrik.exe a \"b c\"\nexit\n", {{"a", "b c"}}, "EXE", false},
        {"relative cd", "cd EXE\nZembrik.exe\n", {{}}, "EXE", false},
        {"upper-case commands and drive line", "D:\nCD \"" + exe + "\"\nZembrik.exe X\nEXIT\n", {{"X"}}, "EXE", false},
        {"empty lines and a Heading-style line without its own end",
         "\n\ncd \"" + exe + "\"\nZembrik.exe static yes \"p q\" \"r\"   0  1  \n", {{"static", "yes", "p q", "r", "0", "1"}},
         "EXE", false},
        {"nothing after exit runs", "cd EXE\nexit\nZembrik.exe late\n", {}, "", false},
        {"program by path", "\"" + tool + "\" one\n", {{"one"}}, "", false},
        {"redirection is not run", "cd EXE\nZembrik.exe a > out.txt\n", {}, "", true},
        {"pipe is not run", "cd EXE\nZembrik.exe a | Zembrik.exe b\n", {}, "", true},
        {"command chain is not run", "cd EXE\nZembrik.exe a && Zembrik.exe b\n", {}, "", true},
        {"echo is not run", "echo hello\n", {}, "", true},
        {"set is not run", "set X=1\n", {}, "", true},
        {"unclosed quote is not run", "cd EXE\nZembrik.exe \"open\n", {}, "", true},
        {"missing program", "cd EXE\nNoSuch.exe a\n", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = tmp / "log";
        std::remove(log.c_str());
        RecorderSession session(log);
        auto r = runFile(c.text);
        EXPECT_EQ(!r.problems.empty(), c.problem);
        auto runs = session.runs();
        ASSERT_EQ(runs.size(), c.expectedArgs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(std::vector<std::string>(runs[i].argv.begin() + 1, runs[i].argv.end()), c.expectedArgs[i]);
            EXPECT_EQ(runs[i].workingFolder, c.expectedFolder.empty() ? tmp.path() : tmp / c.expectedFolder);
        }
        EXPECT_FALSE(fileExists(tmp / "EXE/out.txt"));
    }
}

TEST_F(BatchRunnerTest, HostilePathsArriveLiterallyAndRunNothingElse) {
    const std::string names[] = {
        "with blank", "quote\"in", "100% %PATH% %%x", "$HOME $(touch pwned)", "`touch pwned`", "line\nfeed",
        "semi;touch pwned", "amp & pipe | gt >", "end\"",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempFolder t;
        makeFolder(t / "EXE");
        const std::string exe = installRecorder(t / "EXE", "Tool.exe");
        const std::string folder = t / name;
        makeFolder(folder);
        writeFile(folder + "/keep.txt", "x");
        RecorderSession session(t / "log");
        // The shape the pages write: drive, quoted cd, quoted tool and folder.
        const std::string text = "C:\ncd \"" + folder + "\"\n\"" + exe + "\"  \"" + folder + "/realvalue.txt\" " +
                                 "JPG\ncd \"" + folder + "\"\ndel *.fig\nexit\n";
        writeFile(t / "run.bat", textMode(text));
        platform::BatchOptions opt;
        opt.workingFolder = t.path();
        opt.reportToStandardError = false;
        auto r = platform::RunBatchFile(t / "run.bat", opt);
        EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0]);
        auto runs = session.runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].workingFolder, folder);
        EXPECT_EQ(runs[0].argv, (std::vector<std::string>{exe, folder + "/realvalue.txt", "JPG"}));
        EXPECT_EQ(folderNames(folder), std::set<std::string>{"keep.txt"});
        EXPECT_EQ(folderNames(t.path()), (std::set<std::string>{"EXE", "log", "run.bat", name}));
    }
}

// A NUL byte cannot be part of a path or an argument: a line holding one was
// never meant to run, and the batch ends there, whatever its shape.
TEST_F(BatchRunnerTest, ALineWithANulByteEndsTheBatch) {
    writeFile(tmp / "a.txt", "1");
    const std::string marked[] = {"\"" + tool + "\" " + std::string(1, '\0') + "x",
                                  "cd " + std::string(1, '\0') + "\"" + tmp.path() + "\""};
    for (int i = 0; i < 2; ++i) {
        RecorderSession session(tmp / ("log" + std::to_string(i)));
        auto r = runFile("\"" + tool + "\" first\n" + marked[i] + "\n\"" + tool + "\" after\ndel a.txt\nexit 0\n");
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].find("line 2: a NUL byte"), std::string::npos) << r.problems[0];
        const auto runs = session.runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].argv, (std::vector<std::string>{tool, "first"}));
        EXPECT_TRUE(fileExists(tmp / "a.txt"));
    }
}

// After a failed cd the current folder is not the one the batch meant: no
// del, move, copy or program runs there until a cd works.
TEST_F(BatchRunnerTest, NothingRunsAfterAFailedCd) {
    writeFile(tmp / "a.txt", "1");
    writeFile(tmp / "b.fig", "2");
    makeFolder(tmp / "FIG");
    RecorderSession session(tmp / "log");
    auto r = runFile("cd \"" + tmp / "missing" + "\"\ndel *.txt\nmove *.fig FIG\ncopy a.txt c.txt\n\"" + tool +
                     "\" \"" + tmp / "missing" + "\"\nEXE/Zembrik.exe x\nexit\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.problems.size(), 6u);  // the cd, the del, the move, the copy and both programs
    EXPECT_NE(r.problems[4].find("program after a failed cd"), std::string::npos) << r.problems[4];
    EXPECT_TRUE(session.runs().empty());
    EXPECT_TRUE(fileExists(tmp / "a.txt"));
    EXPECT_TRUE(fileExists(tmp / "b.fig"));
    EXPECT_FALSE(fileExists(tmp / "c.txt"));
    // A later cd that works lets them run again.
    auto r2 = runFile("cd nowhere\ncd \"" + tmp.path() + "\"\ndel *.txt\nEXE/Zembrik.exe x\n");
    EXPECT_FALSE(fileExists(tmp / "a.txt"));
    EXPECT_EQ(r2.problems.size(), 1u);
    EXPECT_EQ(session.runs().size(), 1u);
}

TEST_F(BatchRunnerTest, CopyMoveAndDelOfTheCurrentFolder) {
    makeFolder(tmp / "run");
    makeFolder(tmp / "run/FIG");
    makeFolder(tmp / "run/sub");
    writeFile(tmp / "run/x.txt", "x");
    writeFile(tmp / "run/Y.TXT", "y");
    writeFile(tmp / "run/sub/z.txt", "z");
    writeFile(tmp / "run/p1.fig", "1");
    writeFile(tmp / "run/p2.fig", "2");
    writeFile(tmp / "run/log.log", "LOG");
    writeFile(tmp / "outside.txt", "o");
    auto r = runFile("cd \"" + tmp / "run" + "\"\n"
                     "copy log.log log_copy.log\n"
                     "move *.fig FIG\n"
                     "del *.txt\n"
                     "exit\n");
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(readFile(tmp / "run/log_copy.log"), "LOG");
    EXPECT_EQ(folderNames(tmp / "run/FIG"), (std::set<std::string>{"p1.fig", "p2.fig"}));
    EXPECT_EQ(folderNames(tmp / "run"), (std::set<std::string>{"FIG", "sub", "log.log", "log_copy.log"}));
    EXPECT_TRUE(fileExists(tmp / "run/sub/z.txt"));
    EXPECT_TRUE(fileExists(tmp / "outside.txt"));
}

// The clean-up batch files name files of other folders ("del "<job>/JPG/x.txt"",
// quoted when the path holds a blank) and give del its switches ("/s /q").
TEST_F(BatchRunnerTest, DelTakesAPathAndItsSwitches) {
    makeFolder(tmp / "run");
    makeFolder(tmp / "run/sub");
    makeFolder(tmp / "a b");
    makeFolder(tmp / "a b/JPG");
    writeFile(tmp / "outside.txt", "o");
    writeFile(tmp / "a b/JPG/x.txt", "x");
    writeFile(tmp / "a b/JPG/y.txt", "y");
    writeFile(tmp / "run/Trevanik.exe", "t");
    writeFile(tmp / "run/sub/Trevanik.exe", "t");
    auto r = runFile("cd \"" + tmp / "run" + "\"\n"
                     "del ../outside.txt\n"
                     "del \"" + tmp / "a b/JPG/x.txt" + "\"\n"
                     "del Trevanik.exe /s /q\n"
                     "exit\n");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_FALSE(fileExists(tmp / "outside.txt"));
    EXPECT_FALSE(fileExists(tmp / "a b/JPG/x.txt"));
    EXPECT_TRUE(fileExists(tmp / "a b/JPG/y.txt"));
    EXPECT_FALSE(fileExists(tmp / "run/Trevanik.exe"));
    EXPECT_TRUE(fileExists(tmp / "run/sub/Trevanik.exe"));
    // Wildcards stay in the file name; a path without a file name is no file.
    auto bad = runFile("cd \"" + tmp / "run" + "\"\ndel " + tmp / "a*/JPG/y.txt" + "\ndel ../\nexit\n");
    EXPECT_EQ(bad.problems.size(), 2u);
    EXPECT_TRUE(fileExists(tmp / "a b/JPG/y.txt"));
}

// A quoted path names the one file of that name: a log or folder called "*"
// or "a?c" deletes, copies or moves that file and no other.
TEST_F(BatchRunnerTest, AQuotedPathWithWildcardsIsTheOneFileItNames) {
    makeFolder(tmp / "run");
    makeFolder(tmp / "run/x*");
    for (const char* name : {"*", "a?c", "abc", "keep.txt", "x*/half.txt", "x1.txt"}) writeFile(tmp / (std::string("run/") + name), name);
    auto r = runFile("cd \"" + tmp / "run" + "\"\n"
                     "del \"*\"\n"
                     "del \"" + tmp / "run/a?c" + "\"\n"
                     "copy \"" + tmp / "run/x*/half.txt" + "\" \"" + tmp / "run/x*/half2.txt" + "\"\n"
                     "move \"x*/half.txt\" \"moved.txt\"\n"
                     "exit\n");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(folderNames(tmp / "run"), (std::set<std::string>{"abc", "keep.txt", "moved.txt", "x*", "x1.txt"}));
    EXPECT_EQ(folderNames(tmp / "run/x*"), (std::set<std::string>{"half2.txt"}));
    EXPECT_EQ(readFile(tmp / "run/moved.txt"), "x*/half.txt");
}

// The range plot's batch copies the reference series of another folder into
// the current one: "copy  ../../REF/*.rf" (no target).
TEST_F(BatchRunnerTest, CopyTakesFilesOfAnotherFolderIntoTheCurrentOne) {
    makeFolder(tmp / "logs");
    makeFolder(tmp / "logs/REF");
    makeFolder(tmp / "logs/RangePlotCompare10");
    makeFolder(tmp / "logs/RangePlotCompare10/a-bCompare");
    writeFile(tmp / "logs/REF/GPS-1.rf", "1");
    writeFile(tmp / "logs/REF/obsNum.RF", "2");
    writeFile(tmp / "logs/REF/GPS-1.sf", "no");
    auto r = runFile("cd \"" + tmp / "logs/RangePlotCompare10/a-bCompare" + "\"\r\n"
                     "copy  ../../REF/*.rf\r\n"
                     "move ../../REF/*.rf here\r\n"
                     "exit\r\n");
    EXPECT_EQ(r.problems.size(), 1u);  // the move: its wildcards stay in the current folder
    EXPECT_EQ(folderNames(tmp / "logs/RangePlotCompare10/a-bCompare"),
              (std::set<std::string>{"GPS-1.rf", "obsNum.RF"}));
    EXPECT_EQ(readFile(tmp / "logs/RangePlotCompare10/a-bCompare/GPS-1.rf"), "1");
    EXPECT_TRUE(fileExists(tmp / "logs/REF/GPS-1.rf"));
}

// A copy whose wildcards find no file has failed ("cannot find the file"),
// like a copy of a file that is not there: the batch's status says so and
// the line is named. A move of nothing has nothing to do.
TEST_F(BatchRunnerTest, ACopyThatFindsNoFileFails) {
    makeFolder(tmp / "logs");
    makeFolder(tmp / "logs/REF");
    makeFolder(tmp / "logs/Compare");
    makeFolder(tmp / "logs/Compare/a-b");
    writeFile(tmp / "logs/REF/GPS-1.sf", "no");
    auto r = runFile("cd \"" + tmp / "logs/Compare/a-b" + "\"\r\n"
                     "copy  ../../REF/*.rf\r\n"
                     "move *.txt ..\r\n"
                     "exit\r\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("line 2: copy: no file matches " + tmp / "logs/Compare/a-b/../../REF/*.rf"),
              std::string::npos)
        << r.problems[0];
    EXPECT_TRUE(folderNames(tmp / "logs/Compare/a-b").empty());
}

TEST_F(BatchRunnerTest, StatusOfARun) {
    struct Case { std::string text; int recorderStatus; int status; };
    const Case cases[] = {
        {"cd EXE\nZembrik.exe\n", 4, 4},           // the program's status
        {"cd EXE\nZembrik.exe\nexit 9\n", 4, 9},   // exit with a number
        {"echo x\ncd EXE\nZembrik.exe\n", 0, 1},   // a line not run
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        RecorderSession session(tmp / "log", c.recorderStatus);
        EXPECT_EQ(runFile(c.text).status, c.status) << c.text;
    }
}

// A program that ends well after one that failed does not hide the failure.
TEST_F(BatchRunnerTest, AnEarlierFailedProgramGivesTheStatus) {
    platform::BatchOptions opt;
    opt.reportToStandardError = false;
    const platform::BatchResult r = platform::RunBatchText("\"/bin/false\"\n\"/bin/true\"\n", opt);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.status, 1);
}

TEST_F(BatchRunnerTest, StartedBatchRunsAsideAndIsWaitedFor) {
    RecorderSession session(tmp / "log", 6);
    writeFile(tmp / "a.bat", textMode("cd \"" + tmp / "EXE" + "\"\nZembrik.exe first\n"));
    platform::BatchOptions opt;
    opt.reportToStandardError = false;
    platform::ProcessHandle h = platform::StartBatchFile(tmp / "a.bat", opt);
    ASSERT_TRUE(h.started());
    EXPECT_EQ(h.wait(), 6);
    EXPECT_TRUE(h.hasEnded());
    EXPECT_EQ(session.runs().size(), 1u);
    EXPECT_FALSE(platform::StartBatchFile(tmp / "missing.bat").started());
}

}  // namespace
