#include "viewer/doc.h"

#include <cctype>

#include "bus.h"
#include "core/config.h"
#include "core/config_ports.h"
#include "core/trace.h"
#include "platform/handles.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "viewer/port3d.h"
#include "viewer/scene.h"
#include "viewer/view.h"

namespace {

constexpr size_t kLongestPath = 255;
constexpr int kCommandPlay = 205;
CViewDoc* g_document = nullptr;

void freeTable(CDskTbl* table, uint32_t handle) {
  if (table) {
    table->Free();
    delete table;
  }
  lvHandleRelease(handle, LV_HANDLE_SCENE_TABLE);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

CViewDoc::CViewDoc(DocumentSite& site) : site_(site) {
  traceLog("CDoc::On%s(%s)\n", "Constructor", "");
  g_document = this;
}

CViewDoc::~CViewDoc() {
  DeleteAll();
  if (g_document == this) g_document = nullptr;
  traceLog("CDoc::On%s(%s)\n", "Destructor", path_.c_str());
}

CViewDoc* CViewDoc::current() { return g_document; }

void CViewDoc::store(int slot, CDskTbl* table, uint32_t handle) {
  if (static_cast<size_t>(slot) >= slots_.size()) slots_.resize(static_cast<size_t>(slot) + 1);
  Slot& s = slots_[static_cast<size_t>(slot)];
  // A port still showing the old table must let go of it before the table is freed.
  if (s.table && site_.view()) site_.view()->RemovePort(slot);
  freeTable(s.table, s.handle);
  s.table = table;
  s.handle = handle;
}

int CViewDoc::NewScene(int slot, uint16_t capacity, uint16_t step) {
  if (slot < 0) return 0;
  auto* table = new CDskTbl();
  if (capacity != 0) table->Create(capacity, step);
  store(slot, table, 0);
  current_ = slot;
  return 1;
}

void CViewDoc::DeleteScene(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
  store(slot, nullptr, 0);
  if (slot == current_) current_ = slot - 1;
}

void CViewDoc::DeleteAll() {
  for (size_t slot = 0; slot < slots_.size(); ++slot) store(static_cast<int>(slot), nullptr, 0);
  slots_.clear();
  current_ = -1;
}

CDskTbl* CViewDoc::CurrentScene() const {
  if (current_ < 0 || static_cast<size_t>(current_) >= slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(current_)].table;
}

void CViewDoc::RefreshFrame() {
  if (CurrentScene()) site_.refreshFrame();
}

int CViewDoc::addScenePort(CDskTbl* table) {
  CViewWnd* view = site_.view();
  QXRManager* bus = site_.bus();
  if (!view || !bus) return 0;
  auto* port = new C3DPort();
  port->SetScene(new IScene(*bus));
  port->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  ErrorStatus status = view->AddPort(current_, "3DPort_" + std::to_string(current_), port, table);
  if (status.code != 0) {
    site_.showError(status.text);
    return 0;
  }
  if (configSettings().autoPlayMode) site_.postCommand(kCommandPlay);
  return 1;
}

int CViewDoc::AttachDsk(uint32_t tableHandle) {
  traceLog("AttachDsk\n");
  CDskTbl* table = lv::resolveHandle<CDskTbl>(tableHandle, LV_HANDLE_SCENE_TABLE);
  if (slots_.empty() || slots_[0].handle != tableHandle || !table) store(0, table, table ? tableHandle : 0);
  if (!table) return 0;
  current_ = 0;
  RefreshFrame();
  return addScenePort(table);
}

void CViewDoc::send(const char* path, const std::string& text) {
  QXRManager* bus = site_.bus();
  if (!bus) return;
  bus->writePath(path);
  bus->writeString(text.c_str());
}

int CViewDoc::OpenDocument(const std::string& requested) {
  traceLog("CViewDoc::OpenDocument '%s' ...\n", requested.c_str());
  if (requested.size() > kLongestPath) {
    traceLog("Document loading failed\n");
    return 0;
  }
  std::string path = requested;
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    path += ".qxr";
    dot = path.find_last_of('.');
  }
  std::string extension = upper(path.substr(dot));
  sceneFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  sceneFileName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (extension != ".GIF") send(":MAIN.FILE.LOAD", path);
  if (extension == ".JPG") return 1;
  portDefinitions().clear();
  readConfiguration(path.c_str(), "ini");
  readConfiguration(path.c_str(), "cfg");
  if (QXRManager* bus = site_.bus()) bus->handleMessage();
  if (extension == ".3D" || extension == ".2D") {
    NewScene(0, 0, 0);
    if (!CurrentScene() || CurrentScene()->Load(path.c_str()) != 1) return 0;
    traceLog("End Loading Base\n");
    RefreshFrame();
    return addScenePort(CurrentScene());
  }
  if (extension == ".QXR" || extension == ".QXP") {
    send(":FILE.LOAD", path);
    return 1;
  }
  if (extension == ".DXF") {
    send(":DXF.LOAD", path);
    return 1;
  }
  traceLog("Document loading failed\n");
  return 0;
}

bool CViewDoc::registerDocumentPath(const std::string& path) {
  path_ = path;
  return true;
}
