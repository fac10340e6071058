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

// The GDK functions, looked up rather than linked (GDK is already loaded by the
// toolkit), so that the program needs no GDK headers.
struct Gdk {
  using XidOf = unsigned long (*)(void*);
  using HasNative = int (*)(void*);
  using ParentOf = void* (*)(void*);
  using PositionOf = void (*)(void*, int*, int*);
  using ScaleOf = int (*)(void*);
  XidOf xidOf = reinterpret_cast<XidOf>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
  HasNative hasNative = reinterpret_cast<HasNative>(dlsym(RTLD_DEFAULT, "gdk_window_has_native"));
  ParentOf parentOf = reinterpret_cast<ParentOf>(dlsym(RTLD_DEFAULT, "gdk_window_get_parent"));
  PositionOf positionOf = reinterpret_cast<PositionOf>(dlsym(RTLD_DEFAULT, "gdk_window_get_position"));
  ScaleOf scaleOf = reinterpret_cast<ScaleOf>(dlsym(RTLD_DEFAULT, "gdk_window_get_scale_factor"));
  bool complete() const { return xidOf && hasNative && parentOf && positionOf && scaleOf; }
};

// The X window that holds the toolkit window's client area, and where the client area
// lies inside it in the toolkit's units. The toolkit draws the client area into its
// toplevel's X window (it has no X window of its own); asking GDK for an X window of the
// client area itself would make it one, which changes how the toolkit draws and stacks
// the whole frame, so the nearest GDK window that has one is taken instead.
struct ClientPlace {
  Window window = 0;
  int left = 0, top = 0;
  int scale = 1;  // the X server's pixels to one of the toolkit's
};

ClientPlace clientPlaceOf(const wxWindow& window) {
  static const Gdk gdk;
  ClientPlace place;
  void* at = window.GTKGetDrawingWindow();
  if (!gdk.complete() || !at) return place;
  while (at && !gdk.hasNative(at)) {
    int x = 0, y = 0;
    gdk.positionOf(at, &x, &y);
    place.left += x, place.top += y;
    at = gdk.parentOf(at);
  }
  if (!at) return place;
  place.window = static_cast<Window>(gdk.xidOf(at));
  place.scale = gdk.scaleOf(at) > 0 ? gdk.scaleOf(at) : 1;
  return place;
}

}  // namespace

PointerQuery queryPointer(const wxWindow& window) {
  PointerQuery answer;
  const wxDisplayInfo info = wxGetDisplayInfo();
  if (info.type != wxDisplayX11 || !info.dpy) return answer;
  auto* display = static_cast<Display*>(info.dpy);
  const ClientPlace client = clientPlaceOf(window);
  if (!client.window) return answer;
  const ModifierBits& bits = currentModifierBits(display);
  if (!bits.known) return answer;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned mask = 0;
  int x = 0, y = 0;
  if (!XQueryPointer(display, client.window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return answer;
  answer.valid = true;
  // In the toolkit's units, as its own pointer position comes (GDK divides the same way).
  answer.x = x / client.scale - client.left;
  answer.y = y / client.scale - client.top;
  answer.shift = (mask & bits.shift) != 0;
  answer.ctrl = (mask & bits.ctrl) != 0;
  answer.alt = (mask & bits.alt) != 0;
  return answer;
}

void forgetModifierMap() { modifierBits.known = false; }
