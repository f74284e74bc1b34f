// The file layer: host errors mapped to store codes, short transfers, and the
// fault hook.
#include "store/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "store/fault_injection.h"
#include "store/status.h"
#include "store/testing/temp_dir.h"

namespace store {
namespace {

using testing::Fault;
using testing::FileOp;
using testing::TempDir;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override { Status() = StoreStatus{}; }
  void TearDown() override { testing::SetFaultHook(nullptr); }
  TempDir dir_;
};

TEST_F(FileIoTest, HostErrorsMapToCodes) {
  StoreFile file;
  struct Case {
    const char* what;
    bool result;
    int16_t code;
  };
  std::vector<Case> cases;
  auto run = [&](const char* what, bool result) {
    cases.push_back({what, result, Status().code});
    Status() = StoreStatus{};
  };
  run("create in a missing directory", CreateFile(file, dir_.File("none/x.DAT")));
  run("open a missing file", OpenFile(file, dir_.File("x.DAT"), true));
  run("open in a missing directory", OpenFile(file, dir_.File("none/x.DAT"), false));
  run("open a directory", OpenFile(file, dir_.path(), true));
  run("delete a missing file", DeleteFile(dir_.File("x.DAT")));
  run("read a closed file", ReadAt(file, 0, nullptr, 1));
  run("write a closed file", WriteAt(file, 0, "x", 1));
  run("commit a closed file", CommitFile(file));
  const std::vector<std::pair<const char*, int16_t>> expected = {
      {"create in a missing directory", code::kPathNotFound},
      {"open a missing file", code::kFileNotFound},
      {"open in a missing directory", code::kFileNotFound},
      {"open a directory", code::kInvalidAccess},
      {"delete a missing file", code::kFileNotFound},
      {"read a closed file", code::kInvalidHandle},
      {"write a closed file", code::kInvalidHandle},
      {"commit a closed file", code::kInvalidHandle},
  };
  ASSERT_EQ(cases.size(), expected.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_FALSE(cases[i].result) << cases[i].what;
    EXPECT_EQ(cases[i].code, expected[i].second) << cases[i].what;
  }
}

TEST_F(FileIoTest, TransfersAndShortReads) {
  StoreFile file;
  ASSERT_TRUE(CreateFile(file, dir_.File("t.DAT")));
  // Larger than one transfer piece.
  std::vector<uint8_t> out(200000);
  for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(i * 7);
  ASSERT_TRUE(WriteAt(file, 10, out.data(), int64_t(out.size())));
  std::vector<uint8_t> in(out.size());
  ASSERT_TRUE(ReadAt(file, 10, in.data(), int64_t(in.size())));
  EXPECT_EQ(in, out);
  int64_t size = 0;
  ASSERT_TRUE(FileSize(file, size));
  EXPECT_EQ(size, 200010);
  EXPECT_FALSE(ReadAt(file, 200000, in.data(), 11));
  EXPECT_EQ(Status().code, code::kShortRead);
  Status() = StoreStatus{};
  ASSERT_TRUE(ExtendWithZeros(file, size, 2500));
  ASSERT_TRUE(ReadAt(file, size, in.data(), 2500));
  EXPECT_EQ(std::count(in.begin(), in.begin() + 2500, 0), 2500);
  ASSERT_TRUE(TruncateFile(file, 1));
  ASSERT_TRUE(FileSize(file, size));
  EXPECT_EQ(size, 1);
  ASSERT_TRUE(CommitFile(file));
  ASSERT_TRUE(CloseFile(file));
  EXPECT_FALSE(file.IsOpen());
  ASSERT_TRUE(DeleteFile(dir_.File("t.DAT")));
}

TEST_F(FileIoTest, InjectedFaultsAndTheRecordedFunction) {
  StoreFile file;
  ASSERT_TRUE(CreateFile(file, dir_.File("f.DAT")));
  ASSERT_TRUE(WriteAt(file, 0, "abcd", 4));
  std::vector<std::pair<FileOp, int64_t>> asked;
  Fault fault = Fault::kNone;
  testing::SetFaultHook([&](FileOp op, std::string_view name, int64_t offset) {
    EXPECT_EQ(name, dir_.File("f.DAT"));
    asked.emplace_back(op, offset);
    return op == FileOp::kRead ? fault : Fault::kNone;
  });
  char buffer[4];
  struct Case {
    Fault fault;
    int16_t code;
  } cases[] = {{Fault::kDriveNotReady, code::kDriveNotReady}, {Fault::kHostError, code::kOtherHostError},
               {Fault::kNone, 0}};
  for (const Case& c : cases) {
    Status() = StoreStatus{};
    fault = c.fault;
    asked.clear();
    EXPECT_EQ(ReadAt(file, 2, buffer, 2), c.code == 0);
    EXPECT_EQ(Status().code, c.code);
    ASSERT_EQ(asked.size(), 2u);  // seek, then read, each at the offset
    EXPECT_EQ(asked[0], std::make_pair(FileOp::kSeek, int64_t(2)));
    EXPECT_EQ(asked[1], std::make_pair(FileOp::kRead, int64_t(2)));
    EXPECT_EQ(Status().dos_function, file_function::kRead);
    EXPECT_EQ(Status().dos_error != 0, c.code != 0);
  }
  // The function of the first failure stays recorded through later calls.
  Status() = StoreStatus{};
  fault = Fault::kDriveNotReady;
  EXPECT_FALSE(ReadAt(file, 0, buffer, 1));
  fault = Fault::kNone;
  EXPECT_TRUE(CommitFile(file));
  EXPECT_EQ(Status().dos_function, file_function::kRead);
  // A full disk makes a write short.
  testing::SetFaultHook([](FileOp op, std::string_view, int64_t) {
    return op == FileOp::kWrite ? Fault::kDiskFull : Fault::kNone;
  });
  Status() = StoreStatus{};
  EXPECT_FALSE(WriteAt(file, 0, "x", 1));
  EXPECT_EQ(Status().code, code::kShortWrite);
  EXPECT_EQ(StatusClassOf(code::kShortWrite), 4);
  EXPECT_EQ(StatusClassOf(code::kDriveNotReady), 2);
  CloseFile(file);
}

TEST(StatusClasses, CodesSortIntoTheirClasses) {
  struct Case {
    int code;
    int status_class;
  } cases[] = {{0, 0},         {9900, 1},   {9903, 1},   {10200, 1},  {10250, 1},  {10299, 1},
               {10410, 1},     {9901, 4},   {10110, 2},  {10305, 2},  {10330, 2},  {10332, 2},
               {10335, 2},     {10355, 2},  {10397, 2},  {10399, 2},  {10001, 3},  {10004, 3},
               {10009, 3},     {10000, 4},  {10010, 4},  {10180, 4},  {10300, 4},  {10445, 4}};
  for (const Case& c : cases) EXPECT_EQ(StatusClassOf(c.code), c.status_class) << c.code;
  Status() = StoreStatus{};
  Status().code = 10260;
  EXPECT_EQ(StatusClass(), 1);
}

}  // namespace
}  // namespace store
