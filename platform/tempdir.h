#pragma once
// The private temporary folder, and safe replacement of user files.
#include <string>

namespace lv {

// $TMPDIR (or /tmp) / "<program>-<uid>", created with mode 0700. An existing folder
// must belong to this user, be no link and not be reachable by others; when it is
// refused, a fresh folder "<program>-<uid>.XXXXXX" of this process's own (mkdtemp) takes
// its place for the rest of the run and is removed with its contents at exit. "" only
// when no private folder can be made at all. Ends with '/'.
std::string privateTempFolder();

// Files that replace user data are written to a temporary file in the target's own
// folder and renamed over the target only when complete, so a failed save never
// loses the old file. A symbolic link is followed (the file it names is replaced);
// a target that is not a regular file (a device, a pipe) is written in place.
// SIGINT, SIGTERM and SIGHUP (while they have their default action) remove the
// temporary files of the replaces in progress before they end the process.
class ReplaceFile {
 public:
  explicit ReplaceFile(std::string target);
  ~ReplaceFile();  // discards the temporary file unless committed
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Path of the temporary file to write ("" when it could not be created).
  const std::string& tempPath() const { return temp_; }
  // Renames the temporary file over the target; false (and the target untouched) on failure.
  bool commit();

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
  bool inPlace_ = false;
  int pendingSlot_ = -1;  // the signal handler's record of temp_
};

}  // namespace lv
