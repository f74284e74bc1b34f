// Where an installed qorv keeps its files.
//
// The program works on the store files of its current directory.  An installed
// copy (<prefix>/bin/qorv beside <prefix>/share/qorv) instead runs in a
// per-user data directory that it fills with the installed catalogue on first
// use; the user store it creates there then persists between runs.  Only the
// environment's data home and the executable's own location make the paths.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace shell
