/*
 * Gives the engine its settings access, text helpers and query opening. Registry reads and writes
 * of texts and paths run through two shared helpers that differ only in the member function passed
 * in. Quoting, replacing and splitting all start from the same trimming, which yields a view into
 * the caller's text, so blanks at the ends never count as content. The appending functions add to
 * what the caller's output already holds. No state is kept between calls.
 */
#include "engine/UnitUtilities.h"

#include <algorithm>
#include <stdexcept>

#include "engine/UnitDM.h"
#include "platform/Registry.h"
#include "platform/SaDataset.h"
#include "platform/TextCase.h"

namespace {

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, pass as 32
// or below, and be trimmed away.
bool isControlOrBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Texts and paths are read and written alike; only the store's reading of the value differs.
using RegistryRead = std::string (platform::TRegistry::*)(const std::string&) const;
using RegistryWrite = void (platform::TRegistry::*)(const std::string&, const std::string&);

// value is emptied before defaultValue is used, so the two must not be the same object.
void readRegistryValue(const std::string& key, const std::string& name,
                       const std::string& defaultValue, std::string& value, bool canCreate,
                       RegistryRead read, RegistryWrite write) {
    value.clear();
    platform::TRegistry registry;
    // Asked before OpenKey, which may create the key; afterwards a new key could not be told from
    // an old one.
    const bool keyExisted = registry.KeyExists(key);
    if (canCreate || keyExisted) {
        // The key is closed by the registry's destructor, also after a failure.
        if (registry.OpenKey(key, canCreate)) {
            value = (registry.*read)(name);
            // A key that was there but lacks the name is left as it is; the caller still gets the
            // default below.
            if (canCreate && !keyExisted) (registry.*write)(name, defaultValue);
        }
    }
    // A stored empty text counts as missing, so it too is answered with the default.
    if (value.empty()) value = defaultValue;
}

// Without canCreate a missing key stays missing: nothing is written and the caller is not told.
void writeRegistryValue(const std::string& key, const std::string& name, const std::string& value,
                        bool canCreate, RegistryWrite write) {
    platform::TRegistry registry;
    if ((registry.KeyExists(key) || canCreate) && registry.OpenKey(key, canCreate)) {
        (registry.*write)(name, value);
    }
}

}  // namespace

// Identifiers in one archive share long prefixes: equal bytes are passed without lowering.
bool CaseInsensitiveLess::operator()(const std::string& left, const std::string& right) const {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] == right[i]) continue;
        const char a = platform::asciiLower(left[i]);
        const char b = platform::asciiLower(right[i]);
        if (a != b) return a < b;
    }
    // A text sorts after its own prefix: "GA-1" comes before "ga-10". Texts differing only in
    // ASCII case are less in neither direction, so an ordered container takes them as one key.
    return left.size() < right.size();
}

// 7 gives "07" and 123 stays "123". A minus sign counts as a character, so -5 stays "-5".
std::string TwoDigits(int value) {
    const std::string digits = std::to_string(value);
    return digits.size() < 2 ? "0" + digits : digits;
}

std::string_view TrimmedControl(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    // base() turns the reverse hit into the position just past the last kept byte. In an all-blank
    // text first is the end and last the beginning, hence the comparison before a view is made.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isControlOrBlank).base();
    return first < last ? std::string_view(first, last) : std::string_view();
}

std::string TrimControl(const std::string& text) {
    return std::string(TrimmedControl(text));
}

void ReadRegistryString(const std::string& key, const std::string& name,
                        const std::string& defaultValue, std::string& value, TRootKey,
                        bool canCreate) {
    readRegistryValue(key, name, defaultValue, value, canCreate, &platform::TRegistry::ReadString,
                      &platform::TRegistry::WriteString);
}

void WriteRegistryString(const std::string& key, const std::string& name, const std::string& value,
                         TRootKey, bool canCreate) {
    writeRegistryValue(key, name, value, canCreate, &platform::TRegistry::WriteString);
}

void ReadRegistryPath(const std::string& key, const std::string& name,
                      const platform::NativePath& defaultValue, platform::NativePath& value,
                      TRootKey, bool canCreate) {
    readRegistryValue(key, name, defaultValue, value, canCreate, &platform::TRegistry::ReadPath,
                      &platform::TRegistry::WritePath);
}

void WriteRegistryPath(const std::string& key, const std::string& name,
                       const platform::NativePath& value, TRootKey, bool canCreate) {
    writeRegistryValue(key, name, value, canCreate, &platform::TRegistry::WritePath);
}

// Blankness is judged on the trimmed text even with keepSpaces, so "  " becomes '' or NULL, never
// a quoted run of spaces. With keepSpaces " O'Neil" becomes ' O''Neil', without it 'O''Neil'.
// value must not be a view into out, which may move as it grows.
void QuoteSQLValue(std::string& out, std::string_view value, bool emptyAsNull, bool keepSpaces,
                   bool doubleBackslashes) {
    const std::string_view trimmed = TrimmedControl(value);
    if (trimmed.empty()) {
        out += emptyAsNull ? "NULL" : "''";
        return;
    }
    const std::string_view chosen = IIFVariant(keepSpaces, value, trimmed);
    out.reserve(out.size() + chosen.size() + 2);
    out += '\'';
    for (char c : chosen) {
        out += c;
        if (c == '\'' || (doubleBackslashes && c == '\\')) out += c;
    }
    out += '\'';
}

std::string ReplaceString(const std::string& text, const std::string& pattern,
                          const std::string& replacement) {
    std::string result;
    AppendReplaced(result, text, pattern, replacement);
    return result;
}

void AppendReplaced(std::string& out, std::string_view text, std::string_view pattern,
                    std::string_view replacement) {
    const std::string_view trimmed = TrimmedControl(text);
    // find would match an empty pattern without moving start, and the loop would never end.
    if (pattern.empty()) {
        out += trimmed;
        return;
    }
    out.reserve(out.size() + trimmed.size());
    std::size_t start = 0;
    for (std::size_t found = trimmed.find(pattern); found != std::string_view::npos;
         found = trimmed.find(pattern, start)) {
        out.append(trimmed, start, found - start);
        out += replacement;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "aaa" with "aa" replaced by "b" gives "ba".
        start = found + pattern.size();
    }
    out.append(trimmed, start, std::string_view::npos);
}

// n delimiters left after trimming give n + 1 pieces: "a,,b" gives "a", "" and "b", and a blank
// text gives one empty piece. Only the whole is trimmed, so " a, b " split at the comma gives "a"
// and " b". A delimiter of code 32 or below, such as a tab, is trimmed from the ends first and
// makes no empty pieces there.
void SplitString(const std::string& text, char delimiter, TArrayOfString& pieces) {
    const std::string_view rest = TrimmedControl(text);
    std::size_t start = 0;
    for (std::size_t found = rest.find(delimiter); found != std::string_view::npos;
         found = rest.find(delimiter, start)) {
        pieces.emplace_back(rest.substr(start, found - start));
        start = found + 1;
    }
    pieces.emplace_back(rest.substr(start));
}

std::unique_ptr<platform::TSaDs> OpenSaQuery(platform::TSaDb& connection, const std::string& sql,
                                             std::string& errorText) {
    errorText.clear();
    try {
        auto query = std::make_unique<platform::TSaDs>();
        query->ReadOnly = true;
        // The query refers to the caller's connection and does not own it, so the connection must
        // outlive the returned result.
        query->SaDb = &connection;
        query->DsType = platform::TSaDsType::dsQuery;
        query->SetActive(false);
        query->QuerySql = sql;
        query->SetActive(true);
        return query;
    } catch (const std::exception& failure) {
        // Failures end here as text, and the half-prepared query is destroyed on the way out;
        // callers test the pointer for success.
        errorText = failure.what();
    } catch (...) {
        errorText = "Unknown failure";
    }
    return nullptr;
}
