/*
 * Supplies the French table behind languageTexts, which MelvarinLoadString searches by id.
 * Literals break off after a hex escape where the next letter is a hex digit, as in "donn\xE9"
 * "es"; in "d\xE9j\xE0" no break is needed, because j ends the escape. The byte \x92 is the
 * Windows-1252 typographic apostrophe.
 */
#include "resources/lang/LanguageLibrary.h"

namespace {

// French texts, Windows-1252.
constexpr LanguageText Texts[] = {
    {100, "Ouvrir un projet ETS"},
    {101, "Projets"},
    {102,
     "Type de base de donn\xE9"
     "es"},
    {103,
     "Cr\xE9"
     "er le fichier Vestrola"},
    {105,
     "Bases de donn\xE9"
     "es de projet ETS (*.db;*.pr3;*.pr4;*.pr5)|*.db;*.pr3;*.pr4;*.pr5|Archives de projet ETS "
     "(*.knxproj)|*.knxproj"},
    {106, "Ouverture du projet ETS, veuillez patienter..."},
    {107, "Le dossier du runtime SQL Anywhere 8 est introuvable."},
    {108,
     "La base de donn\xE9"
     "es ETS ne contient aucun projet."},
    {109,
     "Projet choisi : pr\xEAt pour l\x92"
     "exportation."},
    {110, "Veuillez choisir un projet dans la liste."},
    {111, "Impossible d\x92ouvrir le projet ETS."},
    {112, "Le fichier %s existe d\xE9j\xE0.\\nVoulez-vous le remplacer ?"},
    {113, "Exportation du projet en cours, veuillez patienter..."},
    {114,
     "Exportation termin\xE9"
     "e."},
    {115, "Le fichier Vestrola a \xE9t\xE9 cr\xE9\xE9."},
    {116,
     "\xC9"
     "chec de l\x92"
     "exportation."},
    {117,
     "Impossible de cr\xE9"
     "er le fichier Vestrola."},
    {118, "Nom du produit"},
    {119, "Version"},
    {121, "Langue"},
    {122,
     "Impossible de charger la biblioth\xE8que de langue. La langue pr\xE9"
     "c\xE9"
     "dente est conserv\xE9"
     "e."},
    {123, "Cliquez ici pour afficher le fichier"},
};

}  // namespace

// The span takes its length from the array, so an added entry needs no count changed anywhere.
const std::span<const LanguageText> languageTexts(Texts);
