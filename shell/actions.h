// The actions the main menu starts.  Each one is a single call into the views
// and searches; the main menu comes back when it returns.
#pragma once

#include "store/store.h"

namespace shell {

// "Find Title": the title browse over the whole title index, asking for the
// beginning of a title first.
void FindTitle();

// The artist cross-references: the films of one artist of artist_store, or of
// two artists together (the second a director when second_is_director).
void ArtistCrossReference(store::StoreHandle artist_store, bool artist_is_actor,
                          bool second_artist, bool second_is_director);

// The selections by SelectionMode: word search, ratings, category, awards,
// advanced selection, marker utilities.
void RunSelectionDispatcher();

}  // namespace shell
