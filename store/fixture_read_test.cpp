// Reading the reference stores: headers, every index in order both ways, and
// raw slots, compared with the description in fixtures.json.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "store/engine.h"
#include "store/testing/engine_fixture.h"
#include "store/testing/mini_json.h"

namespace store {
namespace {

using testing::FromHex;
using testing::Json;
using testing::TestEntry;

const Json& Fixtures() {
  static const Json json = [] {
    std::vector<uint8_t> bytes = testing::ReadWholeFile(std::string(QORV_FIXTURES_DIR) + "/fixtures.json");
    std::string text(bytes.begin(), bytes.end());
    return testing::JsonReader(text).Parse();
  }();
  return json;
}

std::vector<TestEntry> ExpectedEntries(const Json& index) {
  std::vector<TestEntry> out;
  for (const Json& e : index["entries"].items) out.push_back({FromHex(e[0].text), int32_t(e[1].number)});
  return out;
}

class FixtureReadTest : public testing::EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* ext : {".DAT", ".IX"}) {
      testing::CopyFixture(QORV_FIXTURES_DIR, std::string(GetParam()) + ext, dir_);
    }
    ASSERT_EQ(Fixtures()[GetParam()].kind, Json::Kind::kObject);
  }
};

TEST_P(FixtureReadTest, HeadersMatch) {
  const Json& expected = Fixtures()[GetParam()];
  for (bool read_only : {false, true}) {
    StoreHandle h = Open(GetParam(), read_only);
    ASSERT_NE(h, nullptr) << Status().code;
    EXPECT_EQ(RecordLength(h), expected["record_length"].number);
    ASSERT_EQ(KeyCount(h), int(expected["indexes"].size()));
    const FileDescriptor& data = DataDescriptor(h);
    EXPECT_EQ(data.used, expected["slots_used"].number);
    EXPECT_EQ(data.free_head, expected["deleted_head"].number);
    EXPECT_EQ(data.free_count, expected["deleted_count"].number);
    for (int k = 1; k <= KeyCount(h); ++k) {
      SCOPED_TRACE(k);
      const Json& index = expected["indexes"][size_t(k - 1)];
      const FileDescriptor& d = IndexDescriptor(h, k);
      EXPECT_EQ(KeyLength(h, k), index["key_length"].number);
      EXPECT_EQ(d.duplicates, index["duplicates"].boolean);
      EXPECT_EQ(d.root, index["root"].number);
      EXPECT_EQ(d.used, index["pages_used"].number);
      EXPECT_EQ(d.free_head, index["free_head"].number);
      EXPECT_EQ(d.free_count, index["free_count"].number);
      EXPECT_EQ(EntryCount(h, k), int32_t(index["entries"].size()));
    }
    ASSERT_TRUE(CloseStore(h));
  }
}

TEST_P(FixtureReadTest, EveryIndexInOrderBothWays) {
  const Json& expected = Fixtures()[GetParam()];
  StoreHandle h = Open(GetParam());
  ASSERT_NE(h, nullptr) << Status().code;
  for (int k = 1; k <= KeyCount(h); ++k) {
    SCOPED_TRACE(k);
    std::vector<TestEntry> entries = ExpectedEntries(expected["indexes"][size_t(k - 1)]);
    std::vector<TestEntry> forward, backward;
    RecordRef ref = 0;
    std::string key;
    ASSERT_TRUE(ResetCursor(h, k));
    while (NextEntry(h, k, ref, key)) forward.push_back({key, ref});
    EXPECT_EQ(Status().code, code::kEndOfIndex);
    ASSERT_TRUE(ResetCursor(h, k));
    while (PreviousEntry(h, k, ref, key)) backward.insert(backward.begin(), {key, ref});
    EXPECT_EQ(Status().code, code::kStartOfIndex);
    EXPECT_EQ(forward, entries);
    EXPECT_EQ(backward, entries);
    // Every entry is found exactly; the first of each key by FindEntry.
    std::string previous_key;
    for (const TestEntry& e : entries) {
      RecordRef got = 0;
      std::string near_key = e.key;
      got = e.ref;
      ASSERT_TRUE(SeekEntryNear(h, k, got, near_key, 0)) << Status().code;
      EXPECT_EQ(got, e.ref);
      if (e.key != previous_key) {
        ASSERT_TRUE(FindEntry(h, k, got, e.key));
        EXPECT_EQ(got, e.ref);
      }
      previous_key = e.key;
    }
  }
  ASSERT_TRUE(CloseStore(h));
}

TEST_P(FixtureReadTest, RawSlotsAndTheDeletedChain) {
  const Json& expected = Fixtures()[GetParam()];
  StoreHandle h = Open(GetParam());
  ASSERT_NE(h, nullptr);
  const int32_t length = RecordLength(h);
  const int32_t used = int32_t(expected["slots_used"].number);
  std::vector<uint8_t> slot(static_cast<size_t>(length));
  // The deleted chain is reachable through raw slot reads and has the stated
  // length.
  std::set<int32_t> deleted;
  int32_t link = int32_t(expected["deleted_head"].number);
  while (link != -1 && deleted.size() <= size_t(used)) {
    deleted.insert(link);
    ASSERT_TRUE(ReadSlot(h, link, slot.data()));
    link = LoadI32(slot.data());
  }
  EXPECT_EQ(int64_t(deleted.size()), expected["deleted_count"].number);
  if (std::string(GetParam()) == "fxa") {
    for (int32_t n = 1; n <= used; ++n) {
      ASSERT_TRUE(ReadSlot(h, n, slot.data()));
      std::string text = "record " + std::to_string(n);
      text.resize(size_t(length), '\0');
      // A freed slot keeps its bytes after the 4-byte link.
      size_t from = deleted.count(n) ? 4 : 0;
      EXPECT_EQ(std::memcmp(slot.data() + from, text.data() + from, size_t(length) - from), 0) << n;
    }
  }
  ASSERT_TRUE(ReadSlot(h, used, slot.data()));
  EXPECT_FALSE(ReadSlot(h, used + 1, slot.data()));
  EXPECT_EQ(Status().code, code::kShortRead);
  ASSERT_TRUE(CloseStore(h));
}

TEST_P(FixtureReadTest, OpeningAndClosingChangesNoByte) {
  std::vector<uint8_t> data = testing::ReadWholeFile(dir_.File(std::string(GetParam()) + ".DAT"));
  std::vector<uint8_t> index = testing::ReadWholeFile(dir_.File(std::string(GetParam()) + ".IX"));
  StoreHandle h = Open(GetParam());
  ASSERT_NE(h, nullptr);
  RecordRef ref = 0;
  std::string key;
  ASSERT_TRUE(ResetCursor(h, 1));
  while (NextEntry(h, 1, ref, key)) {
  }
  ASSERT_TRUE(CloseStore(h));
  EXPECT_EQ(testing::ReadWholeFile(dir_.File(std::string(GetParam()) + ".DAT")), data);
  EXPECT_EQ(testing::ReadWholeFile(dir_.File(std::string(GetParam()) + ".IX")), index);
}

INSTANTIATE_TEST_SUITE_P(ReferenceStores, FixtureReadTest, ::testing::Values("fxa", "fxc"));

}  // namespace
}  // namespace store
