// Translation of texts by their context: the backward scan over the keys, submenus and
// dialogs reached through the texts that already show a translation, switching between
// languages through LANG_SRC, and the convert flag.
#include <gtest/gtest.h>

#include <string>

#include "datatree/lang/translator.h"
#include "datatree/xnode.h"

namespace {

// Two languages in the text format of the language file (code page 1252).
constexpr const char* kLanguages = R"({
LANGUAGE {
  German {
    MENU {
      "&File" = "&Datei"
      "&View" = "&Ansicht"
      "&File" {
        "Save" = "&Speichern"
        "Save As" = "Speichern &unter..."
        "E&xit" = "&Beenden"
      }
      "&View" { "Language" = "Sprache" }
    }
    DIALOG {
      "Choose Render Engine" = "Render-Engine w\xE4hlen"
      "Choose Render Engine" {
        "Description" = "Beschreibung :"
        "OK" = "Gut"
      }
    }
  }
  French {
    MENU {
      "&File" = "&Fichier"
      "&File" { "Save As" = "Enregistrer &sous..." }
    }
  }
}
})";

// DB is global, so the three subtrees the tests write are removed before and after each test; a
// record left in LANG_SRC would change how a later test resolves its contexts.
class TranslatorTest : public testing::Test {
 protected:
  void SetUp() override {
    clear();
    DB.parse(kLanguages);
  }
  void TearDown() override { clear(); }
  static void clear() {
    DB["LANGUAGE"].destroy();
    DB["LANG_SRC"].destroy();
    DB["SYS"].destroy();
  }
  // Must run before a Translator is constructed, because the constructor reads both settings once
  // and keeps them.
  static void choose(const char* language, const char* convert = "") {
    DB["SYS.LANGUAGE"] = language;
    DB["SYS.LANGUAGE.CONVERT"] = convert;
  }
};

TEST_F(TranslatorTest, TheBasePathIsTheChosenLanguage) {
  Translator none;
  EXPECT_EQ(none.basePath(), "");
  // Without a language the text comes back untranslated, but still trimmed.
  EXPECT_EQ(none.translateText("  &File ", "MENU"), "&File");
  EXPECT_EQ(DB.has_child("MENU"), 0);  // nothing is created outside LANGUAGE
  choose("German", "1");
  Translator german;
  EXPECT_EQ(german.basePath(), "LANGUAGE.German");
  EXPECT_EQ(german.language(), "German");
  EXPECT_TRUE(german.convert());
  EXPECT_EQ(german.codePage(), 1252);
}

struct MenuCase {
  const char* text;
  const char* context;
  const char* translation;
};

// MenuTexts needs the DB fixture and a parameter at once, so it adds WithParamInterface to
// TranslatorTest instead of deriving from TestWithParam.
class MenuTexts : public TranslatorTest, public testing::WithParamInterface<MenuCase> {};

// "Save As..." contains both "Save" and "Save As"; the scan runs from the end, meets "Save As"
// first and takes its translation. "Save" does not contain "Save As" and so gets its own.
// Translating "&File" beforehand records "&Datei" in LANG_SRC, without which the context
// "MENU.&Datei" would not lead to the keys under "&File".
TEST_P(MenuTexts, TheLastKeyInNameOrderInsideTheTextWins) {
  choose("German");
  Translator translator;
  // The submenu's context holds the translated text of its item, as the walker gives it.
  EXPECT_EQ(translator.translateText("&File", "MENU"), "&Datei");
  EXPECT_EQ(translator.translateText(GetParam().text, GetParam().context), GetParam().translation);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuTexts,
    testing::Values(MenuCase{"Save As...", "MENU.&Datei", "Speichern &unter..."},
                    MenuCase{"Save", "MENU.&Datei", "&Speichern"},
                    MenuCase{"  E&xit  ", "MENU.&Datei", "&Beenden"},
                    MenuCase{"Unknown text", "MENU.&Datei", "Unknown text"},
                    MenuCase{"Save As...", "MENU.&File", "Speichern &unter..."},
                    MenuCase{"&View", "MENU", "&Ansicht"}, MenuCase{"", "MENU", ""},
                    // A context of only one level below the language translates nothing.
                    MenuCase{"&File", "", "&File"}));

// The context names "&Datei", yet the record lands under "&File": locate turns the context back
// into source texts first. The quotes keep the dots of "Save As..." from splitting the path.
TEST_F(TranslatorTest, ReplacementsAreRecordedUnderTheirQuotedSourceText) {
  choose("German");
  Translator translator;
  translator.translateText("&File", "MENU");
  translator.translateText("Save As...", "MENU.&Datei");
  translator.translateText("Unknown", "MENU.&Datei");
  EXPECT_STREQ(DB["LANG_SRC.MENU.&File"], "&Datei");
  EXPECT_STREQ(DB["LANG_SRC.MENU.&File.\"Save As...\""], "Speichern &unter...");
  EXPECT_EQ(DB["LANG_SRC.MENU.&File"].count(), 1);  // texts that stay are not recorded
}

TEST_F(TranslatorTest, SwitchingLanguagesFindsTheSourceBehindATranslation) {
  choose("German");
  Translator german;
  std::string file = german.translateText("&File", "MENU");
  std::string saveAs = german.translateText("Save As...", "MENU." + file);
  ASSERT_EQ(saveAs, "Speichern &unter...");

  choose("French");
  Translator french;
  EXPECT_EQ(french.sourceKey(file, "MENU"), "&File");
  // This replaces the record of "&File" by "&Fichier". The items below must therefore be looked up
  // with the new title in their context, as the next call does.
  file = french.translateText(file, "MENU");
  EXPECT_EQ(file, "&Fichier");
  saveAs = french.translateText(saveAs, "MENU." + file);
  EXPECT_EQ(saveAs, "Enregistrer &sous...");

  choose("English");
  // A language node without keys: nothing is translated, so the source texts found through
  // LANG_SRC come back.
  DB["LANGUAGE.English"] = "";
  Translator english;
  file = english.translateText(file, "MENU");
  EXPECT_EQ(file, "&File");
  EXPECT_EQ(english.translateText(saveAs, "MENU." + file), "Save As...");
  // Falling back to a source text writes no record, so the French entries are still in LANG_SRC
  // and the French context still resolves.
  EXPECT_EQ(english.sourceKey("Enregistrer &sous...", "MENU.&Fichier"), "Save As...");
}

// The context "." steps from the dialog's node up to DIALOG, where the caption is a key beside
// other captions; "" stays on the dialog's node, where the keys of its controls are.
TEST_F(TranslatorTest, ADialogCaptionStandsAmongItsSiblingsAndItsControlsBelowIt) {
  choose("German");
  Translator translator;
  translator.enterDialog("Choose Render Engine");
  EXPECT_EQ(translator.basePath(), "LANGUAGE.German.DIALOG.Choose Render Engine");
  EXPECT_EQ(translator.translateText("Choose Render Engine", "."), "Render-Engine w\xE4hlen");
  EXPECT_EQ(translator.translateText("Description :", ""), "Beschreibung :");
  EXPECT_EQ(translator.translateText("OK", ""), "Gut");
  // Reopened after the caption shows German, the chain leads to the same keys.
  Translator again;
  // The base path now holds the German caption. The lookup still reaches the English node, because
  // the first translator recorded the caption under LANG_SRC.DIALOG.
  again.enterDialog("Render-Engine w\xE4hlen");
  EXPECT_EQ(again.translateText("Render-Engine w\xE4hlen", "."), "Render-Engine w\xE4hlen");
  EXPECT_EQ(again.translateText("Gut", ""), "Gut");
  EXPECT_EQ(again.sourceKey("Gut", ""), "OK");
  // A page inside the dialog stands under its caption.
  again.enterChild("Page 1.2");
  EXPECT_EQ(again.basePath(), "LANGUAGE.German.DIALOG.Render-Engine w\xE4hlen.\"Page 1.2\"");
}

// The language file has E4 in this caption; the flag sends the translation through transliterate,
// which makes it "a".
TEST_F(TranslatorTest, TheConvertFlagReducesTranslationsToAscii) {
  choose("German", "1");
  Translator translator;
  translator.enterDialog("Choose Render Engine");
  EXPECT_EQ(translator.translateText("Choose Render Engine", "."), "Render-Engine wahlen");
}

// The name comes back without its enclosing quotes, and the text is trimmed before it is compared.
// "&File" is a name here but no child's value, so it is returned as given.
TEST(SourceKeys, TheChildWhoseValueIsTheTextGivesItsName) {
  XNode node;
  node["\"Save As...\""] = "Speichern unter...";
  node["&File"] = "&Datei";
  EXPECT_EQ(findSourceKey(node, " Speichern unter... "), "Save As...");
  EXPECT_EQ(findSourceKey(node, "&Datei"), "&File");
  EXPECT_EQ(findSourceKey(node, "&File"), "&File");
  EXPECT_EQ(findSourceKey(node, "  "), "");
}

}  // namespace
