// The state of one run of the artist cross-reference, shared by the artist
// list, the collecting of titles and the run itself.
#pragma once

#include <cstdint>
#include <string>

#include "store/store.h"

namespace search {

// state: a sort line 1..5 while the run goes on, 27 once it is cancelled or
// finished.
inline constexpr uint8_t kRunOver = 27;

struct ArtistRun {
  store::StoreHandle artist_store = nullptr;  // the store browsed and read now
  bool actor = true;                          // the first artist is an actor
  bool two_artists = false;
  bool second_is_director = false;
  bool second = false;  // the second artist is being asked for or collected
  uint8_t state = 0;
  store::RecordRef first_artist = 0;
  store::RecordRef second_artist = 0;  // the first again for a single artist
  std::string saved_last_name;         // the first artist's, for a pair's header
  std::string header;
};

}  // namespace search
