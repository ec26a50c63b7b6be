/*
 * Paints the margin through GDI. DrawLineMargin works out one line's fold box and bookmark marks,
 * taking bitmaps from MarginGlyph and handing image and mask to DrawMaskedBitmap. The scaled fold
 * boxes and the line numbers are separate entry points that share no state with it. DrawFoldBox
 * and DrawMaskedBitmap put back the objects and colours they change in the caller's DC.
 */
#include "editor/lines/MarginDrawing.h"

#include "app/shell/AppSettings.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineDrawingInternal.h"
#include "editor/lines/MarginGlyphs.h"
#include "platform/base/collections.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <string>

namespace {

// Destination AND NOT source: clears where the mask is white.
constexpr DWORD kRopMaskOut = 0x00220326;

// A null or unreadable bitmap gives 0 by 0, which DrawFoldBox takes as nothing to draw and
// MarginGlyphX as the cue for its default size.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP bm {};
    if (!bitmap || !GetObject(bitmap, sizeof(bm), &bm)) return SIZE {0, 0};
    return SIZE {bm.bmWidth, bm.bmHeight};
}

int DrawFoldBox(int scaleX, HDC dc, int x, int y, int scaleY, HBITMAP glyph, bool plus)
{
    const SIZE size = BitmapSize(glyph);
    if (!dc || size.cx <= 0 || size.cy <= 0) return 0;
    // Integer percentages, rounded down: a glyph 9 pixels wide at scaleX 250 gives 2250 / 100 =
    // 22, with a pen of 250 / 150 = 1.
    const int w = scaleX * size.cx / 100;
    const int h = scaleY * size.cy / 100;
    HPEN pen = CreatePen(PS_SOLID, std::max(1, scaleX / 150), RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, x, y, x + w, y + h);
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    // LineTo leaves out its end point: with w 22 the stroke starts at x + 6 and stops before x +
    // 16.
    MoveToEx(dc, cx - w / 4, cy, nullptr);
    LineTo(dc, cx + w / 4, cy);
    if (plus) {
        MoveToEx(dc, cx, cy - h / 4, nullptr);
        LineTo(dc, cx, cy + h / 4);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    // Deleted only after the old pen is back, since GDI does not delete a pen that is still
    // selected.
    DeleteObject(pen);
    return w;
}

} // namespace

int DrawFoldMinusBox(int scaleX, HDC dc, int x, int y, int scaleY, HBITMAP glyph)
{
    return DrawFoldBox(scaleX, dc, x, y, scaleY, glyph, false);
}

int DrawFoldPlusBox(int scaleX, HDC dc, int x, int y, int scaleY, HBITMAP glyph)
{
    return DrawFoldBox(scaleX, dc, x, y, scaleY, glyph, true);
}

int MarginGlyphX()
{
    const SIZE fold = BitmapSize(MarginGlyph(kGlyphFoldExpanded));
    // A 9 pixel fold box puts the bookmark glyphs at x 13; the default size keeps that column in
    // place without the image.
    return (fold.cx > 0 ? fold.cx : kFoldGlyphSize) + 4;
}

void DrawLineMargin(HDC dc, CLineData* line, int y, int lineHeight)
{
    if (!dc || !line) return;
    if (g_bCodeFolding && line->HasChildren()) {
        HBITMAP fold = MarginGlyph(line->m_nChildrenVisible ? kGlyphFoldExpanded : kGlyphFoldFolded);
        if (fold) DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(fold), 0, 2, y, 0, 0, DST_BITMAP);
    }
    CPtrList* marks = line->Bookmarks();
    if (!marks) return;
    const int glyphX = MarginGlyphX();
    for (POSITION pos = marks->GetHeadPosition(); pos;) {
        const auto* mark = static_cast<const CBookmark*>(marks->GetNext(pos));
        const int kind = mark->m_nKind;
        // The bound stops one short of the array because the mask comes from slot kind + 1: kind 4
        // draws slot 4 through slot 5.
        if (kind >= 0 && kind < kMarginGlyphCount - 1) {
            // Block ends are painted behind the text instead.
            if (kind == CBookmark::kBlockStart || kind == CBookmark::kBlockEnd) continue;
            HBITMAP image = MarginGlyph(kind);
            const SIZE size = BitmapSize(image);
            DrawMaskedBitmap(size.cy, dc, image, MarginGlyph(kind + 1), glyphX, y, size.cx);
        } else if (kind < 0 && kind != CBookmark::kHiddenAnchor) {
            // With y 100 and lineHeight 20 the bar runs from 92 to 113.
            const RECT bar {0, y - lineHeight / 2 + 2, 4, y + lineHeight / 2 + 3};
            linedraw::FillSolid(dc, bar, linedraw::SchemeColor(u"background bookmark", RGB(255, 255, 200)));
        }
    }
}

void DrawMaskedBitmap(int height, HDC dc, HBITMAP image, HBITMAP mask, int x, int y, int width)
{
    if (!dc || !image || !mask || width <= 0 || height <= 0) return;
    // Monochrome sources take these as their 1 and 0 colours.
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    if (old) {
        // Where the mask is black the two XORs cancel and the old pixel returns; where it is white
        // the middle step clears the pixel, so the last XOR leaves the image. If the mask cannot
        // be selected, the XORs cancel everywhere and the target is unchanged.
        BitBlt(dc, x, y, width, height, memory, 0, 0, SRCINVERT);
        if (SelectObject(memory, mask)) BitBlt(dc, x, y, width, height, memory, 0, 0, kRopMaskOut);
        SelectObject(memory, image);
        BitBlt(dc, x, y, width, height, memory, 0, 0, SRCINVERT);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

int MarginNumberWidth(int lastLineNumber)
{
    const int digits = static_cast<int>(std::to_string(static_cast<long long>(lastLineNumber) + 1).size());
    return digits > 2 ? digits + 1 : 3;
}

void DrawMarginLineNumber(HDC dc, int lineNumber, int y, int leftMargin, int charWidth)
{
    if (!dc || lineNumber < 0) return;
    const std::string digits = std::to_string(static_cast<long long>(lineNumber) + 1) + ":";
    const std::u16string text(digits.begin(), digits.end());
    const int length = static_cast<int>(text.size());
    TextOut(dc, leftMargin - charWidth - length * charWidth, y, text.c_str(), length);
}
