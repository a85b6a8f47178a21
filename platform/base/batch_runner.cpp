#include "platform/base/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <iostream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/base/stop_request.h"
#include "platform/base/whole_read.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A double quote closes a quoted word only when a blank, a line end or the
// end of the text follows it; any other double quote is part of the word.
bool closesQuote(std::string_view s, size_t i) {
    return i + 1 >= s.size() || isBlank(s[i + 1]) || s[i + 1] == '\n';
}

struct LogicalLine {
    int number = 0;        // 1-based number of the physical line it starts on
    std::string text;      // may hold line feeds inside quoted words
};

// Cuts the text into lines; a line feed inside a quoted word belongs to the word.
std::vector<LogicalLine> splitLines(std::string_view text) {
    std::vector<LogicalLine> lines;
    LogicalLine cur;
    int physical = 1;
    cur.number = 1;
    bool inQuote = false;
    bool wordStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuote) {
            cur.text += c;
            if (c == '\n') ++physical;
            if (c == '"' && closesQuote(text, i)) {
                inQuote = false;
                wordStart = false;
            }
            continue;
        }
        if (c == '\n') {
            lines.push_back(std::move(cur));
            cur = LogicalLine{};
            cur.number = ++physical;
            wordStart = true;
            continue;
        }
        cur.text += c;
        if (isBlank(c)) {
            wordStart = true;
        } else {
            if (c == '"' && wordStart) inQuote = true;
            wordStart = false;
        }
    }
    if (!cur.text.empty()) lines.push_back(std::move(cur));
    return lines;
}

struct Word {
    std::string text;
    bool quoted = false;
};

// Splits one line into words; false when a quote is left open.
bool splitWords(std::string_view s, std::vector<Word>& words) {
    size_t i = 0;
    while (true) {
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i >= s.size()) return true;
        Word w;
        if (s[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            for (; i < s.size(); ++i) {
                if (s[i] == '"' && closesQuote(s, i)) {
                    closed = true;
                    ++i;
                    break;
                }
                w.text += s[i];
            }
            if (!closed) return false;
        } else {
            while (i < s.size() && !isBlank(s[i])) w.text += s[i++];
        }
        words.push_back(std::move(w));
    }
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool isDirectory(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies `from` over `to` whole or not at all (copyWholeFile): the target
// is replaced only when the source was read whole as it was opened, and a
// stop ends the copy leaving nothing. "" when copied; otherwise why not, for
// a source not read whole in the words of every such reading, for a copy
// that could not be put in place its reason, else "".
bool copyWhole(const std::string& from, const std::string& to, std::string& loss) {
    const WholeCopyEnd ended = copyWholeFile(from, to, true, &StopFlag());
    if (ended.written) return true;
    if (ended.opened && !ended.stopped && ended.read != ReadEnd::Whole) {
        loss = readLossText("file", from, ended.read, ended.readError);
    } else if (!ended.stopped && !ended.writeFailure.empty()) {
        loss = ended.writeFailure;
        if (!ended.lossWords.empty()) loss += "; " + ended.lossWords;
    }
    return false;
}

// Regular files of the folder whose names match the pattern: an exact name
// without wildcards (or a literal one), a case-blind match with them (as the
// pages' "*.txt" means).
std::vector<std::string> matchFiles(const std::string& folder, const std::string& pattern, bool literal = false) {
    std::vector<std::string> names;
    if (literal || !hasWildcard(pattern)) {
        if (isRegularFile(folder + "/" + pattern)) names.push_back(pattern);
        return names;
    }
    DIR* d = opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
        if (isRegularFile(folder + "/" + name)) names.push_back(name);
    }
    closedir(d);
    return names;
}

// A file as a copy target or a program line names it: one absolute path,
// without "." and ".." steps or doubled separators, and the device and inode
// of the file where it exists. Two spellings of one file ("Tool.exe",
// "./Tool.exe", an absolute path, a path through a linked folder or a hard
// link) are the same file by one or the other.
struct FileIdentity {
    std::string path;
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
};

std::string normalisedPath(const std::string& absolute) {
    std::vector<std::string_view> steps;
    std::string_view rest(absolute);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            if (!steps.empty()) steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    std::string path;
    for (const std::string_view step : steps) (path += '/') += step;
    return path.empty() ? std::string("/") : path;
}

FileIdentity identify(const std::string& absolute) {
    FileIdentity id;
    id.path = normalisedPath(absolute);
    struct stat st {};
    if (::stat(absolute.c_str(), &st) == 0) {
        id.present = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.path == b.path || (a.present && b.present && a.device == b.device && a.inode == b.inode);
}

class Runner {
public:
    Runner(const BatchOptions& options, std::string source) : options_(options), source_(std::move(source)) {
        folder_ = options.workingFolder;
        if (folder_.empty()) {
            char buf[4096];
            if (getcwd(buf, sizeof buf)) folder_ = buf;
        }
    }

    BatchResult run(std::string_view text) {
        for (const LogicalLine& line : splitLines(text)) {
            // A run being stopped runs no more lines; the batch did not finish.
            if (StopRequested()) {
                stopped_ = true;
                break;
            }
            if (!runLine(line)) break;
        }
        if (stopped_ && !exitGiven_ && firstFailedStatus_ == 0) result_.status = 1;
        else if (!exitGiven_ && !result_.problems.empty()) result_.status = 1;
        else if (!exitGiven_) result_.status = firstFailedStatus_;
        return std::move(result_);
    }

private:
    void problem(const LogicalLine& line, const std::string& what) {
        std::string text = "line " + std::to_string(line.number) + ": " + what;
        if (options_.reportToStandardError) {
            std::fprintf(stderr, "batch %s, %s: %s\n", source_.c_str(), text.c_str(), trimBlanks(line.text).c_str());
        }
        result_.problems.push_back(std::move(text));
    }

    std::string resolve(const std::string& p) const {
        if (!p.empty() && p[0] == '/') return p;
        return folder_ + "/" + p;
    }

    // Returns false when the batch ends here.
    bool runLine(const LogicalLine& line) {
        // No path or program argument can hold a NUL byte: a line with one
        // was never written to be run, and neither is the rest of its batch.
        if (line.text.find('\0') != std::string::npos) {
            problem(line, "a NUL byte, which no path or argument can hold; the batch stops here");
            return false;
        }
        std::string trimmed = trimBlanks(line.text);
        if (trimmed.empty()) return true;
        if (trimmed.size() == 2 && trimmed[1] == ':' &&
            ((trimmed[0] >= 'A' && trimmed[0] <= 'Z') || (trimmed[0] >= 'a' && trimmed[0] <= 'z'))) {
            return true;  // drive line: there are no drives here
        }
        std::vector<Word> words;
        if (!splitWords(trimmed, words)) {
            problem(line, "unclosed quote; line not run");
            return true;
        }
        // Shell syntax outside quotes is not understood, so it is never run.
        for (const Word& w : words) {
            if (!w.quoted && w.text.find_first_of("|<>&") != std::string::npos) {
                problem(line, "redirection, pipe or command chain; line not run");
                return true;
            }
        }
        const std::string command = words[0].quoted ? std::string() : lower(words[0].text);
        if (command == "cd" || command == "chdir") return changeFolder(line, trimmed), true;
        if (command == "exit") return exitBatch(line, words);
        if (command == "copy" || command == "move") return copyOrMove(line, words, command == "move"), true;
        if (command == "del") return deleteFiles(line, words), true;
        static const char* const kNotUnderstood[] = {
            "echo", "set", "if", "for", "call", "start", "goto", "rem", "pause", "type", "ren", "rename",
            "md", "mkdir", "rd", "rmdir", "pushd", "popd", "cls", "title", "setlocal", "endlocal",
            "shift", "erase", "xcopy", "cmd", "color", "prompt", "path", "assoc", "ftype", "verify", "vol",
        };
        for (const char* k : kNotUnderstood) {
            if (command == k) {
                problem(line, "command not understood; line not run");
                return true;
            }
        }
        if (!words[0].quoted && (command[0] == '@' || command[0] == ':' || command.find('%') == 0)) {
            problem(line, "command not understood; line not run");
            return true;
        }
        runProgram(line, words);
        return true;
    }

    void changeFolder(const LogicalLine& line, const std::string& trimmed) {
        // cd takes the rest of the line as the folder, blanks included; a
        // quoted folder is unquoted.
        size_t i = 2;
        if (lower(trimmed.substr(0, 5)) == "chdir") i = 5;
        std::string rest = trimBlanks(std::string_view(trimmed).substr(i));
        std::string target = rest;
        if (!rest.empty() && rest[0] == '"') {
            std::vector<Word> words;
            if (!splitWords(rest, words) || words.size() != 1) {
                problem(line, "cd: bad folder; line not run");
                cdFailed_ = true;
                return;
            }
            target = words[0].text;
        }
        if (target.empty()) {
            problem(line, "cd without a folder");
            cdFailed_ = true;
            return;
        }
        std::string full = resolve(target);
        if (!isDirectory(full)) {
            problem(line, "cd: no such folder: " + full);
            cdFailed_ = true;
            return;
        }
        folder_ = full;
        cdFailed_ = false;
    }

    bool exitBatch(const LogicalLine& line, const std::vector<Word>& words) {
        if (words.size() >= 2) {
            char* end = nullptr;
            long n = std::strtol(words[1].text.c_str(), &end, 10);
            if (end && *end == '\0' && !words[1].text.empty()) {
                result_.status = static_cast<int>(n);
                exitGiven_ = true;
            } else {
                problem(line, "exit: not a number");
            }
        }
        return false;
    }

    void copyOrMove(const LogicalLine& line, const std::vector<Word>& words, bool move) {
        const char* name = move ? "move" : "copy";
        // "copy <from>" copies into the current folder, as the command does.
        if (words.size() != 3 && !(words.size() == 2 && !move)) {
            problem(line, std::string(name) + ": needs a source and a target; line not run");
            return;
        }
        // After a failed cd the current folder is not the one the batch
        // meant: a copy would take or leave its files in the wrong place.
        if (cdFailed_) {
            problem(line, std::string(name) + " after a failed cd; line not run");
            return;
        }
        const std::string& from = words[1].text;
        const std::string target = words.size() == 3 ? resolve(words[2].text) : folder_;
        std::vector<std::string> sources;  // full paths
        // A quoted path is the one file it names, "*" and "?" included.
        if (!words[1].quoted && hasWildcard(from)) {
            // A copy may take its files from another folder ("copy ../../REF/*.rf");
            // the wildcards stay in the file name.
            const std::size_t slash = from.find_last_of('/');
            const std::string fromFolder = slash == std::string::npos ? folder_
                                           : slash == 0          ? std::string("/")
                                                                 : resolve(from.substr(0, slash));
            const std::string pattern = slash == std::string::npos ? from : from.substr(slash + 1);
            if ((slash != std::string::npos && move) || hasWildcard(from.substr(0, slash + 1))) {
                problem(line, std::string(name) + ": wildcards only for files of the current folder; line not run");
                return;
            }
            for (const std::string& n : matchFiles(fromFolder, pattern)) sources.push_back(fromFolder + "/" + n);
            // A copy that finds no file has failed, as the command says
            // "cannot find the file": what comes after it would miss them. A
            // move of nothing has nothing to do (the pages move what their
            // tools may or may not have made).
            if (sources.empty() && move) return;
            if (sources.empty()) {
                problem(line, std::string(name) + ": no file matches " +
                                  (fromFolder == "/" ? std::string() : fromFolder) + "/" + pattern);
                return;
            }
        } else {
            std::string src = resolve(from);
            if (!isRegularFile(src)) {
                problem(line, std::string(name) + ": no such file: " + src);
                copyNotMade(target, src);
                return;
            }
            sources.push_back(src);
        }
        const bool intoFolder = isDirectory(target);
        if (!intoFolder && sources.size() > 1) {
            problem(line, std::string(name) + ": several files need a target folder: " + target);
            return;
        }
        for (const std::string& src : sources) {
            std::string dst = intoFolder ? target + "/" + src.substr(src.find_last_of('/') + 1) : target;
            if (dst == src) continue;
            const FileIdentity before = identify(dst);
            bool ok;
            std::string loss;
            if (move) {
                ok = std::rename(src.c_str(), dst.c_str()) == 0;
                if (!ok && errno == EXDEV) ok = copyWhole(src, dst, loss) && std::remove(src.c_str()) == 0;
            } else {
                ok = copyWhole(src, dst, loss);
            }
            // This line decides anew what its target holds: what stands there
            // now, by any spelling, is what a later line would start.
            const FileIdentity after = identify(dst);
            forgetFailedCopy(before);
            forgetFailedCopy(after);
            if (!ok) {
                problem(line, std::string(name) + " failed: " + src + " to " + dst + (loss.empty() ? "" : ": " + loss));
                failedCopies_.push_back(after);
            }
        }
    }

    // A copy or move that failed before it began (its source is not there):
    // its target keeps an earlier file, or none, and a later line that
    // starts it would run what the batch did not mean.
    void copyNotMade(const std::string& target, const std::string& source) {
        const std::string dst = isDirectory(target) ? target + "/" + source.substr(source.find_last_of('/') + 1) : target;
        const FileIdentity id = identify(dst);
        forgetFailedCopy(id);
        failedCopies_.push_back(id);
    }

    void forgetFailedCopy(const FileIdentity& file) {
        failedCopies_.erase(std::remove_if(failedCopies_.begin(), failedCopies_.end(),
                                           [&file](const FileIdentity& failed) { return sameFile(failed, file); }),
                            failedCopies_.end());
    }

    // The failed copy whose target is `file`, or none.
    const FileIdentity* failedCopyOf(const FileIdentity& file) const {
        const auto found = std::find_if(failedCopies_.begin(), failedCopies_.end(),
                                        [&file](const FileIdentity& failed) { return sameFile(failed, file); });
        return found == failedCopies_.end() ? nullptr : &*found;
    }

    void deleteFiles(const LogicalLine& line, const std::vector<Word>& words) {
        if (words.size() < 2) {
            problem(line, "del without a file");
            return;
        }
        if (cdFailed_) {
            problem(line, "del after a failed cd; line not run");
            return;
        }
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i].text;
            const bool literal = words[i].quoted;  // a quoted path is the one file it names
            // The switches the pages write ("/s", "/q"): files are deleted
            // without asking anyway, and only those of the folder named.
            if (!literal && isDelSwitch(word)) continue;
            // A path names its folder; wildcards only in the file name.
            const std::size_t slash = word.find_last_of('/');
            const std::string pattern = slash == std::string::npos ? word : word.substr(slash + 1);
            if (pattern.empty() || pattern == "." || pattern == ".." ||
                (!literal && slash != std::string::npos && hasWildcard(word.substr(0, slash)))) {
                problem(line, "del: not a file: " + word);
                continue;
            }
            const std::string from = slash == std::string::npos ? folder_
                                     : slash == 0               ? std::string("/")
                                                                : resolve(word.substr(0, slash));
            for (const std::string& n : matchFiles(from, pattern, literal)) {
                std::string full = (from == "/" ? std::string() : from) + "/" + n;
                if (std::remove(full.c_str()) != 0) problem(line, "del failed: " + full);
            }
        }
    }

    // "/s", "/q", "/f", "/p" and their capitals, as del takes them.
    static bool isDelSwitch(const std::string& word) {
        return word.size() == 2 && word[0] == '/' && std::strchr("sSqQfFpP", word[1]) != nullptr;
    }

    void runProgram(const LogicalLine& line, const std::vector<Word>& words) {
        // The program would run in the wrong folder, with what the batch
        // meant for another.
        if (cdFailed_) {
            problem(line, "program after a failed cd; line not run");
            return;
        }
        std::vector<std::string> argv;
        argv.reserve(words.size());
        argv.push_back(resolve(words[0].text));
        const FileIdentity program = identify(argv[0]);
        if (const FileIdentity* failed = failedCopyOf(program); failed != nullptr) {
            // Named as the line names it; the copy's target too when the line spells it otherwise.
            problem(line, "program " + program.path + " not started: its copy" +
                              (failed->path == program.path ? std::string() : " to " + failed->path) + " failed");
            return;
        }
        for (size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].text);
        StartOptions start;
        start.workingFolder = folder_;
        ProcessHandle h = StartProgram(argv, start);
        if (!h.started()) {
            problem(line, "cannot start program: " + argv[0]);
            return;
        }
        const int status = h.wait();
        if (firstFailedStatus_ == 0) firstFailedStatus_ = status;
    }

    const BatchOptions& options_;
    std::string source_;
    std::string folder_;
    bool cdFailed_ = false;
    std::vector<FileIdentity> failedCopies_;  // targets of copies that failed in this batch
    bool exitGiven_ = false;
    bool stopped_ = false;
    int firstFailedStatus_ = 0;
    BatchResult result_;
};

// Reads a batch file whole (CR LF line ends become LF): "" when it was read
// whole, otherwise why not (`opened` tells whether it could be opened at
// all). No line of a file not read whole is run.
std::string readTextFile(const std::string& path, std::string& text, bool& opened) {
    const WholeText raw = readWholeText(path);
    opened = raw.opened;
    if (!raw.opened) return "cannot read batch file " + path;
    if (raw.end != ReadEnd::Whole) return readLossText("batch file", path, raw.end, raw.error) + "; no line of it was run";
    text.clear();
    text.reserve(raw.bytes.size());
    for (size_t i = 0; i < raw.bytes.size(); ++i) {
        if (raw.bytes[i] == '\r' && i + 1 < raw.bytes.size() && raw.bytes[i + 1] == '\n') continue;
        text += raw.bytes[i];
    }
    return "";
}

class BatchRun final : public ProcessHandle::State {
public:
    BatchRun(std::string path, std::string text, BatchOptions options) {
        // Its lines start their programs for the run that started the batch file.
        thread_ = std::thread([this, path = std::move(path), text = std::move(text), options = std::move(options),
                               run = RunOfThisThread()] {
            const WorkForRun forRun(run);
            // What leaves the run (memory that ran out) is the batch's
            // failure, told like a line that could not run, never an abort.
            try {
                status_ = Runner(options, path).run(text).status;
            } catch (const std::exception& e) {
                if (options.reportToStandardError) std::fprintf(stderr, "%s: cannot run on: %s\n", path.c_str(), e.what());
                status_ = -1;
            }
            ended_.store(true);
        });
    }
    ~BatchRun() override {
        if (thread_.joinable()) thread_.join();
    }
    int wait() override {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
        return status_;
    }
    bool hasEnded() override { return ended_.load(); }

private:
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    int status_ = -1;
};

}  // namespace

BatchResult RunBatchText(std::string_view text, const BatchOptions& options) {
    return Runner(options, "(text)").run(text);
}

BatchResult RunBatchFile(const std::string& path, const BatchOptions& options) {
    std::string text;
    bool opened = false;
    if (const std::string unread = readTextFile(path, text, opened); !unread.empty()) {
        BatchResult r;
        r.status = -1;
        r.problems.push_back(unread);
        if (options.reportToStandardError) std::fprintf(stderr, "%s\n", unread.c_str());
        return r;
    }
    return Runner(options, path).run(text);
}

ProcessHandle StartBatchFile(const std::string& path, const BatchOptions& options) {
    std::string text;
    bool opened = false;
    if (const std::string unread = readTextFile(path, text, opened); !unread.empty()) {
        // One that could not be opened is told by the page, which knows what it is.
        if (opened && options.reportToStandardError) std::fprintf(stderr, "%s\n", unread.c_str());
        return {};
    }
    return ProcessHandle(std::make_shared<BatchRun>(path, std::move(text), options));
}

}  // namespace platform
