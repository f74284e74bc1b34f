// The list files of the marker utilities: plain text in the current
// directory, one title a line, each line ended by CR LF, no header.
//
// A list file is written beside its place (its name + ".new") and renamed
// over the old one only when every line was written and flushed, so that the
// file under its own name is always whole: the new list, or the old file
// untouched, or none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/catalogue_records.h"
#include "store/file_io.h"

namespace search {

// DisplayTitle, a blank, an apostrophe and Year right-aligned in 2 columns,
// the whole cut to 60 characters (a long title loses its year).
std::string ListLine(const records::TitleRecord& title);

class ListFileWriter {
 public:
  // name: one of the fixed list file names ("Marker1.lst" ...).
  explicit ListFileWriter(std::string name);
  // Removes the file beside when the list was not put in place.
  ~ListFileWriter();
  ListFileWriter(const ListFileWriter&) = delete;
  ListFileWriter& operator=(const ListFileWriter&) = delete;

  // Creates the file beside (emptied when it exists).  False when it cannot
  // be made; the writer has then failed.
  bool Create();
  // Writes the line and CR LF.  False when the writer has failed, now or
  // before: once a write failed no further line is written.
  bool WriteLine(std::string_view line);
  // The list cannot be whole (a title that could not be read for it).
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }
  // Flushes and closes the file beside and renames it into place.  False,
  // with the file beside removed and the file of this name untouched, when
  // the writer failed or a step of this fails.
  bool Finish();

  const std::string& Name() const { return name_; }
  std::string BesideName() const { return name_ + ".new"; }

 private:
  void Discard();

  std::string name_;
  store::StoreFile file_;
  int64_t written_ = 0;
  bool created_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

// Tells the user on the screen that a list file was not written, then waits
// for a key (which it takes) or the idle limit.  marks_kept: the reset was
// given up, so the box also says that no mark was reset.
void ReportListFileFailure(std::string_view name, bool marks_kept);

}  // namespace search
