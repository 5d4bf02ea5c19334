// Section headers of ELF files, read with bounds checks: a damaged file gives "no section".
#include "elfimage.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace win32p {
namespace {

// Owns the descriptor and closes it once; copying is deleted because two owners would close the
// same number twice.
class Fd {
 public:
  explicit Fd(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool ok() const { return fd_ >= 0; }
  // All n bytes or false. pread may return fewer than asked, hence the loop; end of file and
  // errors both fail.
  bool ReadAt(void* buf, size_t n, uint64_t offset) const {
    size_t done = 0;
    while (done < n) {
      ssize_t r = pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
      if (r <= 0) return false;
      done += static_cast<size_t>(r);
    }
    return true;
  }
  // Returns 0 on failure too, which Find rejects as too small for a header.
  uint64_t Size() const {
    struct stat st;
    return fstat(fd_, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

 private:
  int fd_;
};

bool Find(const Fd& fd, const char* name, ElfSection& out) {
  if (!fd.ok()) return false;
  uint64_t fileSize = fd.Size();
  Elf64_Ehdr eh;
  if (fileSize < sizeof eh || !fd.ReadAt(&eh, sizeof eh, 0)) return false;
  // The headers are read straight into Elf64 structures, so only 64-bit little-endian files with
  // that exact entry size are accepted.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 ||
      eh.e_shstrndx >= eh.e_shnum) {
    return false;
  }
  uint64_t tableBytes = static_cast<uint64_t>(eh.e_shnum) * sizeof(Elf64_Shdr);
  // The offset is tested first so that the subtraction cannot wrap; adding offset and size could
  // overflow.
  if (eh.e_shoff > fileSize || tableBytes > fileSize - eh.e_shoff) return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!fd.ReadAt(sections.data(), tableBytes, eh.e_shoff)) return false;
  const Elf64_Shdr& strtab = sections[eh.e_shstrndx];
  // The 64 MiB cap keeps a damaged size from causing a huge allocation.
  if (strtab.sh_type == SHT_NOBITS || strtab.sh_offset > fileSize || strtab.sh_size > fileSize - strtab.sh_offset ||
      strtab.sh_size > (64u << 20)) {
    return false;
  }
  // The extra zero byte ends the last name, so strcmp stays inside the buffer.
  std::vector<char> names(strtab.sh_size + 1, '\0');
  if (strtab.sh_size && !fd.ReadAt(names.data(), strtab.sh_size, strtab.sh_offset)) return false;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= strtab.sh_size || std::strcmp(names.data() + s.sh_name, name) != 0) continue;
    // The first section with the name decides; SHT_NOBITS has no bytes in the file to point at.
    if (s.sh_type == SHT_NOBITS || s.sh_offset > fileSize || s.sh_size > fileSize - s.sh_offset) return false;
    out.offset = s.sh_offset;
    out.size = s.sh_size;
    out.address = s.sh_addr;
    return true;
  }
  return false;
}

}  // namespace

ElfFileKind ClassifyElfFile(const std::string& path) {
  Fd fd(path);
  if (!fd.ok()) return ElfFileKind::Missing;
  unsigned char magic[SELFMAG];
  // A file shorter than the magic is NotElf, not Missing.
  if (!fd.ReadAt(magic, sizeof magic, 0) || std::memcmp(magic, ELFMAG, SELFMAG) != 0) return ElfFileKind::NotElf;
  return ElfFileKind::Elf;
}

bool FindElfSection(const std::string& path, const char* name, ElfSection& out) {
  Fd fd(path);
  return Find(fd, name, out);
}

bool ReadElfSection(const std::string& path, const char* name, std::vector<unsigned char>& out) {
  Fd fd(path);
  ElfSection s;
  // Lookup and read share one descriptor, so both see the same file even if the path is replaced
  // meanwhile. Sections over 256 MiB are refused.
  if (!Find(fd, name, s) || s.size > (256u << 20)) return false;
  out.resize(s.size);
  return s.size == 0 || fd.ReadAt(out.data(), s.size, s.offset);
}

}  // namespace win32p
