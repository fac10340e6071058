#pragma once
// Removal of one member from a zip archive: a new archive is built beside the old one
// from the raw bytes of the other members (their data are never recompressed) and
// renamed over the old one only when it is complete, so any failure leaves the
// original archive untouched.
#include <string>

bool removeZipMember(const std::string& archive, const std::string& member, std::string& error);

// True for a well-formed archive without members (minizip cannot open those for reading).
bool isEmptyZipArchive(const std::string& archive);
