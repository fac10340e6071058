// The importer's "PORT" messages: port definitions by name, in any state.
#include <cstring>

#include "scene/importer.h"
#include "scene/importer_reader.h"
#include "core/config_ports.h"

namespace {
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Copies at most size - 1 characters and terminates.
template <size_t N>
void copyText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, strnlen(text, N - 1));
}

CPortDef& definitionNamed(const char* name) {
  // A name longer than the field was cut when it was stored: look it up cut the same
  // way, so that every attribute of one port reaches one definition.
  CPortDef fresh;
  copyText(fresh.name, name);
  auto& list = portDefinitions();
  for (CPortDef& def : list)
    if (std::strncmp(def.name, fresh.name, sizeof def.name) == 0) return def;
  list.push_back(fresh);
  return list.back();
}
}  // namespace

void CImpQXR::portMessage(PayloadReader& in) {
  MessagePath& path = *bus->currentPath;
  const char* name = path.getComponent(1, 1);
  if (!*name || path.count() < 3) return;
  const char* attribute = path.getComponent(0, 2);
  CPortDef& def = definitionNamed(name);
  if (is(attribute, "RECT")) {
    int x = in.readInt(), y = in.readInt(), w = in.readInt(), h = in.readInt();
    // 64-bit so that no rectangle of the payload can overflow.
    int64_t left = static_cast<int64_t>(x) - w / 2, top = static_cast<int64_t>(y) - h / 2;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    def.left = static_cast<int32_t>(left);
    def.top = static_cast<int32_t>(top);
    def.right = static_cast<int32_t>(left + w);
    def.bottom = static_cast<int32_t>(top + h);
  } else if (is(attribute, "CAMERA")) {
    copyText(def.camera, in.readName());
  } else if (is(attribute, "MIRROR")) {
    def.mirror = static_cast<int16_t>(in.readInt());
  } else if (is(attribute, "HIDE")) {
    while (in.left() > 0) {
      const char* hidden = in.readName();
      if (!*hidden) break;
      CPortHide entry;
      copyText(entry.name, hidden);
      def.hides.push_back(entry);
    }
  }
}
