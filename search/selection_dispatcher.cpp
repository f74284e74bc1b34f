#include "search/selection_dispatcher.h"

#include "screen/screen.h"
#include "search/result_index.h"

namespace search {

void SelectionDispatcher() {
  screen::Window(1, 1, 80, 25);
  screen::ClrScr();
  // Each selection answers true exactly when it has filled and attached a
  // result index; one that answers false has left no "temp" behind.
  bool result_to_show = false;
  switch (SelectionMode) {
    case mode::kWordSearch:
      break;
    case mode::kMpaaRating:
      break;
    case mode::kCriticsRating:
      break;
    case mode::kMarkerUtilities:
      break;
    case mode::kCategory:
      break;
    case mode::kAwardWinners:
      break;
    case mode::kAdvancedSelection:
      break;
    default:  // no selection has this number
      break;
  }
  if (result_to_show) ShowSelectionResult();
}

}  // namespace search
