// The main menu and what each of its lines does.
#pragma once

#include "dialogue/pick_menu.h"

namespace shell {

// The twelve main-menu items, each 27 characters.
const dialogue::MenuItemTable& MainMenuItems();

// Shows the main menu with the banner, MainSelection highlighted, and stores
// the answer (1..12, or 27 for Esc and the idle limit) in MainSelection.
void ShowMainMenu();

// Runs the action of MainSelection and shows the main menu again.  False only
// when the user confirmed leaving the program.
bool MainDispatch();

}  // namespace shell
