#pragma once
// The languages the user can choose: loaded from the language file (the program's name
// with ".lng" in the program folder) into DB under LANGUAGE, one child per language.
// The choice is kept in SYS.LANGUAGE (and SYS.LANGUAGE.CONVERT when its code page is
// not the system's) and in the profile as "Settings", "Language".
#include <string>
#include <vector>

// The language file of the running program.
std::string languageFilePath();

// (Re)loads the language file and proposes a language: the saved one, else the
// system's, else English; empty when the file cannot be read or offers no language.
// Languages whose code page is unknown are dropped, and Cyrillic ones (1251) unless
// the system's code page is 1251. English is always offered once any language is.
std::string LoadLanguages();
std::string LoadLanguages(const std::string& file);

// Makes a language current and translates the main frame; an empty name loads the
// file and chooses automatically. 0 when no language can be chosen, else 1 (also when
// the name already is the current language, which changes nothing).
int SelectLanguage(const std::string& name);

// How the program's main frame is translated once a language is made current (the
// viewer installs it; without one nothing is translated).
using FrameTranslation = void (*)();
void setFrameTranslation(FrameTranslation translate);

// The languages offered, in the order of LANGUAGE's children.
std::vector<std::string> languageNames();

// The language commands: the first language's item has the id 32102, the next 32103,
// up to 32200 (at most 99 languages are offered).
constexpr int kFirstLanguageCommand = 32102;
constexpr int kLastLanguageCommand = 32200;
constexpr int kAutoLanguageCommand = 4009;
// The language a command id stands for; empty for ids outside the list (32101
// included), which then do nothing.
std::string languageOfCommand(int id);
