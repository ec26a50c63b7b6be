/*
 * Builds the command line that opens a page in a browser and tests beforehand whether both paths
 * allow it.
 */
#include "editor/document/HtmlBrowserCommand.h"

#include "app/shared/CommandLineQuoting.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"

std::u16string BrowserProgramName(const std::u16string& browserPath)
{
    // "C:\Apps\web.exe" gives "web.exe"; a path that ends in a separator gives an empty name.
    const std::size_t cut = browserPath.find_last_of(u"/\\");
    return cut == std::u16string::npos ? browserPath : browserPath.substr(cut + 1);
}

std::u16string BrowserPageArgument(const std::u16string& page)
{
    // An empty page holds none of these characters, so it comes back empty and unquoted.
    if (page.find_first_of(u" \t\r\n\"") == std::u16string::npos) return page;
    return QuotedCommandLineArgument(page);
}

std::u16string BrowserCommandLine(const std::u16string& browserPath, const std::u16string& page)
{
    return BrowserProgramName(browserPath) + u" " + BrowserPageArgument(page);
}

bool CanRunBrowser(const CString& browserPath, const CString& documentPath)
{
    if (browserPath.IsEmpty() || documentPath.IsEmpty()) return false;
    return ::GetFileAttributes(browserPath) != INVALID_FILE_ATTRIBUTES;
}
