#pragma once
// The main frame's command routing and accelerator keys, apart from the toolkit: which
// command ids go to the modules as ":MAIN.BUTTON", which the frame runs itself, and the
// commands of the frame's own accelerator keys.
#include <cstddef>
#include <cstdint>

enum class CommandRoute {
  Modules,    // 33000-33999: ":MAIN.BUTTON" with the id
  Exit,       // 57665
  FileOpen,   // 57601
  Help,       // 57670, 57671
  About,      // 57664
  Undo,       // 32706: ":TRACK.UNDO.UNDO"
  Redo,       // 32707: ":TRACK.UNDO.REDO"
  InfoToggle, // 4019
  TwainSelect, // 43100: choose the scanner or camera, then acquire
  TwainAcquire, // 43101: acquire from the chosen one
  Engine,     // 32825 switch, 4008 and 32826 full screen, 40021 and 40022 engine options
  Print,      // 57606 page setup, 57607 print, 57609 print preview
  SceneOptions, // 40020: the "Scene Options" sheet
  NetworkControl, // 213: the network control is asked to run (sendNetworkControl)
  None,       // no handler here
};

CommandRoute routeOf(int commandId);

class QXRManager;

// Command 213: ":NETCTRL.RUN" with "BOTTOM", the network control docked at the bottom.
void sendNetworkControl(QXRManager& bus);

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// The command of an accelerator key (a VK code with its modifiers), or 0.
int acceleratorCommand(uint32_t virtualKey, KeyModifiers modifiers);

// The modifier keys as the key messages handled so far left them: a message is looked at
// later than its key was pressed, when the key may be up again, so the live key state
// alone would miss a quick Ctrl+key.
class QueuedModifiers {
 public:
  void note(uint32_t message, uintptr_t virtualKey);
  bool ctrl() const { return ctrl_; }
  bool shift() const { return shift_; }

 private:
  bool ctrl_ = false;
  bool shift_ = false;
};
