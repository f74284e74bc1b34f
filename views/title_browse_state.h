// State of the title browse that outlives one browser call.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/store.h"

namespace views {

// The entry the title browse starts at and, after a return command, the
// highlighted one (the browser's BrowseRef).  Reset by ResetViewGlobals.
extern store::RecordRef BrowseTitleRef;

// One pass of TitleBrowse (its arguments): the question when asked for, then
// browse and act until Esc, F2 or an empty range.  True when F2 asked for
// another pass.
bool RunTitleBrowsePass(bool ask_title, std::string_view header_text, std::string_view low_key,
                        std::string_view high_key, uint16_t key_number, bool artist_column);

}  // namespace views
