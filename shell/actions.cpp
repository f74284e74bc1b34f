#include "shell/actions.h"

#include "search/selection_dispatcher.h"
#include "views/title_browse.h"

namespace shell {

// The whole title index (2), asking for a title first, no header text and
// no artist column.
void FindTitle() { views::TitleBrowse(true, "", "", "\xFF", 2, false); }

// NOT BUILT YET: the cross-reference of artists.  Wire in the search's
// ArtistCrossReference with these arguments unchanged.
void ArtistCrossReference(store::StoreHandle, bool, bool, bool) {}

void RunSelectionDispatcher() { search::SelectionDispatcher(); }

}  // namespace shell
