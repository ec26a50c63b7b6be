#include "mainframe/output/OutputLocations.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/SourceDocViews.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CWinApp.h"

#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>

int g_bReportParseErrors = 1;

namespace {

using Text = std::u16string_view;
constexpr size_t npos = Text::npos;

// A quoted name opens and closes within the first 521 characters; a name
// cut at ".java" or before a ':' is shorter than 260 characters.
constexpr size_t kLastQuoteIndex = 520;
constexpr size_t kNameLimit = 260;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

Text SkipBlanks(Text t)
{
    size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    return t.substr(i);
}

// One decimal number as a C library scan with "%d" takes it (leading
// whitespace, a sign, digits), but a value past the int range is no number.
bool ReadInt(Text t, size_t& pos, int& value)
{
    size_t i = pos;
    while (i < t.size() && IsBlank(t[i])) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    if (i >= t.size() || !IsDigit(t[i])) return false;
    long long v = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        v = v * 10 + (t[i] - u'0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    pos = i;
    return true;
}

// Up to four numbers separated by single colons, each -1 when missing; with
// `leadingColon` the first must follow a ':' too. Gives how many were read.
int ReadColonNumbers(Text t, size_t pos, bool leadingColon, int (&n)[4])
{
    for (int& v : n) v = -1;
    int count = 0;
    for (; count < 4; ++count) {
        if (count > 0 || leadingColon) {
            if (pos >= t.size() || t[pos] != u':') break;
            ++pos;
        }
        if (!ReadInt(t, pos, n[count])) break;
    }
    return count;
}

// The name as written when it exists, else without leading whitespace and
// a bracketed tool prefix; empty when that does not exist either.
CString CleanName(Text name, const PathExistsFn& exists)
{
    const CString asWritten(name);
    if (exists(asWritten)) return asWritten;
    if (name.empty() || (!IsBlank(name[0]) && name[0] != u'[')) return CString();
    Text rest = SkipBlanks(name);
    if (!rest.empty() && rest[0] == u'[') {
        const size_t close = rest.find(u']');
        if (close != npos) {
            const Text after = SkipBlanks(rest.substr(close + 1));
            if (!after.empty()) rest = after;
        }
    }
    const CString cleaned(rest);
    return exists(cleaned) ? cleaned : CString();
}

// A name cut at ".java" or a ':' counts only below the length limit.
CString LimitedName(Text name, const PathExistsFn& exists)
{
    return name.size() < kNameLimit ? CleanName(name, exists) : CString();
}

OutputLocation GoToLine(const CString& path, int line)
{
    OutputLocation loc;
    loc.action = OutputLocation::kLine;
    loc.path = path;
    loc.line = line;
    return loc;
}

OutputLocation OpenOnly(const CString& path)
{
    OutputLocation loc;
    loc.action = OutputLocation::kOpenOnly;
    loc.path = path;
    return loc;
}

// Line l1, column c1 up to and including column c2 of line l2.
OutputLocation SelectColumns(const CString& path, int l1, int c1, int l2, int c2)
{
    OutputLocation loc = GoToLine(path, l1);
    loc.action = OutputLocation::kLineColumns;
    loc.startLine = l1;
    loc.startColumn = c1;
    loc.endLine = l2;
    loc.endColumn = c2 + 1;
    return loc;
}

OutputLocation ReadQuoted(Text t)
{
    const size_t open = t.find(u'"');
    if (open == npos || open > kLastQuoteIndex) return {};
    const size_t close = t.find(u'"', open + 1);
    if (close == npos || close > kLastQuoteIndex) return {};
    CString path(t.substr(open + 1, close - open - 1));
    if (path.GetLength() > 0 && path[0] == u'@') path = ExpandNamedPath(path, 0);
    size_t pos = close + 1;
    while (pos < t.size() && pos < kLastQuoteIndex && !IsDigit(t[pos])) ++pos;
    int n[4] = {-1, -1, -1, -1};
    if (pos < kLastQuoteIndex) ReadColonNumbers(t, pos, false, n);
    const int a = n[0], b = n[1], c = n[2], d = n[3];
    if (a <= -1) return OpenOnly(path);
    if (b >= 1 && c >= 1 && d >= 0) {
        OutputLocation loc = GoToLine(path, a);
        loc.action = OutputLocation::kPositions;
        loc.startLine = a - 1;
        loc.startColumn = b;
        loc.endLine = c - 1;
        loc.endColumn = d;
        return loc;
    }
    return GoToLine(path, a);
}

OutputLocation ReadJavaColon(Text t, size_t at, const PathExistsFn& exists)
{
    constexpr size_t kLen = 6; // ".java:"
    const CString path = LimitedName(t.substr(0, at + 5), exists);
    if (path.IsEmpty() || at + kLen >= t.size() || !IsDigit(t[at + kLen])) return {};
    int n[4];
    switch (ReadColonNumbers(t, at + kLen, false, n)) {
    case 1: return n[0] <= 0 ? OpenOnly(path) : GoToLine(path, n[0]);
    case 4: return SelectColumns(path, n[0], n[1], n[2], n[3]);
    default: return {};
    }
}

OutputLocation ReadJavaParen(Text t, size_t at, const PathExistsFn& exists)
{
    constexpr size_t kLen = 6; // ".java("
    if (at + kLen >= t.size() || !IsDigit(t[at + kLen])) return {};
    size_t pos = at + kLen;
    int n = 0;
    if (!ReadInt(t, pos, n)) return {};
    const CString path = CleanName(t.substr(0, at + 5), exists);
    if (path.IsEmpty()) return {};
    return GoToLine(path, n);
}

OutputLocation ReadParenthesis(Text t, size_t paren, const PathExistsFn& exists)
{
    size_t from = 0;
    while (from < paren && (IsBlank(t[from]) || t[from] < 0x20)) ++from;
    if (from >= paren) return {};
    const CString path = CleanName(t.substr(from, paren - from), exists);
    if (path.IsEmpty()) return {};
    size_t pos = paren + 1;
    int n = 0;
    if (!ReadInt(t, pos, n)) return {};
    return n < 0 ? OpenOnly(path) : GoToLine(path, n);
}

OutputLocation ReadColon(Text t, size_t colon, const PathExistsFn& exists)
{
    const CString path = LimitedName(t.substr(0, colon), exists);
    if (path.IsEmpty()) return {};
    int n[4];
    switch (ReadColonNumbers(t, colon, true, n)) {
    case 1: return n[0] <= -1 ? OpenOnly(path) : GoToLine(path, n[0]);
    case 2: return n[0] <= -1 ? OpenOnly(path) : SelectColumns(path, n[0], n[1], n[0], n[1]);
    case 4: return SelectColumns(path, n[0], n[1], n[2], n[3]);
    default: return {};
    }
}

} // namespace

namespace {

// While a walk over the output runs, what is known of the disk is kept: a
// long output names the same files and folders over and over, and looking
// up a name that is not there costs a listing of its folder.
struct WalkKnowledge {
    int walks = 0;
    std::unordered_map<std::u16string, bool> exists;
};
thread_local WalkKnowledge t_walk;

class WalkScope {
public:
    WalkScope() { ++t_walk.walks; }
    ~WalkScope()
    {
        if (--t_walk.walks == 0) t_walk.exists.clear();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

bool ExistsUncached(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// The folder part of a path, empty when there is none worth asking about (a
// bare name, the root, or a drive).
std::u16string_view ParentOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string_view::npos || slash == 0) return {};
    const std::u16string_view parent = path.substr(0, slash);
    if (parent.back() == u':' || parent.find_first_not_of(u"/\\") == std::u16string_view::npos) return {};
    return parent;
}

bool ExistsDuringWalk(const std::u16string& path)
{
    if (auto it = t_walk.exists.find(path); it != t_walk.exists.end()) return it->second;
    // Nothing lies in a folder that is not there.
    const std::u16string_view parent = ParentOf(path);
    const bool found = (parent.empty() || ExistsDuringWalk(std::u16string(parent))) &&
                       ExistsUncached(CString(std::u16string_view(path)));
    t_walk.exists.emplace(path, found);
    return found;
}

} // namespace

bool PathExistsOnDisk(const CString& path)
{
    if (path.IsEmpty()) return false;
    if (t_walk.walks == 0) return ExistsUncached(path);
    return ExistsDuringWalk(std::u16string(path.GetString(), static_cast<size_t>(path.GetLength())));
}

OutputLocation ReadOutputLocation(const CString& lineText, const PathExistsFn& exists)
{
    const Text t = SkipBlanks(Text(lineText.GetString(), static_cast<size_t>(lineText.GetLength())));
    if (t.starts_with(u"File")) return ReadQuoted(t);
    const size_t javaColon = t.find(u".java:");
    if (javaColon != npos) return ReadJavaColon(t, javaColon, exists);
    const size_t javaParen = t.find(u".java(");
    if (javaParen != npos) return ReadJavaParen(t, javaParen, exists);
    // From the first dot on, so that a drive letter's colon never counts.
    const size_t dot = t.find(u'.');
    if (dot == npos) return {};
    const size_t paren = t.find(u'(', dot), colon = t.find(u':', dot), comma = t.find(u',', dot);
    if (paren != npos && (colon == npos || paren < colon || (comma != npos && comma > paren)))
        return ReadParenthesis(t, paren, exists);
    if (colon == npos) return {};
    return ReadColon(t, colon, exists);
}

bool AskClickHandler(const CString& script, const CString& lineText, CString& path, int& line)
{
    path.Empty();
    line = -1;
    if (script.IsEmpty()) return false;
    VARIANT text, association, result;
    VariantInit(&text);
    VariantInit(&association);
    VariantInit(&result);
    V_VT(&text) = VT_BSTR;
    text.bstrVal = SysAllocStringLen(lineText.GetString(), static_cast<UINT>(lineText.GetLength()));
    auto* pairObject = new CXAssociation; // its one reference goes with the argument
    V_VT(&association) = VT_DISPATCH;
    association.pdispVal = pairObject->GetIDispatch(FALSE);
    VARIANT answer;
    VariantInit(&answer);
    const bool taken = CallScriptFunctionChecked(script, &result, u"OnClick", &text, &association) &&
                       SUCCEEDED(VariantChangeType(&answer, &result, 0, VT_BOOL)) && answer.boolVal != VARIANT_FALSE;
    if (taken) {
        path = pairObject->KeyText();
        line = pairObject->ValueInt(-1);
    }
    VariantClear(&answer);
    VariantClear(&result);
    VariantClear(&association);
    VariantClear(&text);
    return taken;
}

namespace {

// Opens a file as the application's open call does (bringing an open
// document to the front).
CSourceDoc* OpenForLocation(const CString& path)
{
    CWinApp* app = AfxGetApp();
    if (!app || path.IsEmpty()) return nullptr;
    return dynamic_cast<CSourceDoc*>(app->OpenDocumentFile(path));
}

// A parser that runs while a place is opened (the file's, or one the
// editor starts on going to the line) adds no output; on every way out
// reporting is on again.
class ParseErrorsQuiet {
public:
    // A nested opening must not switch the reports back on for its caller.
    ParseErrorsQuiet() : m_saved(g_bReportParseErrors) { g_bReportParseErrors = 0; }
    ~ParseErrorsQuiet() { g_bReportParseErrors = m_saved; }
    ParseErrorsQuiet(const ParseErrorsQuiet&) = delete;
    ParseErrorsQuiet& operator=(const ParseErrorsQuiet&) = delete;

private:
    const int m_saved;
};

} // namespace

bool OpenOutputLocation(const CString& lineText, const CString& clickHandlerScript)
{
    const ParseErrorsQuiet quiet;
    // Leading blanks count for nothing, for the script as for the forms.
    const Text skipped = SkipBlanks(Text(lineText.GetString(), static_cast<size_t>(lineText.GetLength())));
    CString scriptPath;
    int scriptLine = -1;
    if (AskClickHandler(clickHandlerScript, CString(skipped), scriptPath, scriptLine)) {
        CSourceDoc* doc = OpenForLocation(scriptPath);
        if (!doc || scriptLine < 0) return false;
        GoToLineInView(doc, scriptLine, nullptr, TRUE);
        return true;
    }
    const OutputLocation loc = ReadOutputLocation(lineText);
    if (!loc.Opens()) return false;
    CSourceDoc* doc = OpenForLocation(loc.path);
    if (!doc || !loc.GoesTo()) return false;
    switch (loc.action) {
    case OutputLocation::kLine: GoToLineInView(doc, loc.line, nullptr, TRUE); break;
    case OutputLocation::kLineColumns:
        GoToLineInView(doc, loc.line, nullptr, TRUE);
        SelectRangeInView(doc, nullptr, loc.startLine, loc.startColumn, loc.endLine, loc.endColumn);
        break;
    case OutputLocation::kPositions:
        ActivateEditorAtLine(doc, nullptr, {loc.startLine, loc.startColumn}, {loc.endLine, loc.endColumn});
        if (auto* view = dynamic_cast<CSourceEdit*>(ChooseDocumentView(doc))) view->ScrollLineIntoView(loc.startLine);
        break;
    default: break;
    }
    return true;
}

int FindLocatedLine(int start, int step, int count, const std::function<CString(int)>& lineText,
                    const std::function<bool(int, const CString&)>& tryLine)
{
    const WalkScope walk;
    for (int i = start; i >= 0 && i < count; i += step) {
        const CString text = lineText(i);
        const Text t(text.GetString(), static_cast<size_t>(text.GetLength()));
        if (SkipBlanks(t).empty()) continue;
        if (tryLine(i, text)) return i;
    }
    return -1;
}
