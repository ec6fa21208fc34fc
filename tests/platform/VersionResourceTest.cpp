/*
 * Checks the version block of the running test binary, and checks that files without a usable
 * block yield none. ownBlock asks for the size and then for that many bytes. item turns one query
 * path into a string built from the pointer and length that verQueryValue returns, and the tests
 * compare these strings byte for byte. The second test reuses the same bytes to find the block
 * inside the program file and damage a copy of it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/VersionResource.h"
#include "tests/support/TempDir.h"

namespace {

// This test program links the version block, as the program does.
std::vector<unsigned char> ownBlock() {
    // A size of 0 means no block, and the data call is then skipped.
    const std::uint32_t size = platform::getFileVersionInfoSize(platform::programFilePath());
    std::vector<unsigned char> block(size);
    if (size > 0 &&
        !platform::getFileVersionInfo(platform::programFilePath(), size, block.data())) {
        // A failed read ends as the same empty vector as a missing block, so one empty() check
        // covers both.
        block.clear();
    }
    return block;
}

std::string item(const std::vector<unsigned char>& block, const std::string& path) {
    const void* at = nullptr;
    std::uint32_t length = 0;
    if (!platform::verQueryValue(block.data(), path, &at, &length)) return "<none>";
    return std::string(static_cast<const char*>(at), length);
}

TEST(VersionResourceTest, TheProgramFileCarriesTheBuildsBlock) {
    const std::vector<unsigned char> block = ownBlock();
    ASSERT_FALSE(block.empty());
    // Two little-endian 16-bit words, 0x0410 and 0x04E4, the same digits that name the string
    // table 041004E4 below.
    EXPECT_EQ(item(block, "\\VarFileInfo\\Translation"), std::string("\x10\x04\xE4\x04", 4));
    // The 9 bytes are eight letters and the terminating zero, which counts towards the item's
    // length.
    EXPECT_EQ(item(block, "\\StringFileInfo\\041004E4\\ProductName"), std::string("Melvarin\0", 9));
    // Query paths are compared without regard to case, as the formatted query is lower case.
    EXPECT_EQ(item(block, "\\stringfileinfo\\041004e4\\productname"), std::string("Melvarin\0", 9));
    EXPECT_EQ(item(block, "\\StringFileInfo\\041004E4\\FileVersion"),
              std::string(MELVARIN_VERSION) + '\0');
    EXPECT_EQ(item(block, "\\StringFileInfo\\041004E4\\NoSuchValue"), "<none>");
    EXPECT_EQ(item(block, "\\StringFileInfo\\040904E4\\ProductName"), "<none>");

    const std::string fixed = item(block, "\\");
    ASSERT_EQ(fixed.size(), sizeof(platform::VS_FIXEDFILEINFO));
    platform::VS_FIXEDFILEINFO info;
    // Copied into a real struct because the string's bytes carry no alignment promise for it.
    std::memcpy(&info, fixed.data(), sizeof info);
    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info.dwProductVersionMS, info.dwFileVersionMS);
    EXPECT_EQ(info.dwProductVersionLS, info.dwFileVersionLS);

    // One byte short of the block: the call must refuse rather than fill part of the buffer.
    std::vector<unsigned char> small(block.size() - 1);
    EXPECT_FALSE(platform::getFileVersionInfo(
        platform::programFilePath(), static_cast<std::uint32_t>(small.size()), small.data()));
}

// Files that hold no block, or only a damaged one: no size, no bytes.
TEST(VersionResourceTest, FilesWithoutAWellFormedBlockHaveNone) {
    support::TempDir folder;
    const std::string program = support::readFile(platform::programFilePath());
    const std::vector<unsigned char> block = ownBlock();
    const auto at = program.find(std::string(block.begin(), block.end()));
    ASSERT_NE(at, std::string::npos);
    std::string damaged = program;
    damaged[at + 5] = '\x7F';  // the block's size runs past its section

    const std::vector<std::pair<std::string, std::string>> files = {
        {"text.txt", "no ELF file at all"},
        {"empty", ""},
        {"truncated", program.substr(0, 4096)},
        {"headerOnly", program.substr(0, 64)},
        {"damaged", damaged},
    };
    for (const auto& [name, bytes] : files) {
        support::writeFile(folder.file(name), bytes);
        EXPECT_EQ(platform::getFileVersionInfoSize(folder.file(name)), 0u) << name;
        unsigned char buffer[16];
        EXPECT_FALSE(platform::getFileVersionInfo(folder.file(name), sizeof buffer, buffer))
            << name;
    }
    EXPECT_EQ(platform::getFileVersionInfoSize(folder.file("missing")), 0u);
    EXPECT_EQ(platform::getFileVersionInfoSize(folder.path()), 0u);
    // A real ELF file built here without the block: a language library.
    const std::string library =
        platform::programFilePath().substr(0, platform::programFilePath().rfind('/') + 1) +
        "langENG.dll";
    // Without this check a missing library would also give 0, and the next line would prove
    // nothing.
    ASSERT_TRUE(platform::fileExists(library));
    EXPECT_EQ(platform::getFileVersionInfoSize(library), 0u);
}

}  // namespace
