#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support {

// Writes a zip archive with libzip holding the members in order; a name ending in "/" is a
// folder entry. Names are marked UTF-8, except those libzip refuses as UTF-8 (stray bytes),
// which go in unmarked. Raises std::runtime_error on failure.
void writeZip(const std::string& zipPath,
              const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace support
