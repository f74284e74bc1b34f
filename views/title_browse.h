// The one title list view: "Find Title" over the title index, and every
// search result over an index of the attached result index.
#pragma once

#include <cstdint>
#include <string_view>

namespace views {

// Runs browse passes until one ends without F2.  ask_title: ask "TITLE? "
// before each pass and bind F2 to a new pass ("Find Title" only).
// header_text goes to the list header (its first 31 characters are shown);
// low_key and high_key bound the entries of index key_number of
// records::TitleFile; artist_column adds "Artist(s):" to the header.
// "Find Title" calls it with (true, "", "", "\xFF", 2, false).
void TitleBrowse(bool ask_title, std::string_view header_text, std::string_view low_key,
                 std::string_view high_key, uint16_t key_number, bool artist_column);

}  // namespace views
