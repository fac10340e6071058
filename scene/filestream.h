#pragma once
// CFileInp, the host stream "FILE": it moves tagged scene streams between files and
// the bus. "LOAD" and "MERGE" replay a scene file (a bare stream, or "main.xql" of a
// scene container) as messages to a receiving stream, a batch per idle cycle; between
// "SAVE" and "CLOSE" every message addressed to it becomes one record of a stream;
// "REGISTER" keeps the per-file "Recent File Data" beside the recent-file list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bus.h"

class CVFile;
class CDskTbl;

// What the stream needs from the viewer around it. Without a viewer (batch mode,
// tools, tests) the default has no document, no status dialog and no tree window.
class FileStreamHost {
 public:
  virtual ~FileStreamHost() = default;
  // The modeless status dialog shown while a file loads.
  virtual void showLoadStatus(const std::string& text) { (void)text; }
  virtual void removeLoadStatus() {}
  // The scene tree window, when it exists, forgets the old scene.
  virtual void resetTreeWindow() {}
  // The document's current table, null when there is no document or no table.
  virtual CDskTbl* documentTable() { return nullptr; }
  // The document takes path as its name, adding it to the recent-file list, and the
  // application stores its standard profile settings. False when there is no document.
  virtual bool registerDocumentPath(const std::string& path) {
    (void)path;
    return false;
  }
};

FileStreamHost& fileStreamHost();
// Installs the viewer's host (null restores the default). The caller keeps ownership.
void setFileStreamHost(FileStreamHost* host);

class CFileInp : public QXRClient {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kSaving = 2 };

  // Records replayed per idle cycle: the cycle stops once 100 were counted before.
  static constexpr int kRecordsPerCycle = 101;
  // Bytes the replay may queue in one cycle at most; within a cycle it also keeps under
  // the bus ring's room less a reserve for the other streams' idle steps and the
  // replay's own "FINISH". A record larger than the ring less that reserve can never be
  // replayed: it is a format error.
  static constexpr int64_t kBytesPerCycle = 0x80000;
  static constexpr int64_t kRingReserve = 0x10000;

  CFileInp();
  ~CFileInp() override;
  CFileInp(const CFileInp&) = delete;
  CFileInp& operator=(const CFileInp&) = delete;

  int close() override;
  int handleMessage() override;
  int handleCycle() override;

  // Ends a replay: the receiver gets "CFG" "FINISH".
  void sendFinish();

  State state() const { return state_; }
  const std::string& path() const { return path_; }
  const std::string& client() const { return client_; }

 private:
  int load(bool merge);
  int loadFailure();
  bool openScene();
  void readSceneConfiguration();
  int save();
  void closeCommand();
  // The "Loading ..." box of a load goes (once; nothing when none is shown).
  void removeLoadStatus();
  void registerFile();
  void recordMessage();
  // Closes the open file; a save that never got its "CLOSE" keeps the old file.
  void closeFile(bool complete);

  // One record of a replay; false ends the replay (end of file or damage).
  enum class Step { Delivered, Skipped, Deferred, End, Damaged };
  Step replayRecord(int64_t& cycleBytes, int recordsThisCycle);
  void endReplay(bool damaged, const std::string& tag, int64_t size);
  bool acceptTag(const std::string& tag);

  std::string name_ = "FILE";
  std::string client_ = ":DATA";
  std::string path_;
  std::string extension_;
  std::unique_ptr<CVFile> file_;
  std::vector<uint8_t> buffer_;
  int32_t capacity_ = 100;
  State state_ = kIdle;
  bool statusShown_ = false;

  // Saving: the path context a replay will be in after the last record, below the base.
  std::vector<std::string> context_;
  bool saveFailed_ = false;
  // Replaying: the components that the replayed records hold pushed on this stream's
  // path, mirrored so that no record climbs above the receiver's path.
  std::unique_ptr<MessagePath> replayPath_;
  int replayBase_ = 0;
};

// The factory start-up registers under "FILE".
QXRStream* createFileStream();
