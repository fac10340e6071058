/*
 * Keeps the open scene tables in slots and turns a path or a table handle into a port of the view.
 * OpenDocument chooses by extension: chunk files are loaded into slot 0 and GIF images converted
 * there, while panorama and project files are only announced on the bus, and their table comes in
 * through AttachDsk. Tables enter and leave the slots through store, which keeps the order: port
 * removed, old table freed, new table set. Saving and refreshing work on CurrentScene. The site
 * must outlive the document, because the destructor still asks it for the view.
 */
#include "viewer/doc.h"

#include <cctype>

#include "bus.h"
#include "core/config.h"
#include "core/config_ports.h"
#include "core/trace.h"
#include "platform/handles.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "filelib/image.h"
#include "viewer/bitbutton.h"
#include "viewer/doc_bitmap.h"
#include "viewer/fly.h"
#include "viewer/port3d.h"
#include "viewer/recentfiles.h"
#include "viewer/scene.h"
#include "viewer/tree_scene.h"
#include "viewer/view.h"

namespace {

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
  // toupper is undefined for negative values other than EOF, and a plain char may be negative for
  // bytes above 127, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void logDocument(const char* what, const std::string& path) { traceLog("CDoc::On%s(%s)\n", what, path.c_str()); }

}  // namespace

size_t extensionStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "/a.b/room" the dot is at 2 and the slash
  // at 4, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

std::string withDefaultExtension(const std::string& path) {
  return extensionStart(path) == std::string::npos ? path + ".qxr" : path;
}

std::string saveAsFileName(const std::string& chosen, int filterIndex) {
  // Only the scene filter names an extension; "All Files" leaves the name alone (the
  // save then gives a name without an extension ".qxr").
  if (filterIndex != 0) return chosen;
  const size_t slash = chosen.find_last_of('/');
  const std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  // A dot anywhere in the name counts, whatever follows it: "room" becomes "room.qxr", but
  // "room.v2" stays as it is.
  return name.find('.') == std::string::npos ? chosen + ".qxr" : chosen;
}

CViewDoc::CViewDoc(DocumentSite& site) : site_(site) {
  logDocument("Constructor", "");
  g_document = this;
}

CViewDoc::~CViewDoc() {
  DeleteAll();
  // A document constructed later has already replaced the pointer and must stay reachable through
  // current().
  if (g_document == this) g_document = nullptr;
  logDocument("Destructor", path_);
}

CViewDoc* CViewDoc::current() { return g_document; }

// The slot must not be negative; the list grows to reach it, leaving any gap as empty slots.
// Passing the table the slot already holds would free it and then keep the dead pointer, so
// callers must rule that out.
void CViewDoc::store(int slot, CDskTbl* table, uint32_t handle) {
  if (static_cast<size_t>(slot) >= slots_.size()) slots_.resize(static_cast<size_t>(slot) + 1);
  Slot& s = slots_[static_cast<size_t>(slot)];
  // A port still showing the old table (its scene stream, tracks and engine group point
  // into it) goes before the table is freed.
  if (s.table && site_.view()) site_.view()->RemovePort(slot);
  freeTable(s.table, s.handle);
  s.table = table;
  s.handle = handle;
}

int CViewDoc::NewScene(int slot, uint16_t capacity, uint16_t step) {
  if (slot < 0) return 0;
  auto* table = new CDskTbl();
  if (capacity != 0) {
    table->Create(capacity, step);
    // Without a descriptor array the creation has failed; the slot and current_ are still
    // untouched at this point.
    if (table->descriptorArray() == 0) {
      delete table;
      return 0;
    }
  }
  store(slot, table, 0);
  current_ = slot;
  return 1;
}

void CViewDoc::DeleteScene(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
  store(slot, nullptr, 0);
  // Falls back to the slot below, which may itself be empty; when slot 0 was current this gives
  // -1, and CurrentScene returns null.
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

int CViewDoc::addPort(CPort* port, const std::string& name, CDskTbl* table) {
  CViewWnd* view = site_.view();
  if (!view) {
    delete port;
    return 0;
  }
  port->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  ErrorStatus status = view->AddPort(current_, name, port, table);
  if (status.code != 0) {
    site_.showError(status.text);
    return 0;
  }
  return 1;
}

int CViewDoc::addScenePort(CDskTbl* table, const std::string& name, int motionMode) {
  QXRManager* bus = site_.bus();
  // Both are checked before anything is allocated, since the scene and the controller are built on
  // a reference to the bus.
  if (!site_.view() || !bus) return 0;
  auto* port = new C3DPort();
  port->SetScene(new IScene(*bus));
  port->SetController(new IFlyController(*bus, motionMode));
  if (!addPort(port, name, table)) return 0;
  // The tree shows the nodes of the table now shown, however it came in.
  refillTreeWindow();
  if (configSettings().autoPlayMode) site_.postCommand(kCommandPlay);
  return 1;
}

int CViewDoc::AttachDsk(uint32_t tableHandle) {
  traceLog("AttachDsk\n");
  CDskTbl* table = lv::resolveHandle<CDskTbl>(tableHandle, LV_HANDLE_SCENE_TABLE);
  // Attaching the handle slot 0 already holds must skip store, which would free the very table
  // about to be shown. A handle that resolves to nothing empties slot 0 instead, and the call
  // fails.
  if (slots_.empty() || slots_[0].handle != tableHandle || !table) store(0, table, table ? tableHandle : 0);
  if (!table) return 0;
  current_ = 0;
  RefreshFrame();
  // The importer builds the program's panoramas: a panorama file, a project or the
  // panorama engine's own scene, all seen from a camera at the centre of a z-up world. A
  // sideways drag must pan that camera and an upward one tilt it from the first drag,
  // which only the pan-and-tilt mode does; scene chunk files and pasted scenes keep the
  // controller's general default.
  return addScenePort(table, "3DPort_" + std::to_string(current_), IFlyController::kPanTiltMode);
}

void CViewDoc::resetTreeWindow() {
  if (SceneTree* tree = SceneTree::current()) tree->Reset();
}

void CViewDoc::refillTreeWindow() {
  if (SceneTree* tree = SceneTree::current()) tree->Refill();
}

void CViewDoc::send(const char* path, const std::string& text) {
  QXRManager* bus = site_.bus();
  if (!bus) return;
  bus->writePath(path);
  bus->writeString(text.c_str());
}

bool CViewDoc::refuseLongPath(const std::string& path) {
  // Callers test the path after the default extension is added, so a bare path of 252 characters
  // has become 256 and is refused, while 255 still passes.
  if (path.size() <= kLongestPath) return false;
  site_.showError("The document path is longer than " + std::to_string(kLongestPath) + " characters:\n" + path);
  return true;
}

int CViewDoc::openBitmap(const std::string& path) {
  CImage image;
  // The image is read before NewScene replaces slot 0, so an unreadable file leaves the table
  // there in place.
  if (image.Load(path) != 1) {
    site_.showError("Can't load file :\n" + path);
    return 0;
  }
  if (!NewScene(0, 10, 5) || !FillBitmapTable(*CurrentScene(), image)) return 0;
  auto* button = new CBitButton();
  button->commandId = kBitmapCommand;
  return addPort(button, "Bitmap_" + std::to_string(current_), CurrentScene());
}

int CViewDoc::OpenDocument(const std::string& requested) {
  traceLog("CViewDoc::OpenDocument '%s' ...\n", requested.c_str());
  const std::string path = withDefaultExtension(requested);
  if (refuseLongPath(path)) return 0;
  const size_t slash = path.find_last_of('/');
  // withDefaultExtension has made sure of an extension, so extensionStart cannot give npos here,
  // for which substr would throw.
  const std::string extension = upper(path.substr(extensionStart(path)));
  sceneFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  sceneFileName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (extension != ".GIF") send(":MAIN.FILE.LOAD", path);
  // A JPG is left wholly to the bus: returning here skips clearing the port definitions, resetting
  // the tree and reading the configuration.
  if (extension == ".JPG") return 1;
  portDefinitions().clear();
  resetTreeWindow();
  readConfiguration(path.c_str(), "ini");
  readConfiguration(path.c_str(), "cfg");
  if (QXRManager* bus = site_.bus()) bus->handleMessage();
  if (extension == ".3D" || extension == ".2D") {
    if (!NewScene(0, 0, 0) || CurrentScene()->Load(path.c_str()) != 1) return 0;
    traceLog("End Loading Base\n");
    RefreshFrame();
    return addScenePort(CurrentScene(), "3DPort_" + std::to_string(current_), IFlyController::kDefaultMode);
  }
  if (extension == ".QXR" || extension == ".QXP") {
    // The 1 below means only that the path was handed to send, which gives no result back, so a
    // failed load is not seen here.
    send(":FILE.LOAD", path);
    return 1;
  }
  if (extension == ".DXF") {
    send(":DXF.LOAD", path);
    return 1;
  }
  if (extension == ".GIF") return openBitmap(path);
  traceLog("Document loading failed\n");
  return 0;
}

int CViewDoc::SaveDocument(const std::string& requested) {
  CDskTbl* table = CurrentScene();
  if (!table) return 0;
  logDocument("SaveDocument", requested);
  const std::string path = withDefaultExtension(requested);
  if (refuseLongPath(path)) return 0;
  return table->Save(path.c_str());
}

int CViewDoc::OnNewDocument() {
  logDocument("NewDocument", path_);
  DeleteContents();
  SetPathName("", false);
  return 1;
}

void CViewDoc::OnCloseDocument() {
  logDocument("CloseDocument", path_);
  DeleteContents();
}

void CViewDoc::DeleteContents() {
  logDocument("DeleteContents", path_);
  DeleteAll();
}

int CViewDoc::OpenDocumentFile(const std::string& path) {
  if (!OpenDocument(path)) return 0;
  // Applies the same extension rule as OpenDocument, so "room" enters the recent-file list as
  // "room.qxr", the name really opened.
  SetPathName(withDefaultExtension(path), true);
  return 1;
}

int CViewDoc::OpenRecentFile(int index) {
  RecentFileList* recent = site_.recentFiles();
  if (!recent || index < 0 || index >= recent->size()) return 0;
  // Copied, because a successful open adds the path to this same list and may move its entries.
  const std::string path = recent->entries()[static_cast<size_t>(index)];
  if (OpenDocumentFile(path)) return 1;
  recent->Remove(index);
  recent->Save();
  return 0;
}

void CViewDoc::SetPathName(const std::string& path, bool addToRecentFiles) {
  path_ = path;
  const size_t slash = path.find_last_of('/');
  title_ = slash == std::string::npos ? path : path.substr(slash + 1);
  if (addToRecentFiles) {
    if (RecentFileList* recent = site_.recentFiles()) {
      recent->Add(path);
      recent->Save();
    }
  }
  site_.titleChanged(title_);
}

// The path is taken as given, without the default extension that OpenDocumentFile adds.
bool CViewDoc::registerDocumentPath(const std::string& path) {
  SetPathName(path, true);
  return true;
}
