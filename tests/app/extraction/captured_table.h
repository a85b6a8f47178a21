// A temporary table stream for extractor tests and benchmarks: the extractor
// writes into it, the test reads back exactly the bytes written. The one
// definition of this helper in the test programs.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace testsupport {

// One temporary table file (deleted when closed).
class CapturedTable {
public:
    CapturedTable() : stream_(std::tmpfile()) {
        if (stream_ == nullptr) throw std::runtime_error("no temporary file");
    }
    ~CapturedTable() { std::fclose(stream_); }
    CapturedTable(const CapturedTable&) = delete;
    CapturedTable& operator=(const CapturedTable&) = delete;

    std::FILE* stream() const { return stream_; }

    // Everything written so far.
    std::string bytes() const {
        std::fflush(stream_);
        const long size = std::ftell(stream_);
        std::string out(static_cast<std::size_t>(size), '\0');
        std::rewind(stream_);
        const std::size_t got = std::fread(out.data(), 1, out.size(), stream_);
        out.resize(got);
        std::fseek(stream_, 0, SEEK_END);
        return out;
    }

private:
    std::FILE* stream_;
};

// Runs a one-table extractor over a line and returns what it wrote.
template <class Extractor>
std::string RunExtractor(Extractor extractor, const std::string& line) {
    CapturedTable table;
    extractor(line.c_str(), table.stream());
    return table.bytes();
}

}  // namespace testsupport
