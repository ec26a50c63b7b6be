/*
 * Decides whether a page may reach the program, mainly by comparing origins cut from the address
 * text. The user's script is asked last, only when no earlier check has decided.
 */
#include "browser/PageTrust.h"

#include "app/shared/EventScripts.h"
#include "app/shell/GlobalObjects.h"

bool BeginsWithNoCase(const CString& text, const char16_t* prefix)
{
    const int n = static_cast<int>(std::char_traits<char16_t>::length(prefix));
    return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

CString PageOriginOf(const CString& url)
{
    const int scheme = url.Find(u"://");
    if (scheme < 0) {
        // A colon at index 1 is taken for a drive letter: "C:\a" gives an empty origin, while
        // "about:blank", with its colon at 5, gives "about:".
        const int colon = url.Find(u':');
        return colon > 1 ? url.Left(colon + 1).MakeLower() : CString();
    }
    const int path = url.Find(u'/', scheme + 3);
    CString origin = path < 0 ? url : url.Left(path);
    return origin.MakeLower();
}

bool PageMayReachProgram(const CString& url, const CString& opened)
{
    if (BeginsWithNoCase(url, u"file:") || BeginsWithNoCase(url, u"about:")) return true;
    const CString origin = PageOriginOf(url);
    // An empty origin must stop here, or it would equal that of an `opened` that is a plain path.
    if (origin.IsEmpty()) return false;
    if (origin == PageOriginOf(opened)) return true;
    if (!g_onlineUrl.IsEmpty() && origin.Find(u"://") > 0 && origin == PageOriginOf(g_onlineUrl)) return true;
    return RunGrantUrlSecurityScript(url);
}
