// The one road from a program path to a file-system path.
//
// Every file call of the layer passes its path through NativePath: both '\'
// and '/' separate components, a component that does not exist as written is
// looked up without regard to case, and the program's redirection hook (its
// "@name" folder expansion) sees the path first.
#pragma once

#include "platform/base/windef.h"

#include <functional>
#include <string>

namespace vesk {

// A hook that may rewrite a program path before it is resolved. Returns true
// and sets `out` when it rewrote the path.
using PathRedirectionHook = std::function<bool(const std::u16string& in, std::u16string& out)>;

// Installs (or, with an empty function, removes) the redirection hook.
void SetPathRedirectionHook(PathRedirectionHook hook);

// The UTF-8 file-system path for a program path.
std::string NativePath(LPCWSTR path);
std::string NativePath(const std::u16string& path);

// The program form of a file-system path ('/' separators, UTF-16).
std::u16string ProgramPath(const std::string& native);

} // namespace vesk
