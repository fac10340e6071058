#pragma once
// xzFile: the zip archive wrapper under CVFile. It opens an archive for reading or
// appending (the old central directory is kept and written again before the records
// of the new members), adds or replaces a member, removes a member by building a new
// archive beside the old one, and reads one member at a time. Members are deflated at
// zlib's default level, dated with the local time, without extra fields or comments;
// member names are matched without regard to case or to '\' versus '/'.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lv {
class ReplaceFile;
}
struct ZipTail;

class xzFile {
 public:
  static constexpr int32_t memberMissing = -1000;

  xzFile();
  ~xzFile();
  xzFile(const xzFile&) = delete;
  xzFile& operator=(const xzFile&) = delete;

  // Opens or creates an archive. A mode containing 'w' or '+' opens for writing
  // (appending to an existing archive). 1 on success, 0 with an error text.
  int32_t Open(const std::string& archive, const char* mode);
  // "archive\member": with 'w' prepares a new member (replacing one of that name), with
  // 'r' opens the member for reading. 1, 0 on failure, memberMissing when the archive
  // lacks the member.
  int32_t OpenMember(const std::string& path, const char* mode);
  // Uncompressed size of the member open for reading (0 when unknown).
  uint64_t MemberSize() const { return memberSize_; }
  // False when the member's sizes in the directory cannot be true for an archive of
  // this size (checked before anything is allocated for the member).
  bool MemberSizeCredible() const;
  // Counts transferred through the current member.
  size_t Read(void* buffer, size_t n);
  size_t Write(const void* buffer, size_t n);
  // Removes one member; the archive is replaced only when the new one is complete.
  int32_t RemoveMember(const std::string& name);
  // Finishes the open member and the archive (central directory and end record when
  // writing). 1 when everything was stored, 0 with an error text.
  int32_t Close();

  // Names of the members of an archive open for reading, in directory order.
  bool ListMembers(std::vector<std::string>& names);

  const std::string& ErrorText() const { return error_; }
  const std::string& ArchivePath() const { return archive_; }

 private:
  int32_t fail(const char* text);
  int32_t openForReading(const std::string& archive);
  int32_t openForWriting(const std::string& archive);
  int32_t openReplacing(const std::string& archive, const std::string& member);
  bool finishWriting(bool ok);
  int32_t beginMember(const std::string& member);
  int32_t locateMember(const std::string& member);
  // Visits the directory; stops early when visit returns true.
  template <typename Visit>
  bool forEachMember(Visit visit);
  bool holdsMember(const std::string& archive, const std::string& member);

  void* unzip_ = nullptr;  // minizip unzFile
  void* zip_ = nullptr;    // minizip zipFile
  bool memberOpen_ = false;
  bool emptyArchive_ = false;  // open for reading, holding no members
  bool writeFailed_ = false;
  uint64_t memberSize_ = 0;
  uint64_t memberPackedSize_ = 0;
  uint64_t memberMethod_ = 0;
  uint64_t archiveSize_ = 0;
  std::string archive_;
  std::string error_;
  // A new archive, or one whose member is being replaced, is built beside the old one
  // and put in place on Close; an append in place keeps the old directory to restore.
  std::unique_ptr<lv::ReplaceFile> replacement_;
  std::unique_ptr<ZipTail> tail_;
};

// Splits "archive\member" into its archive part and its member. A path naming an
// existing file (or nothing archive-like) gives archive = "" and member = the whole
// path; a path naming an existing folder fails. Folders may be separated by '/' or '\'.
bool SplitArchivePath(std::string_view path, std::string& archive, std::string& member);

// True when the file can be opened for reading.
bool FileExists(const std::string& path);

// Member names are compared without regard to case or to '\' versus '/'.
bool SameMemberName(std::string_view a, std::string_view b);
