#include "app/shell/file_util.h"

#include <atomic>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/folder_tree.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"

namespace {

constexpr int kLineBuffer = 1024;  // a line is read as at most 1023 characters

// Reads one whole line (any length) without its line feed; false at the end.
bool readWholeLine(std::FILE* file, std::string& line) {
    line.clear();
    char piece[kLineBuffer];
    bool any = false;
    while (std::fgets(piece, sizeof piece, file)) {
        any = true;
        std::size_t length = std::strlen(piece);
        if (length > 0 && piece[length - 1] == '\n') {
            line.append(piece, length - 1);
            return true;
        }
        line.append(piece, length);
    }
    return any;
}

std::string withoutLineEnd(const char* text) {
    std::string s = text;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

void trimLeadingBlanks(std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    s.erase(0, i);
}

// How a file to be rewritten was read.
enum class TextRead {
    Whole,    // every byte, as the file was when it was opened
    Missing,  // there is no such file: nothing to rewrite
    Lost,     // it could not be opened, a read failed or it changed meanwhile
};

// The text of the file as a text-mode read gives it, read whole.
TextRead readTextWhole(const std::string& path, std::string& text) {
    const platform::WholeText read = platform::readWholeText(path);
    if (!read.opened) return read.error == ENOENT ? TextRead::Missing : TextRead::Lost;
    if (read.end != platform::ReadEnd::Whole) return TextRead::Lost;
    text = platform::fromTextModeBytes(read.bytes);
    return TextRead::Whole;
}

// What a rewrite that failed leaves, for `failure`: why, and whether the
// file is as it was.
constexpr const char* kNotReadWhole = "it could not be read whole; it is as it was";

// Puts the text, written in text mode, in place of the file by the placing
// rule (beside it under a name of its own, through a link, keeping its
// protection); false when it could not, and `failure` (when given) says why
// and what the file holds: as it was, or where its earlier text lies.
bool writeTextWhole(const std::string& path, const std::string& text, std::string* failure) {
    platform::FileWrittenWhole whole(path);
    std::FILE* out = whole.open("wb");
    bool placed = false;
    if (out) {
        const std::string bytes = platform::toTextModeBytes(text);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // A short write is found by the commit, which then keeps the file as it was.
        placed = whole.commit();
    }
    // What could not be removed (an append-only folder) is named either way.
    platform::noteLeftBehind(whole.leftBehind());
    if (placed) return true;
    if (failure != nullptr) {
        *failure = whole.failureWords();
        if (whole.lossWords().empty()) *failure += "; it is as it was";
    }
    return false;
}

// Rewrites the file line by line, leaving out line n or writing
// `replacement` in its place; every line ends in a line feed. 1 when it was
// rewritten (or there is no such file), 0 when not (`failure` says why and
// what the file holds).
int rewriteWithoutLine(const std::string& path, int n, const std::string* replacement, std::string* failure) {
    std::string text;
    const TextRead read = readTextWhole(path, text);
    if (read != TextRead::Whole) {
        if (read == TextRead::Missing) return 1;
        if (failure != nullptr) *failure = kNotReadWhole;
        return 0;
    }
    std::string out;
    out.reserve(text.size() + (replacement ? replacement->size() + 1 : 1));
    std::size_t begin = 0;
    for (int index = 0; begin < text.size(); ++index) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (index != n) {
            out.append(text, begin, end - begin);
            out += '\n';
        } else if (replacement) {
            out += *replacement;
            out += '\n';
        }
        begin = end + 1;
    }
    return writeTextWhole(path, out, failure) ? 1 : 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where cell `column` of the line starts and ends (leading blanks of the cell
// not included); false when the line has fewer cells.
bool findCell(const std::string& line, const std::string& sep, int column, std::size_t& begin, std::size_t& end) {
    std::size_t pos = 0;
    for (int cell = 0;; ++cell) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        const std::size_t at = sep.empty() ? std::string::npos : line.find(sep, pos);
        if (cell == column) {
            begin = pos;
            end = at == std::string::npos ? line.size() : at;
            return true;
        }
        if (at == std::string::npos) return false;
        pos = at + sep.size();
    }
}

}  // namespace

CString CFileUtil::GetPathPart(CString path, signed char n) {
    const std::string& p = path.str();
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (platform::isPathSeparator(p[i])) separators.push_back(i);
    const int count = static_cast<int>(separators.size());
    if (n == 0) return CString();
    if (n > 0) {
        if (n > count) return path;
        return CString(p.substr(0, separators[static_cast<std::size_t>(n - 1)]));
    }
    const int fromEnd = -static_cast<int>(n);
    if (fromEnd > count) return path;
    return CString(p.substr(separators[static_cast<std::size_t>(count - fromEnd)] + 1));
}

CString CFileUtil::ReadTableCell(CString path, int row, int column, CString separator) {
    if (row < 0 || column < 0) return CString();
    std::FILE* file = platform::openFile(path.str(), "r");
    if (!file) return CString();
    std::string line;
    bool found = true;
    for (int i = 0; i <= row && found; ++i) found = readWholeLine(file, line);
    std::fclose(file);
    if (!found) return CString();
    const std::string& sep = separator.str();
    trimLeadingBlanks(line);
    for (int cell = 0;; ++cell) {
        const std::size_t at = sep.empty() ? std::string::npos : line.find(sep);
        if (at == std::string::npos) return cell == column ? CString(line) : CString();
        if (cell == column) return CString(line.substr(0, at));
        line.erase(0, at + sep.size());
        trimLeadingBlanks(line);
    }
}

bool CFileUtil::ReadLinePieces(CString path, std::vector<std::string>& pieces) {
    pieces.clear();
    std::string text;
    if (readTextWhole(path.str(), text) != TextRead::Whole) return false;
    for (std::size_t begin = 0; begin < text.size();) {
        // As fgets fills a buffer of kLineBuffer: up to its line feed, or
        // the characters that fit.
        const std::size_t feed = text.find('\n', begin);
        std::size_t length = (feed == std::string::npos ? text.size() : feed + 1) - begin;
        length = std::min<std::size_t>(length, kLineBuffer - 1);
        pieces.push_back(text.substr(begin, length));
        begin += length;
    }
    return true;
}

std::int64_t CFileUtil::CountLines(CString path) {
    std::vector<std::string> pieces;
    if (!ReadLinePieces(path, pieces)) return -1;
    std::int64_t count = 0;
    for (const std::string& piece : pieces) count += !piece.empty() && piece.back() == '\n' ? 1 : 0;
    return count;
}

int CFileUtil::DeleteLine(CString path, int n, std::string* failure) {
    return rewriteWithoutLine(path.str(), n, nullptr, failure);
}

int CFileUtil::ReplaceLine(CString path, int n, CString text, std::string* failure) {
    const std::string replacement = text.str();
    return rewriteWithoutLine(path.str(), n, &replacement, failure);
}

int CFileUtil::LineLength(CString path, int n) {
    std::vector<std::string> pieces;
    if (!ReadLinePieces(path, pieces)) return platform::fileExists(path.str()) ? -1 : 0;
    if (n < 0 || static_cast<std::size_t>(n) >= pieces.size()) return 0;
    return static_cast<int>(withoutLineEnd(pieces[static_cast<std::size_t>(n)].c_str()).size());
}

namespace {
std::atomic<TimeTextClock> timeTextClock{nullptr};
}  // namespace

void SetTimeTextClock(TimeTextClock clock) { timeTextClock = clock; }

std::time_t TimeTextNow() {
    const TimeTextClock clock = timeTextClock.load();
    return clock != nullptr ? clock() : std::time(nullptr);
}

std::string MakeOwnRunFolder(const std::string& wanted) {
    const std::string base = platform::withoutTrailingSeparator(wanted);
    if (base.empty()) return {};
    if (platform::createNewFolder(base)) return base;
    const std::string parent = platform::parentPath(base);
    if (!parent.empty() && !platform::folderExists(parent)) return {};
    for (int n = 2; n <= 9999; ++n) {
        const std::string next = base + "_" + std::to_string(n);
        if (platform::createNewFolder(next)) return next;
    }
    return {};
}

std::string MakeOwnRunFile(const std::string& wanted) {
    if (wanted.empty()) return {};
    if (platform::createNewFile(wanted)) return wanted;
    const std::string parent = platform::parentPath(wanted);
    if (!parent.empty() && !platform::folderExists(parent)) return {};
    const std::string extension = platform::fileExtension(wanted);
    const std::string stem = wanted.substr(0, wanted.size() - extension.size());
    for (int n = 2; n <= 9999; ++n) {
        const std::string next = stem + "_" + std::to_string(n) + extension;
        if (platform::createNewFile(next)) return next;
    }
    return {};
}

void CFileUtil::GetTimeStamp(char* buffer) {
    const std::time_t now = TimeTextNow();
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec % 60);
    std::memcpy(buffer, text, 6);
    buffer[6] = '\0';
}

int CFileUtil::DeleteFolderTree(CString folder) { return platform::deleteFolderTree(folder.str()) ? 1 : 0; }

BOOL CFileUtil::CopyFileToFolder(CString file, CString folder) {
    const std::string source = file.str();
    const std::string target = platform::joinPath(folder.str(), platform::fileName(source));
    // The copy runs to its end here; a failed copy is reported, not waited on.
    return platform::copyFile(source, target, true) ? TRUE : FALSE;
}

int CFileUtil::WriteTableCell(CString path, int row, int column, CString separator, CString text) {
    if (row < 0) return -1;
    if (column < 0) return -2;
    std::FILE* file = platform::openFile(path.str(), "r");
    if (!file) return -3;
    std::string line;
    bool found = true;
    for (int i = 0; i <= row && found; ++i) found = readWholeLine(file, line);
    std::fclose(file);
    if (!found) return -3;
    std::size_t begin = 0, end = 0;
    if (!findCell(line, separator.str(), column, begin, end)) return -4;
    line.replace(begin, end - begin, text.str());
    return ReplaceLine(path, row, CString(line));
}

int CFileUtil::RemoveBlankLines(CString path, std::string* failure) {
    std::string text;
    const TextRead read = readTextWhole(path.str(), text);
    if (read != TextRead::Whole) {
        if (read == TextRead::Missing) return 1;
        if (failure != nullptr) *failure = kNotReadWhole;
        return 0;
    }
    std::string out;
    out.reserve(text.size());
    char previous = '\n';  // a line feed at the very start is dropped as well
    for (const char c : text) {
        if (!(c == '\n' && previous == '\n')) out += c;
        previous = c;
    }
    return writeTextWhole(path.str(), out, failure) ? 1 : 0;
}

int CFileUtil::IgnoreText(CString text) {
    (void)text;
    return 1;
}

int CFileUtil::FileExists(CString path) { return platform::fileExists(path.str()) ? 0 : -1; }

int CFileUtil::AppendText(CString path, CString text) {
    std::FILE* file = platform::openFile(path.str(), "a");
    if (!file) return 0;
    std::fputs(text.GetString(), file);
    std::fclose(file);
    return 1;
}

int CFileUtil::IsWholeNumber(float value) {
    const double v = value;
    if (v > -9.999999974752427e-07 && v < 9.999999974752427e-07) return 1;
    return std::floor(v) == v ? 1 : 0;
}

double CFileUtil::RoundTo(double x, int digits) {
    if (digits < 0) return x;
    double value = x;
    for (int i = 0; i < digits; ++i) value *= 10;
    value = static_cast<int>(value + 0.5);
    for (int i = 0; i < digits; ++i) value /= 10;
    return value;
}
