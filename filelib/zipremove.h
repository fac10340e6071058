#pragma once
// Removal of one member from a zip archive: a new archive is built beside the old one
// from the raw bytes of the other members (their data are never recompressed) and
// renamed over the old one only when it is complete, so any failure leaves the
// original archive untouched.
#include <cstdint>
#include <string>
#include <vector>

bool removeZipMember(const std::string& archive, const std::string& member, std::string& error);
// Writes the archive without one member into target (a new file).
bool copyZipWithout(const std::string& archive, const std::string& member, const std::string& target,
                    std::string& error);

// The bytes from the central directory to the end of an archive. Appending writes new
// members over them; when the append fails they are put back, so the archive keeps
// its old members.
struct ZipTail {
  uint64_t offset = 0;
  uint64_t fileSize = 0;
  std::vector<uint8_t> bytes;
};
bool readZipTail(const std::string& archive, ZipTail& tail);
bool restoreZipTail(const std::string& archive, const ZipTail& tail);

// True for a well-formed archive without members (minizip cannot open those for reading).
bool isEmptyZipArchive(const std::string& archive);
