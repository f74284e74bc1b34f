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
#include "views/title_browse.h"

// The title browse stands in here as a recorder of its calls, so that what a
// result is shown with can be checked without the list screens.
namespace views {
struct BrowseCall {
  bool ask_title;
  std::string header;
  std::string low_key, high_key;
  uint16_t key_number;
  bool artist_column;
  int32_t entries;  // of that index when the browse was called
};
std::vector<BrowseCall> browse_calls;

void TitleBrowse(bool ask_title, std::string_view header_text, std::string_view low_key,
                 std::string_view high_key, uint16_t key_number, bool artist_column) {
  browse_calls.push_back({ask_title, std::string(header_text), std::string(low_key),
                          std::string(high_key), key_number, artist_column,
                          store::EntryCount(records::TitleFile, key_number)});
}
}  // namespace views

namespace search {
namespace {

using records::TitleFile;
using screen::testing::ScreenLine;

class SelectionDispatcherTest : public testing::SearchCatalogueTest {
 protected:
  void SetUp() override {
    SearchCatalogueTest::SetUp();
    views::browse_calls.clear();
  }
};

TEST_F(SelectionDispatcherTest, ModesWithoutASelectionOnlyClearTheScreen) {
  for (uint8_t selection_mode : {0, 1, 8, 27, 255}) {
    SCOPED_TRACE(int(selection_mode));
    screen::Window(22, 10, 60, 12);
    screen::DirectWrite("left over", 3, 3);
    SelectionMode = selection_mode;
    SelectionDispatcher();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen::ScreenRow(row), ScreenLine({})) << row;
    EXPECT_EQ(screen::WindowLeft(), 1);
    EXPECT_EQ(screen::WindowBottom(), 25);
    EXPECT_TRUE(views::browse_calls.empty());
    EXPECT_FALSE(TempExists());
    EXPECT_EQ(store::EntryCount(TitleFile, 2), testing::kSearchTitleCount);
  }
}

TEST_F(SelectionDispatcherTest, ASelectionResultIsShownFromIndexThreeAndThenDropped) {
  for (const std::vector<store::RecordRef>& found :
       {std::vector<store::RecordRef>{4, 1, 6}, std::vector<store::RecordRef>{}}) {
    views::browse_calls.clear();
    CreateResultIndex();
    for (store::RecordRef ref : found) ASSERT_TRUE(store::InsertEntry(ResultFile, 3, ref, ""));
    AttachResultIndex();
    ShowSelectionResult();

    // An empty result is shown too: the browse says "No Matches Found".
    ASSERT_EQ(views::browse_calls.size(), 1u);
    const views::BrowseCall& call = views::browse_calls[0];
    EXPECT_FALSE(call.ask_title);
    EXPECT_EQ(call.header, "  Number Found = " + std::to_string(found.size()));
    EXPECT_EQ(call.low_key, "");
    EXPECT_EQ(call.high_key, "\xFF");
    EXPECT_EQ(call.key_number, 3);
    EXPECT_FALSE(call.artist_column);
    EXPECT_EQ(call.entries, static_cast<int32_t>(found.size()));

    EXPECT_FALSE(TempExists());
    EXPECT_EQ(store::EntryCount(TitleFile, 2), testing::kSearchTitleCount);
  }
}

}  // namespace
}  // namespace search
