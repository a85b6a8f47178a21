#include "platform/base/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/platform/recorder.h"
#include "tests/support/sleeping_tool.h"

using namespace platformtest;

namespace {

TEST(Process, ArgumentsArriveLiterallyInTheGivenFolder) {
    TempFolder tmp;
    makeFolder(tmp / "EXE");
    makeFolder(tmp / "work dir");
    std::string exe = installRecorder(tmp / "EXE", "Tool.exe");
    RecorderSession session(tmp / "log");
    const std::vector<std::string> args = {
        "plain", "two words", "quote\"inside", "\"quoted\"", "100%", "%PATH%", "$HOME", "$(touch pwned)",
        "`touch pwned`", "line\nfeed", "a;touch pwned", "a&&b", "back\\slash\\", "", "*.txt",
    };
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::StartOptions opt;
    opt.workingFolder = tmp / "work dir";
    EXPECT_EQ(platform::RunProgram(argv, opt), 0);
    auto runs = session.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].workingFolder, tmp / "work dir");
    EXPECT_EQ(runs[0].argv, argv);
    EXPECT_FALSE(fileExists(tmp / "work dir/pwned"));
}

TEST(Process, ExitStatusAndFailuresToStart) {
    TempFolder tmp;
    std::string exe = installRecorder(tmp.path(), "Tool");
    writeFile(tmp / "notexec", "#!/bin/sh\n");
    {
        RecorderSession session(tmp / "log", 7);
        platform::ProcessHandle h = platform::StartProgram({exe});
        ASSERT_TRUE(h.started());
        EXPECT_GT(h.pid(), 0);
        EXPECT_EQ(h.wait(), 7);
        EXPECT_EQ(h.wait(), 7);  // waiting again gives the same status
        EXPECT_TRUE(h.hasEnded());
    }
    struct Case { std::vector<std::string> argv; const char* why; };
    const Case cases[] = {
        {{}, "empty vector"},
        {{tmp / "missing"}, "missing program"},
        {{tmp / "notexec"}, "not executable"},
        {{tmp.path()}, "a folder"},
        {{"sh"}, "the PATH is not searched"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::StartProgram(c.argv).started()) << c.why;
        EXPECT_EQ(platform::RunProgram(c.argv), -1) << c.why;
    }
    platform::ProcessHandle none;
    EXPECT_EQ(none.wait(), -1);
}

// What stands at a program's path: nothing at all is absent; anything else
// that is no regular file this process may run is there but cannot start.
TEST(Process, InspectProgramTellsAbsentFromThereButNotStartable) {
    TempFolder tmp;
    const std::string exe = installRecorder(tmp.path(), "Tool");
    writeFile(tmp / "notexec", "#!/bin/sh\n");
    makeFolder(tmp / "folder");
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((tmp / "nowhere").c_str(), (tmp / "dangling").c_str()), 0);
    writeFile(tmp / "file", "x");
    using platform::ProgramFile;
    const struct {
        std::string path;
        ProgramFile expected;
    } cases[] = {
        {exe, ProgramFile::Startable},
        {tmp / "missing", ProgramFile::Absent},
        {tmp / "missing/below", ProgramFile::Absent},
        {tmp / "file/below", ProgramFile::Absent},
        {"", ProgramFile::Absent},
        {tmp / "notexec", ProgramFile::NotStartable},
        {tmp / "folder", ProgramFile::NotStartable},
        {tmp / "fifo", ProgramFile::NotStartable},
        {tmp / "dangling", ProgramFile::NotStartable},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::InspectProgram(c.path), c.expected) << c.path;
    // A FIFO is never opened or waited on: a start of it fails at once.
    EXPECT_EQ(platform::RunProgram({tmp / "fifo"}), -1);
}

// Whether thread `thread` of this process is in a sleep call.
bool SleepsInASyscall(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return in >> number && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

// A program file still open for writing somewhere cannot be run ("text file
// busy"); a start waits a little for the writer to let go instead of failing.
TEST(Process, AProgramBusyBeingWrittenStartsOnceTheWriterLetsGo) {
    TempFolder tmp;
    const std::string copy = tmp / "Tool";
    {
        std::FILE* in = std::fopen("/bin/true", "rb");
        ASSERT_NE(in, nullptr);
        std::FILE* out = std::fopen(copy.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
        std::fclose(in);
        ASSERT_EQ(std::fclose(out), 0);
        ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    }
    const int writer = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // The writer lets go once the start was refused and waits to try again
    // (this thread sleeps inside the start), not after a guessed time: a
    // start that came only after the writer let go would test nothing.
    const pid_t starter = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> returned{false};
    bool refusedFirst = false;
    std::thread letGo([&] {
        refusedFirst = testsupport::PollUntil([&] { return returned || SleepsInASyscall(starter); }) && !returned;
        ::close(writer);
    });
    platform::ProcessHandle h = platform::StartProgram({copy});
    returned = true;
    letGo.join();
    EXPECT_TRUE(refusedFirst) << "the start did not wait while the program file was open for writing";
    ASSERT_TRUE(h.started());
    EXPECT_EQ(h.wait(), 0);
}

TEST(Process, RelativeProgramIsTakenFromTheWorkingFolder) {
    TempFolder tmp;
    installRecorder(tmp.path(), "Tool.exe");
    RecorderSession session(tmp / "log");
    platform::StartOptions opt;
    opt.workingFolder = tmp.path();
    EXPECT_EQ(platform::RunProgram({"Tool.exe", "x"}, opt), 0);
    ASSERT_EQ(session.runs().size(), 1u);
    EXPECT_EQ(session.runs()[0].argv[1], "x");
}

TEST(Process, CopyOfThisProgramGetsItsWordsAndIsWaitedFor) {
    TempFolder tmp;
    RecorderSession session(tmp / "log", 3);
    const std::vector<std::string> words = {"-RS", "-PATH", "/data/run with blank/"};
    EXPECT_EQ(platform::RunCopyOfThisProgram(words), 3);
    auto runs = session.runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].argv.size(), 4u);
    EXPECT_EQ(runs[0].argv[0], platform::ThisProgramPath());
    EXPECT_EQ(std::vector<std::string>(runs[0].argv.begin() + 1, runs[0].argv.end()), words);
}

TEST(ProcessDeathTest, EndProcessFlushesFilesAndExitsWithTheStatus) {
    TempFolder tmp;
    const std::string path = tmp / "out.txt";
    const std::string hookPath = tmp / "hook.txt";
    EXPECT_EXIT(
        {
            std::FILE* f = std::fopen(path.c_str(), "w");
            std::fputs("buffered line\n", f);  // never closed: EndProcess flushes it
            platform::RegisterFlushBeforeExit([&] { writeFile(hookPath, "flushed"); });
            platform::EndProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile(path), "buffered line\n");
    EXPECT_EQ(readFile(hookPath), "flushed");
}

// Batch runs end from their worker thread while the user-interface thread waits.
TEST(ProcessDeathTest, EndProcessFromAWorkerThread) {
    EXPECT_EXIT(
        {
            std::thread worker([] {
                std::fputs("refused\n", stderr);
                platform::EndProcess(2);
            });
            worker.join();
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        ::testing::ExitedWithCode(2), "refused");
}

TEST(Process, EndProcessHandlerTakesTheStatusInTests) {
    int seen = -1;
    auto old = platform::SetEndProcessHandler([&](int s) { seen = s; });
    platform::EndProcess(5);
    platform::SetEndProcessHandler(old);
    EXPECT_EQ(seen, 5);
}

}  // namespace
