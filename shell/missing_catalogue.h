// What to tell a user whose catalogue is not where the program looked.
#pragma once

#include <filesystem>
#include <string>

namespace shell {

// One line for standard error (ending in a line end) when a file of the four
// catalogue stores is missing from dir: it names dir and the first missing
// file, and how a catalogue gets there.  Empty when every file is there.
std::string MissingCatalogueNote(const std::filesystem::path& dir);

}  // namespace shell
