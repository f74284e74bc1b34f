// Test helper of the searches: a small catalogue whose answers are known,
// compiled into a fresh working directory, with the engine started and the
// five stores open as the program has them between actions.
//
// Titles get their RecordRefs in title order:
//   ref title                                                   year mpaa critics  category
//   1   ANOTHER THEATRE                                         45   PG   ****(8)  DRAMA
//   2   BRIDGE AT DAWN                                          20   R    DUD(0)   WESTERN
//   3   CITY OF GLASS                                           45   G    **1/2(5) COMEDY
//   4   DARK WATER                                              60   NR   ***(6)   HORROR
//   5   EVENING FALLS OVER THE QUIET HARBOUR TOWN OF SAINT IVES 45   X    ***(6)   DRAMA
//   6   FATHER OF THE BRIDE                                     50   G    ***(6)   COMEDY
// Actors (refs in name order): 1 Brill, Tom (1 3 6); 2 Castel, Jo (2 3 6);
// 3 McKee, Lon (1 4); 4 Ng, Li (3 4); 5 Tal'Orin, Mira (2); 6 Vorn, Ada
// (1 2 4).  Directors: 1 Kael, Rhea (1 2 4); 2 Moss, Ivo (3 4 5 6).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "records/catalogue_links.h"
#include "records/catalogue_records.h"
#include "records/open_stores.h"
#include "screen/screen.h"
#include "search/selection_dispatcher.h"
#include "store/chained.h"
#include "store/fault_injection.h"
#include "store/store.h"
#include "tests/testing/compiled_catalogue.h"

namespace search::testing {

inline constexpr const char* kSearchTitlesCsv =
    "id,title,year,mpaa,critics,category,runtime,directors,actors\n"
    "101,ANOTHER THEATRE,1945,PG,****,DRAMA,90,\"Kael, Rhea\",\"Vorn, Ada;Brill, Tom;McKee, Lon\"\n"
    "102,BRIDGE AT DAWN,1920,R,DUD,WESTERN,80,\"Kael, Rhea\",\"Vorn, Ada;Castel, Jo;Tal'Orin, Mira\"\n"
    "103,CITY OF GLASS,1945,G,**\xC2\xBD,COMEDY,95,\"Moss, Ivo\",\"Brill, Tom;Castel, Jo;Ng, Li\"\n"
    "104,DARK WATER,1960,NR,***,HORROR,88,\"Moss, Ivo;Kael, Rhea\",\"Vorn, Ada;McKee, Lon;Ng, Li\"\n"
    "105,EVENING FALLS OVER THE QUIET HARBOUR TOWN OF SAINT IVES,1945,X,***,DRAMA,101,"
    "\"Moss, Ivo\",\"Ng, Li\"\n"
    "106,FATHER OF THE BRIDE,1950,G,***,COMEDY,93,\"Moss, Ivo\",\"Brill, Tom;Castel, Jo\"\n";

inline constexpr int kSearchTitleCount = 6;

namespace actor {
inline constexpr store::RecordRef kBrill = 1, kCastel = 2, kMcKee = 3, kNg = 4, kTalOrin = 5,
                                  kVorn = 6;
}
namespace director {
inline constexpr store::RecordRef kKael = 1, kMoss = 2;
}

// Compiles titles_csv (the catalogue above by default) and opens the stores;
// closes everything afterwards.
class SearchCatalogueTest : public ::testing::Test {
 protected:
  explicit SearchCatalogueTest(const std::string& titles_csv = kSearchTitlesCsv)
      : catalogue_(titles_csv, "") {}

  void SetUp() override {
    ASSERT_TRUE(catalogue_.Ready()) << catalogue_.Problem();
    screen::ResetScreen();
    search::ResetSearchGlobals();
    records::ResetOpenStores();
    store::StartStoreEngine(false, 15000, 0);
    ASSERT_TRUE(store::Status().success);
    // The user store as the program creates it: 128-byte slots, the title
    // key with its length byte, no duplicates.
    const store::KeySpec user_key{3, false};
    ASSERT_TRUE(store::CreateStore("user", 128, 1, &user_key));
    ASSERT_TRUE(store::OpenStore(records::ActorFile, "qorvactr"));
    ASSERT_TRUE(store::OpenStore(records::DirectorFile, "qorvdir"));
    ASSERT_TRUE(store::OpenStore(records::TitleFile, "roriroru"));
    ASSERT_TRUE(store::OpenStore(records::OscarFile, "oscar"));
    ASSERT_TRUE(store::OpenStore(records::UserFile, "user"));
    ASSERT_TRUE(store::AllocateChainBuffer(records::TitleFile));
  }

  void TearDown() override {
    store::testing::SetFaultHook(nullptr);
    store::ReleaseChainBuffer();
    store::CloseEveryStore();
    store::StopStoreEngine();
    records::ResetOpenStores();
  }

  // The title at ref of the title store as the program has it now.
  static records::TitleRecord Title(store::RecordRef ref) {
    records::TitleRecord title;
    EXPECT_TRUE(records::ReadTitleRecord(records::TitleFile, ref, title)) << ref;
    return title;
  }

  bool TempExists() const { return catalogue_.Exists("temp.DAT") || catalogue_.Exists("temp.IX"); }

  tests::testing::CompiledCatalogue catalogue_;
};

}  // namespace search::testing
