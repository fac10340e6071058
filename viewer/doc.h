#pragma once
// The document: it owns the scene tables in numbered slots with one current slot,
// opens documents by their extension (scene chunk files directly, panorama and project
// files through the "FILE" stream, GIF images as a bitmap button), attaches the table the
// importer built (":MAIN.ATTACH") to a 3D port of the view, saves the current scene and
// moves it through the clipboard. Free of the toolkit.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/filestream.h"

class CDskTbl;
class CPort;
class CViewWnd;
class QXRManager;
class RecentFileList;
class SceneClipboard;

// What the document needs around it: the bus, the view, failure boxes and the frame.
class DocumentSite {
 public:
  // The clipboard the edit commands use (the system's unless a site gives another).
  virtual SceneClipboard& clipboard();
  // The recent-file list the document's names go into, or null.
  virtual RecentFileList* recentFiles() { return nullptr; }
  // The document's title changed ("Untitled", "empty" or the file's name).
  virtual void titleChanged(const std::string& title) { (void)title; }
  // All views show the document again.
  virtual void updateAllViews() {}
  // The view becomes the main frame's active view.
  virtual void activateView() {}

  virtual ~DocumentSite() = default;
  virtual QXRManager* bus() const = 0;
  virtual CViewWnd* view() const = 0;
  // A box captioned with the program's name and " ERROR", warning icon.
  virtual void showError(const std::string& text) = 0;
  virtual void postCommand(int id) = 0;
  // The main frame refills its camera selector and frame slider.
  virtual void refreshFrame() {}
  // The modeless status popup (template 153) while a file loads.
  virtual void showLoadStatus(const std::string& text) { (void)text; }
  virtual void removeLoadStatus() {}
  // The wait cursor on and off around the clipboard's longer steps.
  virtual void waitCursor(bool on) { (void)on; }
};

class CViewDoc final : public FileStreamHost {
 public:
  // Document paths longer than this are refused, never cut to another name.
  static constexpr size_t kLongestPath = 255;

  explicit CViewDoc(DocumentSite& site);
  ~CViewDoc() override;
  CViewDoc(const CViewDoc&) = delete;
  CViewDoc& operator=(const CViewDoc&) = delete;

  // The one document of the program, or null.
  static CViewDoc* current();

  // A new empty table in slot (capacity 0: the table's defaults), which becomes current.
  // The slot's old table stays until the new one exists.
  int NewScene(int slot, uint16_t capacity, uint16_t step);
  void DeleteScene(int slot);
  void DeleteAll();
  CDskTbl* CurrentScene() const;
  int currentSlot() const { return current_; }
  void RefreshFrame();
  // Takes over the table behind the handle into slot 0 and shows it in a 3D port.
  int AttachDsk(uint32_t tableHandle);
  int OpenDocument(const std::string& path);
  // Saves the current table; a path without an extension gets ".qxr".
  int SaveDocument(const std::string& path);

  // What the framework does around the document: a new or closed document empties it,
  // an opened one takes the file's name into the recent-file list.
  int OnNewDocument();
  void OnCloseDocument();
  void DeleteContents();
  int OpenDocumentFile(const std::string& path);
  // Opens the recent-file list's entry (0 = the most recent); an entry that fails to
  // open leaves the list.
  int OpenRecentFile(int index);
  void SetPathName(const std::string& path, bool addToRecentFiles);
  const std::string& pathName() const { return path_; }
  const std::string& title() const { return title_; }

  // The edit commands (clipboard_doc.cpp).
  int OnEditCopy();
  int OnEditCut();
  int OnEditPaste();
  bool CanPaste();

  // FileStreamHost
  CDskTbl* documentTable() override { return CurrentScene(); }
  void showLoadStatus(const std::string& text) override { site_.showLoadStatus(text); }
  void removeLoadStatus() override { site_.removeLoadStatus(); }
  bool registerDocumentPath(const std::string& path) override;
  // The scene tree window, when there is one, forgets the old scene and its records.
  void resetTreeWindow() override;

 private:
  void refillTreeWindow();
  struct Slot {
    CDskTbl* table = nullptr;
    uint32_t handle = 0;  // the table's handle when it came through one
  };
  void store(int slot, CDskTbl* table, uint32_t handle);
  int addPort(CPort* port, const std::string& name, CDskTbl* table);
  // A 3D port over the table with its scene stream and a navigation controller that
  // starts in motionMode.
  int addScenePort(CDskTbl* table, const std::string& name, int motionMode);
  int openBitmap(const std::string& path);
  void send(const char* path, const std::string& text);
  bool refuseLongPath(const std::string& path);

  DocumentSite& site_;
  std::vector<Slot> slots_;
  int current_ = -1;
  std::string path_;
  std::string title_;
};

// Where the extension of a path's last component starts, npos without one.
size_t extensionStart(const std::string& path);
// A document path without an extension opens and saves as ".qxr".
std::string withDefaultExtension(const std::string& path);
// The name the Save As dialog gives: the scene filter (index 0) adds ".qxr" to a name
// without a dot; the all-files filter adds nothing.
std::string saveAsFileName(const std::string& chosen, int filterIndex);
