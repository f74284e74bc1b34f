// "Marker Utilities": lists every title that carries one kind of mark (or a
// memo) in the title browse, or clears that mark from every title; either can
// write the titles concerned to a list file (list_file.h), in the order of
// the summary file.
#pragma once

#include <cstdint>
#include <string>

#include "records/catalogue_records.h"

namespace search {

// Asks the line of the marker menu and "Send List to File(Y/N)? ", then
// lists (lines 1..5: true, with a result index filled and attached) or
// resets (lines 6..9: false).  Esc at either question: false, nothing done.
bool MarkerUtilities();

// The list file of a marker menu line (1..9).
std::string MarkerListFileName(uint8_t line);
// Whether the record carries what the line (1..9) lists or resets.
bool CarriesMarkOfLine(const records::UserRecord& user, uint8_t line);

}  // namespace search
