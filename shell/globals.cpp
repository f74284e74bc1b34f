#include "shell/globals.h"

#include "dialogue/globals.h"
#include "records/open_stores.h"
#include "search/selection_dispatcher.h"

namespace shell {

uint8_t MainSelection = 1;

void ResetShellGlobals() {
  records::ResetOpenStores();
  dialogue::ResetDialogueGlobals();
  search::ResetSearchGlobals();
  MainSelection = 1;
}

}  // namespace shell
