// One argument of a command line as a program's start-up splits it.
#pragma once

#include <string>

// The text in quotes, with a quote inside and the backslashes right before
// it (or before the closing quote) escaped, so that it arrives as one word.
std::u16string QuotedCommandLineArgument(const std::u16string& text);
