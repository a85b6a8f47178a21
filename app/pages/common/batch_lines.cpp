/*
 * Builds quoted batch lines and writes finished batch texts to disk. BatchLine appends words, and
 * each path passes through BatchQuoted, which puts in either the quoted path or a refusal between
 * two NUL bytes. Callers join lines freely without checking them, because WriteBatchFile searches
 * the whole text for that mark before it opens the file.
 */
#include "app/pages/common/batch_lines.h"

#include <cstdio>

#include "platform/base/files.h"

namespace pages {

namespace {
// Stands where a refused path would have been (see the header).
constexpr char kRefusalMark = '\0';
}  // namespace

std::string BatchPathRefusal(std::string_view path) {
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return "holds a line break, which no batch line carries";
    if (path.find(kRefusalMark) != std::string_view::npos) return "holds a NUL byte, which no batch line carries";
    // Written as i + 1 < size because size() - 1 would wrap around for an empty path. A double
    // quote in last place passes, since the closing quote follows it and not a blank.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // The runner ends a quoted word at a double quote that a blank follows.
        if (path[i] == '"' && (path[i + 1] == ' ' || path[i + 1] == '\t'))
            return "holds a double quote before a blank, which no batch line carries whole";
    }
    return {};
}

std::string BatchPathRefusalText(std::string_view what, std::string_view path) {
    const std::string why = BatchPathRefusal(path);
    if (why.empty()) return {};
    std::string shown;
    // Only the shown text is escaped; the refusal was decided on the raw path. Without this a NUL
    // in the path would end the mark early and cut the message.
    for (char c : path) {
        switch (c) {
            case '\r': shown += "\\r"; break;
            case '\n': shown += "\\n"; break;
            case '\0': shown += "\\0"; break;
            default: shown += c; break;
        }
    }
    return std::string(what) + " \"" + shown + "\" " + why;
}

std::string BatchQuoted(std::string_view path) {
    // The refusal text shows the path's line breaks and NUL bytes escaped, so
    // the mark keeps its line whole and ends at its own second NUL.
    if (const std::string refusal = BatchPathRefusalText("the path", path); !refusal.empty())
        return kRefusalMark + refusal + kRefusalMark;
    std::string quoted;
    quoted.reserve(path.size() + 2);
    quoted += '"';
    quoted += path;
    quoted += '"';
    return quoted;
}

BatchLine& BatchLine::Path(std::string_view path, std::string_view gap) {
    text_ += gap;
    text_ += BatchQuoted(path);
    return *this;
}

BatchLine& BatchLine::Text(std::string_view text) {
    text_ += text;
    return *this;
}

std::string BatchTextRefusal(std::string_view text) {
    const std::size_t start = text.find(kRefusalMark);
    if (start == std::string_view::npos) return {};
    // The first NUL opens the mark and the next one closes it, so later refusals in the same text
    // are not reported. Without a closing NUL the rest of the text is taken.
    const std::size_t end = text.find(kRefusalMark, start + 1);
    return std::string(text.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
}

std::string WriteBatchFile(const std::string& file, std::string_view text) {
    // Has to come before the open, as mode "w" empties an existing file at once.
    if (const std::string refusal = BatchTextRefusal(text); !refusal.empty()) return "Cannot write " + file + ": " + refusal;
    std::FILE* f = platform::openFile(file, "w");
    if (f == nullptr) return "Cannot write " + file;
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close is tested too, because buffered text may reach the disk only then, and it runs
    // even after a short write so that the file is closed before it is deleted.
    if (std::fclose(f) == 0 && wrote) return {};
    platform::deleteFile(file);  // no cut batch file stays
    return "Cannot write " + file;
}

// The line converts to a reference to its own text, which is copied into the returned string
// before the temporary line is gone.
std::string BatchCd(std::string_view folder) { return BatchLine("cd").Path(folder); }
std::string BatchCopy(std::string_view from, std::string_view to) { return BatchLine("copy").Path(from).Path(to); }
std::string BatchMove(std::string_view from, std::string_view to) { return BatchLine("move").Path(from).Path(to); }
std::string BatchDel(std::string_view path) { return BatchLine("del").Path(path); }

}  // namespace pages
