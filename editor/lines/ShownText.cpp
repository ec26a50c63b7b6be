#include "editor/lines/ShownText.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/LineDrawingInternal.h"
#include "editor/lines/LineTextScratch.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Characters taken into one measured piece (a tab adds up to a tab size).
constexpr int kPieceChars = 16384;
// Lines from this length on have their piece ends remembered.
constexpr int kRememberedFrom = 4 * kPieceChars;

bool IsHighSurrogate(TCHAR ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

// Where a walk over the line stands: before character `index`, at `x`, in
// display column `column`.
struct Mark {
    int index = 0;
    int x = 0;
    int column = 0;
};

// How tabs are measured: as spaces up to the next multiple of the tab size
// (the caret and the mouse), or up to the next stop every tab width in pixels
// from column 0 (the drawing).
enum class TabRule { Columns, Pixels };

// The piece ends of the last long line measured, in order.
struct Remembered {
    const CLineData* line = nullptr;
    HGDIOBJ font = nullptr;
    int tabSize = 0;
    std::vector<Mark> marks;
};

int SlotOf(TabRule rule) { return rule == TabRule::Columns ? 0 : 1; }

Remembered& Memory(TabRule rule)
{
    static Remembered memory[2];
    return memory[SlotOf(rule)];
}

// The remembered marks of this line in this font, or null for a short line.
std::vector<Mark>* MarksOf(HDC dc, const CLineData* line, int tabSize, TabRule rule = TabRule::Columns)
{
    if (line->m_nLength < kRememberedFrom) return nullptr;
    Remembered& memory = Memory(rule);
    HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
    if (memory.line != line || memory.font != font || memory.tabSize != tabSize) {
        memory.line = line;
        g_pRememberedShownLines[SlotOf(rule)] = line;
        memory.font = font;
        memory.tabSize = tabSize;
        memory.marks.clear();
    }
    return &memory.marks;
}

// One piece of the line from `at.index`, ending before `end`: at most
// kPieceChars characters, never between the halves of a surrogate pair.
class Piece {
public:
    Piece(const TCHAR* text, const Mark& at, int end, int tabSize) : m_text(text), m_from(at.index)
    {
        int stop = std::min(end, m_from + kPieceChars);
        while (stop < end && IsHighSurrogate(text[stop - 1])) ++stop;
        m_to = stop;
        m_full = m_to - m_from >= kPieceChars;
        m_column = at.column;
        if (std::find(text + m_from, text + m_to, u'\t') == text + m_to || tabSize <= 0) {
            m_column += m_to - m_from;
            return;
        }
        // Tabs: the piece as shown, with the shown length after each character.
        m_shown.reserve(static_cast<size_t>(m_to - m_from) + static_cast<size_t>(tabSize));
        for (int i = m_from; i < m_to; ++i) {
            if (text[i] == u'\t') {
                const int spaces = tabSize - m_column % tabSize;
                m_shown.append(static_cast<size_t>(spaces), u' ');
                m_column += spaces;
            } else {
                m_shown.push_back(text[i]);
                ++m_column;
            }
            m_ends.push_back(static_cast<int>(m_shown.size()));
        }
    }
    int To() const { return m_to; }
    bool Full() const { return m_full; }
    int ColumnAfter() const { return m_column; }
    const TCHAR* Shown() const { return m_shown.empty() && m_ends.empty() ? m_text + m_from : m_shown.data(); }
    int ShownLength() const { return m_ends.empty() ? m_to - m_from : static_cast<int>(m_shown.size()); }
    // Shown units up to and including character `index` of the line.
    int ShownEnd(int index) const { return m_ends.empty() ? index - m_from + 1 : m_ends[size_t(index - m_from)]; }
    int Width(HDC dc) const
    {
        SIZE size {0, 0};
        if (ShownLength() > 0) ::GetTextExtentPoint32(dc, Shown(), ShownLength(), &size);
        return size.cx;
    }

private:
    const TCHAR* m_text;
    int m_from;
    int m_to = 0;
    bool m_full = false;
    int m_column = 0;
    std::u16string m_shown;
    std::vector<int> m_ends;
};

// Remembers the end of a full piece that lies past the last remembered one.
void Remember(std::vector<Mark>* marks, const Piece& piece, const Mark& after)
{
    if (marks && piece.Full() && (marks->empty() || marks->back().index < after.index)) marks->push_back(after);
}

} // namespace

const CLineData* g_pRememberedShownLines[2] = {nullptr, nullptr};

int ShownTextExtent(HDC dc, const CLineData* line, int count, int tabSize)
{
    // Measured from a lent copy: the caret and the mouse leave a line narrow.
    LineTextScratch scratch;
    if (!dc || !line || count <= 0) return 0;
    count = std::min(count, line->m_nLength);
    std::vector<Mark>* marks = MarksOf(dc, line, tabSize);
    Mark at;
    if (marks) {
        auto after = std::upper_bound(marks->begin(), marks->end(), count,
                                      [](int index, const Mark& mark) { return index < mark.index; });
        if (after != marks->begin()) at = *(after - 1);
    }
    while (at.index < count) {
        const Piece piece(line->m_pText, at, count, tabSize);
        at = Mark {piece.To(), at.x + piece.Width(dc), piece.ColumnAfter()};
        Remember(marks, piece, at);
    }
    return at.x;
}

int ShownTextHit(HDC dc, const CLineData* line, int tabSize, int x)
{
    LineTextScratch scratch;
    const int length = line ? line->m_nLength : 0;
    if (!dc || length <= 0 || x <= 0) return 0;
    std::vector<Mark>* marks = MarksOf(dc, line, tabSize);
    Mark at;
    if (marks) {
        // The last remembered end left of x: the boundary sought is after it.
        auto after = std::lower_bound(marks->begin(), marks->end(), x,
                                      [](const Mark& mark, int target) { return mark.x < target; });
        if (after != marks->begin()) at = *(after - 1);
    }
    while (at.index < length) {
        const Piece piece(line->m_pText, at, length, tabSize);
        const Mark next {piece.To(), at.x + piece.Width(dc), piece.ColumnAfter()};
        Remember(marks, piece, next);
        if (next.index >= length && x >= next.x) return length;
        if (next.x < x) {
            at = next;
            continue;
        }
        // The boundary is in this piece: each character's extent.
        std::vector<INT> dx(static_cast<size_t>(piece.ShownLength()), 0);
        SIZE whole {0, 0};
        INT fit = 0;
        ::GetTextExtentExPoint(dc, piece.Shown(), piece.ShownLength(), 0, &fit, dx.data(), &whole);
        auto extentAt = [&](int index) {
            return index <= at.index ? at.x : at.x + dx[size_t(piece.ShownEnd(index - 1) - 1)];
        };
        int lo = at.index, hi = next.index;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (extentAt(mid) < x) lo = mid + 1;
            else hi = mid;
        }
        if (lo > 0 && x - extentAt(lo - 1) < extentAt(lo) - x) --lo;
        return lo;
    }
    return length;
}

int ShownTextColumn(const CLineData* line, int index, int tabSize)
{
    LineTextScratch scratch;
    if (!line) return 0;
    const int n = std::clamp(index, 0, line->m_nLength);
    Mark at;
    // The columns remembered for the line hold in any font.
    const Remembered& memory = Memory(TabRule::Columns);
    if (memory.line == line && memory.tabSize == tabSize) {
        auto after = std::upper_bound(memory.marks.begin(), memory.marks.end(), n,
                                      [](int target, const Mark& mark) { return target < mark.index; });
        if (after != memory.marks.begin()) at = *(after - 1);
    }
    const TCHAR* text = line->m_pText;
    int column = at.column;
    for (int i = at.index; i < n;) {
        const TCHAR* tab = std::find(text + i, text + n, u'\t');
        column += static_cast<int>(tab - (text + i));
        i = static_cast<int>(tab - text);
        if (i < n) {
            column += tabSize > 0 ? tabSize - column % tabSize : 1;
            ++i;
        }
    }
    return column;
}

int LineTextMarkLeftOf(HDC dc, const CLineData* line, int tabWidthPixels, int limit, int* x)
{
    LineTextScratch scratch;
    *x = 0;
    if (!dc || !line || limit <= 0) return 0;
    std::vector<Mark>* marks = MarksOf(dc, line, tabWidthPixels, TabRule::Pixels);
    if (!marks) return 0;
    auto after = std::lower_bound(marks->begin(), marks->end(), limit,
                                  [](const Mark& mark, int target) { return mark.x < target; });
    Mark at = after != marks->begin() ? *(after - 1) : Mark {};
    const int length = line->m_nLength;
    while (at.index < length) {
        // A piece as drawn: tab stops every tab width from column 0.
        int to = std::min(length, at.index + kPieceChars);
        while (to < length && IsHighSurrogate(line->m_pText[to - 1])) ++to;
        if (to - at.index < kPieceChars) break;
        const Mark next {to, linedraw::LayOut(dc, line->m_pText + at.index, to - at.index, at.x, 0,
                                              std::max(1, tabWidthPixels), nullptr, nullptr),
                         0};
        if (marks->empty() || marks->back().index < next.index) marks->push_back(next);
        if (next.x >= limit) break;
        at = next;
    }
    *x = at.x;
    return at.index;
}

void ForgetRememberedShownText(const CLineData* line, int position)
{
    for (TabRule rule : {TabRule::Columns, TabRule::Pixels}) {
        Remembered& memory = Memory(rule);
        if (memory.line != line) continue;
        auto& marks = memory.marks;
        marks.erase(std::upper_bound(marks.begin(), marks.end(), position,
                                     [](int index, const Mark& mark) { return index < mark.index; }),
                    marks.end());
    }
}
