#include "core/config_script.h"

#include <string>
#include <vector>

#include "bus.h"
#include "core/trace.h"
#include "msglist.h"
#include "platform/paths.h"

namespace {

std::string trimmed(const char* text) {
  std::string s(text ? text : "");
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool is(const char* const* components, int count, int index, const char* word) {
  return index < count && lv::equalsNoCase(trimmed(components[index]), word);
}

void sendDocumentScript(QXRManager& bus, const MessageList& list) {
  MessagePath path;  // the host's path as the bus will see it, starting at the root
  for (const MessageRecord& record : list.records)
    sendDocumentRecord(bus, path, record.path, record.payload, record.size, "Configuration");
  bus.writePath(":");
}

}  // namespace

bool sendDocumentRecord(QXRManager& bus, MessagePath& path, const char* recordPath, const void* payload,
                        int32_t size, const char* sender) {
  path.parse(recordPath ? recordPath : "");
  if (path.resolveIndex(0, 0) == -1) return false;  // changes the path, delivers nothing
  std::vector<const char*> components;
  for (int i = 0; i < path.count(); ++i) components.push_back(path.getComponent(i, 1));
  std::string full = path.getComponent(0, 3);
  const bool sensitive = isSensitivePath(components.data(), path.count());
  if (sensitive) {
    traceLog("%s: document message %s dropped\n", sender, full.c_str());
  } else {
    bus.writePath((":" + full).c_str());
    if (size > 0) bus.writeBytes(payload, size);
  }
  if (size != 0) path.pop(path.count() - path.position());
  return !sensitive;
}

bool isSensitivePath(const char* const* c, int n) {
  if (is(c, n, 0, "SYS") || is(c, n, 0, "FILE")) return true;
  // A material saved to a file: a document names no file for the program to write.
  if (is(c, n, 0, "DATA") && is(c, n, 1, "MATERIAL") && n >= 4 && is(c, n, n - 1, "SAVE")) return true;
  if (!is(c, n, 0, "MAIN")) return false;
  if (is(c, n, 1, "ATTACH") || is(c, n, 1, "WINDOW") || is(c, n, 1, "EXIT")) return true;
  return is(c, n, 1, "FILE") && is(c, n, 2, "OUTPUT");
}

void sendModuleScript(QXRManager& bus, const std::string& script, ConfigOrigin origin) {
  MessageList list(script.c_str());
  if (origin == ConfigOrigin::Program) list.replay(bus);
  else sendDocumentScript(bus, list);
}
