#pragma once
// Language ids, their English names and ANSI code pages, in place of the system's
// locale list: a table of our own (language id, name, code page). The system's
// language and code page come from the language part of LANG.
#include <cstdint>
#include <string>

// The English name of the primary language of a Windows language id (its low 10 bits);
// "Unknown" for a primary language without a name. Some names end in a blank.
const char* LanguageName(uint32_t languageId);

// The ANSI code page of the first supported locale whose language name contains the
// given name; 0 when none does (or when that locale has no ANSI code page).
int LanguageCodePage(const std::string& name);

// The language id of the system's default language: the locale of LANG's language part
// ("ru_RU.UTF-8" and "ru_RU.CP1251" both are Russian); English for "C", "POSIX", an
// unset LANG or a language without a locale of ours.
uint32_t systemLanguageId();

// The system's ANSI code page: that of the system's language (1252 when it has none).
int systemCodePage();
