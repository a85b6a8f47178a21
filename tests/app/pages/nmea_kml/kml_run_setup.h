// What the "kml" run's placing tests share: a log of GGA epochs, the hidden
// files a run leaves in a folder, the built program started as root or as a
// user who is not root with the limits a test gives it, and a fixture whose
// working folder holds the icon pictures a run copies beside the log.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/read_override.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmp_view.h"

extern char** environ;

namespace kmlrun {

const std::string kEarlierMix = "the earlier run's mix log\r\n";
const std::string kEarlierTrack = "the earlier run's track\r\n";

inline std::string Gga(const std::string& time, const char* quality) {
    return testsupport::NmeaSentence({"GNGGA", time, "4552.65403", "S", "17030.00668", "W", quality, "12", "0.64",
                                      "14.2", "M", "1.8", "M", "", ""});
}

// A log of `epochs` GGA epochs a second apart, of fix quality `quality`.
inline std::string Epochs(int epochs, const char* quality = "4") {
    std::string lines;
    for (int i = 0; i < epochs; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", i / 3600 % 24, i / 60 % 60, i % 60);
        lines += Gga(time, quality);
    }
    return lines;
}

// The hidden files of `folder`: what a run left of its work there.
inline std::vector<std::string> Hidden(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        if (!e.name.empty() && e.name[0] == '.') hidden.push_back(e.name);
    return hidden;
}

// How a run is started.
struct How {
    uid_t writer = 0;                      // root, or the user who is not root
    std::vector<std::string> environment;  // added to the test's
    long long fileSizeLimit = 0;           // "ulimit -f" in bytes (SIGXFSZ as a shell leaves it); 0: none
    bool dropOverride = false;             // root without its power over the files' modes
    bool readOnlyTmp = false;              // /tmp read-only in a view of the mounts of its own, the project's
                                           // folders kept as they are (126: no such view here; 125: it failed)
    mode_t umask = 022;                    // the run's file mode creation mask
    int handed = -1;                       // a descriptor of the test's handed to the run as its descriptor 7
};

// Starts the program in `folder` with `args` as `how` says;
// standard error into `errFile`, opened before the user is taken. The
// process id, 0 when it could not be started.
inline pid_t StartRun(const std::string& folder, const std::vector<std::string>& args, const std::string& errFile,
                      const How& how) {
    std::vector<std::string> words = {GW_QUORVIX_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> extra = how.environment;
    std::vector<char*> envp;  // the extra entries first: the first of a name counts
    for (std::string& e : extra) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    const rlimit sizeLimit{static_cast<rlim_t>(how.fileSizeLimit), static_cast<rlim_t>(how.fileSizeLimit)};
    std::optional<testsupport::TmpView> readOnlyTmp;
    if (how.readOnlyTmp) readOnlyTmp.emplace(testsupport::TmpView::Kind::ReadOnly);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::umask(how.umask);
        if (readOnlyTmp) {
            const testsupport::TmpView::Entered entered = readOnlyTmp->enter();
            if (entered == testsupport::TmpView::Entered::NotAllowed) ::_exit(126);
            if (entered == testsupport::TmpView::Entered::Failed) ::_exit(125);
        }
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            (how.fileSizeLimit > 0 &&
             (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &sizeLimit) != 0)) ||
            (how.handed >= 0 && (::dup2(how.handed, 7) < 0 || ::fcntl(7, F_SETFD, 0) != 0)) ||
            (how.dropOverride && !testsupport::DropReadOverride()) || !testsupport::BecomeWriter(how.writer) ||
            ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid < 0 ? 0 : pid;
}

// The setups make files of other owners, so they need root. The run's
// working folder `work` holds the icon picture it copies beside the log;
// the test folder and it are open to the user who is not root.
class KmlRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make files of other owners; run as root";
        ::chmod(dir.path().c_str(), 0755);
        ASSERT_TRUE(platform::createFolderTree(work + "/KML"));
        testsupport::writeWholeFile(work + "/KML/green04.png", "icon");
        ::chmod(work.c_str(), 0755);
        ::chmod((work + "/KML").c_str(), 0755);
        ::chmod((work + "/KML/green04.png").c_str(), 0644);
    }

    // A log folder: the log and an earlier run's mix log and track.
    struct Setup {
        std::string folder, log, mix, track;
    };

    testsupport::TempFolder dir;
    std::string work = dir.file("work");
};

}  // namespace kmlrun
