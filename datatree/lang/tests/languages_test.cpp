// Loading the language file, the languages offered and the choice among them, and the
// language commands of the main frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "datatree/lang/codepage.h"
#include "datatree/lang/languages.h"
#include "datatree/xnode.h"
#include "platform/profile.h"

namespace {

// Russian needs the Cyrillic system code page; Hindi has no ANSI code page; Klingon is
// no language of any locale.
constexpr const char* kFile = "{\r\nLANGUAGE {\r\n"
                              "  German { MENU { \"&File\" = \"&Datei\" } }\r\n"
                              "  Russian { MENU { \"&File\" = \"&\xD4\xE0\xE9\xEB\" } }\r\n"
                              "  Hindi { MENU { \"&File\" = \"x\" } }\r\n"
                              "  Klingon { MENU { \"&File\" = \"y\" } }\r\n"
                              "  Polish { MENU { \"&File\" = \"&Plik\" } }\r\n"
                              "}\r\n}\r\n";

std::string tempPath(const std::string& name) {
  const char* dir = std::getenv("LV_TEST_TMP");
  return std::string(dir ? dir : "/tmp") + "/lang_" + name;
}

std::string writeFile(const std::string& name, const std::string& text) {
  std::string path = tempPath(name);
  // Binary mode keeps the line ends and the Cyrillic bytes as written. The unnamed stream closes
  // at the end of this statement, so the file is complete before a test loads it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::vector<std::string> offered() { return languageNames(); }

int g_frameTranslations = 0;
void countFrameTranslation() { ++g_frameTranslations; }

// DB, the profile, LANG and the frame callback are shared by the whole process, so each test
// starts from an empty tree without a saved language and leaves LANG as it was.
class Languages : public testing::Test {
 protected:
  void SetUp() override {
    const char* lang = std::getenv("LANG");
    if (lang) savedLang_ = lang;
    clearTree();
    // A language saved by an earlier test would win over LANG in LoadLanguages.
    lv::appProfile().removeValue("Settings", "Language");
    file_ = writeFile("languages.lng", kFile);
    g_frameTranslations = 0;
    setFrameTranslation(&countFrameTranslation);
  }
  void TearDown() override {
    setFrameTranslation(nullptr);
    clearTree();
    if (savedLang_) setenv("LANG", savedLang_->c_str(), 1);
    else unsetenv("LANG");
  }
  // SYS goes too: with SYS.LANGUAGE still "Polish", SelectLanguage("Polish") would return early
  // and count no frame translation.
  static void clearTree() {
    DB["LANGUAGE"].destroy();
    DB["LANG_SRC"].destroy();
    DB["SYS"].destroy();
  }
  std::string file_;
  std::optional<std::string> savedLang_;
};

// LANG's German makes 1252 the system code page, so Russian (1251) is dropped along with Hindi and
// Klingon, whose code page is 0. English is not in the file; LoadLanguages adds it with an empty
// text.
TEST_F(Languages, LanguagesWithoutAShownCodePageAreDroppedAndEnglishIsAdded) {
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(LoadLanguages(file_), "German");
  EXPECT_EQ(offered(), (std::vector<std::string>{"English", "German", "Polish"}));
  EXPECT_STREQ(DB["LANGUAGE.English"], "");
  EXPECT_STREQ(DB["LANGUAGE.German.MENU.&File"], "&Datei");
}

TEST_F(Languages, RussianIsOfferedOnACyrillicSystem) {
  setenv("LANG", "ru_RU.UTF-8", 1);
  EXPECT_EQ(LoadLanguages(file_), "Russian");
  EXPECT_EQ(offered(), (std::vector<std::string>{"English", "German", "Polish", "Russian"}));
}

TEST_F(Languages, ReloadingReplacesTheLanguagesButKeepsTheChoiceAndItsSources) {
  setenv("LANG", "de_DE.UTF-8", 1);
  DB["LANGUAGE.French.MENU.x"] = "y";  // a language that would be shown, but the file has none
  DB["LANG_SRC.MENU.&File"] = "&Datei";
  DB["SYS.LANGUAGE"] = "German";
  LoadLanguages(file_);
  EXPECT_EQ(offered(), (std::vector<std::string>{"English", "German", "Polish"}));
  EXPECT_STREQ(DB["LANG_SRC.MENU.&File"], "&Datei");
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "German");
}

struct ProposalCase {
  const char* saved;
  const char* lang;
  const char* proposed;
};

class Proposal : public Languages, public testing::WithParamInterface<ProposalCase> {};

TEST_P(Proposal, SavedThenSystemThenEnglish) {
  const ProposalCase& c = GetParam();
  // An empty entry writes nothing, so the profile stays without a saved language as SetUp left it.
  if (*c.saved) lv::appProfile().setString("Settings", "Language", c.saved);
  setenv("LANG", c.lang, 1);
  EXPECT_EQ(LoadLanguages(file_), c.proposed);
}

// "Swahili" with fr_FR finds neither name in the file and ends at English. A saved "English "
// picks the child "English", whose name occurs inside it.
INSTANTIATE_TEST_SUITE_P(
    Table, Proposal,
    testing::Values(ProposalCase{"Polish", "de_DE.UTF-8", "Polish"}, ProposalCase{"", "de_DE.UTF-8", "German"},
                    ProposalCase{"Swahili", "de_DE.UTF-8", "German"},  // no longer in the file
                    ProposalCase{"Russian", "de_DE.UTF-8", "German"},  // not offered here
                    ProposalCase{"Swahili", "fr_FR.UTF-8", "English"}, ProposalCase{"", "C", "English"},
                    // The system's English is "English " with a blank; the child is named.
                    ProposalCase{"", "en_US.UTF-8", "English"}, ProposalCase{"English ", "pl_PL", "English"},
                    ProposalCase{"", "pl_PL.UTF-8", "Polish"}));

TEST_F(Languages, NoFileOrNoShownLanguageGivesNoLanguage) {
  EXPECT_EQ(LoadLanguages(tempPath("missing.lng")), "");
  EXPECT_EQ(DB["LANGUAGE"].count(), 0);
  setenv("LANG", "de_DE.UTF-8", 1);
  // Hindi has code page 0 and Russian needs 1251, so both are dropped on this 1252 system; with
  // none left, English is not added either.
  std::string unshown = writeFile("unshown.lng", "{ LANGUAGE { Hindi { MENU { A = b } } Russian { MENU { A = c } } } }");
  EXPECT_EQ(LoadLanguages(unshown), "");
  EXPECT_EQ(DB["LANGUAGE"].count(), 0);
}

// The test program's own language file (its name with ".lng" beside it) does not exist.
TEST_F(Languages, AutomaticChoiceWithoutALanguageFileChangesNothing) {
  // With no proposal the function returns before it changes SYS.LANGUAGE, runs the callback or
  // writes the profile, as the next checks confirm.
  EXPECT_EQ(SelectLanguage(""), 0);
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "");
  EXPECT_EQ(g_frameTranslations, 0);
  EXPECT_EQ(lv::appProfile().getProfileString("Settings", "Language", "none"), "none");
}

TEST_F(Languages, SelectingALanguageTranslatesTheFrameAndIsSaved) {
  setenv("LANG", "de_DE.UTF-8", 1);
  LoadLanguages(file_);
  EXPECT_EQ(SelectLanguage("Polish"), 1);
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "Polish");
  EXPECT_STREQ(DB["SYS.LANGUAGE.CONVERT"], "1");  // 1250 on a 1252 system
  EXPECT_EQ(g_frameTranslations, 1);
  EXPECT_EQ(lv::appProfile().getProfileString("Settings", "Language", ""), "Polish");

  EXPECT_EQ(SelectLanguage("Polish"), 1);  // already current: nothing happens
  EXPECT_EQ(g_frameTranslations, 1);

  // Moving to a language of the system's own code page must also clear the CONVERT that Polish
  // set.
  EXPECT_EQ(SelectLanguage("German"), 1);
  EXPECT_STREQ(DB["SYS.LANGUAGE"], "German");
  EXPECT_STREQ(DB["SYS.LANGUAGE.CONVERT"], "");
  EXPECT_EQ(g_frameTranslations, 2);
  EXPECT_EQ(lv::appProfile().getProfileString("Settings", "Language", ""), "German");
}

struct CommandCase {
  int id;
  const char* language;
};

class LanguageCommands : public Languages, public testing::WithParamInterface<CommandCase> {};

TEST_P(LanguageCommands, OnePerLanguageFrom32102) {
  setenv("LANG", "de_DE.UTF-8", 1);
  LoadLanguages(file_);
  EXPECT_EQ(languageOfCommand(GetParam().id), GetParam().language);
}

// 32105 lies within the command range but past the three languages, 32201 outside the range; 4009
// is the automatic choice and names no language itself.
INSTANTIATE_TEST_SUITE_P(Table, LanguageCommands,
                         testing::Values(CommandCase{32101, ""}, CommandCase{32102, "English"},
                                         CommandCase{32103, "German"}, CommandCase{32104, "Polish"},
                                         CommandCase{32105, ""}, CommandCase{32200, ""}, CommandCase{32201, ""},
                                         CommandCase{4009, ""}, CommandCase{-1, ""}));

TEST_F(Languages, AtMostNinetyNineLanguagesAreOffered) {
  for (int i = 0; i < 120; ++i) {
    // 1000 + i keeps the names equally long, so none occurs inside another and each lookup makes a
    // new child, and their byte order is the order of the numbers.
    std::string path = "LANGUAGE.L" + std::to_string(1000 + i);
    DB[path.c_str()] = "";
  }
  EXPECT_EQ(offered().size(), 99u);
  // Position 32200 - 32102 = 98 counts from L1000, so the last command is L1098.
  EXPECT_EQ(languageOfCommand(32200), "L1098");
  EXPECT_EQ(languageOfCommand(32201), "");
}

}  // namespace

namespace {

// Every text of a language subtree, depth first.
void collectValues(XNode node, std::vector<std::string>& values) {
  // A child's text comes before those of its own children; the node passed in adds nothing itself.
  for (int i = 0; i < node.count(); ++i) {
    XNode child = node[i];
    values.emplace_back(static_cast<const char*>(child));
    collectValues(child, values);
  }
}

}  // namespace

// The language file the build puts into the program folder.
TEST_F(Languages, TheShippedFileOffersGermanInReadableCodePageText) {
  const char* bin = std::getenv("LV_BIN_DIR");
  // An assertion and not an expectation: the path below cannot be built from a null pointer.
  ASSERT_NE(bin, nullptr);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(LoadLanguages(std::string(bin) + "/Lumivex.lng"), "German");
  EXPECT_EQ(offered(), (std::vector<std::string>{"English", "German"}));
  EXPECT_STREQ(DB["LANGUAGE.German.MENU.&File"], "&Datei");
  std::vector<std::string> values;
  collectValues(DB["LANGUAGE.German"], values);
  // The loop below proves little over a nearly empty branch, so a minimum is asked first; group
  // nodes such as MENU count as well.
  EXPECT_GT(values.size(), 40u);
  // codePageToUtf8 gives nothing for a byte that has no meaning in 1252, so text in a wrong
  // encoding can show up here.
  for (const std::string& value : values) EXPECT_TRUE(codePageToUtf8(value, 1252)) << value;
}
