// CFileInp: dispatch of the FILE vocabulary, loading (opening a scene and telling the
// receiver that it begins), saving's start and end, and closing.
#include "scene/filestream.h"

#include <cstring>

#include "core/config.h"
#include "core/config_ports.h"
#include "core/trace.h"
#include "filelib/vfile.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "scene/xqlformat.h"

namespace {

FileStreamHost defaultHost;
FileStreamHost* installedHost = nullptr;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t nameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (isSeparator(path[i - 1])) return i;
  return 0;
}

// The extension of the path's last component, with its dot ("" when none).
std::string extensionOfName(const std::string& path) {
  const size_t start = nameStart(path);
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < start ? "" : path.substr(dot);
}

// A zip archive starts with a local file header.
bool startsAsZip(CVFile& file) {
  unsigned char magic[4] = {};
  const bool zip = file.Read(magic, 4) == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0;
  file.Seek(0, CVFile::fromStart);
  return zip;
}

}  // namespace

FileStreamHost& fileStreamHost() { return installedHost ? *installedHost : defaultHost; }
void setFileStreamHost(FileStreamHost* host) { installedHost = host; }

QXRStream* createFileStream() { return new CFileInp(); }

CFileInp::CFileInp() = default;
CFileInp::~CFileInp() = default;

int CFileInp::close() {
  closeFile(false);
  buffer_.clear();
  buffer_.shrink_to_fit();
  return 0;
}

void CFileInp::closeFile(bool complete) {
  replayPath_.reset();
  if (!file_) return;
  if (state_ == kSaving && (!complete || saveFailed_)) {
    // A save that did not finish must not replace the file it was saving over.
    traceLog("CFileInp: save of %s not completed, the old file is kept\n", path_.c_str());
    file_->Discard();
    file_.reset();
    return;
  }
  const bool written = file_->Close() != 0;
  file_.reset();
  if (state_ == kSaving && !written) {
    traceLog("CFileInp: can't write %s\n", path_.c_str());
    saveFailed_ = true;
  }
}

int CFileInp::handleMessage() {
  MessagePath* path = bus ? bus->currentPath : nullptr;
  if (!path || name_ != path->getComponent(0, 1)) return 0;
  const std::string command = path->getComponent(1, 1);
  if (command == "SAVE") return save();
  if (command == "CLOSE") {
    closeCommand();
    return 0;
  }
  if (command == "REGISTER") {
    registerFile();
    return 0;
  }
  if (state_ == kSaving) {
    recordMessage();
    return 0;
  }
  if (command == "LOAD" || command == "MERGE") return load(command == "MERGE");
  return 0;
}

int CFileInp::load(bool merge) {
  path_ = bus->readString();
  client_ = bus->readString();
  if (client_.empty()) client_ = ":DATA";
  traceLog("CFileInp: file %s  client=%s\n", path_.c_str(), client_.c_str());
  // The replay nests under the receiver's path, whatever this stream sent before.
  if (client_.front() != ':') client_.insert(client_.begin(), ':');
  std::string extension = extensionOfName(path_);
  if (extension.empty()) {
    path_ += ".qxr";
    extension = ".qxr";
  }
  close();
  state_ = kIdle;
  extension_ = lv::toUpper(extension);
  sceneFolder = path_.substr(0, nameStart(path_));
  sceneFileName = path_.substr(nameStart(path_));
  if (!openScene()) return loadFailure();

  portDefinitions().clear();
  fileStreamHost().resetTreeWindow();
  readSceneConfiguration();
  fileStreamHost().showLoadStatus("Loading " + path_ + "...");
  statusShown_ = true;
  if (!merge)
    if (CDskTbl* table = fileStreamHost().documentTable()) table->Free();

  replayPath_ = std::make_unique<MessagePath>();
  replayPath_->parse(client_.c_str());
  if (replayPath_->count() == 0) {  // a receiver of its own is needed: never the root
    client_ = ":DATA";
    replayPath_->parse(client_.c_str());
  }
  replayBase_ = replayPath_->count();
  bus->writePath(client_.c_str());
  bus->writePath("CFG");
  bus->writeString(merge ? "MERGE" : "START");
  state_ = kLoading;
  return 0;
}

bool CFileInp::openScene() {
  file_ = std::make_unique<CVFile>(path_);
  if (lv::folderExists(path_)) {
    // A folder container: its stream is the file "main.xql" inside it.
    sceneFolder = path_ + "/";
    return file_->Open(path_ + "/main.xql", CVFile::modeRead) != 0;
  }
  if (!file_->Open(path_, CVFile::modeRead)) return false;
  if ((file_->MemberNotFound() || startsAsZip(*file_)) && (extension_ == ".QXR" || extension_ == ".3D")) {
    sceneFolder = path_ + "\\";
    return file_->Open(path_ + "\\main.xql", CVFile::modeRead) != 0;
  }
  return true;
}

int CFileInp::loadFailure() {
  close();
  close();
  state_ = kIdle;
  // The path as the user gave it: on a file system that tells cases apart an upper-cased
  // name is another file's.
  lv::messageBox("Can't open file " + path_, "WARNING", lv::MB_OK);
  return BUS_MALFORMED;
}

void CFileInp::readSceneConfiguration() {
  // A scene's own configuration may set how it is shown, but a downloaded scene must
  // not run commands: its module sections are not sent to the bus.
  QXRManager* scriptBus = configurationBus();
  setConfigurationBus(nullptr);
  readConfiguration(path_.c_str(), "ini");
  readConfiguration(path_.c_str(), "cfg");
  setConfigurationBus(scriptBus);
}

int CFileInp::save() {
  path_ = bus->readString();
  close();
  state_ = kIdle;
  file_ = std::make_unique<CVFile>(path_);
  if (!file_->Open(path_, CVFile::modeWriter)) {
    close();
    lv::messageBox("Can't make file " + path_, "WARNING", lv::MB_OK);
    return BUS_CANNOT_CREATE;
  }
  buffer_.assign(static_cast<size_t>(capacity_), 0);
  context_.clear();
  saveFailed_ = false;
  state_ = kSaving;
  return 0;
}

void CFileInp::removeLoadStatus() {
  if (statusShown_) fileStreamHost().removeLoadStatus();
  statusShown_ = false;
}

void CFileInp::closeCommand() {
  removeLoadStatus();
  bus->writePath(":MAIN.FILE.CLOSE");
  bus->writeString(path_.c_str());
  const bool saving = state_ == kSaving;
  // Dots are written only before a shallower message: a stream that ends inside a
  // context ends with its last record (the replay's end closes every context anyway).
  context_.clear();
  closeFile(true);
  if (saving && saveFailed_) lv::messageBox("Can't make file " + path_, "WARNING", lv::MB_OK);
  state_ = kIdle;
}

void CFileInp::sendFinish() {
  bus->writePath(client_.c_str());
  bus->writePath("CFG");
  bus->writeString("FINISH");
  // One level up: the client path's last component goes, as it came with the client.
  bus->writePath(".");
}
