// Program-wide state of the application shell.  Every variable here lives for
// the whole run and is given its starting value by ResetShellGlobals(), which
// the program entry calls first, so that a run never sees state left by an
// earlier one (tests run the program many times in one process).  It also
// resets the globals of the records, dialogue and search libraries.
#pragma once

#include <cstdint>

namespace shell {

// The main-menu line chosen last: 1..12, or 27 for Esc.
extern uint8_t MainSelection;

void ResetShellGlobals();

}  // namespace shell
