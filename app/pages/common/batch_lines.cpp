#include "app/pages/common/batch_lines.h"

namespace pages {

std::string BatchPathRefusal(std::string_view path) {
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return "holds a line break, which no batch line carries";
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
    for (char c : path) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return std::string(what) + " \"" + shown + "\" " + why;
}

std::string BatchQuoted(std::string_view path) {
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

std::string BatchCd(std::string_view folder) { return BatchLine("cd").Path(folder); }
std::string BatchCopy(std::string_view from, std::string_view to) { return BatchLine("copy").Path(from).Path(to); }
std::string BatchMove(std::string_view from, std::string_view to) { return BatchLine("move").Path(from).Path(to); }
std::string BatchDel(std::string_view path) { return BatchLine("del").Path(path); }

}  // namespace pages
