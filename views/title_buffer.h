// The title record shared by the views and the searches, and the reference
// of the highlighted title row.  ResetViewGlobals() gives them their starting
// values at program entry.
#pragma once

#include "records/catalogue_records.h"
#include "store/store.h"

namespace views {

// The title read last for a list row, the detail page or a search.
extern records::TitleRecord TitleBuffer;
// The RecordRef of the title row painted highlighted last.
extern store::RecordRef HighlightedTitleRef;

void ResetViewGlobals();

}  // namespace views
