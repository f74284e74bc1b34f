#include "shell/actions.h"

namespace shell {

// NOT BUILT YET: the title browse.  Wire in TitleBrowse(ask for a title first,
// no header, lowest key empty, highest key "\xFF", index 2, no artist column).
void FindTitle() {}

// NOT BUILT YET: the cross-reference of artists.  Wire in the search's
// ArtistCrossReference with these arguments unchanged.
void ArtistCrossReference(store::StoreHandle, bool, bool, bool) {}

// NOT BUILT YET: the selection dispatcher, which reads SelectionMode.
void RunSelectionDispatcher() {}

}  // namespace shell
