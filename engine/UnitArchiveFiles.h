#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/NativePath.h"

// The existing file folder/pieces[0]/pieces[1]/... found without regard to the case of names, as
// the archives (written on Windows) expect; nullopt when there is none. The pieces are names
// taken from the archive's own data: one holding "/" or "\", or one that is "." or "..", would
// lead elsewhere and finds nothing. An empty piece is passed over, as a doubled separator.
std::optional<platform::NativePath> FindArchiveFile(const platform::NativePath& folder,
                                                    const std::vector<std::string>& pieces);
