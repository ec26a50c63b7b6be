// What `veskpro --help` prints, and the warning for a switch the program
// does not take. Both are answered before start-up touches any folder.
#pragma once

#include <string>

// The usage text: every switch the program takes, one line each.
const char* CommandLineUsage();

// "--help", "-help", "-h" and "-?".
bool IsHelpSwitch(const char* arg);

// The one warning line (without its line end) for a word that begins with
// '-' and names no switch of the program; empty for anything else. A word
// that begins with '/' is a file name unless it is a known switch, so it
// never gets a warning.
std::string UnknownSwitchWarning(const char* arg);

// The warning (without its line end) for a command line naming more than
// one file: a start opens its first file only. Words that begin with '-'
// are switches, and so is a word like "/noindex" (one '/', no such file);
// empty when at most one file is named.
std::string ExtraFileNamesWarning(int argc, const char* const* argv);
