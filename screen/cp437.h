#pragma once
// Code page 437 and its Unicode forms.  Cells hold code page 437 bytes; a
// terminal shows them as Unicode, and typed UTF-8 text maps back where code
// page 437 has the character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The glyph a PC text screen shows for the byte (0 shows as a blank, 1..31
// and 127 as their pictures: smiley, card suits, arrows, ...).
char32_t Cp437ToUnicode(uint8_t ch);

// The byte whose glyph is code_point, if any.  ASCII maps to itself.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

void AppendUtf8(std::string& out, char32_t code_point);

// Code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 text as code page 437 bytes; characters without a code page 437 form
// (and malformed bytes) become '?'.
std::string Utf8ToCp437(std::string_view utf8);

// Decodes one UTF-8 character from the start of text.  length = bytes used
// (0 when text is a proper prefix of a character), code_point = U+FFFD for a
// malformed sequence (length 1).
struct Utf8Char {
  size_t length;
  char32_t code_point;
};
Utf8Char DecodeUtf8(std::string_view text);

}  // namespace screen
