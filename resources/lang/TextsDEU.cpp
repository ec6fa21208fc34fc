/*
 * Supplies the German table behind languageTexts, which MelvarinLoadString searches by id. A
 * literal is split after a hex escape when the next letter is itself a hex digit: in "\xF6"
 * "ffnen" the break keeps both f's out of the escape, which would otherwise take them in.
 */
#include "resources/lang/LanguageLibrary.h"

namespace {

// German texts, Windows-1252.
constexpr LanguageText Texts[] = {
    {100,
     "ETS-Projekt \xF6"
     "ffnen"},
    {101, "Projekte"},
    {102, "Datenbank-Typ"},
    {103, "Vestrola-Datei erstellen"},
    {105,
     "ETS-Projektdatenbanken (*.db;*.pr3;*.pr4;*.pr5)|*.db;*.pr3;*.pr4;*.pr5|ETS-Projektarchive "
     "(*.knxproj)|*.knxproj"},
    {106,
     "ETS-Projekt wird ge\xF6"
     "ffnet, bitte warten..."},
    {107, "Der Ordner der SQL-Anywhere-8-Laufzeit wurde nicht gefunden."},
    {108, "Die ETS-Datenbank enth\xE4lt kein Projekt."},
    {109, "Projekt gew\xE4hlt: bereit zum Export."},
    {110, "Bitte w\xE4hlen Sie ein Projekt aus der Liste."},
    {111,
     "Das ETS-Projekt konnte nicht ge\xF6"
     "ffnet werden."},
    {112,
     "Die Datei %s existiert bereits.\\nM\xF6"
     "chten Sie sie ersetzen?"},
    {113, "Das Projekt wird exportiert, bitte warten..."},
    {114, "Export abgeschlossen."},
    {115, "Die Vestrola-Datei wurde erstellt."},
    {116, "Export fehlgeschlagen."},
    {117, "Die Vestrola-Datei konnte nicht erstellt werden."},
    {118, "Produktname"},
    {119, "Version"},
    {121, "Sprache"},
    {122,
     "Die Sprachbibliothek konnte nicht geladen werden. Die bisherige Sprache bleibt eingestellt."},
    {123, "Hier klicken, um die Datei anzuzeigen"},
};

}  // namespace

// The header's extern declaration gives this const external linkage. The span owns nothing and
// only points at Texts, which lasts as long as the program.
const std::span<const LanguageText> languageTexts(Texts);
