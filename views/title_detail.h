// The detail page of the highlighted title: title, ratings, category, running
// time, year, directors and actors on a framed page, the award text in a box
// at the top right, the memo read-only below it.  Installed as the browser's
// ConfirmSelection hook; it never ends the browse and leaves the screen as
// it found it.
//
// The page is as tall as its name lines need (lines + 7 rows).  A page that
// would be taller than the screen (more than 17 names in a column, which only
// a damaged or foreign store holds) is cut to the screen: it shows the first
// 17 names of each column, and "<Press Esc To Exit>" and the frame's bottom
// stay on rows 24 and 25.
#pragma once

#include <cstdint>

#include "store/store.h"

namespace views {

// ConfirmSelection hook: shows HighlightedTitleRef; leave is set to false.
void TitleDetail(uint8_t code, store::StoreHandle store, bool& leave);

}  // namespace views
