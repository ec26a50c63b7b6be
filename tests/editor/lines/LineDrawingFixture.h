// A headless canvas with a monospace font, a view standing in for the source
// editor and lines of its own, for the line-drawing tests.
#pragma once

#include "tests/editor/LineFakes.h"
#include "tests/platform/gdi/GdiTestUtil.h"

#include "app/shell/AppSettings.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/ILineDrawView.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Gives line-drawing tests a bitmap to draw on, a view whose answers they choose, and lines to
// draw. The fake view answers from its public fields, so a test changes a field and draws again.
// The fixture measures its font and stores the width in the view, which keeps the column positions
// computed here in step with the drawn text. It also gives the comment colour a fixed value that
// tests can count in pixels, and restores it at the end.
class FakeDrawView : public ILineDrawView {
public:
    int GetTabSize() const override { return tabSize; }
    int GetIndentSize() const override { return tabSize; }
    bool IsTabsAsSpaces() const override { return false; }
    bool IsIndentSpaceOption() const override { return false; }
    ILineDocument* GetLineDocument() const override { return const_cast<FakeLineDocument*>(&document); }
    // Only records the request, so a test can see which line was to be coloured and from where.
    void ColorLine(CLineData* line, int from) override { colored.emplace_back(line, from); }
    void ColorLinesThrough(CLineData*, int) override {}
    void InvalidateLine(CLineData*) override {}
    int GetLeftMargin() const override { return leftMargin; }
    // Scrolling moves column 0 to the left: with margin 40, width 8 and first column 5 it lies at
    // x = 0.
    int GetColumnZeroX() const override { return leftMargin - firstColumn * charWidth; }
    int GetTabWidthPixels() const override { return charWidth * tabSize; }
    bool ShowsWhiteSpace() const override { return whiteSpace; }
    bool SuppressesCurrentLineHighlight() const override { return suppressHighlight; }
    bool DrawsBackgroundColors() const override { return backgrounds; }
    bool DrawsCommentsDeEmphasized() const override { return deEmphasize; }

    int tabSize = 4;
    int leftMargin = 40;
    int firstColumn = 0;
    // Replaced by the measured width when the fixture is built.
    int charWidth = 8;
    bool whiteSpace = false;
    bool suppressHighlight = false;
    bool backgrounds = true;
    bool deEmphasize = false;
    FakeLineDocument document;
    std::vector<std::pair<CLineData*, int>> colored;
};

class LineDrawingFixture : public ::testing::Test {
protected:
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kMarkColor = RGB(0, 190, 0);

    LineDrawingFixture() : canvas(900, 120)
    {
        font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans Mono");
        oldFont = SelectObject(canvas.dc, font);
        SetBkMode(canvas.dc, TRANSPARENT);
        SIZE size {};
        GetTextExtentPoint32(canvas.dc, u"x", 1, &size);
        view.charWidth = size.cx;
        lineHeight = size.cy;
        // The built-in colours must exist before the lookup, since its result is used without a
        // check.
        EnsureBuiltinSyntaxColors();
        comment = FindSyntaxColor(u"comment");
        savedComment = comment->m_color;
        comment->m_color = kMarkColor;
    }

    ~LineDrawingFixture() override
    {
        comment->m_color = savedComment;
        // The old font goes back into the canvas first, because a font still selected must not be
        // deleted.
        SelectObject(canvas.dc, oldFont);
        DeleteObject(font);
        for (CLineData* line : lines) line->Release();
        // Tests may switch these globals off, so both are set to true for the next one.
        g_bStyleOn = true;
        g_bHighlightCurrentLine = true;
    }

    CLineData* Line(const std::u16string& text, int lineNumber = -1)
    {
        CLineData* line = MakeLine(u"");
        if (!text.empty()) line->InsertText(static_cast<int>(text.size()), text.c_str(), 0, 4, nullptr, TRUE);
        line->m_nLineNumber = lineNumber >= 0 ? lineNumber : static_cast<int>(lines.size());
        lines.push_back(line);
        return line;
    }

    // Replaces the whole list. Each new range is chained after the last one and the first becomes
    // the head; with no ranges the list ends up null.
    static void SetRanges(ColorRange*& list, const std::vector<std::pair<CSyntaxColorItem*, int>>& ranges)
    {
        FreeColorRangeList(list);
        list = nullptr;
        ColorRange* last = nullptr;
        for (auto& [color, length] : ranges) {
            last = NewColorRange(last, length, color);
            if (!list) list = last;
        }
    }

    CBookmark* Mark(CLineData* line, LPCTSTR name, int column, int kind)
    {
        // The bookmark takes the line's number as it is now, so number the line first.
        auto* mark = new CBookmark(name, u"", line->m_nLineNumber, column, kind);
        EXPECT_TRUE(line->AddBookmark(mark));
        return mark;
    }

    // The x of a column for a line drawn from the view's column 0 (monospace,
    // tab stops every tab size columns).
    int ColumnX(int column) const { return view.GetColumnZeroX() + column * view.charWidth; }
    // The right edge is where the next column starts: with margin 40 and width 8, column 2 over 3
    // columns spans x = 56 to 80.
    RECT Cell(int column, int columns = 1, int top = 0) const
    {
        return RECT {ColumnX(column), top, ColumnX(column + columns), top + lineHeight};
    }
    int CountColor(RECT r, COLORREF c) const { return canvas.CountColor(r, c); }

    gditest::Canvas canvas;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    int lineHeight = 0;
    FakeDrawView view;
    CSyntaxColorItem* comment = nullptr;
    COLORREF savedComment = 0;
    std::vector<CLineData*> lines;
};
