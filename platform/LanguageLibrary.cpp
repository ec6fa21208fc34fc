/*
 * Finds a language library by its bare file name, resolves its text function through QLibrary and
 * keeps the result in a process-wide map, so that later requests for the same path get the same
 * object. loadString then calls that function with a checked buffer.
 */
#include "platform/LanguageLibrary.h"

#include <QLibrary>
#include <QString>
#include <map>
#include <memory>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/QtPath.h"

namespace platform {

using LoadStringFunction = int (*)(unsigned id, char* buffer, int bufferSize);

class LanguageLibrary {
public:
    explicit LanguageLibrary(LoadStringFunction function) : loadString_(function) {}
    int loadString(unsigned id, char* buffer, int bufferSize) const {
        return loadString_(id, buffer, bufferSize);
    }

private:
    LoadStringFunction loadString_;
};

namespace {

// Keyed by the path asked of the loader. Nothing unloads them: a QLibrary that goes away
// without unload() leaves its library loaded.
std::map<std::string, std::unique_ptr<LanguageLibrary>>& loadedLibraries() {
    static std::map<std::string, std::unique_ptr<LanguageLibrary>> libraries;
    return libraries;
}

}  // namespace

const LanguageLibrary* loadLanguageLibrary(const NativePath& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) return nullptr;
    // Without a match in the program's folder the bare name goes to the loader, which searches its
    // own path.
    const NativePath path = findWithoutCase(programFolder(), fileName).value_or(fileName);
    auto& libraries = loadedLibraries();
    if (const auto found = libraries.find(path); found != libraries.end()) {
        return found->second.get();
    }
    QLibrary library(qtPath(path));
    const auto function =
        reinterpret_cast<LoadStringFunction>(library.resolve("MelvarinLoadString"));
    // A failure is not recorded, so a later call tries again.
    if (function == nullptr) return nullptr;
    return libraries.emplace(path, std::make_unique<LanguageLibrary>(function)).first->second.get();
}

int loadString(const LanguageLibrary& library, unsigned id, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return 0;
    // The buffer holds an empty text even if the library writes nothing for this id.
    buffer[0] = '\0';
    return library.loadString(id, buffer, bufferSize);
}

}  // namespace platform
