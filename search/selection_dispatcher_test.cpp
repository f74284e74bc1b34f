#include "search/selection_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/open_stores.h"
#include "screen/screen.h"
#include "screen/testing/screen_lines.h"
#include "search/result_index.h"
#include "search/testing/search_catalogue.h"
#include "store/store.h"

namespace search {
namespace {

using records::TitleFile;
using screen::testing::ScreenLine;

class SelectionDispatcherTest : public testing::SearchCatalogueTest {
 protected:
};

TEST_F(SelectionDispatcherTest, ModesWithoutASelectionOnlyClearTheScreen) {
  for (uint8_t selection_mode : {0, 8, 27, 255}) {
    SCOPED_TRACE(int(selection_mode));
    screen::Window(22, 10, 60, 12);
    screen::DirectWrite("left over", 3, 3);
    SelectionMode = selection_mode;
    SelectionDispatcher();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen::ScreenRow(row), ScreenLine({})) << row;
    EXPECT_EQ(screen::WindowLeft(), 1);
    EXPECT_EQ(screen::WindowBottom(), 25);
    EXPECT_FALSE(TempExists());
    EXPECT_EQ(store::EntryCount(TitleFile, 2), testing::kSearchTitleCount);
  }
}

TEST_F(SelectionDispatcherTest, ASelectionResultIsShownFromIndexThreeAndThenDropped) {
  struct Case {
    std::vector<store::RecordRef> found;
    std::vector<std::string> titles;  // in RecordRef order
  };
  const Case cases[] = {
      {{4, 1, 6}, {"ANOTHER THEATRE", "DARK WATER", "FATHER OF THE BRIDE"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found.size());
    screen::ScriptedFrontEnd keys{"Esc"};
    CreateResultIndex();
    for (store::RecordRef ref : c.found) ASSERT_TRUE(store::InsertEntry(ResultFile, 3, ref, ""));
    AttachResultIndex();
    ShowSelectionResult();
    EXPECT_EQ(testing::TakeKeysLeft(), c.found.empty());

    // An empty result is shown too: the title browse says "No Matches Found".
    const testing::ShownList shown =
        testing::LastListShown(keys, "  Number Found = " + std::to_string(c.found.size()));
    EXPECT_TRUE(shown.found);
    EXPECT_EQ(shown.titles, c.titles);
    EXPECT_EQ(testing::AnyFrameHolds(keys, "No Matches Found"), c.found.empty());
    EXPECT_FALSE(TempExists());
    EXPECT_EQ(store::EntryCount(TitleFile, 2), testing::kSearchTitleCount);
  }
}

}  // namespace
}  // namespace search
