#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/trace.h"
#include "filelib/vfile.h"
#include "filelib/xzfile.h"
#include "platform/paths.h"
#include "testfolder.h"

namespace {

class Archives : public ::testing::Test {
 protected:
  TestFolder dir;
  std::string archive = dir / "site.qxr";
  std::string member(const std::string& name) const { return archive + "\\" + name; }

  int32_t put(const std::string& path, const std::string& content) {
    CVFile file;
    if (!file.Open(path, CVFile::modeWriter)) return 0;
    if (file.Write(content.data(), content.size()) != content.size()) return 0;
    return file.Close();
  }
  std::string get(const std::string& path, bool* opened = nullptr) {
    CVFile file;
    bool ok = file.Open(path, CVFile::modeRead);
    if (opened) *opened = ok;
    std::string out(static_cast<size_t>(ok ? file.GetLength() : 0), '\0');
    if (ok) out.resize(file.Read(out.data(), out.size()));
    return out;
  }
  std::vector<std::string> names() {
    xzFile zip;
    std::vector<std::string> list;
    if (zip.Open(archive, "rb")) zip.ListMembers(list);
    return list;
  }
};

TEST_F(Archives, SplitsAddressesAtTheArchive) {
  std::filesystem::create_directories(dir / "my.photos/sub");
  std::filesystem::create_directories(dir / "folder.qxr");
  writeWhole(dir / "plain.txt", bytesOf("x"));
  std::string base = dir.path().string();
  struct Case {
    std::string path;
    bool ok;
    std::string archive, member;
  } cases[] = {
      {base + "/site.qxr\\main.xql", true, base + "/site.qxr", "main.xql"},
      {base + "\\site.qxr\\tex\\a.jpg", true, base + "/site.qxr", "tex/a.jpg"},
      {base + "/my.photos/pano.qxr\\main.xql", true, base + "/my.photos/pano.qxr", "main.xql"},
      {base + "/./my.photos/../pano.qxr\\m", true, base + "/./my.photos/../pano.qxr", "m"},
      {base + "/folder.qxr\\main.xql", true, "", base + "/folder.qxr/main.xql"},
      {base + "/plain.txt", true, "", base + "/plain.txt"},
      {base + "/new.v2.final.jpg", true, "", base + "/new.v2.final.jpg"},
      {base + "/nodots/file", true, "", base + "/nodots/file"},
      {base + "/site.qxr\\main", true, base + "/site.qxr", "main"},
      {base + "/my.photos", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string a, m;
    EXPECT_EQ(SplitArchivePath(c.path, a, m), c.ok) << c.path;
    EXPECT_EQ(a, c.archive) << c.path;
    EXPECT_EQ(m, c.member) << c.path;
  }
}

TEST_F(Archives, WritingAMemberCreatesAndReplaces) {
  ASSERT_EQ(put(member("main.xql"), "first"), 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(archive));
  ASSERT_EQ(put(member("tex\\a.jpg"), "picture"), 1);
  ASSERT_EQ(put(member("MAIN.XQL"), "second, longer"), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"tex/a.jpg", "MAIN.XQL"})) << "replaced, held once";
  EXPECT_EQ(get(member("main.xql")), "second, longer") << "names match without regard to case";
  EXPECT_EQ(get(member("TEX/A.JPG")), "picture") << "and without regard to the separator";
  ASSERT_EQ(put(member("empty"), ""), 1);
  bool opened = false;
  EXPECT_EQ(get(member("empty"), &opened), "");
  EXPECT_TRUE(opened);
}

TEST_F(Archives, MissingMemberFallsBackToThePlainPath) {
  ASSERT_EQ(put(member("main.xql"), "x"), 1);
  CVFile file;
  EXPECT_FALSE(file.Open(member("other.xql"), CVFile::modeRead));
  EXPECT_TRUE(file.MemberNotFound());
  CVFile plain;
  EXPECT_FALSE(plain.Open(dir / "none.qxr\\main.xql", CVFile::modeRead));
  EXPECT_FALSE(plain.MemberNotFound()) << "no archive there at all";
}

TEST_F(Archives, FolderNamedLikeAnArchiveGetsAPlainFile) {
  std::filesystem::create_directories(dir / "a.qxr");
  ASSERT_EQ(put(dir / "a.qxr\\main.xql", "plain"), 1);
  EXPECT_EQ(readWhole(dir / "a.qxr/main.xql"), bytesOf("plain"));
}

TEST_F(Archives, RemovingKeepsTheOtherMembers) {
  for (const char* name : {"one", "two", "three"}) ASSERT_EQ(put(member(name), std::string(name) + " data"), 1);
  struct Case {
    const char* removed;
    std::vector<std::string> left;
  } cases[] = {{"TWO", {"one", "three"}}, {"three", {"one"}}, {"one", {}}};
  for (const Case& c : cases) {
    xzFile zip;
    ASSERT_TRUE(zip.Open(archive, "rb")) << c.removed;
    ASSERT_EQ(zip.RemoveMember(c.removed), 1) << zip.ErrorText();
    EXPECT_EQ(names(), c.left) << c.removed;
    for (const std::string& name : c.left) EXPECT_EQ(get(member(name)), name + " data");
  }
  xzFile zip;
  ASSERT_TRUE(zip.Open(archive, "rb"));
  EXPECT_EQ(zip.RemoveMember("one"), 0);
  EXPECT_EQ(zip.ErrorText(), "Can't find the file to remove from the zip file");
  ASSERT_EQ(put(member("again"), "after emptying"), 1);
  EXPECT_EQ(get(member("again")), "after emptying");
}

// Runs body in a child process whose files may not grow beyond limit bytes.
int withFileSizeLimit(rlim_t limit, int (*body)(const std::string&), const std::string& arg) {
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body(arg));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Archives, FailedRemovalLeavesTheArchiveUntouched) {
  std::string big(20000, 'q');
  uint32_t seed = 12345;
  for (char& c : big) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 23);  // incompressible
  ASSERT_EQ(put(member("big"), big), 1);
  ASSERT_EQ(put(member("small"), "s"), 1);
  std::vector<uint8_t> before = readWhole(archive);
  int result = withFileSizeLimit(
      4096,
      [](const std::string& path) {
        xzFile zip;
        if (!zip.Open(path, "rb")) return 2;
        return zip.RemoveMember("small") == 0 && zip.ErrorText() == "Can't open new zip file for copying" ? 0 : 1;
      },
      archive);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readWhole(archive), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "the temporary archive is gone";
}

std::string noise(size_t n) {
  std::string data(n, '\0');
  uint32_t seed = 99;
  for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 23);
  return data;
}

// Stores incompressible data as a member; exit status 0 when the store is reported failed.
int storeFails(const std::string& path) {
  CVFile file;
  if (!file.Open(path, CVFile::modeWriter)) return 2;
  std::string data = noise(100000);
  file.Write(data.data(), data.size());
  return file.Close() == 0 ? 0 : 1;
}

TEST_F(Archives, MemberThatCannotBeStoredIsAFailure) {
  writeWhole(archive, bytesOf("this is not a zip archive"));
  CVFile file;
  ASSERT_TRUE(file.Open(member("main.xql"), CVFile::modeWriter));
  file.Write("data", 4);
  setTraceLevel(1);
  std::string trace = lv::programFolder() + "trace_" + lv::programName() + ".txt";
  size_t traced = readWhole(trace).size();
  EXPECT_EQ(file.Close(), 0);
  std::vector<uint8_t> log = readWhole(trace);
  std::string added(log.begin() + static_cast<std::ptrdiff_t>(std::min(traced, log.size())), log.end());
  EXPECT_NE(added.find("can't store " + member("main.xql")), std::string::npos) << added;
  setTraceLevel(0);
  EXPECT_EQ(readWhole(archive), bytesOf("this is not a zip archive"));
  EXPECT_EQ(withFileSizeLimit(600, storeFails, dir / "new.qxr\\member"), 0)
      << "a store cut short by the file system is reported";
  EXPECT_FALSE(std::filesystem::exists(dir / "new.qxr")) << "no half-written archive";
}

TEST_F(Archives, FailedAppendOrReplaceKeepsTheOldArchive) {
  ASSERT_EQ(put(member("old.txt"), "old member"), 1);
  ASSERT_EQ(put(member("keep.txt"), "kept"), 1);
  std::vector<uint8_t> before = readWhole(archive);
  rlim_t limit = before.size() + 2000;
  EXPECT_EQ(withFileSizeLimit(limit, storeFails, member("new.bin")), 0) << "append";
  EXPECT_EQ(readWhole(archive), before);
  EXPECT_EQ(withFileSizeLimit(limit, storeFails, member("old.txt")), 0) << "replace";
  EXPECT_EQ(readWhole(archive), before);
  EXPECT_EQ(get(member("old.txt")), "old member");
  EXPECT_EQ(get(member("keep.txt")), "kept");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary archive left behind";
}

TEST_F(Archives, ImpossibleSizesAreRefusedBeforeAllocating) {
  ASSERT_EQ(put(member("main.xql"), std::string(1000, 'a')), 1);
  std::vector<uint8_t> bytes = readWhole(archive);
  // Central record: signature 50 4B 01 02; uncompressed size at +24.
  auto at = std::search(bytes.begin(), bytes.end(), std::begin("PK\x01\x02"), std::end("PK\x01\x02") - 1);
  ASSERT_NE(at, bytes.end());
  size_t central = static_cast<size_t>(at - bytes.begin());
  // The same claim in the local header (+22), so that the two agree.
  for (size_t field : {central + 24, size_t{22}}) {
    bytes[field] = 0xF0;
    bytes[field + 1] = 0xFF;
    bytes[field + 2] = 0xFF;
    bytes[field + 3] = 0x7F;
  }
  writeWhole(archive, bytes);
  CVFile file;
  EXPECT_FALSE(file.Open(member("main.xql"), CVFile::modeRead));
  EXPECT_TRUE(file.MemberNotFound());
}

TEST_F(Archives, DamagedArchivesNeverCrash) {
  ASSERT_EQ(put(member("a.txt"), std::string(300, 'a') + "tail"), 1);
  ASSERT_EQ(put(member("b.txt"), "bee"), 1);
  std::vector<uint8_t> whole = readWhole(archive);
  std::string damaged = dir / "damaged.zip";
  for (size_t cut = 0; cut < whole.size(); cut += 9) {
    writeWhole(damaged, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    std::string got = get(damaged + "\\a.txt");
    if (!got.empty()) {
      EXPECT_EQ(got, std::string(300, 'a') + "tail");
    }
    xzFile zip;
    if (zip.Open(damaged, "rb")) zip.RemoveMember("b.txt");
  }
  for (size_t at = 0; at < whole.size(); at += 3) {
    std::vector<uint8_t> bad = whole;
    bad[at] ^= 0xA5;
    writeWhole(damaged, bad);
    std::string got = get(damaged + "\\a.txt");
    if (!got.empty()) {
      EXPECT_EQ(got, std::string(300, 'a') + "tail") << "a damaged member is never returned";
    }
    xzFile zip;
    if (zip.Open(damaged, "rb")) zip.RemoveMember("b.txt");
  }
}

TEST_F(Archives, LongArchivePaths) {
  std::filesystem::path deep = dir.path();
  for (int i = 0; i < 8; ++i) deep /= std::string(50, static_cast<char>('k' + i));
  std::filesystem::create_directories(deep);
  std::string path = (deep / "long.qxr").string() + "\\" + std::string(300, 'm') + ".xql";
  ASSERT_EQ(put(path, "deep member"), 1);
  EXPECT_EQ(get(path), "deep member");
}

}  // namespace

namespace {

TEST_F(Archives, ResultsAndTextsOfTheWrapper) {
  ASSERT_EQ(put(member("main.xql"), "x"), 1);
  writeWhole(dir / "text.qxr", bytesOf("this is not a zip archive"));
  struct Case {
    const char* name;
    std::string path;
    const char* mode;
    bool member;  // OpenMember, else Open
    int32_t result;
    const char* text;
  } cases[] = {
      {"member read", member("MAIN.xql"), "rb", true, 1, ""},
      {"absent member", member("absent.xql"), "rb", true, xzFile::memberMissing, "Can't find the file!"},
      {"not an archive", dir / "text.qxr", "rb", false, 0, "error opening zip file for reading"},
      {"no archive", dir / "none.qxr", "rb", false, 0, "error opening zip file for reading"},
      {"member of no archive", dir / "text.qxr\\m", "rb", true, 0, "error opening zip file for reading"},
      {"new archive in no folder", dir / "none/a.qxr", "wb", false, 0, "error opening zip file"},
      {"member in an unwritable place", dir / "none/a.qxr\\m", "w", true, 0, " Zip file wasn't create!"},
      {"member of a damaged archive", dir / "text.qxr\\m", "w", true, 0, " Zip file wasn't create!"},
  };
  for (const Case& c : cases) {
    xzFile zip;
    int32_t result = c.member ? zip.OpenMember(c.path, c.mode) : zip.Open(c.path, c.mode);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(zip.ErrorText(), c.text) << c.name;
    if (result == 1) {
      EXPECT_EQ(zip.MemberSize(), 1u) << c.name;
    }
  }
  EXPECT_EQ(readWhole(dir / "text.qxr"), bytesOf("this is not a zip archive"));
  EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

}  // namespace
