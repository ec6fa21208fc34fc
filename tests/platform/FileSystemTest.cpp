/*
 * Checks folder operations on real temporary folders: making private ones, moving folders to the
 * desktop's trash and removing them with their contents. The trash tests share a fixture that pins
 * the clock, points HOME at a temporary folder and makes an empty folder the current one. A test
 * then sets XDG_DATA_HOME, fills a folder, moves it and reads back both the moved file and its
 * .trashinfo record. Where the trash cannot be used, the folder must still be where it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Names are sorted because a directory is listed in no fixed order. The error_code overloads keep
// this from throwing: a folder that cannot be opened gives an empty list, just as an empty folder
// does.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The mask keeps the read, write and execute bits of owner, group and others and drops the set-id
// and sticky bits.
fs::perms permissionsOf(const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

TEST(FileSystemTest, APrivateFolderIsNewAndTheUsersAlone) {
    support::TempDir parent;
    const std::string first = platform::createPrivateFolder(parent.path());
    const std::string second = platform::createPrivateFolder(parent.path());

    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        EXPECT_TRUE(folder.starts_with(parent.path() + "melvarin-")) << folder;
        // The prefix melvarin- has nine characters, so seven more follow it in the returned path.
        EXPECT_EQ(folder.size(), parent.path().size() + 16) << folder;
        EXPECT_EQ(permissionsOf(folder), fs::perms::owner_all);
        EXPECT_TRUE(namesIn(folder).empty());
    }
    // A regular file cannot hold a folder, so this parent must lead to an exception and not to an
    // empty path.
    support::writeFile(parent.file("file"), "");
    EXPECT_THROW(platform::createPrivateFolder(parent.file("file/")), std::runtime_error);
}

// Each test runs in a working folder of its own, which must stay empty.
class TrashTest : public ::testing::Test {
protected:
    // With the time pinned, DeletionDate can be compared as exact text, 2024-03-05T14:07:09.
    TrashTest() { platform::setFixedTime(platform::DateTime{2024, 3, 5, 14, 7, 9}); }
    // The fixed time outlives the fixture unless it is cleared here, and would then reach other
    // tests in the process.
    ~TrashTest() override { platform::setFixedTime(std::nullopt); }

    // A folder holding one file, to be trashed; name is UTF-8.
    std::string unpacked(const std::string& name) {
        // The returned path keeps its final slash, so moveToTrash has to find the entry's name in
        // front of it.
        const std::string folder = items.file(name + "/");
        support::writeFile(folder + "0.xml", "<p/>");
        return folder;
    }

    // The three folders are declared before the scoped objects that use their paths. Members are
    // built in this order and destroyed in reverse, so those objects end while the folders still
    // exist.
    support::TempDir items;
    support::TempDir home;
    support::TempDir working;
    support::ScopedCurrentFolder inWorking{working.path()};
    support::ScopedEnvironment homeVariable{"HOME", home.path()};
};

// One setting of the trash's surroundings, with the place where the trash is then expected.
struct TrashCase {
    const char* label;
    // Sets the environment up under home; gives XDG_DATA_HOME, nullopt to leave it unset.
    std::function<std::optional<std::string>(const support::TempDir& home)> dataHome;
    const char* trash;      // below home; nullptr when the trash cannot be used
    bool readOnly = false;  // dataHome is a folder the user may not write into
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing case by its
// label instead of dumping the struct's bytes.
void PrintTo(const TrashCase& trash, std::ostream* out) {
    *out << trash.label;
}

// TrashTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class TrashRulesTest : public TrashTest, public ::testing::WithParamInterface<TrashCase> {};

TEST_P(TrashRulesTest, FollowTheDesktopsTrashOrMoveNothing) {
    // The callback may create folders or files under home, so it runs once, before the variable is
    // set and before the move.
    const std::optional<std::string> dataHome = GetParam().dataHome(home);
    support::ScopedEnvironment dataVariable("XDG_DATA_HOME", dataHome);
    // A read-only folder does not stop the superuser.
    if (GetParam().readOnly) {
        // If the probe can be written, permissions do not bind this user and the case would prove
        // nothing, so it is skipped. The exception is the expected outcome and lets the test go
        // on.
        try {
            support::writeFile(*dataHome + "/probe", "");
            GTEST_SKIP() << "this user writes into read-only folders";
        } catch (const std::runtime_error&) {
        }
    }
    const std::string folder = unpacked("melvarin-abc123");

    if (GetParam().trash) {
        const std::string trash = home.file(GetParam().trash);
        ASSERT_TRUE(platform::moveToTrash(folder));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_EQ(support::readFile(trash + "files/melvarin-abc123/0.xml"), "<p/>");
        // The record holds the absolute path the folder came from, without its final slash, and
        // the local time with no zone.
        EXPECT_EQ(support::readFile(trash + "info/melvarin-abc123.trashinfo"),
                  "[Trash Info]\nPath=" + items.path() +
                      "melvarin-abc123\nDeletionDate=2024-03-05T14:07:09\n");
        // The empty string stands for the trash folder itself; it and its two subfolders must be
        // open to the owner alone.
        for (const char* made : {"", "files", "info"}) {
            EXPECT_EQ(permissionsOf(trash + made), fs::perms::owner_all) << made;
        }
    } else {
        EXPECT_FALSE(platform::moveToTrash(folder));
        EXPECT_EQ(support::readFile(folder + "0.xml"), "<p/>");
    }
    // An entry here would mean that a relative path, such as XDG_DATA_HOME set to share, had been
    // resolved against the current folder.
    EXPECT_EQ(namesIn(working.path()), std::vector<std::string>{});
}

// /sys belongs to the kernel and takes no new folders even from the superuser, so that case needs
// no readOnly probe.
INSTANTIATE_TEST_SUITE_P(
    Environments, TrashRulesTest,
    ::testing::Values(
        TrashCase{"XDG_DATA_HOME an empty folder",
                  [](const support::TempDir& home) { return home.file("data"); }, "data/Trash/"},
        TrashCase{"XDG_DATA_HOME not made yet",
                  [](const support::TempDir& home) { return home.file("new/share"); },
                  "new/share/Trash/"},
        TrashCase{"XDG_DATA_HOME unset, no ~/.local/share yet",
                  [](const support::TempDir&) { return std::nullopt; }, ".local/share/Trash/"},
        TrashCase{"XDG_DATA_HOME relative counts as unset",
                  [](const support::TempDir&) { return "share"; }, ".local/share/Trash/"},
        TrashCase{"XDG_DATA_HOME a folder that cannot be written",
                  [](const support::TempDir& home) {
                      fs::create_directory(home.file("locked"));
                      // Without the write bit the folder can still be entered and listed, but
                      // nothing can be created in it.
                      fs::permissions(home.file("locked"),
                                      fs::perms::owner_read | fs::perms::owner_exec);
                      return home.file("locked");
                  },
                  nullptr, true},
        TrashCase{"XDG_DATA_HOME a folder not even the superuser may write",
                  [](const support::TempDir&) { return "/sys"; }, nullptr},
        TrashCase{"Trash taken by a file",
                  [](const support::TempDir& home) {
                      // A regular file sits where the Trash folder would have to be made.
                      support::writeFile(home.file("data/Trash"), "");
                      return home.file("data");
                  },
                  nullptr}));

TEST_F(TrashTest, WithoutAnAbsoluteHomeNothingIsMoved) {
    support::ScopedEnvironment noData("XDG_DATA_HOME", std::nullopt);
    // With XDG_DATA_HOME unset the trash would lie below HOME, and a relative HOME gives no usable
    // place for it.
    support::ScopedEnvironment relativeHome("HOME", std::string("home"));
    const std::string folder = unpacked("Office");

    EXPECT_FALSE(platform::moveToTrash(folder));
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_FALSE(platform::moveToTrash("Office/"));
    EXPECT_FALSE(platform::moveToTrash(""));
    EXPECT_EQ(namesIn(working.path()), std::vector<std::string>{});
}

TEST_F(TrashTest, EntriesOfOneNameGetNamesOfTheirOwn) {
    support::ScopedEnvironment dataVariable("XDG_DATA_HOME", home.file("data"));
    const std::string trash = home.file("data/Trash/");
    // The name holds a non-ASCII letter, spaces, a percent sign and a hash, which need escaping in
    // the record but stay as they are in the file name.
    const std::string name = "Büro 50% #1";
    unpacked(name);
    ASSERT_TRUE(platform::moveToTrash(items.file(name + "/")));
    unpacked(name);
    // This time the path has no final slash, yet the entry must get the same base name.
    ASSERT_TRUE(platform::moveToTrash(items.file(name)));

    EXPECT_EQ(namesIn(trash + "files"), (std::vector<std::string>{name, name + ".2"}));
    // In sorted order .2.trashinfo comes first, because 2 sorts before t.
    EXPECT_EQ(namesIn(trash + "info"),
              (std::vector<std::string>{name + ".2.trashinfo", name + ".trashinfo"}));
    // Path gives the original name, without the .2 that tells the trashed entries apart. It is
    // escaped byte by byte: the umlaut becomes %C3%BC, a space %20, the percent sign %25 and the
    // hash %23.
    EXPECT_EQ(support::readFile(trash + "info/" + name + ".2.trashinfo"),
              "[Trash Info]\nPath=" + items.path() +
                  "B%C3%BCro%2050%25%20%231\nDeletionDate=2024-03-05T14:07:09\n");
}

TEST(FileSystemTest, RemovingAFolderLeavesWhatALinkInItPointsTo) {
    support::TempDir dir;
    support::writeFile(dir.file("mine/notes.txt"), "mine");
    support::writeFile(dir.file("copy/P-1/0.xml"), "<p/>");
    // The link sits inside the folder to be removed and leads out of it. Removal has to delete the
    // link itself; following it would delete notes.txt.
    fs::create_directory_symlink(dir.file("mine"), dir.file("copy/link"));

    EXPECT_TRUE(platform::removeFolder(dir.file("copy/")));
    EXPECT_FALSE(fs::exists(dir.file("copy")));
    EXPECT_EQ(support::readFile(dir.file("mine/notes.txt")), "mine");
}

}  // namespace
