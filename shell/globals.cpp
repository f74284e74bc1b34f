#include "shell/globals.h"

namespace shell {

store::StoreHandle ActorFile = nullptr;
store::StoreHandle DirectorFile = nullptr;
store::StoreHandle TitleFile = nullptr;
store::StoreHandle OscarFile = nullptr;
store::StoreHandle UserFile = nullptr;

uint32_t IdleLimit = 0;
uint8_t MainSelection = 1;
uint8_t SelectionMode = 0;
std::string DoubleLine;

void ResetShellGlobals() {
  ActorFile = nullptr;
  DirectorFile = nullptr;
  TitleFile = nullptr;
  OscarFile = nullptr;
  UserFile = nullptr;
  IdleLimit = 0;  // set by the program entry before StartUp
  MainSelection = 1;
  SelectionMode = 0;
  DoubleLine.clear();
}

}  // namespace shell
