// What a writer that fails leaves in an append-only folder (a name may be
// added, none removed): the run fails as a loss, the file there keeps its
// earlier text, and every hidden file it made and could not remove is named
// on standard error, a copy of an earlier text emptied first. One row for
// each writer that puts a file in place by the placing rule.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/pages/accuracy/reference_positions.h"
#include "app/pages/accuracy/static_generate.h"
#include "app/shell/auto_test_config.h"
#include "app/shell/file_util.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/paths.h"
#include "tests/support/file_attributes.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

// Both reference-position calls below take an array of these together with its length, 2.
struct Entry {
    char name[64];
    double latitude;
    double longitude;
    double height;
};

// A folder that cannot be listed gives an empty result, just like one with no hidden files. The
// minimum count at the end of the test keeps such a failure from passing unnoticed.
std::vector<std::string> HiddenIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        if (e.name[0] == '.') names.push_back(e.name);
    return names;
}

// Each row's writer runs against a folder it may add names to but not remove them from, with one
// placing step made to fail. Hidden names listed before and after the run are compared, and each
// new one must appear in the captured standard error.
TEST(LeftAfterFailedPlacing, EveryHiddenFileAFailedWriterLeavesIsNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
    struct Row {
        const char* what;
        const char* file;                                   // the file there, in the folder
        std::function<bool(const std::string& folder)> run;  // the writer; true when it placed its file
    };
    const std::string kEarlier = "earlier\n";
    testsupport::TempFolder dir;
    const Row rows[] = {
        {"the auto-test configuration", "mode.ini",
         [](const std::string& folder) {
             CAutoTestConfig config;
             // Save is given the folder above: for the first row `folder` is
             // "<temp>/0/AutoTestConfig", so the configuration gets "<temp>/0".
             config.m_folder = platform::parentPath(folder).c_str();
             config.m_fileCount = 1;
             config.m_filePaths[0] = "/t/c.log";
             config.m_runContinue = true;
             return config.Save() != FALSE;
         }},
        {"the reference-position table", "AllRealValue.txt",
         [](const std::string& folder) {
             Entry entries[2] = {};
             // True counts as "placed", which the test rejects, so a table that could not be
             // filled is not mistaken for the write failure expected here.
             if (accuracy::AddReferencePosition(entries, 2, "yard", 4, 5, 6) != accuracy::AddResult::Added)
                 return true;
             return accuracy::WriteReferencePositionFile(folder + "/AllRealValue.txt", entries, 2,
                                                         accuracy::PositionDecimals::Nine);
         }},
        {"MeanValue.txt", "MeanValue.txt",
         [](const std::string& folder) {
             ExtractionState state;
             accuracy::GenerateRequest request;
             request.logFolder = folder;
             request.logPath = folder + "/a.log";
             request.checked[accuracy::kGenBestPos] = true;
             request.plotBatchPath = folder + "/plot.bat";
             // Stands in for the real engine: it starts no program and puts one position straight
             // into `state`, so there is a mean to write although a.log is never created. The kind
             // added must match the box checked above.
             const auto engine = [&](const std::vector<std::string>&, int) {
                 state.PositionMeanSums[PositionKind::BestPos].Add(-33.5, -70.25, 7.5);
                 return std::vector<std::string>{};
             };
             return accuracy::RunGenerate(request, engine, state).written;
         }},
        {"the Noise page's clean-up", "MFGResult.txt",
         [](const std::string& folder) {
             CFileUtil util;
             return util.DeleteLine((folder + "/MFGResult.txt").c_str(), 0) != 0;
         }},
        {"a file copy", "copy.txt",
         [&](const std::string& folder) {
             // The source lies outside the append-only folder, and its text differs from the
             // earlier one, so a copy that went through would show in the comparison below.
             const std::string source = dir.file("source.txt");
             testsupport::writeWholeFile(source, "new\n");
             return platform::copyFile(source, folder + "/copy.txt", true);
         }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A folder of its own for each row keeps hidden files left by one writer out of the next
        // one's lists.
        const std::string base = dir.file(std::to_string(n++));
        const std::string folder = base + "/AutoTestConfig";
        ASSERT_TRUE(platform::createFolder(base) && platform::createFolder(folder));
        for (const char* name : {"filelist.ini", "realvalue.ini", "mode.ini"})
            testsupport::writeWholeFile(folder + "/" + name, kEarlier);
        testsupport::writeWholeFile(folder + "/" + row.file, kEarlier);
        std::string why;
        if (!testsupport::SetAppendOnly(folder, true, why)) GTEST_SKIP() << why;
        const std::vector<std::string> before = HiddenIn(folder);
        // The earlier text cannot be kept aside (no room): nothing is touched.
        platform::setPlacingStepHook([](const char* step, const std::string&) {
            return std::strcmp(step, "keep aside") == 0 ? ENOSPC : 0;
        });
        testing::internal::CaptureStderr();
        const bool placed = row.run(folder);
        const std::string note = testing::internal::GetCapturedStderr();
        // The hook would otherwise stay set and fail placings in later rows and tests.
        platform::setPlacingStepHook({});
        const std::vector<std::string> after = HiddenIn(folder);
        // Gathered from the full list, so a run that made no such copy leaves this empty and the
        // last check passes trivially; the count of new files covers that case.
        std::vector<std::string> emptied;
        for (const std::string& name : after)
            if (name.find(".earlier.") != std::string::npos)
                emptied.push_back(testsupport::readWholeFile(folder + "/" + name));
        // The temporary folder cannot be deleted while its entries may not be removed. Use no
        // ASSERT between setting the attribute and this line, since an early return would leave it
        // set.
        testsupport::SetAppendOnly(folder, false, why);
        EXPECT_FALSE(placed);
        EXPECT_EQ(testsupport::readWholeFile(folder + "/" + row.file), kEarlier);
        std::size_t made = 0;
        for (const std::string& name : after) {
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            ++made;
            EXPECT_NE(note.find("Note: "), std::string::npos) << note;
            // The " (" after the path makes the whole name match, so a longer name that merely
            // begins the same does not count.
            EXPECT_NE(note.find(folder + "/" + name + " ("), std::string::npos) << name << " is not named: " << note;
        }
        EXPECT_GE(made, 2u) << "its new text and the copy begun of the earlier one";
        for (const std::string& text : emptied) EXPECT_EQ(text, "") << "a copy holds part of an earlier text";
    }
}

}  // namespace
