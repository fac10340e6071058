// The module's messages in the user's language: the format is translated in the
// context "DIALOG." + caption, shown as UTF-8, and never replaced by a translation
// that would read other arguments or cannot be read in its code page.
#include <gtest/gtest.h>

#include <string>

#include "datatree/xnode.h"
#include "panorama/panomessages.h"
#include "platform/notice.h"

namespace {

constexpr const char* kLanguages = "{ LANGUAGE {\n"
                                   "  German { DIALOG {\n"
                                   "    \"Load Error\" {\n"
                                   "      \"Can't find file\" = \"Datei %s nicht gefunden\"\n"
                                   "      \"images in the set\" = \"%s Bilder in der Menge\"\n"
                                   "      \"Unreadable\" = \"Unlesbar \x81\"\n"
                                   "      \"Too wide\" = \"%2147483647s\"\n"
                                   "    }\n"
                                   "    WARNING { \"Again\" = \"Noch einmal (%s) \xFC\x62\x65rpr\xFC\x66\x65n?\" }\n"
                                   "  } }\n"
                                   "} }\n";

std::string g_text;
std::string g_caption;

int recordNotice(const std::string& text, const std::string& caption, uint32_t) {
  g_text = text;
  g_caption = caption;
  return lv::IDOK;
}

class ModuleMessages : public testing::Test {
 protected:
  void SetUp() override {
    clear();
    DB.parse(kLanguages);
    lv::setNoticeHandler(&recordNotice);
  }
  void TearDown() override {
    lv::setNoticeHandler(nullptr);
    clear();
  }
  static void clear() {
    DB["LANGUAGE"].destroy();
    DB["LANG_SRC"].destroy();
    DB["SYS"].destroy();
  }
};

struct MessageCase {
  const char* language;
  const char* caption;
  const char* format;
  const char* shown;
};

class Messages : public ModuleMessages, public testing::WithParamInterface<MessageCase> {};

TEST_P(Messages, TheFormatIsTranslatedInTheCaptionsContext) {
  const MessageCase& c = GetParam();
  DB["SYS.LANGUAGE"] = c.language;
  showMessage(0, c.caption, c.format, "a.jpg");
  EXPECT_EQ(g_text, c.shown);
  EXPECT_EQ(g_caption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Messages,
    testing::Values(MessageCase{"German", "Load Error", "Can't find file %s", "Datei a.jpg nicht gefunden"},
                    // Code page 1252 shown as UTF-8.
                    MessageCase{"German", "WARNING", "Again (%s)?", "Noch einmal (a.jpg) \xC3\xBC" "berpr\xC3\xBC" "fen?"},
                    // Another caption is another context.
                    MessageCase{"German", "WARNING", "Can't find file %s", "Can't find file a.jpg"},
                    // Without a translation the text keeps its blanks.
                    MessageCase{"German", "Load Error", "  Nothing %s here  ", "  Nothing a.jpg here  "},
                    MessageCase{"", "Load Error", "  Can't find file %s  ", "  Can't find file a.jpg  "},
                    // A byte without a meaning in the code page: the source stands.
                    MessageCase{"German", "Load Error", "Unreadable %s", "Unreadable a.jpg"}));

// "%s" where the source has "%d" would read an int as a text pointer.
TEST_F(ModuleMessages, ATranslationThatReadsOtherArgumentsIsNotUsedAsFormat) {
  DB["SYS.LANGUAGE"] = "German";
  showMessage(0, "Load Error", "%d images in the set", 12);
  EXPECT_EQ(g_text, "12 images in the set");
}

// A field as wide as an int allows would cost seconds of formatting before the box
// shows (and only blanks would show): the source stands.
TEST_F(ModuleMessages, ATranslationWithAFieldWiderThanTheMessageIsNotUsedAsFormat) {
  DB["SYS.LANGUAGE"] = "German";
  showMessage(0, "Load Error", "Too wide %s", "stitch");
  EXPECT_EQ(g_text, "Too wide stitch");
}

}  // namespace
