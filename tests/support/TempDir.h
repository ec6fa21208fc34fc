#pragma once

#include <string>

namespace support {

// A fresh folder under the system's temporary folder, removed with all it holds at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return path_; }
    // path() + relative.
    std::string file(const std::string& relative) const { return path_ + relative; }

private:
    std::string path_;
};

// Writes bytes to a file, creating its folders; raises std::runtime_error on failure.
void writeFile(const std::string& path, const std::string& bytes);
// The whole file; raises std::runtime_error when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace support
