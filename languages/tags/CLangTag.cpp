/*
 * Keeps the syntax tags of a document in one chain ordered by position and answers questions of
 * nesting, text range, indentation and block colour from it. Nesting is not stored: it follows
 * from counting openers and closers along the chain, and GetParent caches its answer through a
 * handle. A scan creates a tag, puts it in place with LinkTag and then lets it scan, while the
 * view remembers the last linked tag as the next starting point. Derived tags replace the plain
 * defaults for scanning and indentation given here.
 */
#include "languages/tags/CLangTag.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/SmallRecords.h"
#include "editor/lines/TabText.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/CSymmetricTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/TemplateDirective.h"

#include <climits>
#include "platform/base/wstring.h"

#include <vector>

// Makes the tag an opener and, given a line, the line's first tag if it stands before the present
// one. It does not join the chain; LinkTag does that, and needs line and column set.
CLangTag::CLangTag(CLineData* line, int column, DWORD type, int extent)
    : m_nExtent(static_cast<SHORT>(extent))
{
    m_nColumn = column;
    m_dwType = type;
    m_bStart = TRUE;
    m_nObjectLink = -1;
    if (line) {
        m_pLine = line;
        CTag* first = line->GetFirstTag();
        if (!first || CTag::IsBefore(this, first)) line->SetFirstTag(this);
    }
}

namespace {

static_assert(alignof(CLangTag) <= 8, "tags come from the small-record pool");
// A coloured file holds a tag for every few words: a field added out of
// place costs megabytes.
static_assert(sizeof(void*) != 8 || sizeof(CLangTag) <= 56, "a tag record grew");

std::vector<CLangTag**>& TagSlots()
{
    // Never destroyed: tag hosts that static objects own go after every
    // other static, and still unregister their slots then.
    static auto* slots = new std::vector<CLangTag**>;
    return *slots;
}

} // namespace

// Tags come and go with every re-scan: from the small-record pool.
void* CLangTag::operator new(size_t size) { return TakeSmallRecord(size); }
void CLangTag::operator delete(void* block, size_t size) { GiveSmallRecord(block, size); }

// A slot is the address of a pointer to a tag, which the tag's destructor sets to null. It must be
// unregistered before that pointer's memory goes, because each tag destroyed reads all slots.
void RegisterTagSlot(CLangTag** slot) { TagSlots().push_back(slot); }

void UnregisterTagSlot(CLangTag** slot)
{
    auto& slots = TagSlots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == slot) {
            // Removes one entry only, so a slot registered twice has to be unregistered twice.
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

CLangTag::~CLangTag()
{
    ReleaseTagHandle(m_pParentHandle);
    // Clears the registered pointers to this tag, so that no host keeps one to freed memory. The
    // cost grows with the number of slots for each tag destroyed.
    for (CLangTag** slot : TagSlots())
        if (*slot == this) *slot = nullptr;
}

// --- Positions -------------------------------------------------------------------

bool CLangTag::IsBeforePos(int line, int column) const
{
    const int l = GetLineNumber();
    return l < line || (l == line && m_nColumn < column);
}

// Strict, like IsBeforePos: a tag exactly at the position is neither before nor after it. LinkTag
// and GetTagAt rely on this for tags that share a position.
bool CLangTag::IsAfterPos(int line, int column) const
{
    const int l = GetLineNumber();
    return l > line || (l == line && m_nColumn > column);
}

LPCTSTR CLangTag::GetTextAt() const
{
    // A column equal to the length is accepted, as a tag may stand at the line's end. Anything
    // larger, such as the INT_MAX that ShiftColumn can set, must not be used as an offset.
    if (!m_pLine || m_nColumn < 0 || m_nColumn > m_pLine->m_nLength) return u"";
    return m_pLine->m_pText + m_nColumn;
}

BOOL CLangTag::StartsWith(LPCTSTR text) const
{
    if (!m_pLine || m_nColumn < 0 || m_nColumn > m_pLine->m_nLength) return FALSE;
    return scan::IsNoCase(m_pLine->m_pText + m_nColumn, m_pLine->m_pText + m_pLine->m_nLength, text);
}

int CLangTag::LineIndentLevel(ITagView* view) const
{
    if (!m_pLine || !view) return 0;
    return m_pLine->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
}

// --- Chain -------------------------------------------------------------------------

void LinkTag(CLangTag* tag, CLangTag* hint, ScanContext& context)
{
    // The search starts at the tag linked last, because a scan mostly adds tags from left to right
    // and the right place is then close by. The hint serves when there is no such tag.
    ITagView* view = scan::View(context);
    CLangTag* current = view ? view->GetLastLinkedTag() : nullptr;
    if (!current || current == tag) current = hint;
    // With no other tag to start from, the new tag stays unlinked.
    if (!current || current == tag) return;
    const int line = tag->GetLineNumber();
    const int column = tag->m_nColumn;
    if (current->IsAfterPos(line, column)) {
        while (current->IsAfterPos(line, column) && current->Prev()) current = current->Prev();
    }
    while (current->Next() && !current->Next()->IsAfterPos(line, column)) current = current->Next();
    // The forward walk also passes tags at the same position, so tags that share one keep the
    // order of linking: a closer made at its opener's column still stands behind it.
    tag->InsertAfter(current);
    if (view) view->SetLastLinkedTag(tag);
}

void LinkAndScan(CLangTag* tag, CLangTag* hint, ScanContext& context)
{
    LinkTag(tag, hint, context);
    tag->Scan(context, TRUE);
}

// Finds the enclosing opener by walking back and counting. In the chain A opens, B opens, B
// closes, the walk from B's closer counts -1, then 0 at B's opener, then 1 at A, so A is the
// parent. From B's opener it counts 0, then 1 at A. The first tag of the chain is the answer if
// the count gets nowhere.
CLangTag* CLangTag::GetParent(BOOL includeSelf)
{
    // The handle may no longer lead to a tag; then the parent is worked out again.
    CLangTag* cached = m_pParentHandle ? AsLangTag(m_pParentHandle->GetTag()) : nullptr;
    if (cached) return cached;
    // The loop counts this tag too. Starting an opener at -1 brings it to 0, so that it is not
    // taken for its own parent.
    int depth = m_bStart ? -1 : 0;
    CLangTag* p = this;
    CLangTag* result = nullptr;
    for (;;) {
        if (!p->Prev()) {
            result = p;
            break;
        }
        if (p->m_bStart) {
            if (++depth > 0) {
                result = p;
                break;
            }
        } else {
            --depth;
        }
        // A tag on the way that already knows its parent allows a jump over everything between the
        // two, which is balanced and adds nothing to the count.
        CLangTag* parent = p != this && p->m_pParentHandle ? AsLangTag(p->m_pParentHandle->GetTag()) : nullptr;
        if (parent) {
            // The closer has just lowered the count, but the jump also skips its opener, which
            // would have raised it again.
            if (!p->m_bStart) ++depth;
            p = parent;
        } else {
            p = p->Prev();
        }
    }
    // Only another tag is cached. The first tag of the chain has no parent and returns itself just
    // when includeSelf asks for it.
    if (result != this) {
        ReleaseTagHandle(m_pParentHandle);
        m_pParentHandle = result->GetHandle();
        return result;
    }
    return includeSelf ? result : nullptr;
}

CLangTag* CLangTag::FindMatch() const
{
    // Counts only tags of the same type, so others in between do not matter. For open, open,
    // close, close, the count from the first opener runs 2, 1, 0 and ends at the last closer. An
    // unclosed tag gives null.
    int count = 1;
    if (m_bStart) {
        for (CLangTag* t = Next(); t; t = t->Next()) {
            if (t->m_dwType != m_dwType) continue;
            count += t->m_bStart ? 1 : -1;
            if (count == 0) return t;
        }
    } else {
        for (CLangTag* t = Prev(); t; t = t->Prev()) {
            if (t->m_dwType != m_dwType) continue;
            count += t->m_bStart ? -1 : 1;
            if (count == 0) return t;
        }
    }
    return nullptr;
}

namespace {
// Steps a forward search for a partner may take while a tag record is made
// (0: unbounded). A partner further away counts as the end of the document,
// which only makes a re-scan reach further; it keeps a line of many
// unclosed constructs from costing the square of their number.
thread_local int t_partnerSteps = 0;

bool StepAllowed(int& steps)
{
    // Each search has its own step count; under a limit of 4096 the step numbered 4097 is refused
    // and the search ends as if nothing were found.
    return t_partnerSteps == 0 || ++steps <= t_partnerSteps;
}
} // namespace

CLangTag* CLangTag::FindNextOpener() const
{
    int steps = 0;
    for (CLangTag* t = Next(); t && StepAllowed(steps); t = t->Next())
        if (t->m_bStart && t->m_dwType == m_dwType) return t;
    return nullptr;
}

// Takes the nearest closer of this type without regard to nesting, unlike FindMatch: in open,
// open, close the outer opener gets the inner one's closer.
CLangTag* CLangTag::FindNextCloser() const
{
    int steps = 0;
    for (CLangTag* t = Next(); t && StepAllowed(steps); t = t->Next())
        if (!t->m_bStart && t->m_dwType == m_dwType) return t;
    return nullptr;
}

CLangTag* CLangTag::GetPartner() const
{
    return m_bMultiLine ? nullptr : FindNextCloser();
}

int CLangTag::GetPartnerLine() const
{
    // Sets the step limit for this call and lifts it on every way out. The destructor sets 0, not
    // the earlier value, so the limit is not meant to be nested.
    struct Bound {
        Bound() { t_partnerSteps = 4096; }
        ~Bound() { t_partnerSteps = 0; }
    } bound;
    if (m_bStart) {
        // A tag that cannot span lines has its partner on its own line, so no search is needed.
        if (!m_bMultiLine) return GetLineNumber();
        CLangTag* closer = FindNextCloser();
        // An unclosed multi-line opener, or one whose closer is too far away, counts as reaching
        // to the end of the document.
        return closer ? closer->GetLineNumber() : kPartnerIsLastLine;
    }
    if (IsSymmetric()) return kPartnerIsLastLine;
    if (!m_bMultiLine) return GetLineNumber();
    CLangTag* partner = GetPartner();
    return partner ? partner->GetLineNumber() : kPartnerIsLastLine;
}

CLangTag* CLangTag::GetTagAt(int lineNumber, int column)
{
    // Walks back to a tag not after the position, then forward to the last one before it, so the
    // start may lie on either side.
    CLangTag* t = this;
    while (t && t->IsAfterPos(lineNumber, column)) t = t->Prev();
    if (!t) return this;
    while (t->Next() && t->Next()->IsBeforePos(lineNumber, column)) t = t->Next();
    while (t->Next() && t->Next()->m_bStart && t->Next()->GetLineNumber() == lineNumber && t->Next()->m_nColumn == column)
        t = t->Next();
    // A tag strictly before the position that is itself at the position's
    // start counts; openers at the exact position were stepped over above.
    if (t->m_bStart) return t;
    // Landing on a closer means that its block is over, so the tag around that pair is in force.
    // With an outer tag at 0 and an inner one from 4 to 9, column 12 belongs to the outer.
    return t->GetParent(TRUE);
}

CLangTag* FindOpenTagBefore(CLineData* line, int column, CLangTag* fallback)
{
    CLangTag* t = line ? AsLangTag(line->FindTagAtOrBefore(column)) : nullptr;
    if (!t) t = fallback;
    // Counts back over tags of all types until openers outnumber closers. For A opens, B opens, B
    // closes the sum runs -1, 0, 1 and A is returned. Null means that nothing is open there.
    int sum = 0;
    for (; t; t = t->Prev()) {
        sum += t->m_bStart ? 1 : -1;
        if (sum > 0) return t;
    }
    return nullptr;
}

// --- Defaults ------------------------------------------------------------------------

void CLangTag::Scan(ScanContext&, BOOL) {}

BOOL CLangTag::IsIndentKey(LPCTSTR, LPCTSTR, TCHAR) { return FALSE; }

int CLangTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    if (!m_pLine) return 0;
    CLineData* source = m_pLine;
    // The tag's own line cannot take its level from itself, so it uses the line before, or 0 on
    // the first line. Other lines take the level of the line where the tag starts.
    if (line == m_pLine) {
        source = line->PrevInDocument();
        if (!source) return 0;
    }
    return source->GetIndentLevelOfText(nullptr, view && view->IndentsWithSpaces(), view ? view->GetIndentSize() : 4);
}

LPCTSTR CLangTag::MatchEnd(ScanContext&) { return nullptr; }

CLangTag* CLangTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    int column = scan::Col(context);
    // Puts this closer at the column of a closer already on the line, so both blocks end together.
    // With the inner closer at column 7 and the scan at 12, the new one goes to 7, and LinkTag
    // places it behind the inner.
    if (atPrecedingCloser) {
        CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(column));
        if (last && !last->m_bStart && last->m_pLine == context.pLine) column = last->m_nColumn;
    }
    // The extent -1 makes EndsBefore return FALSE at any column.
    auto* closer = new CLangTag(context.pLine, column, m_dwType, -1);
    closer->m_bStart = FALSE;
    // Copied from the opener, because GetPartnerLine decides by this flag how far a closer's
    // effect reaches.
    closer->m_bMultiLine = m_bMultiLine;
    LinkTag(closer, this, context);
    return closer;
}

CLangTag* CLangTag::CreateSymmetricCloser(ScanContext& context)
{
    auto* closer = new CSymmetricTag(context.pLine, scan::Col(context), m_dwType);
    LinkTag(closer, this, context);
    return closer;
}

static void AppendLines(ITagView* view, CString& text, int fromLine, int fromCol, int toLine, int toCol)
{
    for (int n = fromLine; n <= toLine; ++n) {
        CLineData* line = view->GetLineData(n);
        if (!line) break;
        const int a = n == fromLine ? fromCol : 0;
        const int b = n == toLine ? toCol : line->m_nLength;
        for (int i = a; i < b && i < line->m_nLength; ++i) text += line->m_pText[i];
        if (n != toLine) text += u"\r\n";
    }
}

BOOL CLangTag::GetText(ITagView* view, CString& text, BOOL requireEnd)
{
    text.Empty();
    if (!view || !m_pLine) return FALSE;
    CLangTag* match = FindMatch();
    if (!match) {
        // Without a match the text runs to the end of the document, unless the caller insists on a
        // closed block.
        if (requireEnd) return FALSE;
        const int last = view->GetLastLineNumber();
        CLineData* lastLine = view->GetLineData(last);
        AppendLines(view, text, GetLineNumber(), m_nColumn, last, lastLine ? lastLine->m_nLength : 0);
        return TRUE;
    }
    // The range starts at this tag's column, not behind its opening text, and stops just before
    // the match.
    AppendLines(view, text, GetLineNumber(), m_nColumn, match->GetLineNumber(), match->m_nColumn);
    return TRUE;
}

void CLangTag::OnAttributeValue(ITagView*, CLangTag*) {}

BOOL CLangTag::SetAttribute(ITagView*, const CString&, const CString&) { return FALSE; }

BOOL CLangTag::EndsBefore(int column) const
{
    // An extent of -1 has no end and 0 has no text of its own to get past. Otherwise a tag at
    // column 4 with extent 8 has ended from column 12 on.
    if (m_nExtent == -1) return FALSE;
    return m_nExtent == 0 || column >= m_nColumn + m_nExtent;
}

BOOL CLangTag::IsOutsideOwnText(CLineData* line, int column) const
{
    if (line != m_pLine) return TRUE;
    if (m_nExtent <= 0) return FALSE;
    // Both edges count as inside: for column 4 and extent 8, columns 4 to 12. Column 12 is thus
    // still own text here, though EndsBefore already reports the end.
    return !(m_nColumn <= column && column <= m_nColumn + m_nExtent);
}

void CLangTag::OnChildStatement(CLangTag*, ScanContext&, BOOL) {}

CSyntaxColorItem* CLangTag::GetBackgroundColor(LPCTSTR) { return Colors().backgroundWindow; }

BOOL CLangTag::ShiftColumn(int column, int delta)
{
    // Adjusts the tag to text inserted (delta above 0) or deleted (below 0) at the column. Tags at
    // or before the column stay where they are.
    if (m_nColumn > column) {
        // The tag stood within the deleted text. For column 5 and delta -3, tags at 6 and 7 give
        // FALSE, while one at 8 moves to 5.
        if (delta < 0 && m_nColumn < column - delta) return FALSE;
        // A tag kept at the end of its line (the largest column) stays there.
        m_nColumn = delta > 0 && m_nColumn > INT_MAX - delta ? INT_MAX : m_nColumn + delta;
    }
    return m_nColumn >= 0;
}

CLangTag* CLangTag::CopyTextInRange(ITagView* view, CString& out, DWORD, TextPosition from, TextPosition to)
{
    // A tag answers for the text from its own position up to the next tag. The returned tag is
    // where the copy goes on; null means that the range or the chain is finished.
    CLangTag* next = Next();
    TextPosition a{GetLineNumber(), m_nColumn};
    TextPosition b = next ? TextPosition{next->GetLineNumber(), next->m_nColumn} : to;
    if (TextPosIsBefore(a, from)) a = from;
    bool cut = false;
    if (!next || TextPosIsAfter(b, to)) {
        b = to;
        cut = true;
    }
    // A stretch that lies wholly before the range has its start moved past its end by the limit
    // above, and so adds nothing.
    if (view && TextPosIsBefore(a, b)) AppendLines(view, out, a.line, a.character, b.line, b.character);
    return cut ? nullptr : next;
}

// --- Colour of blocks ------------------------------------------------------------------

void FillBlockBackground(ScanContext& context, CSyntaxColorItem* element, CLangTag* closer, CLangTag* blockTag)
{
    CLineData* line = context.pLine;
    if (!line || !blockTag || !element) return;
    ITagView* view = scan::View(context);
    const bool tagHere = blockTag->m_pLine == line;
    const bool closerHere = closer && closer->m_pLine == line;
    const int length = line->m_nLength;
    // The background list is rebuilt for this line: window up to `from`,
    // the block's element from there to `to`, window after it.
    int from = 0;
    int to = length;
    if (tagHere) from = blockTag->m_nColumn;
    if (closerHere) to = closer->m_nColumn;
    if (!tagHere) {
        const int level = blockTag->LineIndentLevel(view);
        const int width = view ? view->GetIndentSize() : 4;
        const int tab = view ? view->GetTabSize() : 4;
        // A line in the middle of the block needs no measuring: one node carries the element, with
        // the block's level in nIndent.
        if (!closerHere) {
            FreeColorRangeList(line->Backgrounds());
            ColorRange* node = NewColorRange(nullptr, -1, element);
            node->nIndent = level;
            line->SetBackgrounds(node);
            return;
        }
        // Leading blanks that make up the block tag's indentation stay window.
        int columns = 0;
        int i = 0;
        // Counts blanks up to the block's indentation: level 2 at width 4 takes 8 columns, which
        // is eight spaces or two tabs of 4. A tab counts in full wherever it stands, so the last
        // one may go beyond the target.
        while (i < length && columns < level * width && (line->m_pText[i] == ' ' || line->m_pText[i] == '\t')) {
            columns += line->m_pText[i] == '\t' ? tab : 1;
            ++i;
        }
        from = i;
    }
    // A closer within the leading blanks lies before `from`; the block then has width 0 on this
    // line instead of a negative one.
    if (to < from) to = from;
    CSyntaxColorItem* window = Colors().backgroundWindow;
    FreeColorRangeList(line->Backgrounds());
    // With the block tag at column 4 and its closer at 10, the nodes are window 4, element 6 and
    // window 0, the last one for the rest of the line.
    ColorRange* head = NewColorRange(nullptr, from, window);
    ColorRange* tail = head;
    if (!closerHere && tagHere) {
        // The block runs on past the line's end.
        tail = NewColorRange(tail, 0, element);
    } else {
        tail = NewColorRange(tail, to - from, element);
        NewColorRange(tail, 0, window);
    }
    // Empty leading node merges into the one after it.
    if (head->nLength == 0 && head->pNext) {
        ColorRange* next = head->pNext;
        line->SetBackgrounds(next);
        // The head is unlinked before it is freed, as the nodes behind it now belong to the line.
        head->pNext = nullptr;
        FreeColorRange(head);
    } else {
        line->SetBackgrounds(head);
    }
}

// --- Template directives -------------------------------------------------------------

BOOL CLangTag::ScanTemplateDirective(ScanContext& context)
{
    // Returns TRUE either way, so the caller takes the text as handled. If no directive can be
    // made, the two characters of "<#" are stepped over so that the scan moves on.
    if (CLangTag* tag = MakeTemplateDirective(this, context)) {
        LinkTag(tag, this, context);
        tag->Scan(context, TRUE);
    } else {
        context.pPosition += 2;
    }
    return TRUE;
}

// --- Names -----------------------------------------------------------------------------

LPCTSTR TagTypeName(DWORD type)
{
    // Compares whole values, not bits, so a combination of types gives "Unknown" unless it is
    // listed, as 0x900000 is.
    switch (type) {
    case 0x1: return u"GENERICTAG";
    case 0x2: return u"VRMLTAG";
    case 0x4: return u"HTMLPAGETAG";
    case 0x10: return u"UNFORMATTEDTEXT";
    case 0x20: return u"STRINGTAG";
    case 0x40: return u"MULTILINECOMMENTTAG";
    case 0x80: return u"EOLCOMMENTTAG";
    case 0x100: return u"JAVASCRIPTTAG";
    case 0x200: return u"VBSCRIPTTAG";
    case 0x400: return u"ASPSCRIPTTAG";
    case 0x800: return u"PHPSCRIPTTAG";
    case 0x10000: return u"HTMLTAG";
    case 0x20000: return u"HTMLENDTAG";
    case 0x100000: return u"JAVATAG";
    case 0x200000: return u"JAVATRYCATCHSTATEMENTTAG";
    case 0x400000: return u"JAVAIFELSESTATEMENTTAG";
    case 0x800000: return u"JAVAGROUPTAG";
    case 0x900000: return u"CaseGroup";
    case 0x1000000: return u"JAVACASESTATEMENTTAG";
    case 0x2000000: return u"JAVAENDTAG";
    case 0x20000000: return u"SWITCHTAG";
    case 0x80000000: return u"CUSTOMSCRIPT";
    default: return u"Unknown";
    }
}

// --- Attribute words --------------------------------------------------------------------

static bool InSet(TCHAR ch, LPCTSTR set) { return set && ch && wcschr(set, ch) != nullptr; }

// Attribute names and values longer than this are no attribute words: the
// bound keeps a long line of '=' signs linear to scan.
constexpr int kAttributeWordLimit = 1024;

// Reads the word that ends to the left of the column. In "a href =" with column 7 and the space as
// a delimiter, it skips the blank at 6, runs back to the space at 1 and returns "href" with start
// column 2.
BOOL GetAttributeName(ITagView* view, CLineData* line, int column, LPCTSTR delimiters, CString& name, TextPosition* start)
{
    name.Empty();
    if (!line) return FALSE;
    // The character before the column, on this line or the nearest earlier one with text.
    while (column <= 0) {
        line = line->PrevInDocument();
        if (!line) return FALSE;
        column = line->m_nLength;
    }
    LPCTSTR text = line->m_pText;
    int i = column - 1;
    while (i >= 0 && (text[i] == ' ' || text[i] == '\t')) --i;
    // Only blanks stand before the column on this line; earlier lines are not searched in that
    // case.
    if (i < 0) return FALSE;
    int first;
    int last = i + 1;
    const TCHAR escape = view ? view->GetStringEscapeChar() : 0;
    if (text[i] == '"' || text[i] == '\'') {
        const TCHAR quote = text[i];
        // Goes back to the nearest quote of the same kind that has no escape character before it.
        // The opening quote must be on this line and within the limit.
        int j = i - 1;
        while (j >= 0 && i - j < kAttributeWordLimit && !(text[j] == quote && !(j > 0 && escape && text[j - 1] == escape))) --j;
        if (j < 0 || i - j >= kAttributeWordLimit) return FALSE;
        first = j + 1;
        last = i;
    } else {
        int j = i;
        while (j >= 0 && i - j < kAttributeWordLimit && !InSet(text[j], delimiters)) --j;
        if (j >= 0 && i - j >= kAttributeWordLimit) return FALSE;
        // With no delimiter found, j ends at -1 and the word starts at column 0.
        first = j + 1;
    }
    for (int k = first; k < last; ++k) name += text[k];
    // Uses the line where the word was found, which can be an earlier one than the caller passed.
    if (start) *start = TextPosition{line->m_nLineNumber, first};
    return !name.IsEmpty();
}

BOOL GetAttributeValue(ITagView* view, CString& value, CLineData* line, int column, LPCTSTR delimiters)
{
    value.Empty();
    if (!line) return FALSE;
    // The value is looked for behind the character at the column. In x="ab" with column 1, reading
    // starts at the quote in column 2 and gives ab.
    int i = column + 1;
    while (i >= line->m_nLength) {
        line = line->NextInDocument();
        if (!line) return FALSE;
        i = 0;
        if (line->m_nLength == 0) i = 1 << 30;
    }
    LPCTSTR text = line->m_pText;
    const int n = line->m_nLength;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    // A line with nothing but blanks from here on ends the search; only the end of a line leads on
    // to the next.
    if (i >= n) return FALSE;
    const TCHAR escape = view ? view->GetStringEscapeChar() : 0;
    if (text[i] == '"' || text[i] == '\'') {
        const TCHAR quote = text[i];
        int j = i + 1;
        while (j < n && j - i < kAttributeWordLimit && !(text[j] == quote && !(escape && text[j - 1] == escape))) ++j;
        // A quoted value must be closed on the same line and within the limit, or there is no
        // value.
        if (j >= n || j - i >= kAttributeWordLimit) return FALSE;
        for (int k = i + 1; k < j; ++k) value += text[k];
    } else {
        int j = i;
        while (j < n && j - i < kAttributeWordLimit && !InSet(text[j], delimiters)) ++j;
        for (int k = i; k < j; ++k) value += text[k];
    }
    // An empty pair of quotes gives FALSE, the same answer as a missing value.
    return !value.IsEmpty();
}
