#pragma once
// The document: it owns the scene tables in numbered slots with one current slot,
// opens documents by their extension (scene chunk files directly, panorama and project
// files through the "FILE" stream), and attaches the table the importer built
// (":MAIN.ATTACH") to a 3D port of the view. Free of the toolkit.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/filestream.h"

class CDskTbl;
class CViewWnd;
class QXRManager;

// What the document needs around it: the bus, the view, failure boxes and the frame.
class DocumentSite {
 public:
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
};

class CViewDoc final : public FileStreamHost {
 public:
  explicit CViewDoc(DocumentSite& site);
  ~CViewDoc() override;
  CViewDoc(const CViewDoc&) = delete;
  CViewDoc& operator=(const CViewDoc&) = delete;

  // The one document of the program, or null.
  static CViewDoc* current();

  // A new empty table in slot (capacity 0: the table's defaults), which becomes current.
  int NewScene(int slot, uint16_t capacity, uint16_t step);
  void DeleteScene(int slot);
  void DeleteAll();
  CDskTbl* CurrentScene() const;
  int currentSlot() const { return current_; }
  void RefreshFrame();
  // Takes over the table behind the handle into slot 0 and shows it in a 3D port.
  int AttachDsk(uint32_t tableHandle);
  int OpenDocument(const std::string& path);
  const std::string& pathName() const { return path_; }

  // FileStreamHost
  CDskTbl* documentTable() override { return CurrentScene(); }
  void showLoadStatus(const std::string& text) override { site_.showLoadStatus(text); }
  void removeLoadStatus() override { site_.removeLoadStatus(); }
  bool registerDocumentPath(const std::string& path) override;

 private:
  struct Slot {
    CDskTbl* table = nullptr;
    uint32_t handle = 0;  // the table's handle when it came through one
  };
  void store(int slot, CDskTbl* table, uint32_t handle);
  int addScenePort(CDskTbl* table);
  void send(const char* path, const std::string& text);

  DocumentSite& site_;
  std::vector<Slot> slots_;
  int current_ = -1;
  std::string path_;
};
