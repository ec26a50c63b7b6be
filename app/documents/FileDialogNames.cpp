/*
 * Works purely on text, without touching the file system or a window. A type change takes a
 * pattern from the filter, reduces it to an extension and puts that on the typed name; a save
 * completes the typed name with a folder.
 */
#include "app/documents/FileDialogNames.h"

#include "app/shared/PathRoutines.h"
#include "platform/base/wstring.h"

#include <algorithm>

namespace {

bool IsPatternBreak(TCHAR c)
{
    // The semicolon is not in this set; SaveFilterExtension tests for it separately.
    return c == u' ' || c == u'#' || c == u'%' || c == u'/' || c == u'\\' || c == u'*';
}

// Index of the dot that starts the extension of the last path element, or -1.
int ExtensionDot(const CString& name)
{
    for (int i = name.GetLength() - 1; i >= 0; --i) {
        // A separator met first ends the search, so the dot in "a.b/c" does not count as an
        // extension.
        if (name[i] == u'/' || name[i] == u'\\') return -1;
        if (name[i] == u'.') return i;
    }
    return -1;
}

} // namespace

CString FilterPatternAt(LPCTSTR filter, int index)
{
    if (!filter || index < 1) return CString();
    LPCTSTR p = filter;
    // Each pair is two NUL-ended texts; the list ends with an empty one.
    for (int pair = 1; *p; ++pair) {
        const LPCTSTR name = p;
        p += ::lstrlen(name) + 1;
        const LPCTSTR pattern = p;
        if (pair == index) {
            CString text(pattern);
            const int dot = text.Find(u'.');
            if (dot < 0) return CString();
            // "*.java;*.jav" becomes ".java;*.jav" here and ".java" after the cut. "*.*" gives
            // ".*", which ExtensionOfPattern turns into an empty extension.
            text = text.Mid(dot);
            const int semicolon = text.Find(u';');
            return semicolon >= 0 ? text.Left(semicolon) : text;
        }
        // An empty pattern ends the walk, so p does not step beyond the list's end.
        if (!*pattern) break;
        p += ::lstrlen(pattern) + 1;
    }
    return CString();
}

CString ExtensionOfPattern(const CString& pattern)
{
    if (pattern.GetLength() < 2 || pattern[0] != u'.') return CString();
    for (int i = 0; i < pattern.GetLength(); ++i)
        if (IsPatternBreak(pattern[i])) return CString();
    return pattern.Mid(1);
}

CString SaveFilterExtension(const CString& filterExt)
{
    int end = 0;
    while (end < filterExt.GetLength() && !IsPatternBreak(filterExt[end]) && filterExt[end] != u';') ++end;
    CString cut = filterExt.Left(end);
    if (cut.IsEmpty() || cut[0] != u'.') cut = CString(u".") + cut;
    return cut;
}

CString SaveButtonExtension(const CString& defaultExtension)
{
    if (defaultExtension.IsEmpty()) return CString();
    return defaultExtension[0] == u'.' ? defaultExtension.Mid(1) : defaultExtension;
}

CString NameWithExtension(const CString& name, const CString& extension)
{
    const int dot = ExtensionDot(name);
    // Only the last extension is replaced: "x.tar.gz" with "java" gives "x.tar.java".
    CString base = dot >= 0 ? name.Left(dot) : name;
    if (extension.IsEmpty()) return base;
    return base + u"." + extension;
}

bool CompleteSavePath(const CString& typed, const CString& dialogFolder, CString& name)
{
    if (typed.IsEmpty()) return false;
    if (typed.FindOneOf(u":/\\") >= 0) {
        name = typed;
        return true;
    }
    // The current name's folder, separator kept (so "/" stays the root).
    const int sep = std::max(name.ReverseFind(u'/'), name.ReverseFind(u'\\'));
    // With the current name "/src/a.txt" and "b.txt" typed, sep is 4, the folder is "/src/" and
    // the result "/src/b.txt".
    CString folder = sep >= 0 ? name.Left(sep + 1) : dialogFolder;
    if (folder.IsEmpty()) return false;
    if (!EndsWithSeparator(folder)) folder += u"/";
    name = folder + typed;
    return true;
}
