// The films of an artist, or of two artists together: "Actor Cross
// Reference", "Director Cross Reference", "Two Actors in a Film" and
// "Actor & Director".
#pragma once

#include "store/store.h"

namespace search {

// The user picks the artist (and the second one when second_artist; a
// director when second_is_director) and a sort order, sees the titles, and
// picks the next sort order until Esc.  Leaves no "temp" behind and the
// title store as it was; always ends with the cursor shown.
void ArtistCrossReference(store::StoreHandle artist_store, bool artist_is_actor, bool second_artist,
                          bool second_is_director);

}  // namespace search
