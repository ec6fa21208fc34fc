#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NativePath.h"

namespace platform {
class TSaDb;
class TSaDs;
}  // namespace platform

using TArrayOfString = std::vector<std::string>;

// Root of the settings store; the system uses the current user's only.
enum class TRootKey { HKEY_CURRENT_USER };

// Reads one string value; Value is Default when missing or empty. With CanCreate, a key that
// did not exist is created and Default written as Name.
void ReadRegistryString(const std::string& key, const std::string& name,
                        const std::string& defaultValue, std::string& value, TRootKey rootKey,
                        bool canCreate);
void WriteRegistryString(const std::string& key, const std::string& name, const std::string& value,
                         TRootKey rootKey, bool canCreate);
// The same for a value that holds a path, kept with all its letters.
void ReadRegistryPath(const std::string& key, const std::string& name,
                      const platform::NativePath& defaultValue, platform::NativePath& value,
                      TRootKey rootKey, bool canCreate);
void WriteRegistryPath(const std::string& key, const std::string& name,
                       const platform::NativePath& value, TRootKey rootKey, bool canCreate);

// Appends the SQL literal of a text to out: "''" (or NULL) for a blank text, else quoted,
// apostrophes doubled; doubleBackslashes also doubles each backslash, as MySQL needs.
void QuoteSQLValue(std::string& out, std::string_view value, bool emptyAsNull, bool keepSpaces,
                   bool doubleBackslashes);
// Trims (codes up to 32) and replaces every occurrence of pattern, left to right.
std::string ReplaceString(const std::string& text, const std::string& pattern,
                          const std::string& replacement);
// Appends ReplaceString's result to out.
void AppendReplaced(std::string& out, std::string_view text, std::string_view pattern,
                    std::string_view replacement);
template <class T>
T IIFVariant(bool condition, const T& whenTrue, const T& whenFalse) {
    return condition ? whenTrue : whenFalse;
}

// Appends the pieces of the trimmed text between delimiters to pieces (never empties it).
void SplitString(const std::string& text, char delimiter, TArrayOfString& pieces);

// Runs one read-only statement; the open result or nullptr with errorText.
std::unique_ptr<platform::TSaDs> OpenSaQuery(platform::TSaDb& connection, const std::string& sql,
                                             std::string& errorText);

// A date or time part in decimal with at least two digits ("07").
std::string TwoDigits(int value);

// Bytes of code 32 or below removed from both ends.
std::string TrimControl(const std::string& text);
std::string_view TrimmedControl(std::string_view text);
