// The program's command line: nothing, --help or --version.
#pragma once

#include <string>

namespace shell {

enum class CommandLineAction { kRun, kHelp, kVersion, kUsageError };

CommandLineAction ParseCommandLine(int argc, const char* const* argv);

// Texts for standard output (help, version) and standard error (usage).
std::string HelpText();
std::string VersionText();
std::string UsageText();

// Exit code for a command line that is not understood.
inline constexpr int kUsageExitCode = 2;

}  // namespace shell
