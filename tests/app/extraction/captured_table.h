// A temporary table stream for extractor tests: the extractor writes into
// it, the test reads back exactly the bytes written.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

class CapturedTable {
public:
    CapturedTable() : file_(std::tmpfile()) {}
    ~CapturedTable() {
        if (file_ != nullptr) std::fclose(file_);
    }
    CapturedTable(const CapturedTable&) = delete;
    CapturedTable& operator=(const CapturedTable&) = delete;

    std::FILE* get() const { return file_; }

    // Everything written so far.
    std::string Text() const {
        std::string out;
        if (file_ == nullptr) return out;
        std::fflush(file_);
        const long end = std::ftell(file_);
        std::rewind(file_);
        out.resize(static_cast<std::size_t>(end));
        const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
        out.resize(got);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    std::FILE* file_;
};

// Runs a one-table extractor over lines and returns what it wrote.
template <class Extractor>
std::string RunExtractor(Extractor extractor, const std::string& line) {
    CapturedTable table;
    extractor(line.c_str(), table.get());
    return table.Text();
}

}  // namespace testsupport
