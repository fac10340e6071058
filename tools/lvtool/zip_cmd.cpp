// lvtool zip: archives through the virtual file.
//   lvtool zip put ARCHIVE MEMBER FILE   stores FILE as MEMBER (replacing one of that name)
//   lvtool zip cat ARCHIVE MEMBER        writes the member to standard output
//   lvtool zip rm ARCHIVE MEMBER         removes the member
//   lvtool zip ls ARCHIVE                lists the members, one a line
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "filelib/vfile.h"
#include "filelib/xzfile.h"
#include "platform/paths.h"

namespace {

std::string memberPath(const std::string& archive, const std::string& member) { return archive + "\\" + member; }

// The virtual file finds the archive in an address by its dotted name. An ARCHIVE it
// would not find there (no dot, an existing folder, a dotted folder that does not
// exist) would make put write, or cat read, a plain file instead: refuse it.
bool addressable(const std::string& archive, const std::string& member) {
  std::string found, inside;
  return SplitArchivePath(memberPath(archive, member), found, inside) && !found.empty() &&
         found == lv::normalizePath(archive);
}

int notAddressable(const std::string& archive) {
  return lvtool::fail(archive + " cannot be addressed as an archive");
}

int put(const std::string& archive, const std::string& member, const std::string& path) {
  if (!addressable(archive, member)) return notAddressable(archive);
  CVFile in;
  if (!in.Open(path, CVFile::modeRead)) return lvtool::fail("cannot open " + path);
  CVFile out;
  if (!out.Open(memberPath(archive, member), CVFile::modeWriter)) return lvtool::fail("cannot write " + archive);
  std::vector<char> block(1 << 16);
  while (size_t n = in.Read(block.data(), block.size()))
    if (out.Write(block.data(), n) != n) return lvtool::fail("cannot write " + archive);
  if (!out.Close()) return lvtool::fail("cannot store " + member + " in " + archive);
  return 0;
}

int cat(const std::string& archive, const std::string& member) {
  if (!addressable(archive, member)) return notAddressable(archive);
  CVFile in;
  if (!in.Open(memberPath(archive, member), CVFile::modeRead) || !in.GetBuffer())
    return lvtool::fail(in.MemberNotFound() ? "no member " + member + " in " + archive : "cannot read " + archive);
  size_t length = static_cast<size_t>(in.GetLength());
  if (std::fwrite(in.GetBuffer(), 1, length, stdout) != length || std::fflush(stdout) != 0)
    return lvtool::fail("cannot write standard output");
  return 0;
}

int remove(const std::string& archive, const std::string& member) {
  xzFile zip;
  if (!zip.Open(archive, "rb") || !zip.RemoveMember(member)) return lvtool::fail(zip.ErrorText());
  return 0;
}

int list(const std::string& archive) {
  xzFile zip;
  std::vector<std::string> names;
  if (!zip.Open(archive, "rb") || !zip.ListMembers(names)) return lvtool::fail("cannot read " + archive);
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  return 0;
}

int zipMain(const lvtool::Args& args) {
  const std::string action = args.empty() ? "" : args[0];
  if (action == "put" && args.size() == 4) return put(args[1], args[2], args[3]);
  if (action == "cat" && args.size() == 3) return cat(args[1], args[2]);
  if (action == "rm" && args.size() == 3) return remove(args[1], args[2]);
  if (action == "ls" && args.size() == 2) return list(args[1]);
  return lvtool::fail("usage: zip put ARCHIVE MEMBER FILE | cat ARCHIVE MEMBER | rm ARCHIVE MEMBER | ls ARCHIVE");
}

const lvtool::Command registration("zip", "put ARCHIVE MEMBER FILE | cat ARCHIVE MEMBER | rm ARCHIVE MEMBER | ls ARCHIVE",
                                   &zipMain);

}  // namespace
