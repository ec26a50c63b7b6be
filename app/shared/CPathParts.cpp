/*
 * Cuts a path into four adjoining parts by finding the end of the root, the last separator and the
 * last dot, dropping no character.
 */
#include "app/shared/CPathParts.h"

namespace {

bool IsSep(TCHAR c) { return c == u'/' || c == u'\\'; }

} // namespace

void CPathParts::Split(LPCTSTR path)
{
    const CString p = path ? path : u"";
    root.Empty();
    int rest = 0;
    if (p.GetLength() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
        // "//server/share": up to the fourth separator.
        int seps = 0;
        while (rest < p.GetLength() && !(IsSep(p[rest]) && ++seps == 4)) ++rest;
    } else if (p.GetLength() >= 1 && p[0] == u'@') {
        while (rest < p.GetLength() && !IsSep(p[rest])) ++rest;
    } else if (p.GetLength() >= 2 && p[1] == u':') {
        rest = 2;
    }
    root = p.Left(rest);
    int lastSep = -1;
    for (int i = rest; i < p.GetLength(); ++i)
        if (IsSep(p[i])) lastSep = i;
    // Without a separator the name follows the root directly: "C:a.txt" has an empty folder and
    // the title "a".
    const int nameStart = lastSep >= 0 ? lastSep + 1 : rest;
    folder = p.Mid(rest, nameStart - rest);
    const CString name = p.Mid(nameStart);
    // A leading dot counts too: ".profile" has an empty title.
    const int dot = name.ReverseFind(u'.');
    title = dot >= 0 ? name.Left(dot) : name;
    extension = dot >= 0 ? name.Mid(dot) : CString();
}
