// Showing a selection's result: kept apart from the rest of the result index
// because it is the one piece that calls up into the title views.
#include <cstdint>
#include <string>

#include "records/open_stores.h"
#include "search/result_index.h"
#include "store/store.h"
#include "views/title_browse.h"

namespace search {

void ShowSelectionResult() {
  const int32_t found = store::EntryCount(records::TitleFile, kSelectionIndex);
  const std::string header = "  Number Found = " + std::to_string(found);
  // An empty result is the title browse's own "No Matches Found" box.
  views::TitleBrowse(/*ask_title=*/false, header, "", "\xFF", kSelectionIndex,
                     /*artist_column=*/false);
  DropResultIndex();
}

}  // namespace search
