// Language names, code pages and the system language taken from LANG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "datatree/lang/languagenames.h"

namespace {

// A language id and the exact name expected for it, with the blank at its end where there is one.
struct NameCase {
  uint32_t id;
  const char* name;
};

class LanguageNames : public testing::TestWithParam<NameCase> {};

TEST_P(LanguageNames, ThePrimaryLanguageGivesTheName) { EXPECT_STREQ(LanguageName(GetParam().id), GetParam().name); }

// 0x0807 and 0x0809 check that only the low 10 bits count: they give 7 and 9, the same names as
// 0x0407 and 0x0409. 23, 40 and 100 are gaps inside the table, 0x3FF the largest primary number.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageNames,
    testing::Values(NameCase{0, "Neutral"}, NameCase{0x0407, "German"}, NameCase{0x0807, "German"},
                    NameCase{0x0409, "English "}, NameCase{0x0809, "English "}, NameCase{3, "Catalan "},
                    NameCase{10, "Spanish "}, NameCase{16, "Italian "}, NameCase{29, "Swedish "},
                    NameCase{31, "Turkish "}, NameCase{0x0419, "Russian"}, NameCase{47, "FYRO Macedonian"},
                    NameCase{101, "Divehi"}, NameCase{23, "Unknown"}, NameCase{40, "Unknown"},
                    NameCase{100, "Unknown"}, NameCase{0x3FF, "Unknown"}, NameCase{0x0400 | 90, "Syriac"}));

// Every primary language (the low 10 bits) has a name or is "Unknown"; 67 have names,
// and exactly the six listed ones end in a blank.
TEST(LanguageNames, SixtySevenNamedPrimaryLanguages) {
  int named = 0;
  int trailingBlank = 0;
  for (uint32_t primary = 0; primary < 1024; ++primary) {
    const char* name = LanguageName(primary);
    // 0xFC00 sets the six bits above the primary number, turning 7 into 0xFC07, and the name must
    // stay the same. An assertion that fails here ends the test, so one mismatch is not repeated
    // up to 1024 times.
    ASSERT_STREQ(LanguageName(primary | 0xFC00), name) << primary;
    if (std::strcmp(name, "Unknown") == 0) continue;
    ++named;
    if (name[std::strlen(name) - 1] == ' ') ++trailingBlank;
  }
  EXPECT_EQ(named, 67);
  EXPECT_EQ(trailingBlank, 6);
}

struct CodePageCase {
  const char* name;
  int codePage;
};

class CodePages : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePages, TheFirstLocaleWhoseLanguageNameHoldsTheName) {
  EXPECT_EQ(LanguageCodePage(GetParam().name), GetParam().codePage);
}

// "Russian English" gives 0 because the search looks for the given text inside a language name,
// not the other way round. "Chinese" takes 950 from zh_TW, which comes before zh with 936.
// Klingon's 0 means no match, Hindi's comes from its own locale.
INSTANTIATE_TEST_SUITE_P(Table, CodePages,
                         testing::Values(CodePageCase{"German", 1252}, CodePageCase{"English", 1252},
                                         CodePageCase{"English ", 1252}, CodePageCase{"Russian", 1251},
                                         CodePageCase{"Polish", 1250}, CodePageCase{"Greek", 1253},
                                         CodePageCase{"Japanese", 932}, CodePageCase{"Chinese", 950},
                                         CodePageCase{"Hindi", 0},  // a locale without an ANSI code page
                                         CodePageCase{"Klingon", 0}, CodePageCase{"Deutsch", 0},
                                         CodePageCase{"Russian English", 0}));

// Restores LANG when a test ends.
class LangVariable : public testing::Test {
 protected:
  void SetUp() override {
    const char* lang = std::getenv("LANG");
    if (lang) saved_ = lang;
  }
  void TearDown() override {
    if (saved_) setenv("LANG", saved_->c_str(), 1);
    else unsetenv("LANG");
  }
  // No value means LANG was unset, which differs from set but empty, so TearDown unsets it instead
  // of writing an empty text.
  std::optional<std::string> saved_;
};

struct SystemCase {
  const char* lang;  // null: unset
  uint32_t languageId;
  int codePage;
};

class SystemLanguage : public LangVariable, public testing::WithParamInterface<SystemCase> {};

TEST_P(SystemLanguage, TheLanguagePartOfLangGivesLanguageAndCodePage) {
  const SystemCase& c = GetParam();
  if (c.lang) setenv("LANG", c.lang, 1);
  else unsetenv("LANG");
  // Both calls read LANG afresh, so the value just set counts without any reset between the cases.
  EXPECT_EQ(systemLanguageId(), c.languageId);
  EXPECT_EQ(systemCodePage(), c.codePage);
}

// zh_TW is found as a pair, while zh_CN is not and falls back to zh, with 0x0804 and 936.
// "C.UTF-8" and "xx_YY.UTF-8" match nothing and end at English, like an unset LANG.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemLanguage,
    testing::Values(SystemCase{"ru_RU.UTF-8", 0x0419, 1251}, SystemCase{"ru_RU.CP1251", 0x0419, 1251},
                    SystemCase{"ru", 0x0419, 1251}, SystemCase{"de_AT.UTF-8@euro", 0x0407, 1252},
                    SystemCase{"pl_PL.ISO-8859-2", 0x0415, 1250}, SystemCase{"zh_TW.Big5", 0x0404, 950},
                    SystemCase{"zh_CN.UTF-8", 0x0804, 936}, SystemCase{"en_GB.UTF-8", 0x0409, 1252},
                    SystemCase{"C", 0x0409, 1252}, SystemCase{"C.UTF-8", 0x0409, 1252},
                    SystemCase{"POSIX", 0x0409, 1252}, SystemCase{"", 0x0409, 1252},
                    SystemCase{nullptr, 0x0409, 1252}, SystemCase{"xx_YY.UTF-8", 0x0409, 1252},
                    // A language without an ANSI code page still runs in one.
                    SystemCase{"hi_IN.UTF-8", 0x0439, 1252}));

}  // namespace
