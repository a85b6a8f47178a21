// The reference-position table rewritten by Add, Modify and Delete in the
// setups where putting it in place by a rename would lose what the file is:
// a second hard link, a "Config" folder the user may not write, a shared
// table of another owner of the group; a new table in a "Config" folder with
// a default access list; a table that cannot be rewritten, said with what it
// holds. Each row run by root and by a user who is not root.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "app/pages/accuracy/reference_positions.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/file_attributes.h"
#include "tests/support/run_as_user.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

using testsupport::GroupOf;
using testsupport::kGroup;
using testsupport::kOther;
using testsupport::kUser;
using testsupport::Own;
using testsupport::StatOf;
using testsupport::Tell;
using testsupport::TellingFile;
using testsupport::TextOf;

// Matches the file's line field by field: a name, two angles and a height. Zeroed entries are free
// slots.
struct Entry {
    char name[64];
    double latitude;
    double longitude;
    double height;
};

// The entry the writers below build first, in nine-decimal form. A rewrite with eleven decimals
// therefore changes this line too, even where the entry itself is untouched.
const std::string kEarlier = "roof,1.000000000,2.000000000,3.000000\n";

// The table `base`/Config/AllRealValue.txt: its folder and `base` the
// writer's (0755), the table of kEarlier text (0644) when `withTable`. The
// table's path, "" when the setup could not be made.
std::string MakeTable(const std::string& base, uid_t writer, bool withTable) {
    // Owner and mode are set after the folders and the file exist, since the test process creates
    // them as root. An empty result stands for a failed setup, which callers must check before
    // using the path.
    const std::string config = base + "/Config", table = config + "/AllRealValue.txt";
    if (!platform::createFolderTree(config)) return {};
    const gid_t group = GroupOf(writer);
    if (!Own(base, writer, group, 0755) || !Own(config, writer, group, 0755)) return {};
    // Without a table the path is still returned, naming a file that the writer is expected to
    // create.
    if (!withTable) return table;
    testsupport::writeWholeFile(table, kEarlier);
    return Own(table, writer, group, 0644) ? table : std::string();
}

// In each setup a plain rename does harm or cannot work: it would part the two hard links, needs a
// new file in a folder closed to the user, or would hand the table to the writer as its owner.
enum class Row { HardLink, ClosedFolder, OtherOwner };
enum class Change { Add, Modify, Delete };

TEST(ReferenceTablePlacing, AddModifyAndDeleteKeepWhatTheTableIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make files of other owners; run as root";
    // The folder is opened to 0755 so that the writer who is not root can reach the tables below
    // it.
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    struct Wanted {
        Change change;
        const char* name;
        const char* text;
    };
    // Each text is the whole file expected afterwards. Add is written with eleven decimals and the
    // other two with nine, matching the calls in the child; Delete removes the sole entry and
    // leaves an empty file.
    const Wanted changes[] = {
        {Change::Add, "Add",
         "roof,1.00000000000,2.00000000000,3.000000\nyard,-33.90000000000,-70.60000000000,-5.000000\n"},
        {Change::Modify, "Modify", "roof,10.500000000,20.250000000,30.000000\n"},
        {Change::Delete, "Delete", ""},
    };
    // Numbers a fresh base folder for every combination, 3 setups * 2 writers * 3 changes = 18, so
    // no case sees another's files.
    int n = 0;
    for (const Row row : {Row::HardLink, Row::ClosedFolder, Row::OtherOwner}) {
        for (const uid_t writer : {uid_t{0}, kUser}) {
            for (const Wanted& c : changes) {
                SCOPED_TRACE(std::string(row == Row::HardLink       ? "a second hard link"
                                         : row == Row::ClosedFolder ? "a Config folder the user may not write"
                                                                    : "a table of another owner of the group") +
                             ", " + testsupport::WriterName(writer) + ", " + c.name);
                const std::string base = dir.file(std::to_string(n++));
                const std::string table = MakeTable(base, writer, true);
                ASSERT_FALSE(table.empty());
                const std::string config = platform::parentPath(table);
                const gid_t group = GroupOf(writer);
                std::string otherName;
                if (row == Row::HardLink) {
                    // The second name lies in the base folder, outside Config, so the count of
                    // files in Config stays 1 in this setup too.
                    otherName = base + "/AllRealValue copy.txt";
                    ASSERT_EQ(::link(table.c_str(), otherName.c_str()), 0);
                } else if (row == Row::ClosedFolder) {
                    // The table is open for writing while the folder, at 0555, refuses new files
                    // even to its owner if that is not root. The text can then change in place,
                    // but no temporary file can be made beside it.
                    ASSERT_TRUE(Own(table, writer, group, 0666));
                    ASSERT_TRUE(Own(config, writer, group, 0555));
                } else {
                    // Group write permission lets a member of the group change the text. The
                    // folder still belongs to the writer, so a rename would succeed there and show
                    // up as a changed owner.
                    ASSERT_TRUE(Own(table, kOther, kGroup, 0664));
                }
                // Taken after the setup has changed owner, mode and links, so it records what the
                // rewrite has to preserve.
                const struct stat before = StatOf(table);

                // The work runs in a child under the writer's identity, and its outcome comes back
                // as a number: 0 for written, 1 for a failed write, 2 for an edit that was refused
                // before any write.
                const int result = testsupport::RunAs(writer, [&] {
                    Entry entries[4] = {};
                    // The array is not loaded from the file; the entry already on disk is added
                    // again so that memory and file agree before the change.
                    if (AddReferencePosition(entries, 4, "roof", 1, 2, 3) != AddResult::Added) return 2;
                    switch (c.change) {
                        case Change::Add:
                            if (AddReferencePosition(entries, 4, "yard", -33.9, -70.6, -5) != AddResult::Added)
                                return 2;
                            // Returns from inside the switch because Add uses eleven decimals;
                            // Modify and Delete break out to the nine-decimal write after it.
                            return WriteReferencePositionFile(table, entries, 4, PositionDecimals::Eleven) ? 0 : 1;
                        case Change::Modify:
                            if (!ModifyReferencePosition(entries, 4, "roof", 10.5, 20.25, 30)) return 2;
                            break;
                        case Change::Delete:
                            if (!DeleteReferencePosition(entries, 4, "roof")) return 2;
                            break;
                    }
                    return WriteReferencePositionFile(table, entries, 4, PositionDecimals::Nine) ? 0 : 1;
                });

                // Checked first and apart from the result, so a failed change of user is not
                // mistaken for a failed rewrite.
                ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
                EXPECT_EQ(result, 0) << "the table was not rewritten";
                EXPECT_EQ(TextOf(table), c.text);
                const struct stat after = StatOf(table);
                EXPECT_EQ(after.st_uid, before.st_uid) << "the owner";
                EXPECT_EQ(after.st_gid, before.st_gid) << "the group";
                EXPECT_EQ(after.st_mode, before.st_mode) << "the mode";
                if (!otherName.empty()) {
                    EXPECT_EQ(TextOf(otherName), c.text) << "the other name";
                    // Equal text alone could come from two separate files; the same inode number
                    // shows that both names still lead to one.
                    EXPECT_EQ(StatOf(otherName).st_ino, after.st_ino);
                }
                const auto names = platform::listFolder(config).value_or(std::vector<platform::FolderEntry>{});
                // Temporary or backup files would raise the count. A folder that cannot be listed
                // yields 0 and fails too.
                ASSERT_EQ(names.size(), 1u) << "nothing left beside the table";
            }
        }
    }
}

// The first entry added makes the table: in a "Config" folder with a default
// access list it gets the list with its mask (rw-), whatever the user's
// umask, as a file the user made there would.
TEST(ReferenceTablePlacing, ANewTableInAFolderWithADefaultAccessListGetsItsMask) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to run the writer as a user; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        // Config is made without a table, so the write below has to create the file rather than
        // replace one.
        const std::string table = MakeTable(dir.file(std::to_string(n++)), writer, false);
        ASSERT_FALSE(table.empty());
        const std::string config = platform::parentPath(table);
        std::string why;
        // Where the default access list cannot be set, the reason is given and the whole test
        // ends, including any writer still to come.
        if (!testsupport::SetDefaultAccessList(config, kUser, why)) {
            GTEST_SKIP() << why;
        }
        // The umask is set inside the child, which leaves the test process's own unchanged. On its
        // own, 022 would take group write away and give 0644; with a default access list on the
        // folder, the system does not apply it.
        const int result = testsupport::RunAs(writer, [&] {
            ::umask(022);
            Entry entries[2] = {};
            if (AddReferencePosition(entries, 2, "roof", 1, 2, 3) != AddResult::Added) return 2;
            return WriteReferencePositionFile(table, entries, 2, PositionDecimals::Eleven) ? 0 : 1;
        });
        ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
        EXPECT_EQ(result, 0) << "the table was not written";
        EXPECT_EQ(TextOf(table), "roof,1.00000000000,2.00000000000,3.000000\n");
        // 6 is read (4) plus write (2).
        EXPECT_EQ(testsupport::AccessMaskOf(table), 6) << "the mask";
        // For a file with an access list, the group digit of the mode shows the mask, hence 0664
        // despite the umask of 022.
        EXPECT_EQ(StatOf(table).st_mode & 0777, 0664u) << "the mode";
        EXPECT_EQ(StatOf(table).st_uid, writer);
        EXPECT_EQ(platform::listFolder(config).value_or(std::vector<platform::FolderEntry>{}).size(), 1u)
            << "nothing left beside the table";
    }
}

// A table that cannot be rewritten (append-only: it takes neither a rename
// nor a new text) is named with why and what it holds: as it was.
TEST(ReferenceTablePlacing, ATableThatCannotBeRewrittenSaysWhyAndStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "the setups need root to make a file append-only; run as root";
    testsupport::TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    int n = 0;
    for (const uid_t writer : {uid_t{0}, kUser}) {
        SCOPED_TRACE(testsupport::WriterName(writer));
        const std::string table = MakeTable(dir.file(std::to_string(n++)), writer, true);
        ASSERT_FALSE(table.empty());
        const std::string config = platform::parentPath(table);
        std::string why;
        // The append-only attribute binds root as well, which permission bits would not, so both
        // writers meet the same refusal.
        if (!testsupport::SetAppendOnly(table, true, why)) {
            GTEST_SKIP() << why;
        }
        // A string filled in the child does not reach this process, so the reason travels through
        // a file of its own for each writer.
        const std::string told = TellingFile(dir, n);
        const int result = testsupport::RunAs(writer, [&] {
            Entry entries[2] = {};
            // A different entry from the one on disk, so that a rewrite that did get through would
            // be seen in the text.
            if (AddReferencePosition(entries, 2, "yard", 4, 5, 6) != AddResult::Added) return 2;
            // The marker tells a string that was left untouched from one that was set; the checks
            // below reject both the marker and an empty reason.
            std::string failure = "(none)";
            const bool written = WriteReferencePositionFile(table, entries, 2, PositionDecimals::Nine, &failure);
            Tell(told, failure);
            return written ? 0 : 1;
        });
        // Lifted before any assertion can leave the test, because an append-only file cannot be
        // deleted and would keep the temporary folder from being removed.
        testsupport::SetAppendOnly(table, false, why);
        ASSERT_NE(result, testsupport::kCouldNotBecomeUser) << "the child could not become the user";
        // It must be 1 exactly: 2 would mean that the addition was refused and the write was not
        // even tried.
        EXPECT_EQ(result, 1) << "the table was written";
        const std::string failure = TextOf(told);
        EXPECT_EQ(failure.find("(none)"), std::string::npos) << "no reason was given";
        EXPECT_FALSE(failure.empty()) << "no reason was given";
        EXPECT_EQ(TextOf(table), kEarlier);
        EXPECT_EQ(platform::listFolder(config).value_or(std::vector<platform::FolderEntry>{}).size(), 1u)
            << "nothing left beside the table";
    }
}

}  // namespace
}  // namespace accuracy
