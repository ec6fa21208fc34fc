#pragma once

#include <string>

namespace support {

// "Demo-Haus": a small family house on two lines (lights, dimmer, blinds, a floor-heating
// actuator) whose names carry umlauts, accents and an apostrophe. The same installation is
// written as an ETS project archive and as an ETS project database; the examples and the
// end-to-end export tests use it.
inline constexpr const char* DemoProjectId = "P-0DE5";
inline constexpr const char* DemoProjectName = "Demo-Haus Müller";  // UTF-8
inline constexpr const char* DemoToolVersion = "5.7.1093.38570";
inline constexpr int DemoDatabaseProjectId = 7;

void writeDemoArchive(const std::string& path);
void writeDemoDatabase(const std::string& path);

}  // namespace support
