// The texts that tell the user why a regular expression did not compile.
#pragma once

// The text for a compile status of the matching library; "Empty expression"
// also stands for an expression that could not be built at all (status -1).
const char16_t* RegexStatusText(int status);
