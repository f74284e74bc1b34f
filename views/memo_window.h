// The memo window of a title: edited from the title browse (F10), shown
// read-only on the detail page.  The window spans columns 51 to 79 down to
// row 24; the editor works on the MemoText field (725 bytes) in place.
#pragma once

#include "records/catalogue_records.h"

namespace views {

inline constexpr int kMemoLeft = 51;
inline constexpr int kMemoRight = 79;
inline constexpr int kMemoBottom = 24;
inline constexpr int kMemoEditTop = 2;

// Edits the memo of the title (its user record, or a new one when it has
// none) from row 2, then stores the record however the user left the editor.
// "Could Not Initialize Memo Field" and the end of the program when the
// editor cannot be made.
void EditMemo(const records::TitleRecord& title);

// Shows the memo read-only from row top until the user leaves it; nothing is
// written back.  "Could Not Initialize Memo Field " with the editor's error
// code and the end of the program when the editor cannot be made.
void ViewMemo(const records::UserRecord& user, int top);

}  // namespace views
