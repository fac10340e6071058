// Decoding of the "MAIN" and "DATA" messages the engine acts on.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/links.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"

namespace {

// Components counted from the root: the scene messages (the builder's own stream, a
// replayed file) arrive with relative paths, whose position is past the stream name.
std::string component(QXRManager* bus, int index) {
  const char* c = bus->currentPath->getComponent(index, 1);
  return c ? c : "";
}

float readIntOrFloat(QXRManager* bus) { return intOrFloat(static_cast<uint32_t>(bus->readInt())); }

// Quarter turns of a rotation in degrees, truncated toward zero. A value from a message
// can lie beyond what the count holds; it keeps its direction at the count's limit.
int32_t quarterTurns(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  const double turns = std::trunc(static_cast<double>(degrees * (1.0f / 90.0f)));
  if (turns >= 2147483647.0) return INT32_MAX;
  if (turns <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(turns);
}

// A command-line setting: the stored settings are read, the one value changed, and
// everything written back.
void setStoredValue(int32_t PanoSettings::*field, int32_t value) {
  loadSettings();
  panoSettings().*field = value;
  saveSettings();
}

}  // namespace

int CQXRmain::handleMessage() {
  std::string stream = component(bus, 0);
  if (stream == name) {
    decodeMain();
  } else if (stream == "DATA") {
    std::string group = component(bus, 1);
    if (group == "LINK") {
      std::string linkName = component(bus, 2);
      std::string word = component(bus, 3);
      // Outside file replay the link must exist or be creatable.
      if (lastGroup != "FILE") {
        int32_t index = linkName.empty() ? -1 : findLink(*this, linkName);
        if (index < 0) return static_cast<int>(BUS_MALFORMED);
        selectedLink = index;
      }
      decodeLink(linkName, word);
    } else {
      decodeData();
    }
  }
  return 0;
}

void CQXRmain::decodeData() {
  std::string group = component(bus, 1);
  std::string material = component(bus, 2);
  std::string word = component(bus, 3);
  if (group != "MATERIAL") return;
  if (word == "MAPNAME") {
    std::string map = bus->readString();
    if (!material.empty() && !map.empty()) materialMap[material] = map;
  } else if (word == "ROTATE") {
    pano().rotation = quarterTurns(bus->readFloat());
  } else if (word == "FISHEYE") {
    pano().fisheye = bus->readFloat() != 0.0f ? 1 : 0;
  }
}

// The target link: the selected one outside file replay, a pending one during it.
void CQXRmain::decodeLink(const std::string& linkName, const std::string& word) {
  PanoLink* link = nullptr;
  if (lastGroup == "FILE") {
    // A replayed link is no link of the list yet: nothing is selected.
    selectedLink = -1;
    if (linkName.empty()) return;
    link = &pendingLink(linkName);
  } else {
    if (selectedLink < 0 || selectedLink >= linkCount()) return;
    link = &links[static_cast<size_t>(selectedLink)];
    if (word == "DELETE") {
      delLink(*this, selectedLink, 1);
      return;
    }
    if (word == "UPDATE") {
      updateLink(*this, selectedLink, 1);
      setControl(kModeSelectCamera);
      bus->writePath(":SYS.REDRAW");
      bus->writeInt(1);
      sendPathf(":DATA.LINK.%s.SELECT", linkName.c_str());
      bus->writeInt(1);
      return;
    }
    if (word == "SELECT") {
      selectLink(*this, selectedLink);
      return;
    }
  }
  if (word == "URL") {
    link->url = bus->readString();
    link->target = bus->readString();
  } else if (word == "ALT") {
    link->description = bus->readString();
  } else if (word == "TYPE") {
    link->type = linkTypeFromWord(bus->readString());
  } else if (word == "COLOR") {
    link->colour = static_cast<uint32_t>(bus->readInt());
  } else if (word == "IMAGE") {
    link->imagePath = bus->readString();
  } else if (word == "ALPHA") {
    link->alpha = bus->readChar();
  } else if (word == "TRANSP") {
    // Transparency first, then its switch, as the project files hold them.
    link->transparency = bus->readChar();
    link->transparencyOn = bus->readChar();
  } else if (word == "AREA") {
    for (float& a : link->area) a = bus->readFloat();
  }
}

void CQXRmain::decodeMain() {
  lastGroup = component(bus, 1);
  lastCommand = component(bus, 2);
  const std::string& what = lastGroup;
  const std::string& sub = lastCommand;
  if (what == "SWAP") {
    std::string first = bus->readString();
    std::string second = bus->readString();
    swapByName(*this, first, second);
  } else if (what == "TRACE") {
    pano().traceLevel = bus->readInt();
  } else if (what == "ATTACH") {
    onAttach(static_cast<uint32_t>(bus->readInt()));
  } else if (what == "MOUSE") {
    decodeMouse(sub);
  } else if (what == "LINK" && sub == "INFO") {
    selectedLink = bus->readInt();
    showLinkInfo(*this);
  } else if (what == "LINK" && sub == "CONTROL") {
    setControl(bus->readInt());
  } else if (what == "CONTROL" && sub == "DMOV") {
    decodeControlMove();
  } else if (what == "SCREEN" && sub == "SIZE") {
    pano().viewWidth = bus->readInt();
    pano().viewHeight = bus->readInt();
  } else if (what == "FINISH") {
    onFinish(bus->readString());
  } else if (what == "BUTTON") {
    button(bus->readInt());
  } else if (what == "WINDOW") {
    uint32_t handle = static_cast<uint32_t>(bus->readInt());
    if (sub == "TOOLBAR") {
      pano().toolbar = handle;
    } else if (sub == "MAIN" || sub == "VIEW") {
      (sub == "MAIN" ? pano().application : pano().view) = handle;
      onWindowKnown();
    }
  } else if (what == "FILE") {
    if (sub == "OUTPUT") {
      outputName = bus->readString();
      pano().outputNameCopy = outputName;
      pano().batch = 1;
    } else if (sub == "LOAD") {
      onFileLoad(bus->readString());
    } else if (sub == "CLOSE") {
      onFileClose(bus->readString());
    } else if (sub == "ROTATE") {
      pano().rotation = bus->readInt() / 90;
    } else if (sub == "REVERSE") {
      pano().reverse = bus->readInt();
    } else if (sub == "GROUP") {
      pano().group = bus->readInt();
    } else if (sub == "FISHEYE") {
      pano().fisheye = bus->readInt();
    } else if (sub == "HTML") {
      setStoredValue(&PanoSettings::saveHTML, bus->readInt());
    } else if (sub == "PANEL") {
      setStoredValue(&PanoSettings::savePanel, bus->readInt());
    } else if (sub == "WIDTH") {
      setStoredValue(&PanoSettings::outputWidth, bus->readInt());
    } else if (sub == "HEIGHT") {
      setStoredValue(&PanoSettings::outputHeight, bus->readInt());
    }
  } else if (what == "FishEye") {
    if (sub == "Radius") {
      pano().fisheyeRadius = readIntOrFloat(bus);
    } else if (sub == "Angle") {
      pano().fisheyeAngle = readIntOrFloat(bus);
    } else if (sub == "Offset") {
      pano().fisheyeOffsetX = readIntOrFloat(bus);
      pano().fisheyeOffsetY = readIntOrFloat(bus);
    }
  }
}

// The host's application or view became known: from now on the settings live in its
// profile. Mip-maps stay off for the image textures.
void CQXRmain::onWindowKnown() {
  bus->writePath(":RENDER.MIPMAP");
  bus->writeChar(0);
  loadSettings();
}
