// Text edits of one line and its indentation. Everything that hangs on the
// line (colour ranges, bookmarks, tags, backgrounds) follows each edit.
#include "editor/lines/CLineData.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/ShownText.h"
#include "editor/lines/TabText.h"
#include "editor/seams/ILineView.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

ILineDocument* DocumentOf(ILineView* view) { return view ? view->GetLineDocument() : nullptr; }

// A line from this length on gets room to grow when an insertion makes its
// buffer anew, so that typing or pasting at the end of a line of millions of
// characters copies the line only now and then.
constexpr int kRoomFrom = 65536;

// The buffers with room: how many characters each holds before its
// terminating zero. Few lines are that long, so a short list does.
struct Room {
    const CLineData* line;
    int capacity;
};

std::vector<Room>& Rooms()
{
    static std::vector<Room> rooms;
    return rooms;
}

int RoomOf(const CLineData* line)
{
    for (const Room& room : Rooms())
        if (room.line == line) return room.capacity;
    return 0;
}

} // namespace

int g_nLinesWithRoom = 0;

void ForgetLineRoomOf(const CLineData* line)
{
    std::vector<Room>& rooms = Rooms();
    for (size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i].line == line) {
            rooms[i] = rooms.back();
            rooms.pop_back();
            g_nLinesWithRoom = static_cast<int>(rooms.size());
            return;
        }
}

void CLineData::ReplaceText(TCHAR* buffer, int length)
{
    ForgetLineRoom(this);
    if (m_nReallocCount != 0 && m_pText.Wide() != g_emptyLineText) delete[] m_pText.Wide();
    m_pText = buffer;
    m_nLength = length;
    if (m_nReallocCount < kMaxReallocCount) ++m_nReallocCount;
}

TCHAR* CLineData::OpenGap(int position, int n)
{
    const int length = m_nLength + n;
    if (m_nReallocCount != 0 && m_pText.Wide() != g_emptyLineText && RoomOf(this) >= length) {
        TCHAR* text = m_pText.Wide();
        std::memmove(text + position + n, text + position, sizeof(TCHAR) * (m_nLength - position));
        text[length] = 0;
        m_nLength = length;
        return text;
    }
    const int capacity = length >= kRoomFrom ? length + length / 4 : length;
    auto* buffer = new TCHAR[capacity + 1];
    // A narrow text is widened on the way: the new buffer is the one copy.
    m_pText.CopyTo(buffer, 0, size_t(position));
    m_pText.CopyTo(buffer + position + n, size_t(position), size_t(m_nLength - position));
    buffer[length] = 0;
    ReplaceText(buffer, length);
    if (capacity > length) {
        Rooms().push_back(Room {this, capacity});
        g_nLinesWithRoom = static_cast<int>(Rooms().size());
    }
    return buffer;
}

void CLineData::AfterLengthChange(ILineView* view)
{
    if (ILineDocument* document = DocumentOf(view)) document->UpdateMaxLineLength(m_nLength);
}

int CLineData::InsertChar(TCHAR ch, int position, int tabWidth, ILineView* view)
{
    if (position < 0 || position > m_nLength) return 0;
    if (ch == u'\t' && view && view->IsTabsAsSpaces()) {
        const TCHAR tab[2] = {u'\t', 0};
        return InsertText(1, tab, position, tabWidth, view, TRUE);
    }
    ForgetShownTextFrom(this, position);
    OpenGap(position, 1)[position] = ch;
    AfterLengthChange(view);
    AdjustColorRanges(position, 1);
    ShiftBookmarks(this, position, 1);
    ShiftTags(this, view, position, 1);
    ShiftBackgrounds(this, position, 1);
    if (view) view->ColorLine(this, position);
    return 1;
}

int CLineData::InsertText(int n, LPCTSTR text, int position, int tabWidth, ILineView* view, BOOL recolorNow)
{
    if (!text || n <= 0 || position < 0 || position > m_nLength) return 0;
    CString expanded;
    if (view && view->IsTabsAsSpaces()) {
        // Expansion counts from the character index, not the display column.
        n = ExpandTabs(text, n, tabWidth, position, expanded);
        text = expanded;
        if (n == 0) return 0;
    }
    ForgetShownTextFrom(this, position);
    // Text from the line itself is copied first: the gap moves it.
    std::u16string own;
    // (A pointer into a narrow text would have widened it: not asked then.)
    if (!m_pText.IsNarrow() && text >= m_pText.Wide() && text <= m_pText.Wide() + m_nLength) {
        own.assign(text, static_cast<size_t>(n));
        text = own.data();
    }
    std::memcpy(OpenGap(position, n) + position, text, sizeof(TCHAR) * n);
    AfterLengthChange(view);
    AdjustColorRanges(position, n);
    ShiftBookmarks(this, position, n);
    if (recolorNow) {
        ShiftTags(this, view, position, n);
        ShiftBackgrounds(this, position, n);
        if (view) view->ColorLine(this, position);
    } else {
        if (ILineDocument* document = DocumentOf(view)) document->AddPendingRecolor(m_nLineNumber);
        ShiftTags(this, view, position, n);
        ShiftBackgrounds(this, position, n);
    }
    return n;
}

void CLineData::DeleteRange(int from, int to, ILineView* view, BOOL recolorNow)
{
    if (to > m_nLength) to = m_nLength;
    const int n = to - from;
    if (from < 0 || n <= 0 || n > m_nLength || from > m_nLength - n) return;
    ForgetShownTextFrom(this, from);
    Widen();
    std::memmove(m_pText + from, m_pText + to, sizeof(TCHAR) * (m_nLength - to));
    m_nLength -= n;
    m_pText[m_nLength] = 0;
    AdjustColorRanges(from, -n);
    ShiftBackgrounds(this, from, -n);
    ShiftBookmarks(this, from, -n);
    if (recolorNow) {
        ShiftTags(this, view, from, -n);
        if (view) view->ColorLine(this, from);
    } else {
        if (ILineDocument* document = DocumentOf(view)) document->AddPendingRecolor(m_nLineNumber);
        ShiftTags(this, view, from, -n);
    }
}

void CLineData::DeleteFirstChar(ILineView* view)
{
    if (m_nLength <= 0) return;
    ForgetShownTextFrom(this, 0);
    AdjustColorRanges(0, -1);
    Widen();
    std::memmove(m_pText, m_pText + 1, sizeof(TCHAR) * (m_nLength - 1));
    --m_nLength;
    m_pText[m_nLength] = 0;
    ShiftBookmarks(this, 0, -1);
    if (view) view->ColorLine(this, 0);
}

void CLineData::SetText(LPTSTR text, int length, int tabWidth, ILineView* view, BOOL recolorNow)
{
    ForgetShownTextFrom(this, 0);
    ForgetLineRoom(this);
    // The buffer stays the caller's; a buffer the line made itself goes now,
    // so that the caller's is never taken for one the line owns.
    if (text != m_pText.Wide()) {
        if (m_nReallocCount != 0 && m_pText.Wide() != g_emptyLineText) delete[] m_pText.Wide();
        m_nReallocCount = 0;
    }
    if (!text || length <= 0) {
        if (m_nReallocCount != 0 && m_pText.Wide() != g_emptyLineText) delete[] m_pText.Wide();
        m_nReallocCount = 0;
        m_pText = g_emptyLineText;
        length = 0;
    } else {
        m_pText = text;
    }
    m_nLength = length;
    // One range over the whole text until the line is coloured; a line
    // without nodes has that already.
    ColorRange* const ranges = ColorRangeList();
    if (ranges) {
        FreeColorRangeList(ranges->pNext);
        ranges->pNext = nullptr;
    }
    ILineDocument* document = DocumentOf(view);
    if (length == 0) {
        if (ranges) ranges->nLength = 0;
        if (recolorNow && document) document->AddPendingRecolor(m_nLineNumber);
        return;
    }
    if (g_bOpenConversion && tabWidth > 1) m_nLength = CompressTabs(m_pText, m_pText, tabWidth);
    AfterLengthChange(view);
    if (ranges) ranges->nLength = m_nLength;
    if (recolorNow) {
        if (view) view->ColorLine(this, 0);
    } else if (document && m_nLineNumber <= document->GetHighestColoredLine()) {
        document->AddPendingRecolor(m_nLineNumber);
    }
}

void CLineData::SetNarrowText(unsigned char* text, int length)
{
    // Empty first: the line's own buffer goes, its range covers nothing.
    SetText(nullptr, 0, 0, nullptr, FALSE);
    if (!text || length <= 0) return;
    m_pText.SetNarrow(text);
    m_nLength = length;
    if (ColorRange* ranges = ColorRangeList()) ranges->nLength = length;
}

// --- Indentation -------------------------------------------------------------

int CLineData::GetIndentLevelOfText(bool* onStop, bool spacesMode, int width) const
{
    if (m_nLength <= 0) {
        if (onStop) *onStop = false;
        return 0;
    }
    return GetIndentLevel(m_pText, width, spacesMode, onStop);
}

int CLineData::LeadingWhitespaceCount() const
{
    int count = 0;
    while (count < m_nLength && IsLineWhitespace(m_pText.At(size_t(count)))) ++count;
    return count;
}

bool CLineData::IndentWithSpaces(int levels, CString* oldIndent, ILineView* view)
{
    if (levels < 0 || !view) return false;
    const int size = view->GetIndentSize();
    return Reindent(CString(u' ', levels * (size > 0 ? size : 0)), oldIndent, view);
}

bool CLineData::IndentWithTabs(int levels, CString* oldIndent, ILineView* view)
{
    if (levels < 0 || !view) return false;
    return Reindent(CString(u'\t', levels), oldIndent, view);
}

void CLineData::SetIndentText(LPCTSTR text, ILineView* view)
{
    Reindent(CString(text ? text : u""), nullptr, view);
}

bool CLineData::Reindent(const CString& indent, CString* oldIndentOut, ILineView* view)
{
    const int old = LeadingWhitespaceCount();
    const CString oldIndent(m_pText, old);
    if (oldIndentOut) *oldIndentOut = oldIndent;
    const int fresh = indent.GetLength();
    const int length = fresh + m_nLength - old;
    auto* buffer = new TCHAR[length + 1];
    std::memcpy(buffer, static_cast<LPCTSTR>(indent), sizeof(TCHAR) * fresh);
    std::memcpy(buffer + fresh, m_pText + old, sizeof(TCHAR) * (m_nLength - old));
    buffer[length] = 0;
    ForgetShownTextFrom(this, 0);
    ReplaceText(buffer, length);
    const int delta = fresh - old;
    AdjustColorRanges(0, delta);
    ShiftBookmarks(this, 0, delta);
    ShiftTags(this, view, 0, delta);
    ShiftBackgrounds(this, 0, delta);
    AfterLengthChange(view);
    if (view) view->InvalidateLine(this);
    return oldIndent != indent;
}
