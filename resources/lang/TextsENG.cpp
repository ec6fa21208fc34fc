/*
 * Supplies the English table behind languageTexts, which MelvarinLoadString searches by id. The
 * German, French and Italian tables use the same ids, so a text added here needs an entry there
 * too; for an id without one the caller gets 0 and an empty string.
 */
#include "resources/lang/LanguageLibrary.h"

namespace {

// English texts, Windows-1252.
constexpr LanguageText Texts[] = {
    {100, "Open ETS project"},
    {101, "Projects"},
    {102, "Database type"},
    {103, "Create Vestrola file"},
    {105,
     "ETS project databases (*.db;*.pr3;*.pr4;*.pr5)|*.db;*.pr3;*.pr4;*.pr5|ETS project archives "
     "(*.knxproj)|*.knxproj"},
    {106, "Opening the ETS project, please wait..."},
    {107, "The folder of the SQL Anywhere 8 runtime was not found."},
    {108, "The ETS database holds no project."},
    {109, "Ready to export the chosen project."},
    {110, "Please choose a project from the list."},
    {111, "The ETS project could not be opened."},
    {112, "The file %s already exists.\\nDo you want to replace it?"},
    {113, "Exporting the project, please wait..."},
    {114, "Export completed."},
    {115, "The Vestrola file has been created."},
    {116, "Export failed."},
    {117, "The Vestrola file could not be created."},
    {118, "Product name"},
    {119, "Version"},
    {121, "Language"},
    {122, "The language library could not be loaded. The previous language is kept."},
    {123, "Click here to show the file"},
};

}  // namespace

// A library can link just one Texts file, because each of them defines this same symbol.
const std::span<const LanguageText> languageTexts(Texts);
