// The text-format operations of XNode: parse, dump, load and save.
#include <cstdio>
#include <filesystem>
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

// A new or regular file is replaced only once the new text is written whole; a link
// is followed to the file it names; anything else (a device, a pipe) is written in
// place, never replaced by a file.
bool saveText(const std::string& file, const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path target(file);
  fs::file_status status = fs::symlink_status(target, error);
  if (fs::is_symlink(status)) {
    target = fs::weakly_canonical(target, error);
    if (error) return false;
    status = fs::status(target, error);
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) return writeWholeFile(target.string(), text);
  lv::ReplaceFile replace(target.string());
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
