#pragma once
// The view's one 3D port for the render tools, as the viewer sets it up: a C3DPort in
// slot 0 of a headless parent of the view's size, its scene stream "DATA" on the
// program's bus, the engine's strip callbacks, and frames drawn as the view draws them
// (surfaces restored, the port rendered, the frame put on the screen).
#include <string>

#include "core/errorstatus.h"
#include "platform/ddraw/hostwindow.h"
#include "viewer/port3d.h"
#include "viewer/portparent.h"

class CDskTbl;
class IScene;
class QXRManager;

namespace lvtool {

class BoundEngine;

class ScenePort {
 public:
  // The engine must be bound and created on bus.
  ScenePort(BoundEngine& bound, int width, int height);
  ~ScenePort();
  ScenePort(const ScenePort&) = delete;
  ScenePort& operator=(const ScenePort&) = delete;

  // Creates the port and binds it to the table; the port's failure text.
  ErrorStatus init(CDskTbl& table);
  // One frame on the screen; "" or the reason none reached it.
  std::string drawFrame();
  // What the screen shows: the view window, or in full screen the main window.
  lv::HeadlessWindow& shownWindow();

  C3DPort port;
  IScene* scene = nullptr;

 private:
  BoundEngine& bound_;
  PortHost host_;
};

}  // namespace lvtool
