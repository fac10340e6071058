#include "viewer/pointerquery.h"

#include <dlfcn.h>
#include <wx/utils.h>
#include <wx/window.h>
// After the toolkit's headers: Xlib's macros would change names in them.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <initializer_list>

namespace {

// The modifier bits (ShiftMask .. Mod5Mask) that each key sets, as the server's modifier
// map says: a row of the map lists the keys that set its bit.
struct ModifierBits {
  bool known = false;
  unsigned shift = 0, ctrl = 0, alt = 0;
};

ModifierBits modifierBits;

unsigned bitsOfKeys(Display* display, const XModifierKeymap& map, std::initializer_list<KeySym> keys) {
  unsigned bits = 0;
  for (KeySym key : keys) {
    const KeyCode code = XKeysymToKeycode(display, key);
    if (code == 0) continue;
    for (int row = 0; row < 8; ++row)
      for (int k = 0; k < map.max_keypermod; ++k)
        if (map.modifiermap[row * map.max_keypermod + k] == code) bits |= 1u << row;
  }
  return bits;
}

const ModifierBits& currentModifierBits(Display* display) {
  if (modifierBits.known) return modifierBits;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return modifierBits;
  modifierBits.shift = bitsOfKeys(display, *map, {XK_Shift_L, XK_Shift_R});
  modifierBits.ctrl = bitsOfKeys(display, *map, {XK_Control_L, XK_Control_R});
  modifierBits.alt = bitsOfKeys(display, *map, {XK_Alt_L, XK_Alt_R});
  modifierBits.known = true;
  XFreeModifiermap(map);
  return modifierBits;
}

// The X window under the toolkit window's client area. GDK is already loaded by the
// toolkit; it is looked up rather than linked, so that the program needs no GDK headers.
Window clientWindowOf(const wxWindow& window) {
  using XidOf = unsigned long (*)(void*);
  static const auto xidOf = reinterpret_cast<XidOf>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  void* drawing = window.GTKGetDrawingWindow();
  return xidOf && drawing ? static_cast<Window>(xidOf(drawing)) : 0;
}

}  // namespace

PointerQuery queryPointer(const wxWindow& window) {
  PointerQuery answer;
  const wxDisplayInfo info = wxGetDisplayInfo();
  if (info.type != wxDisplayX11 || !info.dpy) return answer;
  auto* display = static_cast<Display*>(info.dpy);
  const Window client = clientWindowOf(window);
  if (!client) return answer;
  const ModifierBits& bits = currentModifierBits(display);
  if (!bits.known) return answer;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display, client, &root, &child, &rootX, &rootY, &answer.x, &answer.y, &mask)) return answer;
  answer.valid = true;
  answer.shift = (mask & bits.shift) != 0;
  answer.ctrl = (mask & bits.ctrl) != 0;
  answer.alt = (mask & bits.alt) != 0;
  return answer;
}

void forgetModifierMap() { modifierBits.known = false; }
