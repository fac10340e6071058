#include "datatree/lang/langtext.h"

#include "datatree/xnode.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool enclosedIn(const std::string& text, char quote) {
  return text.size() >= 2 && text.front() == quote && text.back() == quote;
}

}  // namespace

std::string trimText(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string quoteComponent(const std::string& text) {
  std::string trimmed = trimText(text);
  // A leading ":" would make the text a path from the root, as a "." would split it.
  if (trimmed.find('.') == std::string::npos && (trimmed.empty() || trimmed[0] != ':')) return trimmed;
  if (enclosedIn(trimmed, '"') || enclosedIn(trimmed, '\'')) return trimmed;
  return "\"" + trimmed + "\"";
}

std::string unquoteName(const std::string& text) {
  return enclosedIn(text, '"') ? text.substr(1, text.size() - 2) : text;
}

std::string joinPath(const std::string& a, const std::string& b) {
  // The scratch node sits one level below a root, so that component 0 of what is
  // read back is the scratch node itself and path(1, 0) is the joined path.
  XNode root;
  XNode scratch = root["scratch"];
  std::string path = a + "." + b;
  XNode joined = scratch[path.c_str()];
  return joined.path(1, 0);
}
