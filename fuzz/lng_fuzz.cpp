// Language files: whatever the file holds, loading it offers languages without failing,
// the translator walks its contexts, and a translation the program accepts as a
// message's format takes the same arguments as its source. That oracle is the C
// library's own reading of a format (parse_printf_format), independent of the
// program's; the accepted format is then formatted as showMessage does, with the
// source's arguments, so a field too wide to format at once shows as a slow input.
#include <printf.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datatree/lang/languages.h"
#include "datatree/lang/translator.h"
#include "datatree/xnode.h"
#include "fuzz/fuzzfile.h"
#include "panorama/panomessages.h"
#include "platform/notice.h"

namespace {

// Messages of the program, by caption, with the arguments it passes.
struct Message {
  const char* caption;
  const char* format;
};
const Message kMessages[] = {
    {"WARNING", "                   Can't %s, no images loaded.              \n"
                "                Do you want to launch image selection dialog?              "},
    {"ERROR", "Can't find file %s"},
    {"Error", "  Can't save QTVR panorama (error code %d)\n"},
    {"Error", "Can't show %d images in one panorama (at most %d)"},
    {"Error", "Image %s is too large (%d x %d pixels)"},
    {"WARNING", "Can't make file %s"},
    {"Error", "  Can't compose panorama: %s\n"},
};

std::vector<int> argumentTypes(const std::string& format) {
  std::vector<int> types(64);
  size_t n = parse_printf_format(format.c_str(), types.size(), types.data());
  types.resize(std::min(n, types.size()));
  return types;
}

// The accepted format with arguments of the source's kinds: texts and ints in turn as
// the source reads them.
void format(const std::string& pattern, const std::vector<int>& types) {
  char text[1024];
  const auto started = std::chrono::steady_clock::now();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (types.empty()) {
    std::snprintf(text, sizeof text, pattern.c_str());
  } else if (types.size() == 1) {
    if (types[0] == PA_STRING)
      std::snprintf(text, sizeof text, pattern.c_str(), "stitch");
    else
      std::snprintf(text, sizeof text, pattern.c_str(), 12);
  } else if (types.size() == 2) {
    std::snprintf(text, sizeof text, pattern.c_str(), 300, 254);
  } else {
    std::snprintf(text, sizeof text, pattern.c_str(), "a.jpg", 40000, 30000);
  }
#pragma GCC diagnostic pop
  const auto spent = std::chrono::steady_clock::now() - started;
  if (spent > std::chrono::milliseconds(200)) {
    std::fprintf(stderr, "formatting \"%s\" took %lld ms\n", pattern.c_str(),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
    std::abort();
  }
}

int quiet(const std::string&, const std::string&, uint32_t type) { return lv::defaultAnswer(type); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lvfuzz::enterScratchFolder("fuzzlng");
  setenv("LUMIVEX_PROFILE", "profile.ini", 1);
  lv::setNoticeHandler(quiet);
  const std::string file = lvfuzz::writeInput("Lumivex.lng", data, size);
  DB["LANG_SRC"].destroy();
  DB["SYS"].destroy();
  LoadLanguages(file);
  const std::vector<std::string> languages = languageNames();
  for (size_t i = 0; i < languages.size() && i < 3; ++i) {
    DB["SYS.LANGUAGE"] = languages[i].c_str();
    DB["SYS.LANGUAGE.CONVERT"] = i == 1 ? "1" : "";
    for (const Message& m : kMessages) {
      const std::string accepted = messageFormat(m.caption, m.format);
      const std::vector<int> source = argumentTypes(m.format);
      if (argumentTypes(accepted) != source) {
        std::fprintf(stderr, "accepted \"%s\" for \"%s\": other arguments\n", accepted.c_str(), m.format);
        std::abort();
      }
      format(accepted, source);
    }
    // Texts of menus and dialogs in their contexts, and back to their sources.
    Translator translator;
    for (const char* context : {"MENU", "MENU.POPUP", "DIALOG.Options", "."}) {
      for (const char* text : {"&File", "Save &As...\tCtrl+S", "OK", "Image Quality"}) {
        const std::string shown = translator.translateText(text, context);
        translator.sourceKey(shown, context);
      }
    }
  }
  DB["LANGUAGE"].destroy();
  DB["LANG_SRC"].destroy();
  DB["SYS"].destroy();
  lv::setNoticeHandler(nullptr);
  return 0;
}
