/*
 * Turns key presses and command ids into decisions the frame can act on without the toolkit.
 * acceleratorCommand maps a virtual key and its modifiers to a command id, and routeOf sorts an id
 * into a CommandRoute. The two tables are independent, so an id that has a key may still route to
 * None: Ctrl+2 gives 4001, which CMainWnd::runBarCommand runs. QueuedModifiers holds the Ctrl and
 * Shift state left by the messages passed to note.
 */
#include "viewer/mainwnd_commands.h"

#include "bus.h"
#include "platform/msg.h"

CommandRoute routeOf(int commandId) {
  // The whole block goes to the modules before the switch is looked at, so a new id in it needs no
  // case below, and a case for one would not be reached.
  if (commandId >= 33000 && commandId <= 33999) return CommandRoute::Modules;
  switch (commandId) {
    case 57665: return CommandRoute::Exit;
    case 57601: return CommandRoute::FileOpen;
    case 57670:
    case 57671: return CommandRoute::Help;
    case 57664: return CommandRoute::About;
    case 32706: return CommandRoute::Undo;
    case 32707: return CommandRoute::Redo;
    case 4019: return CommandRoute::InfoToggle;
    case 43100: return CommandRoute::TwainSelect;
    case 43101: return CommandRoute::TwainAcquire;
    case 32825:
    case 4008:
    case 32826:
    case 40021:
    case 40022: return CommandRoute::Engine;
    case 57606:
    case 57607:
    case 57609: return CommandRoute::Print;
    case 40020: return CommandRoute::SceneOptions;
    case 213: return CommandRoute::NetworkControl;
    default: return CommandRoute::None;
  }
}

void sendNetworkControl(QXRManager& bus) {
  bus.writePath(":NETCTRL.RUN");
  bus.writeString("BOTTOM");
}

namespace {

struct Accelerator {
  uint32_t key;
  bool ctrl, alt, shift;
  int command;
};

// The frame's accelerator table (keys of the menus and tool bars).
constexpr Accelerator kAccelerators[] = {
    {'X', false, true, false, 57665},     {'Z', true, false, false, 32706},
    {'Y', true, false, false, 32707},     {'N', true, false, false, 33001},
    {'L', true, false, false, 33002},     {'O', true, false, false, 33003},
    {'S', true, false, false, 33010},     {'P', true, false, false, 33011},
    {'I', true, false, false, 43100},
    {lv::VK_F1 + 11, false, false, false, 33014},  // F12
    {lv::VK_F1 + 2, false, false, false, 33017},   // F3
    {lv::VK_F1 + 8, false, false, false, 33018},   // F9
    {lv::VK_SPACE, false, false, false, 33019},   {lv::VK_INSERT, false, false, false, 33030},
    {lv::VK_F1 + 1, false, false, false, 57664},   // F2
    {lv::VK_F1 + 4, false, false, false, 4009},    // F5: the language chosen automatically
    {lv::VK_F1, false, false, false, 101},         // F1 (no handler)
    {'1', true, false, false, 4004},               // the menu bar
    {'2', true, false, false, 4001},               // the main tool bar
    {'3', true, false, false, 4000},               // the status bar
    {'1', false, true, false, 31001},              {'2', false, true, false, 31002},
    {'3', false, true, false, 31003},              {lv::VK_RETURN, false, true, false, 4008},
    {'I', true, false, false, 43100},              {'T', true, false, false, 6000},
    {lv::VK_F1 + 7, false, false, false, 32825},   // F8
    {lv::VK_F1 + 9, false, false, false, 40022},   // F10
    {lv::VK_F1 + 10, false, false, false, 40021},  // F11
    {lv::VK_ESCAPE, false, false, false, 32826},
};

}  // namespace

int acceleratorCommand(uint32_t virtualKey, KeyModifiers m) {
  // The first match wins and all three modifiers must agree: Ctrl+Z gives 32706, Ctrl+Shift+Z
  // gives 0. Letters are virtual key codes, hence capitals; a plain lower-case 'x' (0x78) would be
  // taken for F9.
  for (const Accelerator& a : kAccelerators)
    if (a.key == virtualKey && a.ctrl == m.ctrl && a.alt == m.alt && a.shift == m.shift) return a.command;
  return 0;
}

void QueuedModifiers::note(uint32_t message, uintptr_t virtualKey) {
  const bool down = message == lv::WM_KEYDOWN || message == lv::WM_SYSKEYDOWN;
  const bool up = message == lv::WM_KEYUP || message == lv::WM_SYSKEYUP;
  // Other messages leave both flags alone. Past this point down alone tells press from release, so
  // the repeated key-downs of a held key change nothing.
  if (!down && !up) return;
  if (virtualKey == lv::VK_CONTROL) ctrl_ = down;
  if (virtualKey == lv::VK_SHIFT) shift_ = down;
}
