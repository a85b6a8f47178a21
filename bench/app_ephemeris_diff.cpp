// Time of the ephemeris comparison of two per-satellite listings: two
// listings of N lines each (one epoch per line, in time order across two
// weeks, every 100th line with a differing field) compared once. For a small
// N the same comparison is also timed through the cell-by-cell reader
// (every field read from the file anew, the second listing searched from
// its top for every line), to show what reading each listing once saves.
//
//   bench_app_ephemeris_diff [lines=86400] [small lines=100] [work folder=/tmp]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/accuracy/ephemeris_compare.h"
#include "app/shell/file_util.h"
#include "platform/base/files.h"

namespace {

std::string Listing(long lines, bool second) {
    std::string text;
    char buffer[64];
    for (long i = 0; i < lines; ++i) {
        const int week = 2449 + static_cast<int>(i * 2 / lines);
        const double time = static_cast<double>((i % ((lines + 1) / 2)) * 10);
        std::snprintf(buffer, sizeof buffer, "%d %.1f", week, time);
        text += buffer;
        for (int f = 2; f < 32; ++f) {
            if (f == 5) text += " 12";
            else if (f == 3 && second && i % 100 == 0) text += " 9.5";
            else text += " " + std::to_string(f) + ".25e-03";
        }
        text += "\n";
    }
    return text;
}

void Write(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The comparison with every field taken through the cell reader.
int CellByCell(const std::string& result, const std::string& first, const std::string& second) {
    CFileUtil util;
    const auto cell = [&](const std::string& path, long row, int column) {
        return std::string(util.ReadTableCell(path.c_str(), static_cast<int>(row), column, " ").GetString());
    };
    const long n1 = static_cast<long>(util.CountLines(first.c_str()));
    const long n2 = static_cast<long>(util.CountLines(second.c_str()));
    int records = 0;
    for (long i = 0; i < n1; ++i) {
        const int w = std::atoi(cell(first, i, 0).c_str());
        const double s = std::atof(cell(first, i, 1).c_str());
        long k = 0;
        while (k < n2 && !(std::atoi(cell(second, k, 0).c_str()) >= w && std::atof(cell(second, k, 1).c_str()) >= s)) ++k;
        if (k == n2 || std::atoi(cell(second, k, 0).c_str()) != w || std::atof(cell(second, k, 1).c_str()) != s) continue;
        bool differs = false;
        for (const int c : {3, 12, 13, 14, 20, 24, 25, 28, 29}) {
            differs |= std::atof(cell(first, i, c).c_str()) != std::atof(cell(second, k, c).c_str());
        }
        if (differs) {
            util.AppendText(result.c_str(), "x");
            ++records;
        }
    }
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 86400;
    const long small = argc > 2 ? std::atol(argv[2]) : 100;
    const std::string folder = std::string(argc > 3 ? argv[3] : "/tmp") + "/bench_ephemeris_" + std::to_string(getpid());
    if (!platform::createFolder(folder)) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    const std::string a = folder + "/a.txt";
    const std::string b = folder + "/b.txt";
    const std::string r = folder + "/Result12.txt";

    Write(a, Listing(lines, false));
    Write(b, Listing(lines, true));
    auto start = std::chrono::steady_clock::now();
    const int records = accuracy::WriteEphemerisDiff(r, a, b);
    const double once = Seconds(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("listings of %ld lines: %d records in %.3f s (%.0f lines/s), peak resident %ld MB\n", lines, records,
                once, lines / once, usage.ru_maxrss / 1024);

    Write(a, Listing(small, false));
    Write(b, Listing(small, true));
    platform::deleteFile(r);
    start = std::chrono::steady_clock::now();
    const int smallRecords = accuracy::WriteEphemerisDiff(r, a, b);
    const double smallOnce = Seconds(start);
    platform::deleteFile(r);
    start = std::chrono::steady_clock::now();
    const int cellRecords = CellByCell(r, a, b);
    const double cellByCell = Seconds(start);
    std::printf("listings of %ld lines: read once %.4f s (%d records), cell by cell %.3f s (%d records), ratio %.0f\n",
                small, smallOnce, smallRecords, cellByCell, cellRecords, cellByCell / smallOnce);

    for (const char* name : {"/a.txt", "/b.txt", "/Result12.txt"}) platform::deleteFile(folder + name);
    platform::deleteFolder(folder);
    return 0;
}
