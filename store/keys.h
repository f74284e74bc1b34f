// Key building: texts and numbers turned into keys whose byte order is the
// wanted order.  Pure functions.
//
// Packings put N-bit codes of the text's characters most significant bit first
// into exactly `length` bytes; characters outside the coding get code 0.
//   digits 4 bits, letters 5 bits (case folded), printable 6 bits (lower case
//   folded), alphanumeric 6 bits (case kept).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

std::string PackDigits(std::string_view text, uint8_t length);
std::string PackLetters(std::string_view text, uint8_t length);
std::string PackPrintable(std::string_view text, uint8_t length);
std::string PackAlphanumeric(std::string_view text, uint8_t length);

std::string UnpackDigits(std::string_view key);
std::string UnpackLetters(std::string_view key);
std::string UnpackPrintable(std::string_view key);
std::string UnpackAlphanumeric(std::string_view key);

// Complement of every character, then bytes of 255 up to `length`.
std::string DescendingKey(std::string_view text, uint8_t length);

// 256 x first character + second character.
uint16_t TwoCharNumber(std::string_view text);

}  // namespace store
