#include "shell/globals.h"

#include "dialogue/globals.h"
#include "records/open_stores.h"

namespace shell {

uint8_t MainSelection = 1;
uint8_t SelectionMode = 0;

void ResetShellGlobals() {
  records::ResetOpenStores();
  dialogue::ResetDialogueGlobals();
  MainSelection = 1;
  SelectionMode = 0;
}

}  // namespace shell
