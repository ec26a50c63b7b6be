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
