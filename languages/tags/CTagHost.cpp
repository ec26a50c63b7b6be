#include "languages/tags/CTagHost.h"

#include "languages/html/HtmlRules.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/LineTextScratch.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/LineTagRecord.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/ScanText.h"
#include "platform/base/wstring.h"

#include <algorithm>
#include <cstring>

namespace {
// How far a bracket search for a template reference looks: a reference that
// spans more lines than this is not one, and an unmatched "${" must not make
// every scan of its line read the rest of the document (or of the line).
constexpr int kBracketSearchLines = 200;
constexpr int kBracketSearchChars = 2000;
} // namespace

CTagHost::CTagHost() : m_lines(m_ownLines)
{
    RegisterTagSlot(&m_pLastLinked);
}

CTagHost::CTagHost(CLineDataArray& lines) : m_bOwnsLines(false), m_lines(lines)
{
    RegisterTagSlot(&m_pLastLinked);
    m_entryState.resize(static_cast<size_t>(m_lines.GetLineCount()));
}

CTagHost::~CTagHost()
{
    ReleaseTagHandle(m_pDocTypeHandle);
    ReleaseTagHandleList(&m_scriptBlocks);
    if (m_bOwnsLines) {
        m_lines.DeleteAll();
        FreeLines();
    }
    UnregisterTagSlot(&m_pLastLinked);
}

void CTagHost::FreeLines()
{
    for (TCHAR* b : m_buffers) delete[] b;
    m_buffers.clear();
}

void CTagHost::LoadText(const std::u16string& text)
{
    m_lines.ClearLines();
    m_entryState.clear();
    m_nHighestColored = -1;
    m_nPendingFirst = kNoPending;
    m_nPendingLast = -1;
    auto* buffer = new TCHAR[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size() * sizeof(TCHAR));
    buffer[text.size()] = 0;
    m_buffers.push_back(buffer);
    CLineData* previous = nullptr;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(u'\n', start);
        const bool last = end == std::u16string::npos;
        if (last) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == u'\r') --stop;
        CLineData* line = AllocLineData(nullptr);
        line->m_nChildrenVisible = 1;
        line->SetText(buffer + start, static_cast<int>(stop - start), m_nTabSize, nullptr, FALSE);
        m_lines.AppendLine(line, previous);
        previous = line;
        if (last) break;
        start = end + 1;
    }
    // One entry per line up front: growing the record line by line while a
    // large file is coloured copied it over and over.
    m_entryState.resize(static_cast<size_t>(m_lines.GetLineCount()));
}

void CTagHost::SetHeadTag(CLangTag* tag)
{
    if (m_lines.m_pHeadTag) {
        CTag* old = m_lines.m_pHeadTag->m_pTag;
        while (old && old->m_pNext) delete old->m_pNext;
        delete old;
        ReleaseTagHandle(m_lines.m_pHeadTag);
    }
    m_lines.m_pHeadTag = tag ? tag->GetHandle() : nullptr;
    SetLastLinkedTag(tag);
    for (CLineData* l = m_lines.GetLine(0); l; l = l->NextInDocument()) l->ReleaseContextTag();
    m_entryState.assign(static_cast<size_t>(m_lines.GetLineCount()), EntryState{});
    m_nHighestColored = -1;
    m_nPendingFirst = kNoPending;
    m_nPendingLast = -1;
}

CTag* CTagHost::GetHeadTag() const { return m_lines.m_pHeadTag ? m_lines.m_pHeadTag->m_pTag : nullptr; }
CLangTag* CTagHost::GetRootTag() const { return AsLangTag(GetHeadTag()); }

CLangTag* CTagHost::GetLastLinkedTag() const { return m_pLastLinked; }

void CTagHost::SetLastLinkedTag(CLangTag* tag) { m_pLastLinked = tag; }

// --- Colouring bridge ---------------------------------------------------------------

void CTagHost::MarkLineColored(int n)
{
    if (n > m_nHighestColored) m_nHighestColored = n;
    if (n >= m_nPendingFirst) {
        m_nPendingFirst = n + 1;
        if (m_nPendingFirst > m_nPendingLast) {
            m_nPendingFirst = kNoPending;
            m_nPendingLast = -1;
        }
    }
}

void CTagHost::MarkLinesForRecolour(int first, int last)
{
    if (first < m_nPendingFirst && first <= m_nHighestColored) m_nPendingFirst = first;
    if (last > m_nPendingLast) m_nPendingLast = std::min(last, m_nHighestColored);
    if (m_nPendingFirst > m_nPendingLast) {
        m_nPendingFirst = kNoPending;
        m_nPendingLast = -1;
    }
}

void CTagHost::ColorLine(CLineData* line, int column)
{
    if (!line) return;
    RefreshTagColors();
    // A waiting line counts even when it is the highest coloured one.
    int first = m_nPendingFirst <= m_nHighestColored ? m_nPendingFirst : m_nHighestColored + 1;
    first = std::max(first, 0);
    if (first < line->m_nLineNumber) {
        for (CLineData* l = m_lines.GetLine(first); l && l != line; l = l->NextInDocument()) {
            const int n = l->m_nLineNumber;
            if (n > m_nHighestColored || (n >= m_nPendingFirst && n <= m_nPendingLast)) ColorLineFrom(l, 0);
        }
    }
    ColorLineFrom(line, column);
}

void CTagHost::ColorAll()
{
    ColorLine(m_lines.GetLine(m_lines.GetLastLineNumber()), 0);
}

// The open constructs from the innermost outwards: kind, position and carried
// state of each.
static unsigned long long OpenConstructsSignature(CLangTag* tag)
{
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&h](unsigned long long v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (int depth = 0; tag && depth < 1000; ++depth) {
        mix(tag->GetType());
        mix(static_cast<unsigned long long>(tag->GetLineNumber() + 1) << 20 ^ static_cast<unsigned long long>(tag->m_nColumn));
        mix(tag->ScanState());
        mix(static_cast<unsigned long long>(static_cast<unsigned>(tag->GetSubtype())) << 32 | tag->GetFlags());
        for (LPCTSTR p = tag->GetTextPtr(); *p; ++p) mix(*p);
        CLangTag* parent = tag->GetParent(FALSE);
        if (parent == tag) break;
        tag = parent;
    }
    return h;
}

// Merges the colour ranges from column s to the line's end into one plain
// text range; returns it.
static ColorRange* ResetRangesFrom(CLineData* line, int s)
{
    CSyntaxColorItem* plain = Colors().plainText;
    int start = 0;
    ColorRange* node = line->ColorRanges();
    while (node->pNext && start + node->nLength <= s) {
        start += node->nLength;
        node = node->pNext;
    }
    if (start < s) {
        // Cut the node at s: its head keeps its element.
        ColorRange* oldNext = node->pNext;
        node->nLength = s - start;
        ColorRange* rest = NewColorRange(node, 0, plain);
        FreeColorRangeList(oldNext);
        node = rest;
    } else {
        FreeColorRangeList(node->pNext);
        node->pNext = nullptr;
    }
    node->pColor = plain;
    node->nLength = line->m_nLength - s;
    return node;
}

void CTagHost::ColorLineFrom(CLineData* line, int)
{
    // The scanners read the line's characters through pointers; a narrow
    // line is lent a wide copy for the scan and stays narrow.
    LineTextScratch scratch;
    ++m_nScans;
    const int number = line->m_nLineNumber;
    // The line's constructs before the scan, taken before any of its tags go.
    LineTagRecord set;
    set.RecordBefore(line);
    // A pending line's tags were made in a context that has changed since:
    // they only serve the comparison above, and the scan starts afresh.
    if (number >= m_nPendingFirst && number <= m_nPendingLast) {
        line->DeleteTagsFrom(0);
        line->ReleaseContextTag();
    }
    MarkLineColored(number);
    // The whole line is scanned again from the construct open at its start.
    // Starting in the middle of the line (at the colour range of the edit)
    // would resume constructs whose state was built over the whole line
    // (argument counts, labels, element names) and would miss closers that
    // lie between the range's start and the edit.
    CLangTag* t = AsLangTag(line->GetContextTag(0, this));
    if (!t) return;
    while (t->m_pLine == line) {
        CLangTag* parent = t->GetParent(TRUE);
        if (!parent || parent == t) break;
        t = parent;
    }
    const unsigned long long entry = OpenConstructsSignature(t);
    line->DeleteTagsFrom(0);
    // The line's new tags go in right after the last tag before it: linking
    // starts there, not at wherever the last link was made (in a long file
    // that can be many thousands of tags away).
    if (CTagHandle* before = line->ContextTag(); before && before->m_pTag)
        SetLastLinkedTag(AsLangTag(before->m_pTag));
    const int s = 0;
    ColorRange* range = ResetRangesFrom(line, s);
    line->TruncateBackgroundsAt(s);
    CLangTag* const t0 = t;
    ScanContext context;
    context.pLine = line;
    context.pView = static_cast<ITagView*>(this);
    context.pRange = range;
    context.nStartColumn = s;
    context.pPosition = line->m_pText + s;
    context.pTemplate = const_cast<LanguageSettings*>(m_pLanguage);
    context.nScratch = 0;
    while (t) {
        CLangTag* parent = t->GetParent(FALSE);
        const int col = scan::Col(context);
        const BOOL own = t->m_pLine == line && t->m_nColumn == col && col < line->m_nLength;
        t->Scan(context, own);
        t = parent;
    }
    set.RecordAfter(line);
    int last = set.GetLastAffectedLine();
    SetEntry(line, entry);
    // The constructs open at the end of this line are the next line's
    // entry: when they differ from those it was scanned in, it goes again.
    if (CLineData* next = line->NextInDocument()) {
        CLangTag* end = line->GetFirstTag() ? AsLangTag(line->GetLastTag()) : t0;
        if (end && !end->IsOpener()) end = end->GetParent(TRUE);
        if (!SameEntry(next, OpenConstructsSignature(end))) last = std::max(last, next->m_nLineNumber);
    }
    if (last >= 0) PropagateRecolour(line, std::min(last, m_lines.GetLastLineNumber()));
}

void CTagHost::PropagateRecolour(CLineData* line, int lastAffected)
{
    CLineData* next = line ? line->NextInDocument() : nullptr;
    if (!next || next->m_nLineNumber > lastAffected) return;
    const int v = next->m_nLineNumber;
    const int through = std::min(lastAffected, m_nHighestColored);
    if (v > through) return;
    // The lines whose constructs the change reaches are scanned again, in
    // order, when they are next needed. They keep their old tags until then:
    // each re-scan compares a line's old tags with its new ones, which is what
    // carries a change on for as long as it changes lines. Their cached
    // context tags go now.
    for (CLineData* l = next; l && l->m_nLineNumber <= through; l = l->NextInDocument()) l->ReleaseContextTag();
    if (v < m_nPendingFirst) m_nPendingFirst = v;
    if (through > m_nPendingLast) m_nPendingLast = through;
}

void CTagHost::RecolorLines(int first, int last)
{
    last = std::min(last, m_lines.GetLastLineNumber());
    for (int n = first; n <= last && n <= m_nHighestColored; ++n) {
        if (CLineData* l = m_lines.GetLine(n)) l->ReleaseContextTag();
    }
    MarkLinesForRecolour(first, last);
}

// --- Edits ----------------------------------------------------------------------------

bool CTagHost::SameEntry(const CLineData* line, unsigned long long signature) const
{
    const auto n = static_cast<size_t>(line->m_nLineNumber);
    return n < m_entryState.size() && m_entryState[n].line == line && m_entryState[n].signature == signature;
}

void CTagHost::SetEntry(const CLineData* line, unsigned long long signature)
{
    const auto n = static_cast<size_t>(line->m_nLineNumber);
    if (n >= m_entryState.size()) m_entryState.resize(n + 1 + n / 2);
    m_entryState[n] = EntryState{line, signature};
}

// An edit adjusts the tags of its line: they must be there first.
void CTagHost::EnsureColored(CLineData* line)
{
    const int n = line->m_nLineNumber;
    if (n > m_nHighestColored || (n >= m_nPendingFirst && n <= m_nPendingLast)) ColorLine(line, 0);
}

void CTagHost::InsertText(int line, int column, const std::u16string& text)
{
    CLineData* l = m_lines.GetLine(line);
    if (!l || text.empty()) return;
    EnsureColored(l);
    l->InsertText(static_cast<int>(text.size()), text.c_str(), std::clamp(column, 0, l->m_nLength), m_nTabSize, this, TRUE);
}

void CTagHost::DeleteText(int line, int from, int to)
{
    CLineData* l = m_lines.GetLine(line);
    if (!l) return;
    EnsureColored(l);
    l->DeleteRange(from, to, this, TRUE);
}

void CTagHost::InsertLine(int line, const std::u16string& text)
{
    line = std::clamp(line, 0, m_lines.GetLastLineNumber() + 1);
    CLineData* record = AllocLineData(nullptr);
    record->m_nChildrenVisible = 1;
    if (!text.empty()) record->InsertText(static_cast<int>(text.size()), text.c_str(), 0, m_nTabSize, nullptr, FALSE);
    m_lines.InsertLine(line, record);
    if (static_cast<size_t>(line) <= m_entryState.size()) m_entryState.insert(m_entryState.begin() + line, EntryState{});
    if (line <= m_nHighestColored) ++m_nHighestColored;
    if (m_nPendingFirst != kNoPending) {
        if (m_nPendingFirst >= line) ++m_nPendingFirst;
        if (m_nPendingLast >= line) ++m_nPendingLast;
    }
    if (line <= m_nHighestColored) {
        MarkLinesForRecolour(line, line);
        ColorLine(record, 0);
    }
}

// --- Inspection -------------------------------------------------------------------------

std::u16string CTagHost::LineText(int line) const
{
    CLineData* l = m_lines.GetLine(line);
    if (!l) return std::u16string();
    std::u16string text(size_t(l->m_nLength), u'\0');
    l->m_pText.CopyTo(text.data(), 0, text.size());
    return text;
}

std::vector<CString> CTagHost::ElementsOf(int line) const
{
    std::vector<CString> out;
    CLineData* l = m_lines.GetLine(line);
    if (!l) return out;
    for (ColorRange* r = l->ColorRanges(); r; r = r->pNext)
        for (int i = 0; i < r->nLength; ++i) out.push_back(r->pColor ? r->pColor->m_strName : CString());
    return out;
}

std::string CTagHost::RangesOf(int line) const
{
    std::string out;
    CLineData* l = m_lines.GetLine(line);
    if (!l) return out;
    // Adjacent ranges of one element read as one.
    CSyntaxColorItem* current = nullptr;
    int length = 0;
    bool any = false;
    auto flush = [&]() {
        if (!any || length == 0) return;
        if (!out.empty()) out += ',';
        std::u16string name = current ? std::u16string(static_cast<LPCTSTR>(current->m_strName)) : u"-";
        for (char16_t ch : name) out += static_cast<char>(ch < 128 ? ch : '?');
        out += ':' + std::to_string(length);
    };
    for (ColorRange* r = l->ColorRanges(); r; r = r->pNext) {
        if (r->nLength == 0) continue;
        if (any && r->pColor == current) {
            length += r->nLength;
            continue;
        }
        flush();
        current = r->pColor;
        length = r->nLength;
        any = true;
    }
    flush();
    return out;
}

int CTagHost::SmartIndentLevel(int lineNumber, TCHAR key)
{
    CLineData* line = m_lines.GetLine(lineNumber);
    if (!line) return -1;
    ColorLine(line, 0);
    LPCTSTR first = scan::FirstNonBlank(line);
    const int column = static_cast<int>(first - line->m_pText);
    CLangTag* t = AsLangTag(line->GetContextTag(column, this));
    if (!t) return -1;
    if (t->m_pLine == line && t->DefersIndentToParent()) {
        if (CLangTag* p = t->GetParent(FALSE)) t = p;
    }
    if (key && !t->IsIndentKey(line->m_pText, first, key)) return -1;
    return t->ComputeIndent(this, TextPosition{lineNumber, column}, line, 0, key);
}

// --- HTML -------------------------------------------------------------------------------

// HTML views
// The same tests as the HTML editor view's, over this host's lists.
bool CTagHost::IsUnpairedOpenTag(LPCTSTR text) const
{
    return text && HtmlUnpairedRules{&m_unpairedOpen, &m_unpairedEnd, m_nHtmlFlags}.IsUnpairedOpen(text, lstrlen(text));
}

bool CTagHost::IsUnpairedEndTag(LPCTSTR text) const
{
    return text && HtmlUnpairedRules{&m_unpairedOpen, &m_unpairedEnd, m_nHtmlFlags}.IsUnpairedEnd(text, lstrlen(text));
}
// HTML views end

void CTagHost::SetDocTypeTag(CLangTag* tag)
{
    ReleaseTagHandle(m_pDocTypeHandle);
    if (tag) m_pDocTypeHandle = tag->GetHandle();
}

// --- Searches ------------------------------------------------------------------------------

BOOL CTagHost::FindMatchingBracket(TCHAR bracket, TextPosition from, TextPosition* to, BOOL forward)
{
    if (m_pSearches) return m_pSearches->FindMatchingBracket(bracket, from, to, forward); // Bracket searches
    CString opens = CString(u"<[{(") + m_strOpenBrackets;
    CString closes = CString(u">]})") + m_strCloseBrackets;
    int index = opens.Find(bracket);
    TCHAR open = bracket, close = 0;
    if (index >= 0 && index < closes.GetLength()) {
        close = closes[index];
    } else {
        index = closes.Find(bracket);
        if (index < 0 || index >= opens.GetLength()) return FALSE;
        close = bracket;
        open = opens[index];
    }
    int depth = 1;
    int budget = kBracketSearchChars;
    if (forward) {
        for (int n = from.line; n <= m_lines.GetLastLineNumber() && n <= from.line + kBracketSearchLines; ++n) {
            CLineData* l = m_lines.GetLine(n);
            for (int i = n == from.line ? from.character : 0; i < l->m_nLength; ++i) {
                if (--budget < 0) return FALSE;
                const TCHAR ch = l->m_pText.At(size_t(i));
                if (ch == open && open != close) ++depth;
                else if (ch == close && --depth == 0) {
                    *to = TextPosition{n, i};
                    return TRUE;
                }
            }
        }
        return FALSE;
    }
    for (int n = from.line; n >= 0 && n >= from.line - kBracketSearchLines; --n) {
        CLineData* l = m_lines.GetLine(n);
        for (int i = n == from.line ? std::min(from.character, l->m_nLength) - 1 : l->m_nLength - 1; i >= 0; --i) {
            if (--budget < 0) return FALSE;
            const TCHAR ch = l->m_pText.At(size_t(i));
            if (ch == close && open != close) ++depth;
            else if (ch == open && --depth == 0) {
                *to = TextPosition{n, i};
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CTagHost::FindReferenceEnd(TextPosition from, TextPosition* to, LPCTSTR specialChars)
{
    if (m_pSearches) return m_pSearches->FindReferenceEnd(from, to, specialChars); // Bracket searches
    CLineData* l = m_lines.GetLine(from.line);
    if (!l) return FALSE;
    int i = from.character;
    int last = i - 1;
    while (i < l->m_nLength) {
        const TCHAR ch = l->m_pText.At(size_t(i));
        if (scan::IsWordChar(ch) || ch == '.' || (specialChars && wcschr(specialChars, ch))) {
            last = i++;
            continue;
        }
        if (ch == '(' || ch == '{') return FindMatchingBracket(ch, TextPosition{from.line, i + 1}, to, TRUE);
        if (ch == '[') {
            TextPosition m;
            if (!FindMatchingBracket(ch, TextPosition{from.line, i + 1}, &m, TRUE)) break;
            CLineData* ml = m_lines.GetLine(m.line);
            if (m.character + 1 < ml->m_nLength && ml->m_pText.At(size_t(m.character + 1)) == '[') break;
            *to = m;
            return TRUE;
        }
        break;
    }
    if (last < from.character) return FALSE;
    *to = TextPosition{from.line, last};
    return TRUE;
}

BOOL CTagHost::FindOpenBracket(LPCTSTR openers, LPCTSTR closers, TextPosition* found, TextPosition start, int* counter)
{
    if (m_pSearches) return m_pSearches->FindOpenBracket(openers, closers, found, start, counter); // Bracket searches
    int count = counter ? *counter : 1;
    for (int n = start.line; n >= 0; --n) {
        CLineData* l = m_lines.GetLine(n);
        if (!l) continue;
        int i = n == start.line ? std::min(start.character, l->m_nLength) - 1 : l->m_nLength - 1;
        for (; i >= 0; --i) {
            const TCHAR ch = l->m_pText.At(size_t(i));
            if (ch == '"' || ch == '\'') {
                int j = i - 1;
                while (j >= 0 && !(l->m_pText.At(size_t(j)) == ch && !(j > 0 && l->m_pText.At(size_t(j - 1)) == '\\'))) --j;
                if (j >= 0) {
                    i = j;
                    continue;
                }
            }
            if (wcschr(closers, ch)) ++count;
            else if (wcschr(openers, ch) && --count == 0) {
                *found = TextPosition{n, i};
                if (counter) *counter = 0;
                return TRUE;
            }
        }
    }
    if (counter) *counter = count;
    return FALSE;
}

BOOL CTagHost::FindMatchingOpener(LPCTSTR opener, LPCTSTR closer, TextPosition* found, TextPosition closerPos)
{
    if (m_pSearches) return m_pSearches->FindMatchingOpener(opener, closer, found, closerPos); // Bracket searches
    const int lo = lstrlen(opener), lc = lstrlen(closer);
    int depth = 1;
    for (int n = closerPos.line; n >= 0; --n) {
        CLineData* l = m_lines.GetLine(n);
        // Each line is read from a lent copy, given back before the next.
        LineTextScratch scratch;
        LPCTSTR end = l->m_pText + l->m_nLength;
        for (int i = n == closerPos.line ? closerPos.character - 1 : l->m_nLength - 1; i >= 0; --i) {
            LPCTSTR p = l->m_pText + i;
            if (lc && scan::Is(p, end, closer)) ++depth;
            else if (lo && scan::Is(p, end, opener) && --depth == 0) {
                *found = TextPosition{n, i};
                return TRUE;
            }
        }
    }
    return FALSE;
}

int CTagHost::ComputeLineIndent(CLineData* line)
{
    CLineData* previous = line ? line->PrevInDocument() : nullptr;
    while (previous && previous->m_nLength == 0) previous = previous->PrevInDocument();
    return previous ? previous->GetIndentLevelOfText(nullptr, m_bIndentSpaces, m_nIndentSize) : 0;
}
