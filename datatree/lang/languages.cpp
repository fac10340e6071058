/*
 * Holds the offered languages and the current choice in the global DB tree. Loading replaces the
 * LANGUAGE branch with the file's content, removes what cannot be shown, adds English and returns
 * a proposal without making it current. Selecting stores the conversion flag and the name, then
 * runs the installed frame callback and saves the name in the profile. Menu commands stand for
 * positions among LANGUAGE's children, so an id can mean another language after a reload.
 */
#include "datatree/lang/languages.h"

#include <cstring>

#include "core/trace.h"
#include "datatree/lang/languagenames.h"
#include "datatree/xnode.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr int kCyrillic = 1251;
FrameTranslation g_frameTranslation = nullptr;

// The name of the child the data tree's child lookup finds for a text (the first child
// whose name occurs inside it, else the exact name), so that "English " with the blank
// of its language name selects the child "English" by that child's own name.
std::string childFor(XNode parent, const std::string& text) {
  if (!parent.has_child(text.c_str())) return "";
  for (int i = 0; i < parent.count(); ++i) {
    std::string name = parent[i].name(-1);
    if (text.find(name) != std::string::npos) return name;
  }
  return text;
}

bool offered(int codePage) { return codePage != 0 && (codePage != kCyrillic || systemCodePage() == kCyrillic); }

void dropUnshownLanguages(XNode languages) {
  // Counts down because destroy takes the child out of the list: counting up, the language after a
  // dropped one would be skipped.
  for (int i = languages.count() - 1; i >= 0; --i) {
    XNode language = languages[i];
    std::string name = language.name(-1);
    if (offered(LanguageCodePage(name))) continue;
    traceLog("Language %s is not offered: its code page cannot be shown\n", name.c_str());
    language.destroy();
  }
}

std::string proposedLanguage(XNode languages) {
  std::string saved = lv::appProfile().getProfileString("Settings", "Language", "");
  std::string name = saved.empty() ? "" : childFor(languages, saved);
  if (name.empty()) name = childFor(languages, LanguageName(systemLanguageId()));
  if (name.empty()) name = "English";
  return name;
}

}  // namespace

std::string languageFilePath() { return lv::programFolder() + lv::programName() + ".lng"; }

std::string LoadLanguages() { return LoadLanguages(languageFilePath()); }

std::string LoadLanguages(const std::string& file) {
  DB["LANGUAGE"].destroy();
  if (!DB.load(file.c_str())) return "";
  XNode languages = DB["LANGUAGE"];
  dropUnshownLanguages(languages);
  if (languages.count() == 0) return "";
  // Added after the count check, or a file without a showable language would still propose English
  // instead of reporting that nothing can be chosen.
  languages["English"] = "";
  return proposedLanguage(languages);
}

int SelectLanguage(const std::string& requested) {
  std::string name = requested;
  XNode current = DB["SYS.LANGUAGE"];
  if (name.empty()) {
    name = LoadLanguages();
    if (name.empty()) return 0;
  } else if (name == static_cast<const char*>(current)) {
    return 1;
  }
  // Set before the frame is translated: Polish (1250) on a 1252 system gives "1", German an empty
  // text.
  current["CONVERT"] = systemCodePage() != LanguageCodePage(name) ? "1" : "";
  current = name.c_str();
  if (g_frameTranslation) g_frameTranslation();
  lv::appProfile().setString("Settings", "Language", name);
  return 1;
}

void setFrameTranslation(FrameTranslation translate) { g_frameTranslation = translate; }

std::vector<std::string> languageNames() {
  std::vector<std::string> names;
  XNode languages = DB["LANGUAGE"];
  int count = languages.count();
  // 32200 - 32102 is 98, so positions 0 to 98 give at most 99 names.
  for (int i = 0; i < count && i <= kLastLanguageCommand - kFirstLanguageCommand; ++i)
    names.emplace_back(languages[i].name(-1));
  return names;
}

std::string languageOfCommand(int id) {
  if (id < kFirstLanguageCommand || id > kLastLanguageCommand) return "";
  std::vector<std::string> names = languageNames();
  std::size_t position = static_cast<std::size_t>(id - kFirstLanguageCommand);
  return position < names.size() ? names[position] : "";
}
