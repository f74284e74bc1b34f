// Putting a newly written catalogue in place of the old one whole or not at
// all: the stores refer into each other by record number, so a directory
// holding some new stores and some old ones would show wrong titles, artists
// and awards.
//
// The new files wait in a work directory on the same file system.  First they
// are flushed to the device; then every old catalogue file of the output (and
// a stale diary) is moved aside into the work directory; then the new files
// are moved in.  A failing move puts back what was moved so far, so the output
// holds the old catalogue again; only when even that fails are the old files
// left in the work directory, which the problem then names.  Other files of
// the output (the user store, list files) are never touched.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace tools {

// files: the new files in work_dir, all moved to output; aside: further names
// of the output moved away (and dropped) when present.  On success work_dir
// is removed, and also on a failure that left the output as it was.
bool SwapInCatalogFiles(const std::filesystem::path& work_dir, const std::filesystem::path& output,
                        const std::vector<std::string>& files, const std::vector<std::string>& aside,
                        std::string& problem);

// Test seam: the rename used for every move (std::filesystem::rename when
// empty).
using RenameFunction = std::function<void(const std::filesystem::path& from,
                                          const std::filesystem::path& to, std::error_code& ec)>;
void SetRenameForTesting(RenameFunction rename);

}  // namespace tools
