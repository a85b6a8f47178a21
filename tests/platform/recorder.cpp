/*
 * A static object's constructor turns the program into a recorder when the log variable is set;
 * the functions after it let a test arrange that role and read back what was logged.
 * RecorderSession sets the variables, a child that inherits them and starts through a link from
 * installRecorder appends one record, and runs() parses the log. Writer and parser share one
 * length-prefixed format, so they must change together. The variables belong to the whole process:
 * a second session overwrites those of the first, and whichever ends first removes them.
 */
#include "tests/platform/recorder.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/process.h"

namespace {

// Runs before main(): the recorder role of this program.
struct RecorderRole {
    RecorderRole() {
        const char* file = std::getenv("GW_TEST_RECORDER_FILE");
        if (!file || !*file) return;
        std::string record;
        char cwd[4096] = {};
        if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
        std::string folder = cwd;
        // The argument vector, read back from the kernel exactly as given.
        std::string cmdline;
        if (std::FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) cmdline.append(buf, n);
            std::fclose(f);
        }
        std::vector<std::string> words;
        size_t start = 0;
        for (size_t i = 0; i < cmdline.size(); ++i) {
            // A zero byte closes each argument, so an empty argument still yields an empty word
            // instead of vanishing.
            if (cmdline[i] == '\0') {
                words.push_back(cmdline.substr(start, i - start));
                start = i + 1;
            }
        }
        // The count includes the working folder: folder "/tmp" with arguments "a" and "b c" gives
        // 3, then 4 and "/tmp", 1 and "a", 3 and "b c". The lengths let an item hold newlines of
        // its own.
        record += std::to_string(words.size() + 1) + "\n";
        record += std::to_string(folder.size()) + "\n" + folder + "\n";
        for (const std::string& w : words) record += std::to_string(w.size()) + "\n" + w + "\n";
        int fd = open(file, O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (fd >= 0) {
            ssize_t ignored = write(fd, record.data(), record.size());
            (void)ignored;
            close(fd);
        }
        const char* status = std::getenv("GW_TEST_RECORDER_STATUS");
        _exit(status ? std::atoi(status) : 0);
    }
} recorderRole;

}  // namespace

namespace platformtest {

TempFolder::TempFolder() {
    const std::string base = GW_TEST_TEMP_DIR;  // inside the build folder
    ::mkdir(base.c_str(), 0755);
    std::string templ = base + "/gw_platform_XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempFolder::~TempFolder() {
    // FTW_DEPTH visits the contents before their folder, since remove() fails on a folder that is
    // not empty. FTW_PHYS keeps the walk from following links, so a recorder link goes but the
    // program it points to stays.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file reads as empty, so runs() gives no runs when no recorder has started.
    if (!f) return {};
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("cannot create " + path);
}

std::string installRecorder(const std::string& folder, const std::string& name) {
    std::string target = folder + "/" + name;
    if (symlink(platform::ThisProgramPath().c_str(), target.c_str()) != 0)
        throw std::runtime_error("cannot link " + target);
    return target;
}

RecorderSession::RecorderSession(std::string logFile, int exitStatus) : logFile_(std::move(logFile)) {
    setenv("GW_TEST_RECORDER_FILE", logFile_.c_str(), 1);
    setenv("GW_TEST_RECORDER_STATUS", std::to_string(exitStatus).c_str(), 1);
}

RecorderSession::~RecorderSession() {
    unsetenv("GW_TEST_RECORDER_FILE");
    unsetenv("GW_TEST_RECORDER_STATUS");
}

std::vector<RecordedRun> RecorderSession::runs() const {
    std::string s = readFile(logFile_);
    std::vector<RecordedRun> runs;
    size_t i = 0;
    // Reads one item at i and moves i past its length line, its bytes and the closing newline; the
    // final + 1 is that newline.
    auto readItem = [&](std::string& out) {
        size_t nl = s.find('\n', i);
        size_t len = std::stoul(s.substr(i, nl - i));
        out = s.substr(nl + 1, len);
        i = nl + 1 + len + 1;
    };
    while (i < s.size()) {
        size_t nl = s.find('\n', i);
        size_t count = std::stoul(s.substr(i, nl - i));
        i = nl + 1;
        RecordedRun r;
        readItem(r.workingFolder);
        for (size_t k = 1; k < count; ++k) {
            std::string w;
            readItem(w);
            r.argv.push_back(w);
        }
        runs.push_back(std::move(r));
    }
    return runs;
}

}  // namespace platformtest
