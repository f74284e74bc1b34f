#include "shell/command_line.h"

#include <string_view>

#ifndef QORV_VERSION
#define QORV_VERSION "unknown"
#endif

namespace shell {

CommandLineAction ParseCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return CommandLineAction::kRun;
  if (argc > 2) return CommandLineAction::kUsageError;
  const std::string_view arg = argv[1];
  if (arg == "--help") return CommandLineAction::kHelp;
  if (arg == "--version") return CommandLineAction::kVersion;
  return CommandLineAction::kUsageError;
}

std::string HelpText() {
  return "Usage: qorv [--help | --version]\n"
         "Video Qorv: a full-screen 80x25 catalogue browser for feature films.\n"
         "Run without arguments in a terminal of at least 80 columns and 25 rows.\n"
         "A build runs on the catalogue files of the current directory; an installed\n"
         "qorv runs in $XDG_DATA_HOME/qorv (default ~/.local/share/qorv), where it\n"
         "places the catalogue on first use and keeps the user store with your marks\n"
         "and memos.\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

std::string VersionText() { return std::string("qorv ") + QORV_VERSION + "\n"; }

std::string UsageText() { return "usage: qorv [--help | --version]\n"; }

}  // namespace shell
