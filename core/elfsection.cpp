#include "core/elfsection.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace lv {
namespace {

class File {
 public:
  explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool ok() const { return fd_ >= 0; }

  // Exactly size bytes at offset, or false.
  bool readAt(uint64_t offset, void* out, size_t size) const {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
      ssize_t n = pread(fd_, bytes, size, static_cast<off_t>(offset));
      if (n <= 0) return false;
      bytes += n;
      offset += static_cast<uint64_t>(n);
      size -= static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

bool readHeader(const File& file, Elf64_Ehdr& header) {
  if (!file.readAt(0, &header, sizeof header)) return false;
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_shentsize == sizeof(Elf64_Shdr);
}

bool readSection(const File& file, const Elf64_Ehdr& header, uint64_t index, Elf64_Shdr& section) {
  return file.readAt(header.e_shoff + index * sizeof(Elf64_Shdr), &section, sizeof section);
}

}  // namespace

bool readElfSection(const std::string& path, const char* name, std::vector<uint8_t>& out, size_t maxSize) {
  out.clear();
  File file(path);
  Elf64_Ehdr header{};
  if (!file.ok() || !readHeader(file, header) || header.e_shoff == 0) return false;

  // Large section counts and string-table indexes live in section 0 (extended numbering).
  Elf64_Shdr first{};
  if (!readSection(file, header, 0, first)) return false;
  uint64_t count = header.e_shnum ? header.e_shnum : first.sh_size;
  uint64_t namesIndex = header.e_shstrndx == SHN_XINDEX ? first.sh_link : header.e_shstrndx;
  if (count > 0x100000 || namesIndex >= count) return false;

  Elf64_Shdr names{};
  if (!readSection(file, header, namesIndex, names)) return false;
  const size_t nameSize = std::strlen(name) + 1;
  std::vector<char> candidate(nameSize);
  for (uint64_t i = 1; i < count; ++i) {
    Elf64_Shdr section{};
    if (!readSection(file, header, i, section)) return false;
    if (section.sh_name >= names.sh_size || names.sh_size - section.sh_name < nameSize) continue;
    if (!file.readAt(names.sh_offset + section.sh_name, candidate.data(), nameSize)) continue;
    if (std::memcmp(candidate.data(), name, nameSize) != 0) continue;
    if (section.sh_type == SHT_NOBITS || section.sh_size == 0 || section.sh_size > maxSize) return false;
    out.resize(section.sh_size);
    if (file.readAt(section.sh_offset, out.data(), out.size())) return true;
    out.clear();
    return false;
  }
  return false;
}

}  // namespace lv
