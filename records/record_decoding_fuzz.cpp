// libFuzzer target: catalogue and user records read from mutated store files.
// Every entry of index 1 is followed to its record, which is read as a chained
// record, decoded as the store's record kind and taken apart the way the views
// take it apart (display title, artist and title references, names, code
// texts, memo); the references of a title are followed into the same store,
// as an artist's into the title store.  Decoding must stay inside the bytes
// read, whatever they hold.
//
// Input: one byte choosing the record kind (title, artist, award, user; taken
// modulo 4), then a store input of store/testing/fuzz_files.h.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/catalogue_codes.h"
#include "records/catalogue_links.h"
#include "records/catalogue_records.h"
#include "store/chained.h"
#include "store/engine.h"
#include "store/store.h"
#include "store/testing/fuzz_files.h"

namespace {

constexpr int kMaxRecords = 64;
// References followed per record, and records whose references are followed
// at all: a mutated store may name thousands.
constexpr size_t kMaxRefs = 6;
constexpr int kRecordsFollowed = 8;

std::vector<store::RecordRef> FirstRefs(std::vector<store::RecordRef> refs) {
  if (refs.size() > kMaxRefs) refs.resize(kMaxRefs);
  return refs;
}

// Keeps the optimizer from dropping what is computed.
volatile size_t sink = 0;
void Use(const std::string& text) { sink = sink + text.size(); }

void TakeApart(store::StoreHandle h, int kind, const std::string& bytes, bool follow) {
  switch (kind) {
    case 0: {
      const records::TitleRecord title = records::DecodeTitleRecord(bytes);
      Use(records::DisplayTitle(title));
      // The word search reads the displayed title from the stored bytes.
      if (records::StoredDisplayTitle(bytes) != records::DisplayTitle(title)) std::abort();
      Use(records::MpaaText(title.MpaaCode));
      Use(records::CriticsText(title.CriticsCode));
      Use(std::string(records::CategoryShortName(title.CategoryCode)));
      Use(records::EncodeTitleRecord(title));
      if (!follow) break;
      std::vector<records::ArtistRecord> artists;
      records::ReadArtists(h, FirstRefs(records::ActorRefs(title)), artists);
      records::ReadArtists(h, FirstRefs(records::DirectorRefs(title)), artists);
      break;
    }
    case 1: {
      const records::ArtistRecord artist = records::DecodeArtistRecord(bytes);
      Use(records::ArtistDisplayName(artist));
      Use(records::ArtistNameKey(records::LastName(artist), records::FirstName(artist)));
      Use(records::EncodeArtistRecord(artist));
      sink = sink + records::ArtistTitleRefs(artist).size();
      if (!follow) break;
      std::vector<records::TitleRecord> titles;
      records::ArtistRecord few = artist;
      const size_t names = size_t(artist.LastNameLength) + artist.FirstNameLength;
      if (few.NameText.size() > names + 2 * kMaxRefs) few.NameText.resize(names + 2 * kMaxRefs);
      records::ReadArtistTitles(h, few, titles);
      for (const records::TitleRecord& title : titles) Use(records::DisplayTitle(title));
      break;
    }
    case 2: {
      const records::OscarRecord award = records::DecodeOscarRecord(bytes);
      Use(records::EncodeOscarRecord(award));
      records::OscarRecord again;
      records::FindOscarRecord(h, award.TitleKey, again);
      break;
    }
    default: {
      records::UserRecord user = records::DecodeUserRecord(bytes);
      Use(records::EncodeUserRecord(user));
      sink = sink + records::UserRecordLength(user) + (records::CarriesNothing(user) ? 1 : 0);
      store::RecordRef ref = 0;
      records::FindUserRecord(h, user.TitleKey, ref, user);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  store::testing::StartFuzzEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int kind = data[0] % 4;
  const std::string base = store::testing::FuzzDirectory() + "/r";
  if (!store::testing::WriteStoreInput(base, data + 1, size - 1)) return 0;
  store::StoreHandle h = nullptr;
  if (!store::OpenStore(h, base)) return 0;
  if (store::KeyCount(h) >= 1 && store::AllocateChainBuffer(h)) {
    static std::vector<char> buffer(store::kWholeRecordCapacity);
    store::RecordRef ref = 0;
    std::string key;
    for (int n = 0; n < kMaxRecords && store::NextEntry(h, 1, ref, key); ++n) {
      uint16_t length = 0;
      if (!store::ReadChainedRecordWhole(h, ref, buffer.data(), length)) continue;
      TakeApart(h, kind, std::string(buffer.data(), length), n < kRecordsFollowed);
    }
    store::ReleaseChainBuffer();
  }
  if (!store::CloseStore(h)) store::CloseEveryStore();
  if (!store::OpenStoreList().empty()) std::abort();  // a store left open leaks
  return 0;
}
