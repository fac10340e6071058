// The zip archive wrapper over minizip: opening, reading and appending members.
#include "filelib/xzfile.h"

#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "filelib/zipremove.h"
#include "platform/paths.h"
#include "platform/tempdir.h"

namespace {

unzFile asUnzip(void* handle) { return static_cast<unzFile>(handle); }
zipFile asZip(void* handle) { return static_cast<zipFile>(handle); }

uint64_t sizeOnDisk(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool hasChar(const char* mode, char c) { return mode && std::strchr(mode, c) != nullptr; }

zip_fileinfo localTimeInfo() {
  zip_fileinfo info{};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// minizip takes unsigned counts; larger transfers go in pieces.
constexpr size_t kMaxPiece = INT_MAX;

}  // namespace

xzFile::xzFile() = default;

xzFile::~xzFile() { Close(); }

int32_t xzFile::fail(const char* text) {
  error_ = text;
  return 0;
}

int32_t xzFile::Open(const std::string& archive, const char* mode) {
  Close();
  archive_ = archive;
  error_.clear();
  bool write = hasChar(mode, 'w') || hasChar(mode, '+');
  return write ? openForWriting(archive) : openForReading(archive);
}

int32_t xzFile::openForReading(const std::string& archive) {
  std::string real = lv::resolveExisting(archive);
  if (!lv::fileExists(real)) return fail("error opening zip file for reading");
  unzip_ = unzOpen64(real.c_str());
  emptyArchive_ = !unzip_ && isEmptyZipArchive(real);
  if (!unzip_ && !emptyArchive_) return fail("error opening zip file for reading");
  archive_ = real;
  archiveSize_ = sizeOnDisk(real);
  return 1;
}

int32_t xzFile::openForWriting(const std::string& archive) {
  std::string real = lv::resolveExisting(archive);
  archive_ = real;
  if (lv::fileExists(real)) {
    // minizip keeps the old central directory and writes it again, before the new
    // members' records, when the archive is closed.
    auto tail = std::make_unique<ZipTail>();
    if (readZipTail(real, *tail)) tail_ = std::move(tail);
    zip_ = zipOpen64(real.c_str(), APPEND_STATUS_ADDINZIP);
    if (!zip_) {
      tail_.reset();
      return fail("error opening zip file for reading");
    }
    return 1;
  }
  replacement_ = std::make_unique<lv::ReplaceFile>(real);
  if (!replacement_->tempPath().empty()) zip_ = zipOpen64(replacement_->tempPath().c_str(), APPEND_STATUS_CREATE);
  if (!zip_) {
    replacement_.reset();
    return fail("error opening zip file");
  }
  return 1;
}

// The archive without the old member is written beside the old one and the new member
// appended there, so the old archive stays whole until the new one is complete.
int32_t xzFile::openReplacing(const std::string& archive, const std::string& member) {
  std::string real = lv::resolveExisting(archive);
  archive_ = real;
  replacement_ = std::make_unique<lv::ReplaceFile>(real);
  if (!copyZipWithout(real, member, replacement_->tempPath(), error_)) {
    replacement_.reset();
    return 0;
  }
  zip_ = zipOpen64(replacement_->tempPath().c_str(), APPEND_STATUS_ADDINZIP);
  if (!zip_) {
    replacement_.reset();
    return fail("error opening zip file for reading");
  }
  return 1;
}

bool xzFile::finishWriting(bool ok) {
  if (ok && replacement_ && !replacement_->commit()) ok = false;
  if (!ok && tail_ && !restoreZipTail(archive_, *tail_))
    error_ = "error opening zip file for reading";  // the old directory could not be put back
  replacement_.reset();
  tail_.reset();
  return ok;
}

bool xzFile::holdsMember(const std::string& archive, const std::string& member) {
  xzFile probe;
  return probe.Open(archive, "rb") && probe.locateMember(member) == 1;
}

template <typename Visit>
bool xzFile::forEachMember(Visit visit) {
  if (!unzip_) return emptyArchive_;
  std::vector<char> name(0x10000);
  for (int err = unzGoToFirstFile(asUnzip(unzip_)); err == UNZ_OK; err = unzGoToNextFile(asUnzip(unzip_))) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(asUnzip(unzip_), &info, name.data(), name.size() - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      return false;
    size_t length = info.size_filename < name.size() - 1 ? info.size_filename : name.size() - 1;
    if (visit(std::string_view(name.data(), length))) return true;
  }
  return true;
}

int32_t xzFile::locateMember(const std::string& member) {
  bool found = false;
  forEachMember([&](std::string_view name) { return found = SameMemberName(name, member); });
  if (found) return 1;
  error_ = "Can't find the file!";
  return memberMissing;
}

bool xzFile::ListMembers(std::vector<std::string>& names) {
  names.clear();
  return forEachMember([&](std::string_view name) {
    names.emplace_back(name);
    return false;
  });
}

int32_t xzFile::beginMember(const std::string& member) {
  zip_fileinfo info = localTimeInfo();
  std::string stored = lv::normalizePath(member);
  if (zipOpenNewFileInZip64(asZip(zip_), stored.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
    return fail("error in opening file in xzFile");
  memberOpen_ = true;
  return 1;
}

int32_t xzFile::OpenMember(const std::string& path, const char* mode) {
  Close();
  error_.clear();
  std::string archive, member;
  if (!SplitArchivePath(path, archive, member) || archive.empty() || member.empty())
    return fail("error in opening file in xzFile");
  archive_ = archive;
  if (hasChar(mode, 'w')) {
    bool replacing = lv::fileExists(lv::resolveExisting(archive)) && holdsMember(archive, member);
    if (replacing) {
      if (!openReplacing(archive, member)) return 0;
    } else if (!openForWriting(archive)) {
      return fail(" Zip file wasn't create!");  // no zip handle to write the member through
    }
    return beginMember(member);
  }
  if (!hasChar(mode, 'r')) return Open(archive, mode);
  if (!Open(archive, "rb")) return 0;
  int32_t located = locateMember(member);
  if (located != 1) return located;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(asUnzip(unzip_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      unzOpenCurrentFile(asUnzip(unzip_)) != UNZ_OK)
    return fail("error in opening file in xzFile");
  memberOpen_ = true;
  memberSize_ = info.uncompressed_size;
  memberPackedSize_ = info.compressed_size;
  memberMethod_ = info.compression_method;
  return 1;
}

bool xzFile::MemberSizeCredible() const {
  // Deflate cannot expand data by more than about 1032 to 1; a stored member is as
  // large as its packed data.
  constexpr uint64_t kDeflateRatio = 1032;
  if (memberPackedSize_ > archiveSize_) return false;
  if (memberMethod_ == 0) return memberSize_ == memberPackedSize_;
  return memberSize_ <= memberPackedSize_ * kDeflateRatio + 64;
}

size_t xzFile::Read(void* buffer, size_t n) {
  if (!unzip_ || !memberOpen_) return 0;
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    size_t piece = n - done < kMaxPiece ? n - done : kMaxPiece;
    int got = unzReadCurrentFile(asUnzip(unzip_), out + done, static_cast<unsigned>(piece));
    if (got < 0) {
      error_ = "error in opening file in xzFile";
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t xzFile::Write(const void* buffer, size_t n) {
  if (!zip_ || !memberOpen_) return 0;
  size_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < n) {
    size_t piece = n - done < kMaxPiece ? n - done : kMaxPiece;
    if (zipWriteInFileInZip(asZip(zip_), in + done, static_cast<unsigned>(piece)) != ZIP_OK) {
      writeFailed_ = true;
      break;
    }
    done += piece;
  }
  return done;
}

int32_t xzFile::RemoveMember(const std::string& name) {
  std::string archive = archive_;
  Close();
  archive_ = archive;
  std::string error;
  if (!removeZipMember(lv::resolveExisting(archive), name, error)) return fail(error.c_str());
  return 1;
}

int32_t xzFile::Close() {
  bool ok = !writeFailed_;
  if (zip_) {
    if (memberOpen_ && zipCloseFileInZip(asZip(zip_)) != ZIP_OK) ok = false;
    if (zipClose(asZip(zip_), nullptr) != ZIP_OK) ok = false;
    if (!ok && error_.empty()) error_ = "error in opening file in xzFile";
    ok = finishWriting(ok);
  }
  if (unzip_) {
    // A damaged member shows here: minizip checks the CRC when the member is closed.
    if (memberOpen_ && unzCloseCurrentFile(asUnzip(unzip_)) != UNZ_OK) {
      ok = false;
      if (error_.empty()) error_ = "error in opening file in xzFile";
    }
    unzClose(asUnzip(unzip_));
  }
  zip_ = nullptr;
  unzip_ = nullptr;
  emptyArchive_ = false;
  memberOpen_ = false;
  writeFailed_ = false;
  memberSize_ = 0;
  memberPackedSize_ = 0;
  memberMethod_ = 0;
  return ok ? 1 : 0;
}
