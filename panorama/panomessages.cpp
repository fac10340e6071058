#include "panorama/panomessages.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

#include "core/trace.h"
#include "datatree/lang/codepage.h"
#include "datatree/lang/printfconversions.h"
#include "datatree/lang/langtext.h"
#include "datatree/lang/translator.h"
#include "panorama/commands.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/ui/panoui.h"
#include "platform/notice.h"

namespace {

bool containsError(const char* caption) {
  std::string lower = caption ? caption : "";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("error") != std::string::npos;
}

}  // namespace

// The text of a message in the user's language, looked up by the context "DIALOG." +
// caption and handed on as UTF-8. The source stands (with its own blanks) when there is
// no translation, when the translation cannot be read in its code page, and when it
// would read other arguments than the source or ask for fields wider than the message
// (each costs its width in time): it is used as the format.
std::string messageFormat(const char* caption, const char* format) {
  std::string source = format ? format : "";
  Translator translator;
  if (translator.language().empty() || trimText(source).empty()) return source;
  std::string translated = translator.translateText(source, std::string("DIALOG.") + (caption ? caption : ""));
  if (translated == trimText(source)) return source;
  if (!usableTranslatedFormat(source, translated)) {
    traceLog("showMessage: the translation of \"%.60s\" reads other values or asks for too wide a field; the text "
             "stays\n",
             source.c_str());
    return source;
  }
  std::optional<std::string> shown = codePageToUtf8(translated, translator.codePage());
  return shown ? *shown : source;
}

int showMessage(int32_t type, const char* caption, const char* format, ...) {
  std::string pattern = messageFormat(caption, format);
  char text[1024];
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, pattern.c_str(), args);
#pragma GCC diagnostic pop
  va_end(args);
  if (text[0] == '\0') return type >= 1 ? 0 : type;
  uint32_t boxType = type < 1 ? 0u : static_cast<uint32_t>(type);
  if (containsError(caption)) boxType |= lv::MB_ICONSTOP;
  std::string logged = std::string(text) + "\n";
  if (logged.size() > 200) logged.resize(200);
  traceLog("%s", logged.c_str());
  // While the program's window exists, the module's UI library shows the box.
  panoui::ready();
  int answer = lv::messageBox(text, caption ? caption : "", boxType);
  return type >= 1 ? answer : type;
}

int checkImages(const char* action) {
  CQXRmain& main = qxrMain();
  int n = main.imageCount();
  if (n > 0 && sceneHasNodes() && (pano().spherical || pano().batch || n > 1)) return 1;
  // Batch mode has nobody to ask.
  if (action && action[0] && !pano().batch) {
    int answer = showMessage(1, "WARNING",
                             "                   Can't %s, no images loaded.              \n"
                             "                Do you want to launch image selection dialog?              ",
                             action);
    if (answer != lv::IDCANCEL) OnFileNew(main);
  }
  return 0;
}

int notAvailable(const char* what) {
  traceLog("%s: not available yet\n", what);
  return static_cast<int>(0xf0000001u);
}
