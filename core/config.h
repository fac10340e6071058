#pragma once
// The configuration reader: the program's own ".ini" at start-up and a document's
// ".ini" and ".cfg" when it opens. Keyword lines before the first section header set
// the process-wide settings below; sections whose name contains "qxr" hold module
// settings as a message script, sent over the bus once the file has been read.
#include <cstdint>
#include <string>
#include <vector>

class QXRManager;

// A client module to register at start-up: stream name and module file.
struct ClientEntry {
  char name[128] = {};
  char module[128] = {};  // empty = the stream name
};

// The settings that have an effect; each keeps its value until a later file sets it.
struct ConfigSettings {
  int32_t horizontalMove = 0;
  uint8_t netMode = 0;
  uint8_t netEnable = 1;
  uint8_t autoPlayMode = 1;
  uint8_t fullscreenMode = 0;
  float inertia = 4.0f;
  uint8_t mouseVisible = 1;
  uint8_t mouseEnable = 1;
  float mouseSensitivity = 1.0f;
  float velocityStep = 1.0f;
  uint8_t mainBar = 1;
  uint8_t playBar = 1;
  uint8_t statusBar = 1;
  uint8_t frameBar = 1;
  uint8_t menuBar = 1;
  uint8_t splitWidth = 0;
  uint8_t splitScreen = 0;
  uint8_t debugScreen = 0;
  uint8_t introShow = 0;
  float introTime1 = 3.0f;
  std::string dataFile;
  std::string helpFile = "Main.hlp";  // set by the program's own configuration only
  uint8_t localMode = 0;
  float scaleUnit = 1.0f;
  uint8_t enableKeys = 1;
  uint8_t debugKeys = 0;
  uint8_t saveExpand = 1;
  int32_t activity = 0;
  int32_t traceMode = 0;
  std::vector<ClientEntry> clients;  // only grows
};

ConfigSettings& configSettings();

// Where a file comes from. A document's files may not steer the host: their module
// scripts cannot reach the sensitive vocabulary, and they do not name the help file.
enum class ConfigOrigin { Program, Document };

// The bus that receives module scripts (none before start-up creates it).
void setConfigurationBus(QXRManager* bus);
QXRManager* configurationBus();

// Opens the file (extension rules below), applies it and closes it: 1 when the file
// was read, 0 when it did not open. With an extension the name's own extension is
// replaced; without one a name lacking an extension gets ".ini".
int readConfiguration(const char* name, const char* extension, ConfigOrigin origin = ConfigOrigin::Document);

// The file name that readConfiguration opens for name and extension.
std::string configurationFileName(const std::string& name, const char* extension);
