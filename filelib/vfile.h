#pragma once
// CVFile: the one stream type of the system. A file is a disk file, a growable memory
// block, or a member of a zip archive addressed as the archive path, a backslash and
// the member name ("/pano/site.qxr\main.xql"). A member is read whole into memory when
// opened and stored back into its archive when the file is closed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CVFileImpl;

class CVFile {
 public:
  // Open modes: the low two bits choose reading (0) or writing (1); 2 and 3 are refused.
  static constexpr int32_t modeRead = 0;
  static constexpr int32_t modeWrite = 1;
  static constexpr int32_t modeCreate = 0x1000;
  static constexpr int32_t modeWriter = modeWrite | modeCreate;  // what writers pass
  static constexpr int32_t modeFresh = 0x100;                    // nothing opened yet

  // Seek origins.
  static constexpr int32_t fromStart = 0;
  static constexpr int32_t fromPosition = 1;
  static constexpr int32_t fromEnd = 2;

  CVFile();
  explicit CVFile(const std::string& path);
  // A file over a caller's memory block; the block stays the caller's.
  CVFile(void* data, size_t size);
  ~CVFile();
  CVFile(const CVFile&) = delete;
  CVFile& operator=(const CVFile&) = delete;

  // Opens a path; non-zero when a disk file, an archive member or a memory block is in use.
  int32_t Open(const std::string& path, int32_t mode);
  // Reopens the stored path; without a path the memory block is reopened: for reading
  // from position 0 over its data, for writing as a new empty block.
  int32_t Open(int32_t mode);

  // Counts actually transferred; a short count is a failure of that call.
  size_t Read(void* buffer, size_t n);
  size_t Write(const void* buffer, size_t n);
  // The new position, or -1 when refused (the position is kept).
  int64_t Seek(int64_t offset, int32_t origin);
  int64_t Tell() const;
  int64_t GetLength() const;

  const std::string& GetPath() const;
  // The memory block (null for disk files); valid until Close.
  uint8_t* GetBuffer() const;
  // True when the path named an archive whose member could not be read, so that the
  // plain path was tried instead.
  bool MemberNotFound() const;
  // Grows the memory block to at least n bytes; false when it cannot be allocated.
  bool Reserve(size_t n);
  // Disk files: pushes buffered data to the file; false on a write failure.
  bool Flush();
  // Finishes the file: a disk file is flushed and closed (a replaced file is put in
  // place), an archive member is stored. Non-zero on success; a failure is traced.
  int32_t Close();
  // Closes without putting anything in place: a file being replaced keeps its old
  // content, a member being written is not stored.
  void Discard();

  bool IsOpen() const;

 private:
  std::unique_ptr<CVFileImpl> impl_;
};
