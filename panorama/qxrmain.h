#pragma once
// CQXRmain: the engine module's single stream object, registered on the bus as "MAIN".
// It decodes the "MAIN" and "DATA" messages it acts on, dispatches the command ids the
// main frame forwards, switches the edit modes and chains loading, stitching and saving.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "filelib/image.h"
#include "panorama/panoimage.h"
#include "panorama/panolink.h"
#include "stream.h"

// Edit modes: the command ids that enter them.
enum EditMode : int32_t {
  kModeSelectCamera = 33012,
  kModeSelectImage = 33013,
  kModeTiltLens = 33016,
  kModeMoveHotspot = 33005,
  kModeCreateHotspot = 33035,
};

// Module object states.
enum PanoState : int32_t { kStateIdle = 0, kStateEditing = 1, kStatePreviewWritten = 2, kStateStitching = 3 };

constexpr int32_t kCmdStitching = 33019;
constexpr int32_t kCmdPreview = 33014;

struct BestStitch {
  float score = 0.0f;
  float pan = 0.0f;
  float tilt = 0.0f;
};

class CQXRmain : public QXRStream {
 public:
  CQXRmain();
  ~CQXRmain() override;

  int init(char* name, int parameter) override;
  int close() override;
  int systemMessage(MSG* message) override;
  int handleMessage() override;
  int handleCycle() override;

  // The command dispatcher (":MAIN.BUTTON").
  void button(int32_t id);
  // Switches the edit mode; 1 when id is an edit mode and a scene with nodes is attached.
  int setControl(int32_t id);

  // Bus write helpers; texts go through the 256-byte message text.
  void sendPath(const char* text);
  void sendString(const char* text);
  void sendPathf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void sendStringf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void showWindow();
  void writeChar(int value);
  void writeShort(int value);
  void writeInt(int value);
  void writeFloat(float value);
  void writeVector(const float v[3]);
  // ":MAIN.SHOW.STATUS" with a formatted text.
  void showStatus(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int readMouse();

  int32_t windowHandle = 0;
  std::string name = "MAIN";
  // The image set: its folder, the set name (argument of the last "MAIN.FILE.LOAD"),
  // its extension and the folder of the last output.
  std::string setFolder;
  std::string setName;
  std::string setExtension;
  std::string outputFolder;
  std::string lastGroup;    // component 1 of the last "MAIN" message
  std::string lastCommand;  // component 2 of the last "MAIN" message
  std::string outputName;   // the batch output path
  std::map<std::string, std::string> materialMap;  // material name -> map file name
  std::vector<BestStitch> best;
  PanoImageList images;
  PanoLinkList links;
  int32_t selectedImage = 0;
  int32_t imageUnderCursor = -1;
  int32_t selectedLink = 0;
  int32_t linkUnderCursor = -1;
  // The link a click in Create HotSpot mode has just placed and whose "add" record is
  // still to be written (-1 none): a click holds the view, and the click that lets it go
  // brings a press without a release, so the record is written then.
  int32_t placedLink = -1;
  int32_t editMode = kModeSelectCamera;
  int32_t mouseButton = 0;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  CImage work;  // the composed panorama
  // The handle through which the host reaches the composed panorama to print it; made
  // on the first print, released when the module closes.
  uint32_t workHandle = 0;
  std::vector<std::string> batchList;
  std::vector<std::string> outputNames;
  int32_t state = kStateIdle;
  void* optionsSheet = nullptr;
  char messageText[256] = {};
  // Set when a save of the batch job failed; the final ":MAIN.EXIT" reports it.
  int32_t batchFailed = 0;
  int32_t pendingExitWait = -1;  // an exit the full ring refused, waiting for the next cycle

  // ":MAIN.EXIT" with the job's status; written again by the next idle cycles while the
  // ring refuses it.
  void endBatchJob();

  int32_t imageCount() const { return static_cast<int32_t>(images.size()); }
  int32_t linkCount() const { return static_cast<int32_t>(links.size()); }

 private:
  void decodeData();
  void decodeLink(const std::string& linkName, const std::string& word);
  void decodeMain();
  void decodeMouse(const std::string& what);
  void decodeControlMove();
  void onFileLoad(const std::string& path);
  void onFinish(const std::string& what);
  void onFileClose(const std::string& path);
  void onAttach(uint32_t handle);
  void onWindowKnown();
  void hoverImage();
  void batchLoadFailed(const std::string& path, int result);
  void writeExit(int32_t wait);
  void retryPendingExit();
};

// The module's single object.
CQXRmain& qxrMain();

// Upper-cased extension of a path, with its dot ("" without one).
std::string fileExt(const std::string& path);
// 0 for a negative value, else the smaller of value and maximum.
float clampFloat(float value, float maximum);
// 0 for 0, else 10 to the power (p x 0.02 - 1): 50 gives 1.0, 100 gives 10.0.
float percentToScale(float p);
// A 4-byte value that is either an int or the bits of a float.
float intOrFloat(uint32_t bits);
