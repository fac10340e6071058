// lvtool pano script FILE...: replays message scripts into the program's bus with the
// real engine module loaded by path, as a batch run has it (the windowless host of
// tools/panohost: "FILE", the importer, the module and the host's own "MAIN" client).
// The stream table comes first ("stream SLOT NAME TYPE"), so that a reader can tell the
// module's messages by their sender. Each script is written as the host once the bus
// has gone quiet after the one before (so a later script meets a loaded set); a
// recording stream "REC" prints every delivery as "lvtool bus script" does. The run ends
// with "exit STATUS" (the job's failure flag) when ":MAIN.EXIT" arrived, else "quiet".
// With --track first, a "TRACK" stream (the undo store of an interactive scene) follows
// the table the importer handed over last, as the program's scene stream adds one.
#include <cstdio>

#include "bus.h"
#include "core/recordingstream.h"
#include "pano_cmd.h"
#include "scene/track.h"
#include "script_replay.h"
#include "tools/panohost/panotesthost.h"

namespace {

constexpr int kMaxCycles = 2000;
// Idle cycles without a delivery after which the bus counts as quiet.
constexpr int kQuietCycles = 3;

void printStreams(QXRManager& bus) {
  for (int slot = 1; slot < bus.streamCount(); ++slot)
    if (bus.streamAt(slot)) std::printf("stream %d %s %s\n", slot, bus.streamName(slot), bus.streamType(slot));
}

// Delivers what is queued, then runs idle cycles until the job ended or kQuietCycles
// passed without a delivery.
void settle(PanoTestHost& host, const int& delivered) {
  int seen = -1, quiet = 0;
  host.run(kMaxCycles, [&]() {
    quiet = delivered == seen ? quiet + 1 : 0;
    seen = delivered;
    return quiet >= kQuietCycles;
  });
}

// The undo store over the newest table: attached again whenever the importer hands a
// new one over.
class FollowingTrack : public CTrack {
 public:
  explicit FollowingTrack(PanoTestHost& host) : CTrack(nullptr), host_(host) {}
  int handleMessage() override {
    if (host_.table() != attached_) {
      attached_ = host_.table();
      Attach(attached_);
    }
    return CTrack::handleMessage();
  }

 private:
  PanoTestHost& host_;
  CDskTbl* attached_ = nullptr;
};

int scriptMain(lvtool::Args args) {
  const bool track = !args.empty() && args[0] == "--track";
  if (track) args.erase(args.begin());
  if (args.empty()) return lvtool::fail("usage: pano script [--track] FILE...");
  std::vector<MessageList> scripts(args.size());
  for (size_t k = 0; k < args.size(); ++k)
    if (!lvtool::readScript(args[k], scripts[k])) return lvtool::fail("cannot read " + args[k]);

  PanoTestHost host;
  std::string why = host.start();
  if (!why.empty()) return lvtool::fail(why);
  int delivered = 0;
  RecordingStream recorder;
  recorder.onDelivery = &lvtool::printDelivery;
  recorder.context = &delivered;
  FollowingTrack undoStore(host);
  if (track) host.bus().addStream("TRACK", &undoStore, "TRACK");
  host.bus().addStream("REC", &recorder, "REC");
  printStreams(host.bus());
  std::fflush(stdout);
  for (size_t k = 0; k < scripts.size() && !host.exited(); ++k) {
    std::printf("script %s\n", args[k].c_str());
    lvtool::replay(host.bus(), scripts[k]);
    settle(host, delivered);
    std::fflush(stdout);
  }
  if (host.exited())
    std::printf("exit %d\n", host.exitStatus());
  else
    std::printf("quiet\n");
  host.bus().deleteStream(&recorder);
  if (track) host.bus().deleteStream(&undoStore);
  return 0;
}

int scriptCommand(const lvtool::Args& args) { return scriptMain(args); }

const lvtool::PanoSubcommand registration("script", "[--track] FILE...", &scriptCommand);

}  // namespace
