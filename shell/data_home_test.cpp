#include "shell/data_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace shell {
namespace {
namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/qorv-data-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UserDataDirectoryTest, FollowsTheDataHomeRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/qorv"},
      {"relative/data", "/home/u", "/home/u/.local/share/qorv"},  // relative XDG ignored
      {"", "/home/u", "/home/u/.local/share/qorv"},
      {nullptr, "/home/u", "/home/u/.local/share/qorv"},
      {nullptr, "home/u", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserDataDirectory(c.xdg, c.home), fs::path(c.expected))
        << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
  }
}

TEST(InstalledCatalogueTest, FoundOnlyBesideAnInstalledExecutable) {
  TempDir dir;
  const fs::path prefix = dir.path() / "prefix";
  WriteFile(prefix / "share" / "qorv" / "roriroru.DAT", "t");
  WriteFile(dir.path() / "build" / "share" / "qorv" / "qorvactr.DAT", "a");

  EXPECT_EQ(InstalledCatalogue(prefix / "bin" / "qorv"), prefix / "share" / "qorv");
  EXPECT_TRUE(InstalledCatalogue(prefix / "sbin" / "qorv").empty());
  // A folder without the title store is no installed catalogue.
  EXPECT_TRUE(InstalledCatalogue(dir.path() / "build" / "bin" / "qorv").empty());
  EXPECT_TRUE(InstalledCatalogue(dir.path() / "build" / "shell" / "qorv").empty());
}

TEST(PrepareDataDirectoryTest, PlacesMissingCatalogueFilesAndKeepsWhatIsThere) {
  TempDir dir;
  const fs::path catalogue = dir.path() / "share";
  for (const char* name : {"roriroru.DAT", "roriroru.IX", "rizaviz.bld", "user.DAT", "notes.txt"})
    WriteFile(catalogue / name, std::string("installed ") + name);
  const fs::path data = dir.path() / "home" / "deep" / "qorv";

  std::string error;
  ASSERT_TRUE(PrepareDataDirectory(data, catalogue, error)) << error;
  EXPECT_EQ(ReadFile(data / "roriroru.DAT"), "installed roriroru.DAT");
  EXPECT_EQ(ReadFile(data / "roriroru.IX"), "installed roriroru.IX");
  EXPECT_EQ(ReadFile(data / "rizaviz.bld"), "installed rizaviz.bld");
  EXPECT_FALSE(fs::exists(data / "user.DAT"));
  EXPECT_FALSE(fs::exists(data / "notes.txt"));
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // No temporary copies are left behind.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(data)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3u);

  // Later runs replace nothing: the user's store and a changed catalogue file stay.
  WriteFile(data / "user.DAT", "marks");
  WriteFile(data / "roriroru.DAT", "written by the program");
  fs::remove(data / "rizaviz.bld");
  fs::create_symlink(dir.path() / "elsewhere", data / "roriroru.IX.link");
  fs::remove(data / "roriroru.IX");
  fs::create_symlink(dir.path() / "elsewhere", data / "roriroru.IX");
  ASSERT_TRUE(PrepareDataDirectory(data, catalogue, error)) << error;
  EXPECT_EQ(ReadFile(data / "user.DAT"), "marks");
  EXPECT_EQ(ReadFile(data / "roriroru.DAT"), "written by the program");
  EXPECT_EQ(ReadFile(data / "rizaviz.bld"), "installed rizaviz.bld");
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));  // the link was not followed
}

TEST(PrepareDataDirectoryTest, FailsWithAReason) {
  TempDir dir;
  WriteFile(dir.path() / "file", "x");
  std::string error;
  EXPECT_FALSE(PrepareDataDirectory(dir.path() / "file" / "qorv", dir.path(), error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(PrepareDataDirectory(dir.path() / "data", dir.path() / "missing", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace shell
