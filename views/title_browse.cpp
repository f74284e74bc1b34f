// The title browse: passes until one ends without F2 (one pass is
// title_pass.cpp).
#include "views/title_browse.h"

#include "views/title_browse_state.h"

namespace views {

void TitleBrowse(bool ask_title, std::string_view header_text, std::string_view low_key,
                 std::string_view high_key, uint16_t key_number, bool artist_column) {
  while (RunTitleBrowsePass(ask_title, header_text, low_key, high_key, key_number, artist_column)) {
  }
}

}  // namespace views
