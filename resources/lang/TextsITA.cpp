/*
 * Supplies the Italian table behind languageTexts, which MelvarinLoadString searches by id. The
 * lookup returns the stored bytes unformatted, so the %s of text 112 is left for the caller to
 * fill and must stay in the translation. As in the other tables, a literal breaks after "\x92"
 * when an e follows, which would extend the escape.
 */
#include "resources/lang/LanguageLibrary.h"

namespace {

// Italian texts, Windows-1252.
constexpr LanguageText Texts[] = {
    {100, "Apri progetto ETS"},
    {101, "Progetti"},
    {102, "Tipo di database"},
    {103, "Crea file Vestrola"},
    {105,
     "Database di progetto ETS (*.db;*.pr3;*.pr4;*.pr5)|*.db;*.pr3;*.pr4;*.pr5|Archivi di progetto "
     "ETS (*.knxproj)|*.knxproj"},
    {106, "Apertura del progetto ETS in corso, attendere..."},
    {107, "La cartella del runtime di SQL Anywhere 8 non \xE8 stata trovata."},
    {108, "Il database ETS non contiene alcun progetto."},
    {109,
     "Progetto scelto: pronto per l\x92"
     "esportazione."},
    {110,
     "Scegliere un progetto dall\x92"
     "elenco."},
    {111, "Impossibile aprire il progetto ETS."},
    {112, "Il file %s esiste gi\xE0.\\nSostituirlo?"},
    {113, "Esportazione del progetto in corso, attendere..."},
    {114, "Esportazione completata."},
    {115, "Il file Vestrola \xE8 stato creato."},
    {116, "Esportazione non riuscita."},
    {117, "Impossibile creare il file Vestrola."},
    {118, "Nome del prodotto"},
    {119, "Versione"},
    {121, "Lingua"},
    {122,
     "Impossibile caricare la libreria della lingua scelta. Resta attiva la lingua precedente."},
    {123, "Fare clic qui per vedere il file"},
};

}  // namespace

// The order of the entries does not matter to the lookup, but of two with one id the first would
// win.
const std::span<const LanguageText> languageTexts(Texts);
