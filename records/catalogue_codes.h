// The code tables of a title's one-byte codes and the key builders of the
// title and artist indexes.  Texts are code page 437 (171 is the half star).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace records {

inline constexpr uint8_t kCategoryCount = 11;  // codes 0..10 are shown
inline constexpr char kHalfStar = static_cast<char>(171);

// Always 4 characters; "NA  " outside the table.
std::string MpaaText(uint8_t code);
// Always 5 characters; "NA   " outside the table.
std::string CriticsText(uint8_t code);

// Indexed by CategoryCode; entry 11 is never shown.
extern const std::array<std::string_view, 12> CategoryShortNames;
// The category menu's names, indexed by CategoryCode 0..10 (unpadded).
extern const std::array<std::string_view, kCategoryCount> CategoryLongNames;

// The short name of a category, or "" for a code above 10.
std::string_view CategoryShortName(uint8_t code);

// The packed title key of a typed text: only "0".."9" and codes 65..122 are
// kept, upper-cased, then packed six bits each into exactly `length` bytes.
std::string TypedTitleKey(std::string_view typed, uint8_t length = 12);

// The 4-byte artist name key: the first 4 characters of last + "0" + first
// whose codes are 48 or 65..122, upper-cased, packed five bits each.
std::string ArtistNameKey(std::string_view last_name, std::string_view first_name);

}  // namespace records
