#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NativePath.h"

namespace platform {

// The per-user settings store, keyed like the registry: a key path ("\Software\...\") holding
// string values. Backed by an INI file under $XDG_CONFIG_HOME (or ~/.config), in the folder
// the environment's bytes name. Raises std::runtime_error when that folder, named in bytes that
// are not UTF-8, cannot be made or opened.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    bool KeyExists(const std::string& key) const;
    // Opens key, creating it when missing and canCreate is set; False when it cannot be had.
    bool OpenKey(const std::string& key, bool canCreate);
    // "" when the open key has no such value; raises std::runtime_error for a value that is
    // not a string.
    std::string ReadString(const std::string& name) const;
    // Raises std::runtime_error when the store refuses the write.
    void WriteString(const std::string& name, const std::string& value);
    // A path is stored as the text its bytes spell, so that a folder with any letters comes back
    // as it was; a value written by WriteString reads as the path its letters name.
    NativePath ReadPath(const std::string& name) const;
    // A path whose bytes spell no text (not UTF-8) would come back as another: it is not
    // written, and the value keeps what it held.
    void WritePath(const std::string& name, const NativePath& path);
    void CloseKey();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One value as written to the store.
struct RegistryWrite {
    std::string key;
    std::string name;
    std::string value;
};

// Tests also see every write here, in order; nullptr stops the recording.
void setRegistryWriteRecorderForTesting(std::vector<RegistryWrite>* recorder);

}  // namespace platform
