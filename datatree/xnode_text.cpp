// The text-format operations of XNode: parse, dump, load and save.
#include <new>
#include <string>

#include "datatree/ixnode.h"
#include "datatree/result_text.h"
#include "datatree/xnode.h"
#include "datatree/xnode_dump.h"
#include "datatree/xnode_parser.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/tempdir.h"

namespace {

// The file is replaced only once the new text is written whole (links and devices
// are handled by ReplaceFile).
bool saveText(const std::string& file, const std::string& text) {
  lv::ReplaceFile replace(file);
  if (replace.tempPath().empty()) return false;
  return lv::writeFile(replace.tempPath(), text) && replace.commit();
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
  if (!lv::readFile(lv::resolveExisting(file), content)) return false;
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
