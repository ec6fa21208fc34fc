#pragma once

#include <string>
#include <utility>
#include <vector>

namespace support {

// Writes a zip archive with libzip holding the members in order; a name ending in "/" is a
// folder entry. Raises std::runtime_error on failure.
void writeZip(const std::string& zipPath,
              const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace support
