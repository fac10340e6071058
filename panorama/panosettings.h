#pragma once
// The engine's settings, kept in the program's settings store under "Settings" and
// "Advanced".
#include <cstdint>
#include <string>

struct PanoSettings {
  // "Settings"
  int32_t maximumZoom = 100;   // zoom limit of the viewer
  int32_t jpegQuality = 75;    // quality of written JPEG images
  int32_t imageScale = 75;     // output scale in percent
  int32_t outputWidth = 400;   // page and applet width
  int32_t outputHeight = 250;  // page and applet height
  int32_t saveHTML = 1;        // write the web page with the output
  int32_t savePanel = 1;       // the viewer's control panel
  int32_t autoBlend = 1;       // column-wise brightening in the output's tone pass
  int32_t autoContrast = 1;    // contrast curve of the output's tone pass
  int32_t autoStitch = 1;      // start stitching after loading
  int32_t autoPreview = 1;     // open the preview after stitching
  int32_t saveFormat = 0;      // 0 viewer folder, 1 QuickTime VR, 2 JPEG with script viewer, 3 plain JPEG page
  int32_t alterFormat = 1;     // alternate page content
  // "Advanced"
  int32_t progressMode = 2;
  int32_t moveMode = 0;
  int32_t initialPos[3] = {0, 0, 0};
  int32_t initialVel = 50;
  int32_t mouseSens[3] = {50, 50, 50};
  std::string webTitle = " <default>";
  std::string webHome;  // the maker's home page address (defaultWebHome)
  std::string loadingText = " <default>";
  std::string loadingImage = " <default>";
  // The defaults of the four texts, which the Advanced page restores.
  std::string defaultWebTitle = " <default>";
  std::string defaultWebHome;
  std::string defaultLoadingText = " <default>";
  std::string defaultLoadingImage = " <default>";

  PanoSettings();
};

// Values of the block that are never stored.
constexpr int32_t kMaxTextureSide = 2048;
constexpr int32_t kMinTextureSide = 256;
constexpr float kLensFieldOfView = 53.13f;

// Fixed names.
constexpr const char* kCameraNodeName = "Camera";
constexpr const char* kCorrectionNodeName = "Correction";
constexpr const char* kPanoramaTitle = "panorama";
constexpr const char* kImageExtensions = ".JPG .TIF .TGA .BMP .GIF ";
constexpr const char* kBackgroundImageFile = "Lumivex.gif";
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kAdvancedSection = "Advanced";

// The module's settings (one block).
PanoSettings& panoSettings();
// Read every value, "Settings" first; a missing value keeps the current one. A number
// is held to its range (the options pages' ranges; flags become 0 or 1; a choice
// outside its entries keeps the current one), and a value out of range is named to the
// user once ("WARNING": in batch mode on standard error).
void loadSettings();
// Write every value.
void saveSettings();
