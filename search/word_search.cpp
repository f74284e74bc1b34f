#include "search/word_search.h"

#include <string>

#include "dialogue/helpers.h"
#include "dialogue/line_input.h"
#include "records/catalogue_links.h"
#include "records/open_stores.h"
#include "screen/screen.h"
#include "search/result_index.h"
#include "search/search_progress.h"
#include "store/store.h"
#include "views/title_buffer.h"

namespace search {
namespace {

// Asks until the word is empty or has at least three characters.  Only Enter
// on a short word earns the message; Esc on one asks again without it, and
// Esc after three or more characters keeps what was typed.  The next prompt
// follows on at the cursor, wrapping inside the window.
std::string AskForWord() {
  screen::Window(22, 10, 60, 12);
  dialogue::ShowCursor();
  screen::GotoXY(1, 1);
  std::string word;
  do {
    screen::Write("Word to Search: ");
    const bool entered = dialogue::LineInput(word, kWordInputLimit);
    if (entered && word.size() < kShortestWord) {
      screen::GotoXY(1, 1);
      screen::Write("Word Must be at Least 3 Characters - ");
    }
  } while (!word.empty() && word.size() < kShortestWord);
  screen::Window(1, 1, 80, 25);
  screen::ClrScr();
  return word;
}

}  // namespace

bool TitleHoldsWord(const records::TitleRecord& title, std::string_view upper_word) {
  const std::string searched =
      dialogue::UpperCase(records::DisplayTitle(title)).substr(0, kSearchedTitleLength);
  return searched.find(upper_word) != std::string::npos;
}

bool WordSearch() {
  std::string word = AskForWord();
  if (word.empty()) return false;

  StartSearchProgress();
  for (char& ch : word) ch = static_cast<char>(screen::UpCase(static_cast<uint8_t>(ch)));
  CreateResultIndex();
  store::ResetCursor(records::TitleFile, 2);
  store::RecordRef title_ref = 0;
  std::string title_key;
  while (store::NextEntry(records::TitleFile, 2, title_ref, title_key)) {
    StepSearchProgress();
    // A title that cannot be read is not searched: the buffer would still
    // hold the title before it.
    if (!records::ReadTitleRecord(records::TitleFile, title_ref, views::TitleBuffer)) continue;
    if (!TitleHoldsWord(views::TitleBuffer, word)) continue;
    store::InsertEntry(ResultFile, kSelectionIndex, title_ref, "");
    CountFound();
  }
  AttachResultIndex();
  return true;
}

}  // namespace search
