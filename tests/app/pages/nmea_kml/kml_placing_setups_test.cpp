// The "kml" batch run's mix log and track in the setups where putting a new
// file in place by a rename would lose what the file there is: each row run
// by root and by a user who is not root, its status, the files' text and
// what the setup kept (hard link, a folder the user may not write, a long
// name, a private mode also after a kill, another owner of the group).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/nmea_kml/kml_run_setup.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using kmlrun::Epochs;
using kmlrun::Hidden;
using kmlrun::kEarlierMix;
using kmlrun::kEarlierTrack;
using kmlrun::StartRun;
using testsupport::GroupOf;
using testsupport::kGroup;
using testsupport::kOther;
using testsupport::kUser;
using testsupport::Own;
using testsupport::StatOf;
using testsupport::TextOf;

// The files of `folder` other than `except` that others than their owner may
// read: where a private file's new text would be shown.
std::vector<std::string> OpenToOthers(const std::string& folder, const std::string& except) {
    std::vector<std::string> open;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        const std::string path = folder + "/" + e.name;
        const struct stat st = StatOf(path);
        if (path != except && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0) open.push_back(e.name);
    }
    return open;
}

enum class Row { HardLink, ClosedFolder, LongName, Private, OtherOwner };

const char* NameOf(Row r) {
    switch (r) {
        case Row::HardLink: return "the earlier mix log has a second hard link";
        case Row::ClosedFolder: return "a log folder the user may not write";
        case Row::LongName: return "a log name of 240 characters";
        case Row::Private: return "a private mix log and track (0600)";
        case Row::OtherOwner: return "a shared mix log of another owner of the group";
    }
    return "";
}

class KmlPlacingSetups : public kmlrun::KmlRunTest {
protected:
    // One row's folder: the log and the earlier run's mix log and track,
    // all of `writer`, the files of `mode`.
    Setup Make(const std::string& name, uid_t writer, const std::string& stem, unsigned mode) {
        Setup s;
        s.folder = dir.file(name);
        platform::createFolder(s.folder);
        s.log = s.folder + "/" + stem + ".log";
        s.mix = s.folder + "/" + stem + "_Mix.log";
        s.track = s.folder + "/" + stem + "_Mix_GGA.kml";
        testsupport::writeWholeFile(s.log, lines);
        testsupport::writeWholeFile(s.mix, kEarlierMix);
        testsupport::writeWholeFile(s.track, kEarlierTrack);
        const gid_t group = GroupOf(writer);
        EXPECT_TRUE(Own(s.folder, writer, group, 0755));
        EXPECT_TRUE(Own(s.log, writer, group, 0644));
        EXPECT_TRUE(Own(s.mix, writer, group, mode));
        EXPECT_TRUE(Own(s.track, writer, group, mode));
        return s;
    }

    // The mix log and track a run alone makes of the log named `stem`, in a
    // plain folder of root's.
    const std::pair<std::string, std::string>& Expected(const std::string& stem) {
        auto found = expected.find(stem);
        if (found != expected.end()) return found->second;
        const std::string folder = dir.file("plain " + std::to_string(expected.size()));
        platform::createFolder(folder);
        testsupport::writeWholeFile(folder + "/" + stem + ".log", lines);
        const testsupport::Outcome o =
            testsupport::RunQuorvix(work, {folder + "/" + stem + ".log", "2", "4", "3", "kml"}, dir.file("err.txt"));
        EXPECT_EQ(o.status, 0) << o.err;
        return expected[stem] = {TextOf(folder + "/" + stem + "_Mix.log"), TextOf(folder + "/" + stem + "_Mix_GGA.kml")};
    }

    testsupport::Outcome Run(uid_t writer, const Setup& s, const std::vector<std::string>& environment = {}) {
        const std::string err = dir.file("err.txt");
        return testsupport::WaitForQuorvix(StartRun(work, {s.log, "2", "4", "3", "kml"}, err, {writer, environment}), err);
    }

    // A run killed (SIGKILL) while it writes the track over a private mix log
    // and track: neither while it runs nor after the kill is a file of the
    // new text open to others; the earlier files stay as they were, and what
    // the run left beside them is private.
    void KilledMidway(const std::string& name, uid_t writer) {
        const Setup s = Make(name, writer, "drive", 0600);
        // Held in the run's own mix log, read back to write the track: the
        // new mix log is whole then and the track under way.
        const std::string err = dir.file("killed err.txt");
        const pid_t pid = StartRun(work, {s.log, "2", "4", "3", "kml"}, err,
                                   {writer, testsupport::HeldReadsAt(s.folder + "/.drive_Mix.log.*", 1 << 14)});
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(
            testsupport::PollUntil([&] { return testsupport::HeldBySignal(pid) || testsupport::ProcessGone(pid); }));
        EXPECT_TRUE(testsupport::HeldBySignal(pid)) << "the run ended before it was held";
        EXPECT_NE(Hidden(s.folder), std::vector<std::string>{}) << "no file of the run under way";
        EXPECT_EQ(OpenToOthers(s.folder, s.log), std::vector<std::string>{}) << "while held";
        EXPECT_EQ(::kill(pid, SIGKILL), 0);
        const testsupport::Outcome o = testsupport::WaitForQuorvix(pid, err);
        EXPECT_EQ(o.status, 128 + SIGKILL) << o.err;
        EXPECT_EQ(OpenToOthers(s.folder, s.log), std::vector<std::string>{}) << "after the kill";
        EXPECT_EQ(TextOf(s.mix), kEarlierMix);
        EXPECT_EQ(TextOf(s.track), kEarlierTrack);
        EXPECT_EQ(StatOf(s.mix).st_mode & 07777, 0600u);
        EXPECT_EQ(StatOf(s.track).st_mode & 07777, 0600u);
    }

    std::string lines = Epochs(3000);
    std::map<std::string, std::pair<std::string, std::string>> expected;
};

// Every row as root and as a user: 0, the new mix log and track in place,
// nothing hidden left, and the file there keeps its links, owner, group and
// mode; a private one also keeps its new text private through a kill.
TEST_F(KmlPlacingSetups, EachSetupKeepsWhatTheFileThereIs) {
    int n = 0;
    for (const Row row : {Row::HardLink, Row::ClosedFolder, Row::LongName, Row::Private, Row::OtherOwner}) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            SCOPED_TRACE(std::string(NameOf(row)) + ", " + testsupport::WriterName(writer));
            const std::string stem = row == Row::LongName ? std::string(236, 'n') : "drive";
            const unsigned mode = row == Row::Private ? 0600 : row == Row::ClosedFolder ? 0666 : 0644;
            const Setup s = Make("row " + std::to_string(n++), writer, stem, mode);
            std::string otherName;
            if (row == Row::HardLink) {
                otherName = s.folder + "/other name.log";
                ASSERT_EQ(::link(s.mix.c_str(), otherName.c_str()), 0);
            }
            if (row == Row::OtherOwner) {
                for (const std::string& f : {s.mix, s.track}) ASSERT_TRUE(Own(f, kOther, kGroup, 0664));
            }
            if (row == Row::ClosedFolder) {
                // The pictures an earlier run copied stay as they are: the
                // closed folder takes no new one.
                const std::string icons = s.folder + "/KorvanaKML";
                ASSERT_TRUE(platform::createFolder(icons));
                testsupport::writeWholeFile(icons + "/green04.png", "icon");
                ASSERT_TRUE(Own(icons, writer, GroupOf(writer), 0755));
                ASSERT_TRUE(Own(icons + "/green04.png", writer, GroupOf(writer), 0644));
                ASSERT_TRUE(Own(s.folder, writer, GroupOf(writer), 0555));
            }
            const struct stat mixBefore = StatOf(s.mix), trackBefore = StatOf(s.track);

            const testsupport::Outcome o = Run(writer, s);

            ASSERT_NE(o.status, 127) << "the program could not be started as the user";
            EXPECT_EQ(o.status, 0) << o.err;
            const std::pair<std::string, std::string>& wanted = Expected(stem);
            EXPECT_NE(wanted.first, kEarlierMix);
            EXPECT_TRUE(TextOf(s.mix) == wanted.first) << "the mix log: " << TextOf(s.mix).substr(0, 60);
            EXPECT_TRUE(TextOf(s.track) == wanted.second) << "the track: " << TextOf(s.track).substr(0, 60);
            for (const auto& [path, before] : {std::pair{s.mix, mixBefore}, std::pair{s.track, trackBefore}}) {
                const struct stat after = StatOf(path);
                EXPECT_EQ(after.st_uid, before.st_uid) << "the owner of " << path;
                EXPECT_EQ(after.st_gid, before.st_gid) << "the group of " << path;
                EXPECT_EQ(after.st_mode, before.st_mode) << "the mode of " << path;
            }
            if (!otherName.empty()) {
                EXPECT_TRUE(TextOf(otherName) == wanted.first) << "the other name kept the earlier text";
                EXPECT_EQ(StatOf(otherName).st_ino, StatOf(s.mix).st_ino);
            }
            EXPECT_EQ(Hidden(s.folder), std::vector<std::string>{});
            if (row == Row::Private) KilledMidway("row " + std::to_string(n++) + " killed", writer);
        }
    }
}

}  // namespace
