// Where an installed qorv keeps its files.
//
// The program works on the store files of its current directory.  An installed
// copy (<prefix>/bin/qorv beside <prefix>/share/qorv) instead runs in a
// per-user data directory that it fills with the installed catalogue on first
// use; the user store it creates there then persists between runs.  Only the
// environment's data home and the executable's own location make the paths.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace shell {

// $XDG_DATA_HOME/qorv when xdg_data_home is an absolute path, else
// <home>/.local/share/qorv when home is absolute; empty otherwise.
// Either argument may be null.
std::filesystem::path UserDataDirectory(const char* xdg_data_home, const char* home);

// <prefix>/share/qorv for an executable at <prefix>/bin/<name> when that folder
// holds the title store; empty otherwise (a build tree, a copied binary).
std::filesystem::path InstalledCatalogue(const std::filesystem::path& executable);

// Makes data_dir (missing parents too, mode 0700) and copies into it each
// catalogue file (*.DAT, *.IX, *.bld; never user.*) that it lacks.  A file
// already there is never replaced or followed, and a copy appears under its
// name only when complete.  False with a one-line reason on failure.
bool PrepareDataDirectory(const std::filesystem::path& data_dir,
                          const std::filesystem::path& catalogue, std::string& error);

// Run before PrepareDataDirectory: replaces the copy of the catalogue in
// data_dir by the installed one, whole, when the installed one is newer (a
// file of it modified after the oldest file of the copy, which is the time
// the copy was made: the program never writes an index or summary file of the
// catalogue) or when the copy lacks some of its files (stores of two
// catalogues would refer into each other wrongly).  The new files are copied
// completely into a work folder of data_dir first; the old ones (with any
// catalogue diary) are then moved aside and the new ones moved in, everything
// put back on a failure.  The user store and other files are not touched.
enum class CatalogueRefresh {
  kUpToDate,   // nothing to do (also: no copy yet)
  kRefreshed,  // the copy is the installed catalogue now
  kKeptOld,    // the refresh failed; the old copy is in place (reason in error)
  kBroken,     // the refresh failed and the old copy could not all be put back
};
CatalogueRefresh RefreshCatalogueCopy(const std::filesystem::path& data_dir,
                                      const std::filesystem::path& catalogue, std::string& error);

// Test seam: the rename used by the refresh (std::filesystem::rename when
// empty).
using RenameForTesting = std::function<void(const std::filesystem::path& from,
                                            const std::filesystem::path& to, std::error_code& ec)>;
void SetRefreshRenameForTesting(RenameForTesting rename);

}  // namespace shell
