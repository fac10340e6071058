/*
 * Translates key codes between the toolkit and Windows. Letters, digits, function keys and numpad
 * digits run without gaps in both sets, so arithmetic converts them; the rest is looked up in one
 * table that serves both directions. Several toolkit keys can share a Windows code, so a round
 * trip may end on another key: numpad Enter gives 0x0D, which comes back as Return.
 */
#include "viewer/view_keys.h"

#include <wx/defs.h>

#include <iterator>

namespace {

// A character's code can equal an unrelated virtual-key code: '-' is 0x2D, which Windows uses for
// Insert. Such keys need a pair and must not be passed through unchanged.
struct KeyPair {
  int toolkit;
  uint32_t virtualKey;
};

// Keys whose codes differ between the toolkit and Windows.
constexpr KeyPair kKeys[] = {
    {WXK_BACK, 0x08},       {WXK_TAB, 0x09},        {WXK_RETURN, 0x0D},     {WXK_NUMPAD_ENTER, 0x0D},
    {WXK_SHIFT, 0x10},      {WXK_CONTROL, 0x11},    {WXK_RAW_CONTROL, 0x11}, {WXK_ALT, 0x12},
    {WXK_PAUSE, 0x13},      {WXK_CAPITAL, 0x14},    {WXK_ESCAPE, 0x1B},     {WXK_SPACE, 0x20},
    {WXK_PAGEUP, 0x21},     {WXK_PAGEDOWN, 0x22},   {WXK_END, 0x23},        {WXK_HOME, 0x24},
    {WXK_LEFT, 0x25},       {WXK_UP, 0x26},         {WXK_RIGHT, 0x27},      {WXK_DOWN, 0x28},
    {WXK_INSERT, 0x2D},     {WXK_DELETE, 0x2E},     {WXK_NUMPAD_MULTIPLY, 0x6A},
    {WXK_NUMPAD_ADD, 0x6B}, {WXK_NUMPAD_SUBTRACT, 0x6D}, {WXK_NUMPAD_DECIMAL, 0x6E},
    {WXK_NUMPAD_DIVIDE, 0x6F}, {WXK_MULTIPLY, 0x6A}, {WXK_ADD, 0x6B},      {WXK_SUBTRACT, 0x6D},
    {WXK_DIVIDE, 0x6F},     {';', 0xBA},            {'=', 0xBB},            {',', 0xBC},
    {'-', 0xBD},            {'.', 0xBE},            {'/', 0xBF},            {'`', 0xC0},
    {'[', 0xDB},            {'\\', 0xDC},           {']', 0xDD},            {'\'', 0xDE},
    {'+', 0xBB},            {'_', 0xBD},            {'~', 0xC0},
};

}  // namespace

uint32_t virtualKeyOf(int toolkitKey) {
  // Both cases give one code: 'c' and 'C' become 0x43.
  if (toolkitKey >= 'a' && toolkitKey <= 'z') return static_cast<uint32_t>(toolkitKey - 'a' + 'A');
  if ((toolkitKey >= 'A' && toolkitKey <= 'Z') || (toolkitKey >= '0' && toolkitKey <= '9'))
    return static_cast<uint32_t>(toolkitKey);
  if (toolkitKey >= WXK_F1 && toolkitKey <= WXK_F24) return static_cast<uint32_t>(0x70 + (toolkitKey - WXK_F1));
  if (toolkitKey >= WXK_NUMPAD0 && toolkitKey <= WXK_NUMPAD9)
    return static_cast<uint32_t>(0x60 + (toolkitKey - WXK_NUMPAD0));
  for (const KeyPair& pair : kKeys)
    if (pair.toolkit == toolkitKey) return pair.virtualKey;
  return 0;
}

int toolkitKeyOf(uint32_t virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
    return static_cast<int>(virtualKey);
  // 0x87 is 0x70 + 23, the last of 24 function keys; 0x74 gives WXK_F1 + 4, which is F5.
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return WXK_F1 + static_cast<int>(virtualKey - 0x70);
  // A virtual-key code is not a character: 0x61 is numpad 1 here, not 'a'.
  if (virtualKey >= 0x60 && virtualKey <= 0x69) return WXK_NUMPAD0 + static_cast<int>(virtualKey - 0x60);
  // The first pair of a code is its plain key (the table lists shifted twins after).
  for (const KeyPair& pair : kKeys)
    if (pair.virtualKey == virtualKey) return pair.toolkit;
  return 0;
}
