// What Run Browser starts for an HTML page: the browser program's command
// line, and whether the command can run at all.
#pragma once

#include "platform/base/CString.h"

#include <string>

// The browser program's file name: the text after the last "/" or "\" of its
// path, or the whole path when it has neither.
std::u16string BrowserProgramName(const std::u16string& browserPath);

// The page as one argument of the command line: as it is, or in quotes when
// it holds a blank, a tab, a line break or a quote (a quote inside, and the
// backslashes before it, escaped), so that the browser gets it as one word.
std::u16string BrowserPageArgument(const std::u16string& page);

// The browser's command line: its file name, one blank, the page argument.
std::u16string BrowserCommandLine(const std::u16string& browserPath, const std::u16string& page);

// Run Browser is offered when the browser path names an existing file or
// folder and the document has a path.
bool CanRunBrowser(const CString& browserPath, const CString& documentPath);
