/*
 * Answers questions about the process's surroundings: folders from environment variables, the
 * program's path from /proc, and a Windows language id from the locale. Folder results pass
 * through one helper that adds the final slash. A static slot can override the program folder, and
 * it is consulted on each call.
 */
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/Environment.h"

namespace platform {
namespace {

std::optional<NativePath>& programFolderOverride() {
    static std::optional<NativePath> folder;
    return folder;
}

// An empty path stays empty, so a failed lookup does not turn into the root folder "/".
NativePath withSeparator(NativePath folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

struct LocaleLangID {
    std::string_view locale;  // language, or language "_" country
    std::uint16_t langID;
};

// A bare language stands for its main country.
constexpr std::array<LocaleLangID, 16> LangIDs = {{
    {"it", 1040},
    {"it_IT", 1040},
    {"it_CH", 2064},
    {"de", 1031},
    {"de_DE", 1031},
    {"de_CH", 2055},
    {"de_AT", 3079},
    {"de_LU", 4103},
    {"de_LI", 5127},
    {"fr", 1036},
    {"fr_FR", 1036},
    {"fr_BE", 2060},
    {"fr_CA", 3084},
    {"fr_CH", 4108},
    {"fr_LU", 5132},
    {"fr_MC", 6156},
}};

constexpr std::uint16_t EnglishUnitedStates = 1033;

// The first of the variables that decide the language of messages, as the C library reads them.
std::string messagesLocale() {
    // The order is the precedence, and an empty variable counts as unset: with LC_ALL empty and
    // LANG "it_IT", the answer is "it_IT" if LC_MESSAGES is unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

NativePath tempFolder() {
    for (const char* name : {"TEMP", "TMPDIR"}) {
        const std::optional<NativePath> folder = environmentVariable(name);
        if (folder && !folder->empty()) return withSeparator(*folder);
    }
    return withSeparator(P_tmpdir);
}

NativePath configFolder() {
    const std::optional<NativePath> configHome = environmentVariable("XDG_CONFIG_HOME");
    if (configHome && !configHome->empty()) return withSeparator(*configHome);
    // An unset and an empty HOME are treated alike and give "/.config/"; "/home/u" gives
    // "/home/u/.config/".
    const NativePath home = environmentVariable("HOME").value_or("");
    return withSeparator(home.empty() ? NativePath("/") : home) + ".config/";
}

NativePath programFilePath() {
    std::error_code error;
    // The link names the running executable whatever the current folder is. Passing an error code
    // makes a failed read return an empty path instead of throwing.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? NativePath() : program.string();
}

NativePath programFolder() {
    if (programFolderOverride()) return withSeparator(*programFolderOverride());
    return withSeparator(std::filesystem::path(programFilePath()).parent_path().string());
}

void setProgramFolderForTesting(std::optional<NativePath> folder) {
    programFolderOverride() = std::move(folder);
}

NativePath currentFolder() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? NativePath() : withSeparator(current.string());
}

std::uint16_t systemDefaultLangID() {
    // "de_AT.UTF-8@euro": the language and the country are what count.
    std::string locale = messagesLocale();
    // "de_AT.UTF-8@euro" is cut to "de_AT" and gives 3079. Without either mark, find_first_of
    // returns npos and the whole name is kept.
    locale = locale.substr(0, locale.find_first_of(".@"));
    for (const LocaleLangID& entry : LangIDs) {
        // The whole name must match, case included, so a listed language with an unlisted country
        // gets the English id, not that of the bare language.
        if (entry.locale == locale) return entry.langID;
    }
    return EnglishUnitedStates;
}

}  // namespace platform
