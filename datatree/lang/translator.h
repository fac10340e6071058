#pragma once
// The translation of user-interface texts from the language data in DB.
//
// DB holds LANGUAGE.<language>.<context components>.<key> = translation, where a
// context is "MENU" (the menu bar and its submenus, each submenu adding the text of its
// item), "MENU.POPUP" (pop-up menus) or "DIALOG" followed by the chain of window
// captions down to the dialog. A key is a source text or a part of one. Because the
// screen then shows translations, every replacement is recorded under
// LANG_SRC.<context components>.<quoted source text>, so that a later change of
// language finds the source text behind a translated one.
//
// A Translator lives while one window or menu is translated; the toolkit's walkers
// feed it the texts they find. Texts are code-page text, as the language file is.
#include <string>

#include "datatree/xnode.h"

class Translator {
 public:
  // Reads the language (SYS.LANGUAGE) and the convert flag (SYS.LANGUAGE.CONVERT not
  // empty); the base path is LANGUAGE.<language>, or empty without a language.
  Translator();

  const std::string& language() const { return language_; }
  bool convert() const { return convert_; }
  const std::string& basePath() const { return basePath_; }
  // The code page of the translations handed out: the language's (1252 without one).
  int codePage() const;

  // Makes the texts that follow a dialog's: the base path gains ".DIALOG." and the
  // dialog's caption chain (quoted captions joined with joinPath, outermost first).
  void enterDialog(const std::string& chain);
  // Makes the texts that follow those of a dialog inside the current one (a page of a
  // property sheet, under its caption).
  void enterChild(const std::string& caption);

  // The translation of one text in a context relative to the base path ("MENU",
  // "MENU.&File", "." for a dialog's own caption, "" for the dialog's controls).
  // Texts without a key keep their source text, found through LANG_SRC when the text
  // already shows a translation; blanks around the text are dropped.
  std::string translateText(const std::string& text, const std::string& context);

  // The source text behind a text shown in that context, whatever language shows.
  std::string sourceKey(const std::string& text, const std::string& context);

 private:
  // Where one text stands: its source key, the LANG_SRC node of its context and the
  // language's node of the same context. inLanguage is false when the context lies
  // outside a language (no translation is possible there).
  struct Place {
    bool inLanguage = false;
    std::string key;
    XNode sources;
    XNode targets;
  };
  Place locate(const std::string& text, const std::string& context);
  std::string translationFor(XNode targets, const std::string& key);

  std::string language_;
  bool convert_ = false;
  std::string basePath_;
};

// The name of node's first child whose value is the text (trimmed), without its
// enclosing double quotes; the text itself when no child has that value.
std::string findSourceKey(XNode node, const std::string& text);

// The text of a label-less static control as a translation sets it: trimmed, with the
// blanks at the line breaks of a centred text removed (" \n" and "\n " become "\n",
// each at most 100 times).
std::string staticLabelText(const std::string& translation);
