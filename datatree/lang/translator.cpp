/*
 * Translates a text by descending two trees of DB in step: the keys of the chosen language and the
 * LANG_SRC records of what the screen shows. locate turns each context component, and then the
 * text itself, back into its source text; translationFor picks a key there, and translateText
 * records the replacement. Later contexts are resolved through these records, so a menu title or
 * caption has to be translated before texts whose context names its translation.
 */
#include "datatree/lang/translator.h"

#include <vector>

#include "datatree/lang/langtext.h"
#include "datatree/lang/languagenames.h"
#include "datatree/lang/transliterate.h"

namespace {

std::string valueOf(XNode node) { return static_cast<const char*>(node); }

// Each search starts from the beginning, so a replacement can complete the next match: "  \n"
// becomes " \n" and then "\n".
void replaceRepeatedly(std::string& text, const std::string& from, const std::string& to, int limit) {
  for (int i = 0; i < limit; ++i) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string findSourceKey(XNode node, const std::string& text) {
  std::string trimmed = trimText(text);
  if (trimmed.empty()) return trimmed;
  for (int i = 0; i < node.count(); ++i) {
    XNode child = node[i];
    if (valueOf(child) == trimmed) return unquoteName(child.name(-1));
  }
  return trimmed;
}

std::string staticLabelText(const std::string& translation) {
  std::string text = trimText(translation);
  replaceRepeatedly(text, " \n", "\n", 100);
  replaceRepeatedly(text, "\n ", "\n", 100);
  return text;
}

Translator::Translator() {
  XNode sys = DB["SYS"];
  language_ = valueOf(sys["LANGUAGE"]);
  convert_ = !valueOf(sys["LANGUAGE.CONVERT"]).empty();
  if (!language_.empty()) basePath_ = joinPath("LANGUAGE." + language_, "");
}

int Translator::codePage() const {
  int codePage = language_.empty() ? 0 : LanguageCodePage(language_);
  return codePage > 0 ? codePage : 1252;
}

void Translator::enterDialog(const std::string& chain) {
  if (basePath_.empty()) return;
  // The chain is appended as it stands, so captions with dots must already be quoted; enterChild
  // quotes its caption itself.
  basePath_ += ".DIALOG." + chain;
}

void Translator::enterChild(const std::string& caption) {
  if (basePath_.empty()) return;
  basePath_ = joinPath(basePath_, quoteComponent(caption));
}

Translator::Place Translator::locate(const std::string& text, const std::string& context) {
  Place place;
  place.key = trimText(text);
  // Without a language every context would name a node outside LANGUAGE: nothing to
  // find there, and nothing is created in DB for it.
  if (basePath_.empty()) return place;
  XNode entry = DB[basePath_.c_str()][context.c_str()];
  int level = entry.level();
  if (level <= 1) return place;
  // Levels 0 and 1 are LANGUAGE and the language's name; the components from level 2 on are the
  // context that both trees share.
  std::string languagePath = entry.path(0, 2);
  std::vector<std::string> components;
  for (int i = 2; i <= level; ++i) components.emplace_back(entry.name(i));
  XNode sources = DB["LANG_SRC"];
  XNode targets = DB[languagePath.c_str()];
  // For MENU.&Datei, "MENU" has no record and stays, while "&Datei" is found as the value of
  // "&File", so both nodes move on to "&File".
  for (const std::string& component : components) {
    // Keys with dots stay one component when they lead on to the next level.
    std::string key = quoteComponent(findSourceKey(sources, component));
    sources = sources[key.c_str()];
    targets = targets[key.c_str()];
  }
  place.inLanguage = true;
  place.key = findSourceKey(sources, place.key);
  place.sources = sources;
  place.targets = targets;
  return place;
}

// The last key in name order that occurs inside the source key gives the translation,
// so a longer key wins over its own beginning ("Save As" over "Save").
std::string Translator::translationFor(XNode targets, const std::string& key) {
  for (int i = targets.count() - 1; i >= 0; --i) {
    XNode child = targets[i];
    if (key.find(unquoteName(child.name(-1))) != std::string::npos) return valueOf(child);
  }
  return "";
}

std::string Translator::translateText(const std::string& text, const std::string& context) {
  if (trimText(text).empty()) return "";
  Place place = locate(text, context);
  if (!place.inLanguage) return place.key;
  std::string translation = translationFor(place.targets, place.key);
  if (convert_) translation = transliterate(translation, language_);
  // Recorded after transliteration, because the record must equal the text on the screen to be
  // found again.
  if (!translation.empty() && translation != place.key)
    place.sources[quoteComponent(place.key).c_str()] = translation.c_str();
  return translation.empty() ? place.key : translation;
}

std::string Translator::sourceKey(const std::string& text, const std::string& context) {
  return locate(text, context).key;
}
