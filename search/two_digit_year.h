// The two-digit year typed at a year prompt.
#pragma once

#include <cstdint>
#include <string_view>

namespace search {

// Reads the first 2 characters of text as an integer: leading blanks, an
// optional "+" or "-", then decimal digits or "$" and hexadecimal digits
// (either case), nothing else.  year := the value's low byte ("-1" gives 255),
// 0 when the text is no number.  For no number, writes "    Try Again " at
// the cursor and answers false.
bool ReadTwoDigitYear(std::string_view text, uint8_t& year);

// The same conversion without the message; false for no number.
bool ParseTwoDigitYear(std::string_view text, uint8_t& year);

}  // namespace search
