#pragma once
// The host's own "MAIN" stream: exit, scene hand-over to the document, redraws, status
// text and the trace switch. The panorama module is named "MAIN" too and acts on the
// same messages in its own way; this client ignores every "MAIN" path it does not know.
#include <string>

#include "bus.h"

class HostMainClient : public QXRClient {
 public:
  // netEnabled: the configuration's net switch; on, the first cycle opens the net stream.
  explicit HostMainClient(bool netEnabled = true) : netEnabled_(netEnabled) {}

  int handleMessage() override;
  int handleCycle() override;

  int cycleState() const { return cycleState_; }

 private:
  void setTrace();
  void exitProgram();
  void attach();

  std::string name_ = "MAIN";
  int cycleState_ = 0;
  bool netEnabled_;
};
