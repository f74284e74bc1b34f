// Catalogue records: exact byte layouts both ways, the parts of a title's and
// an artist's text, and damaged records that must decode inside their bytes.
#include "records/catalogue_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace records {
namespace {

using store::RecordRef;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(CatalogueRecordsTest, TitleRecordLayout) {
  TitleRecord t;
  t.TitleKey = Bytes({0x01, 0x2C});
  t.SortKey = std::string(12, '\x11');
  t.Year = 75;
  t.MpaaCode = 1;
  t.CriticsCode = 8;
  t.CategoryCode = 0;
  t.RunTime = 0x017C;
  t.TitleText = "Jaws" + ShortRef(300) + ShortRef(5) + ShortRef(65535);
  t.ActorStart = 5;
  t.DirectorStart = 9;

  const std::string bytes = EncodeTitleRecord(t);
  std::string expected = Bytes({0, 2, 0x01, 0x2C, 12}) + std::string(12, '\x11');
  expected += Bytes({75, 1, 8, 0, 0x7C, 0x01, 5, 9, 10});
  expected += "Jaws" + Bytes({0x01, 0x2C, 0x00, 0x05, 0xFF, 0xFF});
  EXPECT_EQ(bytes, expected);

  const TitleRecord back = DecodeTitleRecord(bytes);
  EXPECT_EQ(EncodeTitleRecord(back), bytes);
  EXPECT_EQ(DisplayTitle(back), "Jaws");
  EXPECT_EQ(ActorRefs(back), (std::vector<RecordRef>{300, 5}));
  EXPECT_EQ(DirectorRefs(back), (std::vector<RecordRef>{65535}));
}

TEST(CatalogueRecordsTest, TitleTextPartsFollowTheStartPositions) {
  struct Case {
    const char* name;
    std::string text;
    uint8_t actor_start, director_start;
    std::string display;
    std::vector<RecordRef> actors, directors;
  };
  const std::string refs = ShortRef(1) + ShortRef(2);  // 00 01 00 02
  const std::vector<Case> cases = {
      {"actors and directors", "Alien" + refs + ShortRef(3), 6, 10, "Alien", {1, 2}, {3}},
      {"actors, director start just past the text", "Alien" + refs, 6, 10, "Alien", {1, 2}, {}},
      {"directors only", "Alien" + refs, 0, 6, "Alien", {}, {1, 2}},
      {"neither, director start just past the text", "Alien", 0, 6, "Alien", {}, {}},
      {"neither, no starts", "Alien", 0, 0, "Alien", {}, {}},
      {"director start inside the title", "Alien" + refs, 0, 4, "Ali", {}, {0x656E, 1, 2}},
      {"odd byte left over", "Alien" + refs + "x", 6, 10, "Alien", {1, 2}, {}},
      {"actor start beyond the text", "Alien", 40, 0, "Alien", {}, {}},
      {"director start beyond the text", "Alien" + refs, 6, 200, "Alien", {1, 2}, {}},
      // Directors still run from their start to the end; no actors fit before it.
      {"director start before actor start", "Alien" + refs, 6, 3, "Alien", {}, {0x6965, 0x6E00, 0x0100}},
      // Actors run up to the director start, so without one there are none.
      {"actor start without director start", "Alien" + refs, 6, 0, "Alien", {}, {}},
      {"actor start 1", refs, 1, 5, "", {1, 2}, {}},
      {"display title cut to 60", std::string(70, 'T'), 0, 0, std::string(60, 'T'), {}, {}},
  };
  for (const auto& c : cases) {
    TitleRecord t;
    t.TitleText = c.text;
    t.ActorStart = c.actor_start;
    t.DirectorStart = c.director_start;
    EXPECT_EQ(DisplayTitle(t), c.display) << c.name;
    EXPECT_EQ(StoredDisplayTitle(EncodeTitleRecord(t)), c.display) << c.name;
    EXPECT_EQ(ActorRefs(t), c.actors) << c.name;
    EXPECT_EQ(DirectorRefs(t), c.directors) << c.name;
  }
}

TEST(CatalogueRecordsTest, DamagedTitleRecordsDecodeWithinTheirBytes) {
  // Length bytes above their fields or beyond the record are clamped.
  std::string bytes = Bytes({0, 9, 'A', 'B', 40}) + std::string(12, 'k');
  bytes += Bytes({5, 0, 0, 0, 0, 0, 0, 0, 255}) + "Short";
  const TitleRecord t = DecodeTitleRecord(bytes);
  EXPECT_EQ(t.TitleKey, Bytes({'A', 'B'}));
  EXPECT_EQ(t.SortKey, std::string(12, 'k'));
  EXPECT_EQ(t.TitleText, "Short");
  EXPECT_EQ(DisplayTitle(t), "Short");

  const TitleRecord empty = DecodeTitleRecord("");
  EXPECT_EQ(empty.TitleText, "");
  EXPECT_EQ(EncodeTitleRecord(empty).size(), 26u);
  const TitleRecord cut = DecodeTitleRecord(bytes.substr(0, 20));
  EXPECT_EQ(cut.Year, 5);
  EXPECT_EQ(cut.RunTime, 0);

  // Decoded into a record that held a longer title, nothing of it is left.
  TitleRecord full;
  full.TitleKey = "xy";
  full.SortKey = std::string(12, 'z');
  full.TitleText = std::string(255, 'w');
  full.ActorStart = 9;
  const std::string full_bytes = EncodeTitleRecord(full);
  for (const std::string_view damaged : {std::string_view(bytes), std::string_view(bytes).substr(0, 20),
                                         std::string_view(bytes).substr(0, 3), std::string_view()}) {
    TitleRecord reused = DecodeTitleRecord(full_bytes);
    DecodeTitleRecordInto(damaged, reused);
    EXPECT_EQ(EncodeTitleRecord(reused), EncodeTitleRecord(DecodeTitleRecord(damaged))) << damaged.size();
    EXPECT_EQ(StoredDisplayTitle(damaged), DisplayTitle(DecodeTitleRecord(damaged))) << damaged.size();
  }
}

TEST(CatalogueRecordsTest, ArtistRecordLayoutAndNames) {
  ArtistRecord a;
  a.LastNameLength = 3;
  a.FirstNameLength = 3;
  a.NameText = "LeeAnn" + ShortRef(7) + ShortRef(0x1234);
  const std::string bytes = EncodeArtistRecord(a);
  EXPECT_EQ(bytes, Bytes({3, 3, 10}) + "LeeAnn" + Bytes({0, 7, 0x12, 0x34}));
  const ArtistRecord back = DecodeArtistRecord(bytes);
  EXPECT_EQ(LastName(back), "Lee");
  EXPECT_EQ(FirstName(back), "Ann");
  EXPECT_EQ(ArtistDisplayName(back), "Ann Lee");
  EXPECT_EQ(ArtistTitleRefs(back), (std::vector<RecordRef>{7, 0x1234}));

  struct Case {
    const char* name;
    uint8_t last, first;
    std::string text;
    std::string display;
    std::vector<RecordRef> titles;
  };
  const std::vector<Case> cases = {
      {"no first name", 4, 0, "Cher" + ShortRef(2), "Cher", {2}},
      {"last name longer than the text", 200, 3, "Cher", "Cher", {}},
      {"first name running past the text", 4, 9, "CherAnn", "Ann Cher", {}},
      {"odd byte after the references", 4, 0, "Cher" + ShortRef(2) + "z", "Cher", {2}},
      {"empty", 0, 0, "", "", {}},
  };
  for (const auto& c : cases) {
    ArtistRecord r;
    r.LastNameLength = c.last;
    r.FirstNameLength = c.first;
    r.NameText = c.text;
    EXPECT_EQ(ArtistDisplayName(r), c.display) << c.name;
    EXPECT_EQ(ArtistTitleRefs(r), c.titles) << c.name;
  }
  // A name text whose length byte runs past the record.
  EXPECT_EQ(DecodeArtistRecord(Bytes({2, 0, 250}) + "Li").NameText, "Li");
}

TEST(CatalogueRecordsTest, OscarRecordLayout) {
  OscarRecord o;
  o.TitleKey = Bytes({0, 9});
  o.AwardBits = kBestPicture | kBestDirector;
  o.AwardText = "1975 Academy Awards\r\n\x1a";
  const std::string bytes = EncodeOscarRecord(o);
  EXPECT_EQ(bytes, Bytes({0, 0, 0, 0, 2, 0, 9, 0x21, 22, 0}) + o.AwardText);
  const OscarRecord back = DecodeOscarRecord(bytes);
  EXPECT_EQ(back.TitleKey, o.TitleKey);
  EXPECT_EQ(back.AwardBits, 0x21);
  EXPECT_EQ(back.AwardText, o.AwardText);

  // Text length above the field, and beyond the record.
  std::string damaged = Bytes({0, 0, 0, 0, 7, 'a', 'b', 1, 0xFF, 0xFF});
  damaged += std::string(800, 'w');
  EXPECT_EQ(DecodeOscarRecord(damaged).TitleKey, "ab");
  EXPECT_EQ(DecodeOscarRecord(damaged).AwardText.size(), kMaxAwardText);
  EXPECT_EQ(DecodeOscarRecord(damaged.substr(0, 15)).AwardText, "wwwww");
}

TEST(CatalogueRecordsTest, NewUserRecordIsSeventeenBytes) {
  TitleRecord title;
  title.TitleKey = Bytes({0x01, 0x2C});
  const UserRecord u = NewUserRecord(title);
  EXPECT_EQ(UserRecordLength(u), 17);
  EXPECT_TRUE(CarriesNothing(u));
  EXPECT_EQ(EncodeUserRecord(u), Bytes({0, 0, 0, 0, 2, 0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 1, 0, 26}));
}

TEST(CatalogueRecordsTest, UserRecordRoundTripAndMarks) {
  UserRecord u;
  u.TitleKey = "ab";
  u.XMark = true;
  u.SMark = true;
  SetMemo(u, "Seen twice.\x1a");
  EXPECT_EQ(UserRecordLength(u), 28);
  const std::string bytes = EncodeUserRecord(u);
  EXPECT_EQ(bytes.size(), 28u);
  EXPECT_EQ(bytes.substr(8, 8), Bytes({0, 1, 0, 0, 1, 0, 12, 0}));
  const UserRecord back = DecodeUserRecord(bytes);
  EXPECT_EQ(EncodeUserRecord(back), bytes);
  EXPECT_TRUE(back.XMark && back.SMark && !back.CheckMark && !back.HashMark && !back.TMark);

  // Each mark alone, and a memo alone, keep a record.
  for (bool UserRecord::*mark : {&UserRecord::CheckMark, &UserRecord::XMark, &UserRecord::HashMark,
                                 &UserRecord::TMark, &UserRecord::SMark}) {
    UserRecord r;
    r.*mark = true;
    EXPECT_FALSE(CarriesNothing(r));
  }
  UserRecord memo_only;
  SetMemo(memo_only, "x\x1a");
  EXPECT_FALSE(CarriesNothing(memo_only));
}

TEST(CatalogueRecordsTest, PartialAndDamagedUserRecords) {
  UserRecord u;
  u.TitleKey = "ab";
  SetMemo(u, std::string(299, 'm') + "\x1a");
  const std::string bytes = EncodeUserRecord(u);
  // A read with a capacity of 24 keeps the stored MemoLength, and only the bytes read.
  const UserRecord head = DecodeUserRecord(std::string_view(bytes).substr(0, 24));
  EXPECT_EQ(head.MemoLength, 300);
  EXPECT_EQ(head.MemoText, std::string(8, 'm'));

  std::string damaged = Bytes({0, 0, 0, 0, 9, 'a', 'b', 'c', 1, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  damaged += std::string(1000, 'z');
  const UserRecord d = DecodeUserRecord(damaged);
  EXPECT_EQ(d.TitleKey, "abc");
  EXPECT_EQ(d.MemoLength, kMaxMemoText);
  EXPECT_EQ(d.MemoText.size(), kMaxMemoText);
  EXPECT_EQ(UserRecordLength(d), kUserRecordMax);
}

}  // namespace
}  // namespace records
