// The text-format operations of XNode: parse, dump, load and save.
#include <cstdio>
#include <new>
#include <string>

#include "datatree/ixnode.h"
#include "datatree/result_text.h"
#include "datatree/xnode.h"
#include "datatree/xnode_dump.h"
#include "datatree/xnode_parser.h"
#include "platform/paths.h"
#include "platform/tempdir.h"

namespace {

bool readWholeFile(const std::string& path, std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bool ok = true;
  char buffer[65536];
  try {
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, got);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (std::ferror(file)) ok = false;
  std::fclose(file);
  return ok;
}

bool writeWholeFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

// The file is replaced only once the new text is written whole (links and devices
// are handled by ReplaceFile).
bool saveText(const std::string& file, const std::string& text) {
  lv::ReplaceFile replace(file);
  if (replace.tempPath().empty()) return false;
  return writeWholeFile(replace.tempPath(), text) && replace.commit();
}

}  // namespace

void XNode::parse(const char* text) {
  if (!text || !*text) return;
  xnode::XNodeParser(*node_, text).run();
}

const char* XNode::dump() { return xnode::setResultText(xnode::dumpTree(*node_)); }

bool XNode::load(const char* file) {
  if (!file) return false;
  std::string content;
  if (!readWholeFile(lv::resolveExisting(file), content)) return false;
  try {
    parse(content.c_str());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool XNode::save(const char* file) {
  if (!file || !*file) return false;
  return saveText(file, xnode::dumpTree(*node_));
}
