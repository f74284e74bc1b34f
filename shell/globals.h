// Program-wide state of the application shell.  Every variable here lives for
// the whole run and is given its starting value by ResetShellGlobals(), which
// the program entry calls first, so that a run never sees state left by an
// earlier one (tests run the program many times in one process).
#pragma once

#include <cstdint>
#include <string>

#include "store/store.h"

namespace shell {

// The five catalogue stores, open from StartUp to ShutDown.
extern store::StoreHandle ActorFile;     // "qorvactr"
extern store::StoreHandle DirectorFile;  // "qorvdir"
extern store::StoreHandle TitleFile;     // "roriroru"
extern store::StoreHandle OscarFile;     // "oscar"
extern store::StoreHandle UserFile;      // "user"

// Keyboard polls after which WaitKeyOrIdle gives up.
inline constexpr uint32_t kIdleLimit = 100'000'000;
extern uint32_t IdleLimit;

// The main-menu line chosen last: 1..12, or 27 for Esc.
extern uint8_t MainSelection;
// Which selection the selection dispatcher runs; written only by MainDispatch.
extern uint8_t SelectionMode;
// 80 double horizontal lines (code 205), built at the end of StartUp.
extern std::string DoubleLine;

void ResetShellGlobals();

}  // namespace shell
