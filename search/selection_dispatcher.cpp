#include "search/selection_dispatcher.h"

#include "screen/screen.h"
#include "search/advanced_selection.h"
#include "search/marker_utilities.h"
#include "search/result_index.h"
#include "search/selections.h"
#include "search/word_search.h"

namespace search {

void SelectionDispatcher() {
  screen::Window(1, 1, 80, 25);
  screen::ClrScr();
  // Each selection answers true exactly when it has filled and attached a
  // result index; one that answers false has left no "temp" behind.
  bool result_to_show = false;
  switch (SelectionMode) {
    case mode::kWordSearch:
      result_to_show = WordSearch();
      break;
    case mode::kMpaaRating:
      result_to_show = SelectByMpaaRating();
      break;
    case mode::kCriticsRating:
      result_to_show = SelectByCriticsRating();
      break;
    case mode::kMarkerUtilities:
      result_to_show = MarkerUtilities();
      break;
    case mode::kCategory:
      result_to_show = SelectByCategory();
      break;
    case mode::kAwardWinners:
      result_to_show = SelectAwardWinners();
      break;
    case mode::kAdvancedSelection:
      result_to_show = AdvancedSelection();
      break;
    default:  // no selection has this number
      break;
  }
  if (result_to_show) ShowSelectionResult();
}

}  // namespace search
