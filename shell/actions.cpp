#include "shell/actions.h"

#include "search/artist_cross_reference.h"
#include "search/selection_dispatcher.h"
#include "views/title_browse.h"

namespace shell {

// The whole title index (2), asking for a title first, no header text and
// no artist column.
void FindTitle() { views::TitleBrowse(true, "", "", "\xFF", 2, false); }

void ArtistCrossReference(store::StoreHandle artist_store, bool artist_is_actor, bool second_artist,
                          bool second_is_director) {
  search::ArtistCrossReference(artist_store, artist_is_actor, second_artist, second_is_director);
}

void RunSelectionDispatcher() { search::SelectionDispatcher(); }

}  // namespace shell
