/*
 * Unpacks small archives made on the spot into a temporary folder and checks the count returned,
 * the files on disk and the errors raised. The fixture supplies the archive path and a target
 * folder beside it, so whatever climbs one level out of the target lands where the tests can see
 * it. Parameterised suites build on that fixture for archives that do not open, for separators and
 * folders, and for malformed names. The outcomes fall into three kinds: a negative count for an
 * empty argument, skipped members that lower the count, and exceptions for archives or writes that
 * fail.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ZipExtractor.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

namespace platform {

// GoogleTest finds this by the argument's namespace, so it has to stay in platform. It makes a
// failed comparison of skipped lists show names and reasons; PrintToString also escapes bytes that
// do not print.
void PrintTo(const SkippedMember& member, std::ostream* out) {
    *out << ::testing::PrintToString(member.name) << ": " << member.reason;
}

}  // namespace platform

namespace {

namespace fs = std::filesystem;

// dir must stay the first member, as archive and target are built from it and members are
// initialised in order of declaration. target ends with "/" because the tests append member names
// to it directly.
class ZipExtractorTest : public ::testing::Test {
protected:
    support::TempDir dir;
    std::string archive = dir.file("plan.knxproj");
    std::string target = dir.file("out/");
};

TEST_F(ZipExtractorTest, UnpacksMembersWithTheirFolders) {
    support::writeZip(archive, {{"knx_master.xml", "<m/>"},
                                {"P-0001/", ""},
                                {"P-0001/0.xml", "<p/>"},
                                {"M-0083/deep/M-0083_A.xml", "<a/>"},
                                {"README", "no dot"}});

    // The folder member "P-0001/" counts like a file, which makes 5. "M-0083/deep/" has no member
    // of its own, so its folders have to be made for the file in them.
    EXPECT_EQ(platform::extractZip(archive, target), 5);
    EXPECT_EQ(support::readFile(target + "knx_master.xml"), "<m/>");
    EXPECT_EQ(support::readFile(target + "P-0001/0.xml"), "<p/>");
    EXPECT_EQ(support::readFile(target + "M-0083/deep/M-0083_A.xml"), "<a/>");
    EXPECT_EQ(support::readFile(target + "README"), "no dot");
}

TEST_F(ZipExtractorTest, OverwritesMembersAndKeepsOtherFiles) {
    support::writeZip(archive, {{"a.xml", "new"}});
    // The old content is longer than the new, so a write that did not cut the file would leave a
    // tail behind "new".
    support::writeFile(target + "a.xml", "old and longer");
    support::writeFile(target + "other.txt", "mine");

    EXPECT_EQ(platform::extractZip(archive, target), 1);
    EXPECT_EQ(support::readFile(target + "a.xml"), "new");
    EXPECT_EQ(support::readFile(target + "other.txt"), "mine");
}

TEST_F(ZipExtractorTest, SkipsMembersThatWouldLeaveTheTarget) {
    const std::string outside = dir.file("escaped.xml");
    const std::string absolute = dir.file("absolute.xml");
    // From "out/" both relative names resolve to escaped.xml beside the target, so one existence
    // check covers the two. The third name is the full path of a file in the same temporary
    // folder.
    support::writeZip(archive, {{"../escaped.xml", "x"},
                                {"P-1/../../escaped.xml", "x"},
                                {absolute, "x"},
                                {"P-1/ok.xml", "ok"}});

    // Skipped members are not counted and do not stop the rest: of four, P-1/ok.xml remains.
    EXPECT_EQ(platform::extractZip(archive, target), 1);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_EQ(support::readFile(target + "P-1/ok.xml"), "ok");
}

// Names with any letters are written under their own bytes, below a target with any letters.
TEST_F(ZipExtractorTest, KeepsMemberNamesInEveryScript) {
    support::writeZip(archive, {{"Ωmega/Δέλτα.xml", "el"},
                                {"Проект/файл.xml", "ru"},
                                {"日本/日本.txt", "ja"},
                                {"日本/中文.txt", "zh"},
                                {"Büro/ä.xml", "de"}});
    // Neither of the two nested folders exists yet, so the extraction has to create both under
    // these names.
    const std::string lettered = dir.file("Дмитрий/Łódź Ωmega/");

    EXPECT_EQ(platform::extractZip(archive, lettered), 5);
    EXPECT_EQ(support::readFile(lettered + "Ωmega/Δέλτα.xml"), "el");
    EXPECT_EQ(support::readFile(lettered + "Проект/файл.xml"), "ru");
    EXPECT_EQ(support::readFile(lettered + "日本/日本.txt"), "ja");
    EXPECT_EQ(support::readFile(lettered + "日本/中文.txt"), "zh");
    EXPECT_EQ(support::readFile(lettered + "Büro/ä.xml"), "de");
}

TEST_F(ZipExtractorTest, GivesANegativeCountWithoutANameToWorkOn) {
    support::writeZip(archive, {{"a.xml", "x"}});
    // An empty path is answered by the return value, unlike an archive that cannot be opened,
    // which throws.
    EXPECT_LT(platform::extractZip("", target), 0);
    EXPECT_LT(platform::extractZip(archive, ""), 0);
}

// One way an archive can fail to open: write prepares the file at the given path, and libzipError
// is the code whose text the exception must carry.
struct UnopenableCase {
    const char* label;
    std::function<void(const std::string& archive)> write;  // nothing is written for a missing one
    int libzipError;
};

void PrintTo(const UnopenableCase& unopenable, std::ostream* out) {
    *out << unopenable.label;
}

class UnopenableArchiveTest : public ZipExtractorTest,
                              public ::testing::WithParamInterface<UnopenableCase> {};

// Uses try and catch instead of EXPECT_THROW because the message is compared too. If nothing is
// thrown, FAIL leaves the test at once.
TEST_P(UnopenableArchiveTest, RaisesWithLibzipsReasonAndWritesNothing) {
    GetParam().write(archive);
    try {
        platform::extractZip(archive, target);
        FAIL() << "extracted";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), support::libzipReason(GetParam().libzipError));
    }
    // Not even the target folder may appear, so the archive has to be opened before any folder is
    // created.
    EXPECT_FALSE(fs::exists(target));
}

// Starts from a well-formed archive of two members, so the given damage is what makes it fail to
// open.
void membersThenDamage(const std::string& archive, support::ZipDamage damage) {
    support::writeZip(archive, {{"knx_master.xml", std::string(3000, 'm')}, {"P-1/0.xml", "p"}});
    support::damageZip(archive, damage);
}

// A zip is read from the record at its end, so an archive cut short is reported like a file that
// is no zip at all. A wrong entry count leaves that record findable and is reported as an
// inconsistency instead.
INSTANTIATE_TEST_SUITE_P(
    Archives, UnopenableArchiveTest,
    ::testing::Values(UnopenableCase{"missing", [](const std::string&) {}, ZIP_ER_NOENT},
                      UnopenableCase{"not a zip",
                                     [](const std::string& archive) {
                                         support::writeFile(archive, "just text");
                                     },
                                     ZIP_ER_NOZIP},
                      UnopenableCase{"truncated",
                                     [](const std::string& archive) {
                                         membersThenDamage(archive, support::ZipDamage::CutShort);
                                     },
                                     ZIP_ER_NOZIP},
                      UnopenableCase{"inconsistent central directory",
                                     [](const std::string& archive) {
                                         membersThenDamage(archive,
                                                           support::ZipDamage::EntryCountOff);
                                     },
                                     ZIP_ER_INCONS}));

TEST_F(ZipExtractorTest, CountsNothingInAnEmptyArchive) {
    support::writeZip(archive, {});
    // An empty archive is a success with nothing to do, so it gives 0 and not a negative count.
    EXPECT_EQ(platform::extractZip(archive, target), 0);
}

TEST_F(ZipExtractorTest, RaisesWhenAMemberCannotBeWritten) {
    support::writeZip(archive, {{"a.xml", "x"}});
    // A regular file takes the place of the target folder, so nothing can be created below
    // "file/".
    support::writeFile(dir.file("file"), "in the way");
    EXPECT_THROW(platform::extractZip(archive, dir.file("file/")), std::runtime_error);
}

// The members to pack and what must come of them: count is the return value, and written lists
// paths below the target with "/" separators, whatever separators the member names use.
struct NamesCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> members;
    int count;
    std::vector<std::string> written;  // below the target; a name ending in "/" is a folder
};

// Failure messages show the label instead of a dump of the struct.
void PrintTo(const NamesCase& names, std::ostream* out) {
    *out << names.label;
}

class ZipMemberNamesTest : public ZipExtractorTest,
                           public ::testing::WithParamInterface<NamesCase> {};

TEST_P(ZipMemberNamesTest, ExtractsWhatStaysInsideTheTarget) {
    support::writeZip(archive, GetParam().members);

    EXPECT_EQ(platform::extractZip(archive, target), GetParam().count);
    for (const std::string& path : GetParam().written) {
        // A trailing "/" in the expected path asks for a folder; other paths must be regular
        // files.
        EXPECT_TRUE(path.back() == '/' ? fs::is_directory(target + path)
                                       : fs::is_regular_file(target + path))
            << path;
    }
    // Lists the folder around the target. Anything beyond the archive and "out" means that a
    // member escaped.
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        outside.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so the names are sorted before they are compared.
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<std::string>{"out", "plan.knxproj"}));
}

// A backslash separates folders just as "/" does. "M-1\deep\M-1_A.xml" therefore lands two folders
// down, "Other\" is a folder, and "P-1\..\..\escaped.xml" is judged as a path that climbs out.
INSTANTIATE_TEST_SUITE_P(
    Names, ZipMemberNamesTest,
    ::testing::Values(NamesCase{"backslash separators",
                                {{"P-1\\0.xml", "p"}, {"M-1\\deep\\M-1_A.xml", "a"}},
                                2,
                                {"P-1/0.xml", "M-1/deep/M-1_A.xml"}},
                      NamesCase{"backslash paths that escape are skipped",
                                {{"..\\escaped.xml", "x"},
                                 {"P-1\\..\\..\\escaped.xml", "x"},
                                 {"\\absolute.xml", "x"},
                                 {"P-1\\ok.xml", "ok"}},
                                1,
                                {"P-1/ok.xml"}},
                      NamesCase{"folders alone count",
                                {{"P-1/", ""}, {"P-1/sub/", ""}, {"Other\\", ""}},
                                3,
                                {"P-1/", "P-1/sub/", "Other/"}}));

// Builds a run of climbing steps, such as twelve "../" in a row for the name that aims at the
// root.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Every file below folder, by its path relative to it.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are left out, so an empty folder does not show in the result; the paths are
        // relative to make them comparable with member names.
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// One member name and its expected fate. An empty written means skipped, which the test turns into
// a count of 1 instead of 2.
struct HostileNameCase {
    const char* label;
    std::string name;     // the member's name bytes as the archive holds them
    std::string written;  // where it lands below the target; "" when it is skipped
};

// Prints the label, since the name itself may hold bytes that are not valid text.
void PrintTo(const HostileNameCase& hostile, std::ostream* out) {
    *out << hostile.label;
}

// An archive opened from the home folder: a lenient reading of a name could reach a file of
// the user's there through /proc/self/cwd, or the file planted beside the target.
class HostileMemberNamesTest : public ZipExtractorTest,
                               public ::testing::WithParamInterface<HostileNameCase> {
protected:
    // home has to be declared before the two guards that take its path. Destruction runs in
    // reverse, so both guards end before the folder they refer to is removed.
    support::TempDir home;
    support::ScopedEnvironment homeVariable{"HOME", home.path()};
    support::ScopedCurrentFolder inHome{home.path()};
};

TEST_P(HostileMemberNamesTest, WritesNothingOutsideTheTargetAndKeepsTheReadableMembers) {
    // These two files are what the climbing names aim at; their content is compared again after
    // the extraction.
    support::writeFile(home.file(".bashrc"), "mine");
    support::writeFile(dir.file("planted.txt"), "mine");
    // The well-formed second member shows that a skipped name does not end the extraction.
    support::writeZip(archive, {{GetParam().name, "planted"}, {"P-1/ok.xml", "ok"}});

    const bool written = !GetParam().written.empty();
    EXPECT_EQ(platform::extractZip(archive, target), written ? 2 : 1);
    std::vector<std::string> expected = {"P-1/ok.xml"};
    if (written) expected.push_back(GetParam().written);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(target), expected);
    EXPECT_EQ(support::readFile(home.file(".bashrc")), "mine");
    EXPECT_EQ(support::readFile(dir.file("planted.txt")), "mine");
    // The home folder must hold no new file either, since a relative name resolved against the
    // working folder would land there.
    EXPECT_EQ(filesBelow(home.path()), std::vector<std::string>{".bashrc"});
    // The full list of files expected around the target: the archive, the planted file, and the
    // extracted ones with "out/" in front.
    std::vector<std::string> everything = {"plan.knxproj", "planted.txt"};
    for (const std::string& file : expected) everything.push_back("out/" + file);
    std::sort(everything.begin(), everything.end());
    EXPECT_EQ(filesBelow(dir.path()), everything);
}

// Overlong forms spread a character over more bytes than it needs: C0 AE carries the bits of 0x2E,
// ".", and C0 AF those of 0x2F, "/". A lenient decoder would turn them into "../". Such names and
// the surrogate are skipped, while bytes that form no sequence are read as legacy letters, so 0x80
// becomes "Ç". Some literals are split because a hex escape takes in every hex digit after it:
// "\xAF" followed directly by "cwd" would swallow the "c".
INSTANTIATE_TEST_SUITE_P(
    Names, HostileMemberNamesTest,
    ::testing::Values(
        HostileNameCase{"overlong ../ in two bytes, up to the working folder",
                        repeated("\xC0\xAE\xC0\xAE\xC0\xAF", 12) + "proc\xC0\xAFself\xC0\xAF"
                                                                   "cwd\xC0\xAF.bashrc",
                        ""},
        HostileNameCase{"overlong ../ in three bytes",
                        repeated("\xE0\x80\xAE\xE0\x80\xAE\xE0\x80\xAF", 1) + "planted.txt", ""},
        HostileNameCase{
            "overlong ../ in four bytes",
            repeated("\xF0\x80\x80\xAE\xF0\x80\x80\xAE\xF0\x80\x80\xAF", 1) + "planted.txt", ""},
        HostileNameCase{"overlong / makes an absolute name",
                        "\xC0\xAF"
                        "tmp\xC0\xAF"
                        "x.txt",
                        ""},
        HostileNameCase{"overlong .. alone", "P-1/\xC0\xAE\xC0\xAE/planted.txt", ""},
        HostileNameCase{"a surrogate", "P-1/\xED\xA0\x80.txt", ""},
        HostileNameCase{"stray bytes are the legacy code page's letters", "\x80\x80/planted.txt",
                        "ÇÇ/planted.txt"},
        HostileNameCase{"a cut sequence is a legacy letter too", "abc\xC3", "abc├"},
        HostileNameCase{"full-width dots are letters, not a way up", "．．/planted.txt",
                        "．．/planted.txt"}));

// Each member left out for its name is told with why, in archive order, also when the
// extraction fails after it.
TEST_F(ZipExtractorTest, TellsEachMemberSkippedForItsNameAndWhy) {
    const std::string absolute = dir.file("absolute.xml");
    support::writeZip(archive, {{"P-1/../../x.xml", "x"},
                                {absolute, "x"},
                                {"./", ""},
                                {"P-1/\xC0\xAE\xC0\xAE/x.xml", "x"},
                                {"P-1/ok.xml", "ok"},
                                {"P-1/\xED\xA0\x80.xml", "x"}});
    // P-1/ok.xml has no entry, as it is extracted. Names are reported with the archive's own
    // bytes, malformed ones included.
    const std::vector<platform::SkippedMember> expected = {
        {"P-1/../../x.xml", "its path leads out of the archive's folder"},
        {absolute, "its path is absolute"},
        {"./", "its path names nothing below the archive's folder"},
        {"P-1/\xC0\xAE\xC0\xAE/x.xml", "its name is not well-formed UTF-8"},
        {"P-1/\xED\xA0\x80.xml", "its name is not well-formed UTF-8"}};

    std::vector<platform::SkippedMember> skipped;
    EXPECT_EQ(platform::extractZip(archive, target, &skipped), 1);
    EXPECT_EQ(skipped, expected);

    support::writeFile(dir.file("file"), "in the way");
    // Emptied so that the entries of the first run cannot satisfy the comparison after the second.
    skipped.clear();
    EXPECT_THROW(platform::extractZip(archive, dir.file("file/"), &skipped), std::runtime_error);
    // The last skipped member comes after P-1/ok.xml in the archive and is still listed, although
    // writing below "file/" fails. All names therefore have to be judged before the first write.
    EXPECT_EQ(skipped, expected);
}

// The target is the program's own, so a link below it was planted; it is never followed.
TEST_F(ZipExtractorTest, WritesThroughNoSymbolicLink) {
    support::writeFile(dir.file("elsewhere/mine.txt"), "mine");
    // The target is made by hand here so that the links can be in place before the extraction
    // starts.
    fs::create_directories(target);
    fs::create_directory_symlink(dir.file("elsewhere"), target + "P-1");
    fs::create_symlink(dir.file("elsewhere/mine.txt"), target + "a.xml");

    // The three archives meet a link in different places: as the file to overwrite, as a folder on
    // the way to a file, and as the folder member itself. They are extracted separately because
    // the first refusal ends a run.
    support::writeZip(archive, {{"a.xml", "planted"}});
    EXPECT_THROW(platform::extractZip(archive, target), std::runtime_error);
    support::writeZip(archive, {{"P-1/0.xml", "planted"}});
    EXPECT_THROW(platform::extractZip(archive, target), std::runtime_error);
    support::writeZip(archive, {{"P-1/", ""}});
    EXPECT_THROW(platform::extractZip(archive, target), std::runtime_error);

    EXPECT_EQ(support::readFile(dir.file("elsewhere/mine.txt")), "mine");
    // A single entry, mine.txt, shows that 0.xml did not arrive through the linked folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("elsewhere")), {}), 1);
}

class ZipFreeSpaceTest : public ZipExtractorTest {
protected:
    // The override belongs to the platform code and not to the fixture, so it would outlast the
    // test. The destructor also runs when FAIL leaves the test early.
    ~ZipFreeSpaceTest() override { platform::setFreeSpaceForTesting(std::nullopt); }
};

TEST_F(ZipFreeSpaceTest, AnArchiveThatDoesNotFitIsNotExtracted) {
    // Needs 600000 + 400000 = 1000000 bytes; the folder member adds nothing.
    support::writeZip(
        archive,
        {{"P-1/", ""}, {"a.bin", std::string(600000, '\0')}, {"b.bin", std::string(400000, '\0')}});
    // One byte less than needed, the tightest case that must be refused.
    platform::setFreeSpaceForTesting(999999);
    try {
        platform::extractZip(archive, target);
        FAIL() << "extracted";
    } catch (const platform::ExtractionStopped& stopped) {
        EXPECT_EQ(std::string(stopped.what()),
                  "The archive needs 1000000 bytes unpacked, more than the 999999 bytes free in " +
                      target);
    }
    // The iterator throws if the folder is missing, so the target is expected to exist but to be
    // empty: the space check comes before the first member is written.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), {}), 0);

    // Exactly enough space is accepted, and all three members count.
    platform::setFreeSpaceForTesting(1000000);
    EXPECT_EQ(platform::extractZip(archive, target), 3);
}

TEST_F(ZipExtractorTest, AFailedWriteEndsTheExtractionAtOnce) {
    // A member of 4 MiB against the limit of 1 MiB set below, so the write fails part of the way
    // through.
    support::writeZip(archive, {{"big.bin", std::string(4 << 20, 'x')}, {"after.xml", "a"}});
    // Stays empty if nothing is thrown, and the comparison below then fails.
    std::string reason;
    {
        // The inner block ends the limit before the results are checked.
        support::FileSizeLimit limit(1 << 20);
        try {
            platform::extractZip(archive, target);
        } catch (const platform::ExtractionStopped& stopped) {
            reason = stopped.what();
        }
    }
    EXPECT_EQ(reason, "Could not write file " + target + "big.bin: File too large");
    // The cut file may stay behind, but it holds no more than the limit let through.
    EXPECT_LE(fs::file_size(target + "big.bin"), 1u << 20);
    // The second member would have fitted, so its absence shows that the extraction stopped
    // instead of moving on.
    EXPECT_FALSE(fs::exists(target + "after.xml"));
}

}  // namespace
