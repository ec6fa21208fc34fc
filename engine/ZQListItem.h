#pragma once

#include <cstdint>
#include <string>

#include "platform/NativePath.h"

// One entry of the project list; the list owns it.
struct TZQ_ListItem {
    std::int32_t ProjectID = 0;  // database projects
    std::string ProjectIDText;   // archive projects: the project's identifier
    std::string Name;            // UTF-8 (the design's wide text); converted to 8-bit at the edges
    platform::NativePath Path;   // archive projects: folder of the project, no closing separator
    std::string ToolVersion;     // archive projects
};
