/*
 * Stateless text helpers for matching, splitting and measuring sit here beside two routines that
 * depend on shared state. The tool parameters live in one map, keyed by lower-cased name and
 * guarded by one mutex; setting, removing and evaluating all go through both. ParseListToStrings
 * builds on SplitToStringList, using it a second time for pieces that begin with a dot.
 * AppendToLogFile drops its text as long as g_logPath is empty.
 */
#include "app/shared/SharedUtilities.h"

#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "platform/base/codepage.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/sysinfo.h"
#include "platform/base/wstring.h"

#include <map>
#include <mutex>
#include <string>

bool GetSystemErrorText(DWORD code, CString& out)
{
    LPWSTR text = nullptr;
    // The system allocates the buffer, so the address of `text` is passed in place of a buffer,
    // and the text must go back through LocalFree once copied. No arguments are supplied, so
    // inserts such as %1 have to be left unexpanded.
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (n == 0 || !text) return false;
    out = CString(text, static_cast<int>(n));
    LocalFree(text);
    return true;
}

bool MatchWildcard(LPCTSTR name, LPCTSTR pattern, bool caseSensitive)
{
    if (!name || !pattern) return false;
    auto same = [caseSensitive](TCHAR a, TCHAR b) {
        return a == b || (!caseSensitive && vesk::ToLower16(a) == vesk::ToLower16(b));
    };
    // Greedy with one step of backtracking: on a mismatch, the last '*'
    // takes one more character and matching resumes after it.
    LPCTSTR n = name, p = pattern;
    // starP is the pattern just after the last '*', starN the place in the name where that star's
    // run ends for now. For "a.c.c" against "*.c", the first ".c" matches but leaves name over, so
    // the star grows until the last ".c" fits.
    LPCTSTR starP = nullptr, starN = nullptr;
    while (*n) {
        // Tested before the literal match, or a '*' standing in the name would use up the
        // pattern's '*' as one plain character.
        if (*p == u'*') {
            starP = ++p;
            starN = n;
        } else if (*p && (*p == u'?' || same(*p, *n))) {
            ++p;
            ++n;
        } else if (starP) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*p == u'*') ++p;
    // The name is used up, so only stars may remain: "ab" matches "ab*" but not "abc".
    return *p == 0;
}

void SplitToStringList(LPCTSTR text, TCHAR separator, CStringList& list)
{
    if (!text) return;
    LPCTSTR start = text;
    for (LPCTSTR s = text;; ++s) {
        // The terminator closes a piece just as a separator does: "a;" gives "a" and "", and an
        // empty text gives one empty piece.
        if (*s == separator || !*s) {
            list.AddTail(CString(start, static_cast<int>(s - start)));
            if (!*s) break;
            start = s + 1;
        }
    }
}

void SplitAtCommas(LPCTSTR text, CList<LPCTSTR, LPCTSTR>& pieces)
{
    if (!text) return;
    // The pointers lead into the caller's text, which must outlive the list. "a,b" gives pointers
    // to "a,b" and to "b".
    pieces.AddTail(text);
    for (LPCTSTR s = text; *s; ++s)
        if (*s == u',') pieces.AddTail(s + 1);
}

void ParseListToStrings(CStringList& list, LPCTSTR text)
{
    list.RemoveAll();
    CStringList pieces;
    SplitToStringList(text, u';', pieces);
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        const CString piece = pieces.GetNext(pos);
        if (piece.IsEmpty()) continue;
        if (piece[0] != u'.') {
            list.AddTail(piece);
            continue;
        }
        CStringList parts;
        SplitToStringList(piece, u'.', parts);
        for (POSITION p = parts.GetHeadPosition(); p;) {
            const CString part = parts.GetNext(p);
            // The dot in front makes the first part empty, so it is skipped here, as are the parts
            // between doubled dots.
            if (!part.IsEmpty()) list.AddTail(u"*." + part);
        }
    }
}

namespace {

// Guards the map that Parameters() returns; take it before touching the map.
std::mutex g_parameterLock;
std::map<std::u16string, CString>& Parameters()
{
    static std::map<std::u16string, CString> m;
    return m;
}

std::u16string LowerName(LPCTSTR name)
{
    std::u16string s(name ? name : u"");
    for (auto& c : s) c = vesk::ToLower16(c);
    return s;
}

} // namespace

void SetToolParameter(LPCTSTR name, LPCTSTR value)
{
    std::lock_guard<std::mutex> g(g_parameterLock);
    Parameters()[LowerName(name)] = value ? value : u"";
}

void RemoveToolParameter(LPCTSTR name)
{
    std::lock_guard<std::mutex> g(g_parameterLock);
    Parameters().erase(LowerName(name));
}

bool EvaluateParameterString(CString& out, LPCTSTR text)
{
    // Copied before `out` is emptied, so that a text pointing into `out` is still read whole.
    const CString in(text ? text : u"");
    out.Empty();
    bool allFound = true;
    int pos = 0;
    while (pos < in.GetLength()) {
        const int open = in.Find(u"$(", pos);
        if (open < 0) break;
        const int close = in.Find(u')', open + 2);
        if (close < 0) {
            AppServices::MessageBox(
                u"Closing ')' not found while trying to evaluate parameter string \"" + in + u"\"", MB_OK);
            // The whole text is given back unexpanded, dropping what was already replaced.
            out = in;
            return false;
        }
        out += in.Mid(pos, open - pos);
        const CString name = in.Mid(open + 2, close - open - 2);
        // Held for one name at a time and not yet taken when the message box above is shown, so
        // other threads can use the parameters meanwhile.
        std::unique_lock<std::mutex> g(g_parameterLock);
        auto it = Parameters().find(LowerName(name));
        if (it != Parameters().end()) {
            out += it->second;
        } else {
            out += in.Mid(open, close + 1 - open);
            allFound = false;
        }
        // Scanning resumes after the ')', so a value that itself contains "$(" is not expanded
        // again. In "a$(X)b", open is 1 and close is 4, the name is "X", and the tail starts at 5.
        pos = close + 1;
    }
    out += in.Mid(pos);
    return allFound;
}

void AppendToLogFile(LPCTSTR text)
{
    if (g_logPath.IsEmpty() || !text || !*text) return;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating NUL, so 1 means no text and 0 a failed conversion.
    if (bytes <= 1) return;
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(bytes - 1));
    // Append-only access: every write lands at the end, whoever else writes.
    HANDLE h = CreateFile(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, narrow.data(), static_cast<DWORD>(narrow.size()), &written, nullptr);
    CloseHandle(h);
}

int ChunkToTabStop(int tabWidth, LPCTSTR text)
{
    if (!text) return 0;
    if (tabWidth < 1) tabWidth = 1;
    int column = 0;
    int count = 0;
    for (; text[count]; ++count) {
        // A piece ends on a tab stop, so the tabs of the next piece fall as if it began at column
        // 0. Plain text with a tab width of 10 is cut at 260, as 256 is not a multiple of 10.
        if (count >= 256 && column % tabWidth == 0) break;
        // A tab moves to the next stop: from column 5 with width 4 it goes to 8.
        column = text[count] == u'\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
    }
    return count;
}
