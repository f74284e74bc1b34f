#include "records/open_stores.h"

namespace records {

store::StoreHandle ActorFile = nullptr;
store::StoreHandle DirectorFile = nullptr;
store::StoreHandle TitleFile = nullptr;
store::StoreHandle OscarFile = nullptr;
store::StoreHandle UserFile = nullptr;

void ResetOpenStores() {
  ActorFile = nullptr;
  DirectorFile = nullptr;
  TitleFile = nullptr;
  OscarFile = nullptr;
  UserFile = nullptr;
}

}  // namespace records
