/*
 * Draws the 3D view frame by frame and connects its window to the render engine, the ports and the
 * bus. The view owns the ports in its slots but only borrows the engine, which SetRender has to
 * supply before AddPort can keep a port. Redraw merely raises a flag; IsChanged reports it, and
 * DrawFrame lowers it, renders the ports, writes the overlay and blits. Activation and framework
 * windows share one count of GDI requests, which decides when a full-screen engine flips to the
 * GDI surface and back. Keys change the camera, the settings or the info mode directly, or go out
 * as bus writes and posted commands.
 */
#include "viewer/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bus.h"
#include "core/config.h"
#include "core/trace.h"
#include "irender.h"
#include "platform/clock.h"
#include "platform/ddraw/gdi.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "scene/dsktbl.h"
#include "viewer/flystep.h"
#include "viewer/monitor_record.h"
#include "viewer/port.h"

namespace {

constexpr int32_t kProgrammersChecking = static_cast<int32_t>(0x8876FFFF);
// OnSize ignores a client area with either side below this many pixels.
constexpr int kMinimumSide = 64;
constexpr int kCommandPlay = 205;
constexpr int kCommandInfo = 4019;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kLineStep = 15;
constexpr int kOverlayX = 10;
constexpr int kOverlayY = 10;
// Keys by their Windows codes.
constexpr uint32_t kKeyBackQuote = 0xC0, kKeyPlus = 0xBB, kKeyMinus = 0xBD;

// The view constructed last; its destructor clears the pointer only if no newer view has replaced
// it.
CViewWnd* g_view = nullptr;

// Keeps the code but puts the given text in place of the one the status got from its constructor.
ErrorStatus failure(int32_t code, const std::string& text) {
  ErrorStatus status(code);
  status.text = text;
  return status;
}

}  // namespace

// The result lives in one static buffer, so the next call overwrites it; copy it before formatting
// a second time. Not-a-number is shown as zero.
const char* FormatSeconds(float seconds) {
  static char buffer[32];
  char sign = std::signbit(seconds) && !std::isnan(seconds) ? '-' : ' ';
  double magnitude = std::isnan(seconds) ? 0.0 : std::fabs(static_cast<double>(seconds));
  // Whole seconds up to 9999999999 keep the text short and the thousandths exact.
  magnitude = std::min(magnitude, 9999999999.999);
  // Rounding to whole thousandths before splitting lets the carry reach the seconds: 0.9996
  // becomes 1000 thousandths and prints as 0001.000, and -1.5 prints as -0001.500.
  long long thousandths = std::llround(magnitude * 1000.0);
  std::snprintf(buffer, sizeof buffer, " %c%04lld.%03lld", sign, thousandths / 1000, thousandths % 1000);
  return buffer;
}

CViewWnd::CViewWnd(ViewSurface& surface) : surface_(surface) {
  traceLog("CView::On%s\n", "Consructor");
  g_view = this;
}

// Ports go while the engine is still set, since their Fini runs here; only then is the engine
// taken off the bus.
CViewWnd::~CViewWnd() {
  RemoveAllPorts();
  ReleaseRender();
  status_ = ErrorStatus();
  if (g_view == this) g_view = nullptr;
  traceLog("CView::On%s\n", "Destructor");
}

CViewWnd* CViewWnd::current() { return g_view; }

void CViewWnd::Redraw() {
  if (traceLevel() > 2) traceLog("CViewWnd::Redraw\n");
  changed_ = 1;
}

// A port's wish to redraw is latched in the view's own flag, so it stays reported until DrawFrame
// clears it.
int CViewWnd::IsChanged() {
  if (changed_) return changed_;
  for (CPort* port : ports_)
    if (port && port->NeedsRedraw()) changed_ = 1;
  return changed_;
}

bool CViewWnd::engineValid() const { return engine_ && engine_->IsValid(); }

// A window that is not active still draws in windowed mode; full screen needs the view to be
// active as well.
bool CViewWnd::CanDraw() const {
  return engineValid() && !surface_.isIconic() && (!engine_->IsFullscreen() || active_);
}

// Gives the new engine to ports that already exist and initialises them again with the current
// scene. The first port that fails ends the loop, so later ones keep their earlier engine. A
// failed bus registration is shown to the user but does not stop the rest. With no valid engine
// the ports are left alone and success is returned.
ErrorStatus CViewWnd::SetRender(IRender* engine, IRender2* engine2) {
  engine_ = engine;
  engine2_ = engine2;
  if (!engineValid()) return ErrorStatus();
  QXRManager* bus = surface_.bus();
  if (!bus || bus->addStream("RENDER", engine_, "DLR") != 0)
    surface_.messageBox("Invalid QXR Render!", "", lv::MB_ICONSTOP);
  for (CPort* port : ports_) {
    if (!port) continue;
    port->SetRender(engine_, engine2_);
    ErrorStatus result = initPort(*port, surface_.currentScene());
    if (result.code != 0) return failure(result.code, "Init Port failed\n" + result.text);
  }
  return ErrorStatus();
}

// Keeps the set of ports whose scene could not be shown in step with the latest Init result;
// DrawFrame clears the surface itself while that set is not empty.
ErrorStatus CViewWnd::initPort(CPort& port, CDskTbl* table) {
  ErrorStatus result = port.Init(table);
  if (result.code != 0)
    unshown_.insert(&port);
  else
    unshown_.erase(&port);
  return result;
}

ErrorStatus CViewWnd::AddPort(int slot, const std::string& name, CPort* port, CDskTbl* table) {
  if (!engineValid() || slot < 0 || !port) {
    // The view took the port over; without an engine there is nothing to show it in.
    if (port) {
      port->Fini();
      delete port;
    }
    return ErrorStatus();
  }
  RemovePort(slot);
  // Slots may be filled in any order: slot 3 in an empty view makes four entries, the first three
  // null. Loops over the ports therefore test for null.
  if (static_cast<size_t>(slot) >= ports_.size()) ports_.resize(static_cast<size_t>(slot) + 1, nullptr);
  // The port is stored before Create and Init, so after a failure of either the view still owns it
  // and RemovePort will free it.
  ports_[static_cast<size_t>(slot)] = port;
  if (!port->Create(slot, name, &surface_.portParent()))
    return failure(kProgrammersChecking, "Create Port failed");
  port->SetOrder(slot);
  // The engine has to be set before initPort, as in SetRender.
  port->SetRender(engine_, engine2_);
  ErrorStatus result = initPort(*port, table);
  if (result.code != 0) return failure(result.code, "Init Port failed\n" + result.text);
  Redraw();
  return ErrorStatus();
}

void CViewWnd::RemovePort(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= ports_.size() || !ports_[static_cast<size_t>(slot)]) return;
  CPort* port = ports_[static_cast<size_t>(slot)];
  // The slot is emptied before Fini and the deletion, so a lookup made meanwhile finds no
  // half-closed port. The list keeps its length, and the other slot numbers stay valid.
  ports_[static_cast<size_t>(slot)] = nullptr;
  unshown_.erase(port);
  port->Fini();
  delete port;
  Redraw();
}

void CViewWnd::RemoveAllPorts() {
  for (size_t slot = 0; slot < ports_.size(); ++slot) RemovePort(static_cast<int>(slot));
  ports_.clear();
}

CPort* CViewWnd::port(int slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < ports_.size() ? ports_[static_cast<size_t>(slot)] : nullptr;
}

void CViewWnd::LayoutPorts() {
  for (CPort* port : ports_)
    if (port) port->Layout();
}

// Walks the child list from its end, so where ports overlap the last child wins. Right and bottom
// edges are exclusive: with ports spanning 0 to 100 and 100 to 200, x = 100 belongs to the second.
CPort* CViewWnd::portAt(int x, int y) const {
  std::vector<CPort*> order = surface_.portParent().children();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    CPort* port = *it;
    if (!port) continue;
    const PortPixels& r = port->pixels();
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return port;
  }
  return nullptr;
}

// A port that has captured the input gets everything. Otherwise mouse messages go to the port
// under the pointer and all others to the last child. Returns 0 when no port takes the message.
int CViewWnd::RoutePortMessage(const lv::MSG& message) {
  CPort* target = surface_.capturingPort();
  bool mouse = message.message >= lv::WM_MOUSEMOVE && message.message <= lv::WM_MOUSEWHEEL;
  if (!target && mouse) {
    // The coordinates are signed 16-bit halves of lParam: 0xFFFB means -5, not 65531.
    int x = static_cast<int16_t>(message.lParam & 0xFFFF);
    int y = static_cast<int16_t>((message.lParam >> 16) & 0xFFFF);
    target = portAt(x, y);
  } else if (!target) {
    std::vector<CPort*> order = surface_.portParent().children();
    for (auto it = order.rbegin(); it != order.rend() && !target; ++it) target = *it;
  }
  return target ? target->Dispatch(message) : 0;
}

// The stream is taken off the bus while the pointer is still known. The engine itself is not
// deleted here.
void CViewWnd::ReleaseRender() {
  if (engine_) {
    if (QXRManager* bus = surface_.bus()) bus->deleteStream(engine_);
  }
  engine_ = nullptr;
  engine2_ = nullptr;
}

void CViewWnd::logEngineFailure(const char* what) {
  const std::string* text = engine_ ? engine_->GetErrorText() : nullptr;
  traceLog("%s%s\n", what, text ? text->c_str() : "");
}

// A view that cannot draw returns success and leaves the reason in status_. A failure of the ports
// or of the blit is returned to the caller.
ErrorStatus CViewWnd::DrawFrame() {
  if (!CanDraw()) {
    status_ = failure(kProgrammersChecking, "Bad View Window state for rendering!");
    return ErrorStatus();
  }
  if (traceLevel() > 3) traceLog("CViewWnd::DrawFrame isChanged %d\n", changed_);
  // Lowered before drawing, so a Redraw requested while the ports render still leads to another
  // frame.
  changed_ = 0;
  // The clock starts with the first frame drawn; the zeroed intervals tell noteFinishedFrame that
  // no sample has been taken yet.
  if (!timing_) {
    timing_ = true;
    lastFrame_ = lv::timeGetTime();
    intervals_.fill(0);
    nextInterval_ = 0;
  }
  if (engine_->Restore() < 0) {
    logEngineFailure("");
    return ErrorStatus();
  }
  int lines = 0;
  std::vector<CPort*> children = surface_.portParent().children();
  if (!children.empty()) {
    // A port whose scene could not be shown draws nothing, not even its clear: the view
    // clears for it, or the surface would keep the last frame and the overlay would
    // write each frame's lines over the earlier ones.
    if (!unshown_.empty() && engine_->ClearRender() != 0) logEngineFailure("Clear Render surface failed\n");
    ErrorStatus result = RenderChildPorts(surface_.portParent());
    if (result.code != 0) return result;
    if (info_) lines = drawPortLines();
  } else if (engine_->ClearRender() != 0) {
    logEngineFailure("Clear Render surface failed\n");
    return ErrorStatus();
  }
  // The overlay goes on after the ports, which would otherwise paint over it, and before the blit
  // that shows the frame.
  if (info_) drawOverlay(lines);
  if (int32_t result = engine_->Blit(); result != 0) {
    std::string text = "Render Blit failed\n";
    if (const std::string* engineText = engine_->GetErrorText()) text += *engineText;
    ErrorStatus cause(result);
    if (!cause.text.empty()) text += "\n" + cause.text;
    return failure(result, text);
  }
  noteFinishedFrame();
  return ErrorStatus();
}

// Each port is handed the mode word and may change the line. A line left empty takes no row, so
// the rest close up: the third line kept stands at y = 10 + 2 * 15 = 40.
std::vector<OverlayText> CViewWnd::PortLines() {
  std::vector<OverlayText> lines;
  const char* mode = infoMode_ == 1 ? "LOCAL" : infoMode_ == 2 ? "GLOBAL" : "";
  for (CPort* port : ports_) {
    if (!port) continue;
    std::string line = mode;
    port->Info(line);
    if (line.empty()) continue;
    const int row = static_cast<int>(lines.size());
    lines.push_back({line, kOverlayX, kOverlayY + row * kLineStep});
  }
  return lines;
}

int CViewWnd::drawPortLines() {
  const std::vector<OverlayText> lines = PortLines();
  for (const OverlayText& line : lines) DrawText(line.text, line.x, line.y, kWhite);
  return static_cast<int>(lines.size());
}

void CViewWnd::drawOverlay(int firstLine) {
  // A recorded bus message selected in the scene tree shows in place of the mode line.
  if (drawRecordedMonitor(*this, surface_.clientWidth(), surface_.clientHeight())) return;
  const OverlayText line = ModeLine(firstLine);
  DrawText(line.text, line.x, line.y, kWhite);
}

// Continues below the port lines: after two of them y is 40. The window size is used in windowed
// mode and also when the engine cannot report its screen mode. The engine pointer must be set.
OverlayText CViewWnd::ModeLine(int firstLine) {
  char text[96];
  uint32_t width = 0, height = 0, bits = 0;
  if (engine_->IsFullscreen() && engine_->GetModeInfo(width, height, bits) == 0)
    std::snprintf(text, sizeof text, "Mode: %ux%ux%u ", width, height, bits);
  else
    std::snprintf(text, sizeof text, "Window: %dx%d ", surface_.clientWidth(), surface_.clientHeight());
  std::string line = text;
  std::snprintf(text, sizeof text, "Time: %.2f ms", static_cast<double>(frameTime_));
  line += text;
  return {line, kOverlayX, kOverlayY + firstLine * kLineStep};
}

void CViewWnd::noteFinishedFrame() {
  uint32_t now = lv::timeGetTime();
  // Unsigned subtraction keeps the interval right when the millisecond clock wraps past zero.
  uint32_t interval = now - lastFrame_;
  if (nextInterval_ == 0 && intervals_[0] == 0 && intervals_[1] == 0)
    intervals_.fill(interval);  // the first sample fills all four
  else
    intervals_[nextInterval_] = interval;
  nextInterval_ = (nextInterval_ + 1) % intervals_.size();
  // The smallest of the last four intervals is shown, so one slow frame does not disturb the
  // figure: 16, 40, 17 and 18 give 16. That is also why the first sample fills every entry, as a
  // leftover zero would win.
  frameTime_ = static_cast<float>(*std::min_element(intervals_.begin(), intervals_.end()));
  lastFrame_ = now;
}

// Failure to get a device context is logged and not returned, so a missing overlay line does not
// end the frame.
ErrorStatus CViewWnd::DrawText(const std::string& text, int x, int y, uint32_t colour) {
  if (!engineValid()) return ErrorStatus();
  uint32_t handle = 0;
  if (int32_t r = engine_->GetDC(handle); r != 0) {
    const std::string* engineText = engine_->GetErrorText();
    traceLog("%s\n%s", engineText ? engineText->c_str() : "", ErrorStatus(r).text.c_str());
    return ErrorStatus();
  }
  if (!text.empty()) {
    HDC dc = lv::resolveHandle<HDC__>(handle, LV_HANDLE_DEVICE_CONTEXT);
    if (dc) {
      SetBkMode(dc, TRANSPARENT);
      // The overlay's colour is given as 0x00RRGGBB; the context takes 0x00BBGGRR.
      uint32_t bgr = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
      SetTextColor(dc, bgr);
      TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    }
  }
  // Pairs with the successful GetDC above, and so runs for empty text or an unresolved handle too.
  engine_->ReleaseDC();
  return ErrorStatus();
}

// Requests nest, and only the outermost pair flips the surface: on, on, off, off flips at the
// first and the last call. The cursor test reads the count before it changes, so closing one of
// two requests leaves the cursor visible and closing the last hides it.
ErrorStatus CViewWnd::SetGdiMode(int on) {
  if (!engineValid()) return ErrorStatus();
  // The cursor is shown or hidden, not counted: with mouse-visible on it is shown all the
  // time, so only a view that hides it has anything to show for framework windows.
  if (!configSettings().mouseVisible) surface_.showCursor(on || gdiCount_ >= 2);
  bool fullScreen = engine_->IsFullscreen() != 0;
  if (on) {
    ++gdiCount_;
    if (gdiCount_ == 1) {
      if (fullScreen) {
        if (int32_t result = engine_->FlipToGDI(1); result != 0) {
          // The request is not open: no caller closes a request whose opening failed,
          // and a count left raised would flip back at a later, unrelated close.
          --gdiCount_;
          return ErrorStatus(result);
        }
      }
      surface_.repaintMainWindow();
    }
    return ErrorStatus();
  }
  // A close without an open request is ignored, so the count never drops below zero.
  if (gdiCount_ == 0) return ErrorStatus();
  if (gdiCount_ == 1 && fullScreen) {
    // When the flip back fails the count stays raised, and a later close tries it again.
    if (int32_t result = engine_->FlipToGDI(0); result != 0) return ErrorStatus(result);
  }
  --gdiCount_;
  return ErrorStatus();
}

// Losing activation opens a GDI request only if none is open, and regaining it closes one. When
// another view takes over, this one stays marked active.
void CViewWnd::OnActivate(bool active, bool otherIsView) {
  if (!engineValid()) return;
  if (active) {
    active_ = 1;
    if (gdiCount_ > 0) logGdiFailure(SetGdiMode(0));
    if (engine_->RealizePalette() != 0) logEngineFailure("");
    return;
  }
  if (otherIsView) return;
  active_ = 0;
  if (gdiCount_ == 0) logGdiFailure(SetGdiMode(1));
}

void CViewWnd::logGdiFailure(const ErrorStatus& status) {
  if (status.code != 0) traceLog("%s", status.text.c_str());
}

void CViewWnd::OnUpdate(int hint) { traceLog("CView::OnUpdate(Hint = %d)\n", hint); }

// Returns false when the size was not taken up: minimised, too small or without an engine. The bus
// gets the size first, then the ports are laid out, and last the engine follows, which in full
// screen it does not need to do.
bool CViewWnd::OnSize(int width, int height) {
  if (surface_.isIconic() || width < kMinimumSide || height < kMinimumSide) return false;
  if (!engineValid()) return false;
  if (QXRManager* bus = surface_.bus()) {
    bus->writePath("MAIN.SCREEN.SIZE");
    bus->writeInt(width);
    bus->writeInt(height);
  }
  LayoutPorts();
  traceLog("CView::On%s\n", "Size");
  if (!engine_->IsFullscreen()) {
    if (engine_->OnMove() != 0) logEngineFailure("");
    if (engine_->OnResize() != 0) logEngineFailure("");
  }
  Redraw();
  return true;
}

void CViewWnd::OnMove() {
  if (!engineValid() || engine_->IsFullscreen()) return;
  if (engine_->OnMove() != 0) logEngineFailure("");
}

// The path selects the target for the value written after it, so the order matters.
void CViewWnd::writeInt(const char* path, int value) {
  if (QXRManager* bus = surface_.bus()) {
    bus->writePath(path);
    bus->writeInt(value);
  }
}

// Level 0 switches tracing off and any other level on; nothing is written unless the user
// confirms.
void CViewWnd::askTrace(int level) {
  const char* text = level == 0 ? "Switch Off Trace Mode ...\n" : "Switch On Trace Mode ...\n";
  if (surface_.messageBox(text, "", lv::MB_OKCANCEL) == lv::IDOK) writeInt("MAIN.TRACE", level);
}

void CViewWnd::changeFieldOfView(float delta, bool reset) {
  CDskTbl* table = surface_.currentScene();
  if (!table) return;
  camera* cameras = table->SlotRecords<camera>(kSlotCameras);
  uint16_t index = table->viewState().currentCamera();
  if (!cameras || index >= table->SlotCount(kSlotCameras)) return;
  camera& current = cameras[index];
  float fov = reset ? 48.0f : std::clamp(current.fov() + delta, 1.0f, 179.0f);
  current.SetFov(fov);
  if (reset) writeInt(":TRACK.UNDO.SAVE", 0);
  Redraw();
}

void CViewWnd::toggleTimeBased() {
  CDskTbl* table = surface_.currentScene();
  if (!table) return;
  // The settings are edited in a copy, so the change reaches the scene only through SetSettings.
  SceneSettings settings = table->settings();
  settings.SetInt(SceneSettings::kTimeBased, settings.intValue(SceneSettings::kTimeBased) ? 0 : 1);
  table->SetSettings(settings);
}

// Returns 1 when the key was used and 0 when others may still handle it.
int CViewWnd::OnKeyDown(const lv::MSG& message) {
  if (message.message != lv::WM_KEYDOWN || !configSettings().enableKeys) return 0;
  uint32_t key = static_cast<uint32_t>(message.wParam);
  bool ctrl = surface_.keyDown(lv::VK_CONTROL);
  bool shift = surface_.keyDown(lv::VK_SHIFT);
  if (key != lv::VK_CONTROL) traceLog("CViewWnd::WM_KEYDOWN %d\n", static_cast<int>(key));
  if (ctrl && shift && key >= '0' && key <= '2') askTrace(static_cast<int>(key - '0'));
  // Ctrl turns the debug keys off, so Ctrl+R and Ctrl+T pass through unhandled.
  bool debugKeys = configSettings().debugKeys && !ctrl;
  switch (key) {
    case lv::VK_RETURN: surface_.postCommand(kCommandPlay); return 1;
    case lv::VK_PRIOR: changeFieldOfView(1.0f, false); return 1;
    case lv::VK_NEXT: changeFieldOfView(-1.0f, false); return 1;
    case lv::VK_HOME: changeFieldOfView(0.0f, true); return 1;
    case kKeyPlus:
    case lv::VK_ADD:
      // Without Ctrl the plus and minus keys are left to others; with it they double or halve the
      // speed step through scaledSpeedStep.
      if (!ctrl) return 0;
      configSettings().velocityStep = scaledSpeedStep(configSettings().velocityStep, 2.0f);
      return 1;
    case kKeyMinus:
    case lv::VK_SUBTRACT:
      if (!ctrl) return 0;
      configSettings().velocityStep = scaledSpeedStep(configSettings().velocityStep, 0.5f);
      return 1;
    case kKeyBackQuote:
      // Ctrl steps the info mode forward and Shift steps it back, Ctrl winning if both are held;
      // the bare key posts the info command instead.
      if (ctrl) setInfoMode(infoMode_ + 1);
      else if (shift) setInfoMode(infoMode_ - 1);
      else surface_.postCommand(kCommandInfo);
      Redraw();
      return 1;
    case 'R':
      if (!debugKeys) return 0;
      writeInt(":TRACK.UNDO.SAVE", 0);
      writeInt(":DATA.RESET", 0);
      return 1;
    case 'T':
      if (!debugKeys) return 0;
      toggleTimeBased();
      return 1;
    default: return 0;
  }
}
