// The five catalogue stores, open for the whole run: StartUp opens them,
// ShutDown closes them.  A search swaps TitleFile for the title data file with
// a result index attached and puts it back before its action ends.
#pragma once

#include "store/store.h"

namespace records {

extern store::StoreHandle ActorFile;     // "qorvactr"
extern store::StoreHandle DirectorFile;  // "qorvdir"
extern store::StoreHandle TitleFile;     // "roriroru"
extern store::StoreHandle OscarFile;     // "oscar"
extern store::StoreHandle UserFile;      // "user"

// No store open; called at program entry.
void ResetOpenStores();

}  // namespace records
