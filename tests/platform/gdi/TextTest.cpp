#include "tests/platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gditest::Canvas;
using gditest::Dark;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

HFONT MakeFont(const char16_t* face, int height, int weight = FW_NORMAL, int escapement = 0, bool underline = false)
{
    return CreateFont(height, 0, escapement, escapement, weight, FALSE, underline, FALSE, ANSI_CHARSET, 0, 0, 0, 0, face);
}

struct Selected {
    HDC dc;
    HFONT font;
    HGDIOBJ old;
    Selected(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
    ~Selected()
    {
        SelectObject(dc, old);
        DeleteObject(font);
    }
};

TEST(Text, InkLiesInTheMeasuredCell)
{
    Canvas c(300, 60);
    Selected f(c.dc, MakeFont(u"Arial", -16));
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    const char16_t* s = u"Hello, World";
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, s, 12, &ext));
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, ext.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_LE(tm.tmHeight, 22);
    EXPECT_GT(ext.cx, 60);
    EXPECT_LT(ext.cx, 140);
    ASSERT_TRUE(TextOut(c.dc, 20, 10, s, 12));
    RECT ink = c.Ink(kWhite);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 23);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 20 + ext.cx + 1);
    EXPECT_GE(ink.right, 20 + ext.cx - 4);
    EXPECT_LE(ink.bottom, 10 + tm.tmHeight);
    // Capital letters reach close to the ascent.
    EXPECT_LE(ink.top, 10 + tm.tmInternalLeading + 4);
    EXPECT_GT(c.Count(RECT {0, 0, 300, 60}, Dark), 50);
}

TEST(Text, ColoursAndOpaqueBackground)
{
    Canvas c(200, 40);
    Selected f(c.dc, MakeFont(u"Tahoma", -14));
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetBkMode(c.dc, OPAQUE);
    SIZE ext;
    GetTextExtentPoint32(c.dc, u"Opaque", 6, &ext);
    TextOut(c.dc, 10, 5, u"Opaque", 6);
    // The whole cell is background or text colour (or a blend of the two).
    RECT cell {10, 5, 10 + ext.cx, 5 + ext.cy};
    EXPECT_EQ(0, c.Count(cell, [](COLORREF p) { return GetGValue(p) > 10; }));
    EXPECT_GT(c.CountColor(cell, RGB(0, 0, 255)), ext.cx * ext.cy / 2);
    EXPECT_GT(c.Count(cell, [](COLORREF p) { return GetRValue(p) > 200 && GetBValue(p) < 60; }), 20);
    // Nothing outside the cell.
    EXPECT_EQ(kWhite, c.At(9, 10));
    EXPECT_EQ(kWhite, c.At(10 + ext.cx, 10));
    EXPECT_EQ(kWhite, c.At(15, 5 + ext.cy));
    // Transparent mode keeps what is under the glyphs.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 10, 5, u"Opaque", 6);
    EXPECT_EQ(0, c.CountColor(cell, RGB(0, 0, 255)));
    EXPECT_GT(c.CountColor(cell, kWhite), ext.cx * ext.cy / 2);
}

TEST(Text, AlignmentAndCurrentPosition)
{
    Canvas c(300, 100);
    Selected f(c.dc, MakeFont(u"Arial", -16));
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRICW tm;
    GetTextMetrics(c.dc, &tm);
    SIZE ext;
    GetTextExtentPoint32(c.dc, u"HHHH", 4, &ext);
    struct Case {
        UINT align;
        int leftMin, leftMax, bottomMin, bottomMax;
    };
    // Reference point (150, 50).
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 150, 153, 50, 50 + tm.tmHeight},
        {TA_RIGHT | TA_TOP, 150 - ext.cx, 150 - ext.cx + 3, 50, 50 + tm.tmHeight},
        {TA_CENTER | TA_TOP, 150 - ext.cx / 2 - 1, 150 - ext.cx / 2 + 3, 50, 50 + tm.tmHeight},
        {TA_LEFT | TA_BASELINE, 150, 153, 49, 51},  // 'H' sits on the baseline
        {TA_LEFT | TA_BOTTOM, 150, 153, 50 - tm.tmDescent - 1, 50 - tm.tmDescent + 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.align);
        c.Clear(kWhite);
        SetTextAlign(c.dc, k.align);
        TextOut(c.dc, 150, 50, u"HHHH", 4);
        RECT ink = c.Ink(kWhite);
        EXPECT_GE(ink.left, k.leftMin);
        EXPECT_LE(ink.left, k.leftMax);
        EXPECT_GE(ink.bottom, k.bottomMin);
        EXPECT_LE(ink.bottom, k.bottomMax);
    }
    // TA_UPDATECP draws at the current position and moves it by the extent.
    c.Clear(kWhite);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 10, 10, nullptr);
    TextOut(c.dc, 200, 80, u"HHHH", 4);
    TextOut(c.dc, 200, 80, u"HHHH", 4);
    POINT cp;
    GetCurrentPositionEx(c.dc, &cp);
    EXPECT_EQ(10 + 2 * ext.cx, cp.x);
    RECT ink = c.Ink(kWhite);
    EXPECT_LT(ink.left, 14);
    EXPECT_LT(ink.bottom, 10 + tm.tmHeight + 1);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);
}

TEST(Text, ExtTextOutOpaqueClipAndSpacing)
{
    Canvas c(300, 40);
    Selected f(c.dc, MakeFont(u"Courier New", -14));
    SetBkColor(c.dc, RGB(0, 255, 0));
    RECT r {5, 5, 60, 30};
    ASSERT_TRUE(ExtTextOut(c.dc, 10, 8, ETO_OPAQUE | ETO_CLIPPED, &r, u"WWWWWWWWWWWWWWWWWW", 18, nullptr));
    EXPECT_EQ(RGB(0, 255, 0), c.At(5, 5));
    EXPECT_EQ(RGB(0, 255, 0), c.At(59, 29));
    EXPECT_EQ(kWhite, c.At(60, 10));
    // Clipped: no ink right of the rectangle.
    EXPECT_EQ(0, c.Count(RECT {60, 0, 300, 40}, [](COLORREF p) { return p != RGB(255, 255, 255); }));
    // Opaque rectangle with no text.
    c.Clear(kWhite);
    RECT full {0, 0, 300, 40};
    ExtTextOut(c.dc, 0, 0, ETO_OPAQUE, &full, nullptr, 0, nullptr);
    EXPECT_EQ(300 * 40, c.CountColor(full, RGB(0, 255, 0)));
    // Spacing array: every character 20 pixels apart.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    INT dx[5] = {20, 20, 20, 20, 20};
    ExtTextOut(c.dc, 10, 5, 0, nullptr, u"IIIII", 5, dx);
    // Ink columns come in five groups, 20 pixels apart.
    int groups = 0;
    bool inInk = false;
    int firstStart = -1, lastStart = -1;
    for (int x = 0; x < 300; ++x) {
        bool ink = c.Count(RECT {x, 0, x + 1, 40}, Dark) > 0;
        if (ink && !inInk) {
            ++groups;
            if (firstStart < 0) firstStart = x;
            lastStart = x;
        }
        inInk = ink;
    }
    EXPECT_EQ(5, groups);
    EXPECT_NEAR(80, lastStart - firstStart, 1);
}

TEST(Text, FontHeightsAndFaces)
{
    Canvas c(10, 10);
    {
        // Negative: character (em) height; positive: cell height.
        Selected f(c.dc, MakeFont(u"Arial", 20));
        TEXTMETRICW tm;
        GetTextMetrics(c.dc, &tm);
        EXPECT_EQ(20, tm.tmHeight);
    }
    {
        Selected f(c.dc, MakeFont(u"Arial", -20));
        TEXTMETRICW tm;
        GetTextMetrics(c.dc, &tm);
        EXPECT_EQ(20, tm.tmHeight - tm.tmInternalLeading);
        EXPECT_GT(tm.tmHeight, 20);
    }
    // Monospace stand-ins: every character as wide as the next.
    for (const char16_t* face : {u"Courier New", u"Courier", u"Fixedsys", u"Lucida Console", u"Consolas"}) {
        Selected f(c.dc, MakeFont(face, -13));
        SIZE a, b;
        GetTextExtentPoint32(c.dc, u"iiii", 4, &a);
        GetTextExtentPoint32(c.dc, u"WWWW", 4, &b);
        EXPECT_EQ(a.cx, b.cx) << std::string(face, face + 4);
        TEXTMETRICW tm;
        GetTextMetrics(c.dc, &tm);
        EXPECT_EQ(0, tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // clear bit = fixed pitch
        EXPECT_EQ(a.cx, 4 * tm.tmAveCharWidth);
    }
    for (const char16_t* face : {u"MS Sans Serif", u"MS Shell Dlg", u"Tahoma", u"Arial", u"Verdana", u"Segoe UI", u"Times New Roman"}) {
        Selected f(c.dc, MakeFont(face, -13));
        SIZE a, b;
        GetTextExtentPoint32(c.dc, u"iiii", 4, &a);
        GetTextExtentPoint32(c.dc, u"WWWW", 4, &b);
        EXPECT_LT(a.cx, b.cx);
        TEXTMETRICW tm;
        GetTextMetrics(c.dc, &tm);
        EXPECT_NE(0, tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    }
    // Bold is wider than regular.
    SIZE regular, bold;
    {
        Selected f(c.dc, MakeFont(u"Arial", -13));
        GetTextExtentPoint32(c.dc, u"Bold text here", 14, &regular);
    }
    {
        Selected f(c.dc, MakeFont(u"Arial", -13, FW_BOLD));
        GetTextExtentPoint32(c.dc, u"Bold text here", 14, &bold);
    }
    EXPECT_GT(bold.cx, regular.cx);
    // GetObject gives the LOGFONT back.
    HFONT h = MakeFont(u"Tahoma", -11, FW_BOLD);
    LOGFONTW lf;
    ASSERT_EQ(static_cast<int>(sizeof(lf)), GetObject(h, sizeof(lf), &lf));
    EXPECT_EQ(-11, lf.lfHeight);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_EQ(std::u16string(u"Tahoma"), std::u16string(lf.lfFaceName));
    DeleteObject(h);
}

TEST(Text, WidthsAgreeWithExtents)
{
    Canvas c(10, 10);
    Selected f(c.dc, MakeFont(u"Tahoma", -13));
    const char16_t* s = u"Width check";
    int n = 11;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        INT w;
        ASSERT_TRUE(GetCharWidth32(c.dc, s[i], s[i], &w));
        sum += w;
        ABC abc;
        ASSERT_TRUE(GetCharABCWidths(c.dc, s[i], s[i], &abc));
        EXPECT_EQ(w, abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
    }
    SIZE ext;
    GetTextExtentPoint32(c.dc, s, n, &ext);
    EXPECT_EQ(sum, ext.cx);
    // Extents add up over any split, even for pairs fonts kern ("AV", "To").
    for (const char16_t* pair : {u"AVATAR", u"Today", u"WAVE"}) {
        int len = static_cast<int>(std::u16string(pair).size());
        SIZE whole, left, right;
        GetTextExtentPoint32(c.dc, pair, len, &whole);
        GetTextExtentPoint32(c.dc, pair, 2, &left);
        GetTextExtentPoint32(c.dc, pair + 2, len - 2, &right);
        EXPECT_EQ(whole.cx, left.cx + right.cx);
    }
    // Prefix extents add up to the whole.
    INT fit = 0;
    INT dx[11];
    SIZE ext2;
    ASSERT_TRUE(GetTextExtentExPoint(c.dc, s, n, ext.cx / 2, &fit, dx, &ext2));
    EXPECT_EQ(ext.cx, dx[n - 1]);
    EXPECT_GT(fit, 2);
    EXPECT_LT(fit, n);
    EXPECT_LE(dx[fit - 1], ext.cx / 2);
    EXPECT_GT(dx[fit], ext.cx / 2);
    // Tabbed extent: a tab stop at 100 puts "cd" right after it.
    INT stop = 100;
    DWORD te = GetTabbedTextExtent(c.dc, u"ab\tcd", 5, 1, &stop);
    SIZE cd;
    GetTextExtentPoint32(c.dc, u"cd", 2, &cd);
    EXPECT_EQ(100 + cd.cx, static_cast<int>(LOWORD(te)));
    EXPECT_EQ(ext.cy, static_cast<int>(HIWORD(te)));
    // Without tabs it is GetTextExtentPoint32 exactly.
    EXPECT_EQ(ext.cx, static_cast<int>(LOWORD(GetTabbedTextExtent(c.dc, s, n, 0, nullptr))));
}

// Measuring alone takes the widths of plain ASCII from the font's table and
// lays long texts out without keeping them: the answers are those of the
// laid-out text, piece by piece and whole, however the calls alternate.
TEST(Text, LongAndTableMeasuredTextsAgreeWithTheirPartsAndWithDrawing)
{
    Canvas c(400, 40);
    for (const char16_t* face : {u"DejaVu Sans Mono", u"Arial"}) {
        SCOPED_TRACE(testing::Message() << (face[0] == u'D' ? "monospace" : "proportional"));
        Selected f(c.dc, MakeFont(face, -15));
        std::u16string text;
        for (int i = 0; text.size() < 20'000; ++i)
            text += i % 7 == 3 ? u"caf\u00e9 " : i % 5 == 1 ? u"W\u0416i " : u"plain, ascii; ";
        const int n = static_cast<int>(text.size());
        std::vector<INT> dx(static_cast<size_t>(n));
        SIZE whole {};
        INT fit = 0;
        ASSERT_TRUE(GetTextExtentExPoint(c.dc, text.data(), n, 1'000'000, &fit, dx.data(), &whole));
        EXPECT_EQ(fit, n);
        EXPECT_EQ(dx.back(), whole.cx);
        // Pieces of every kind (all ASCII, mixed, one character) add up to the whole.
        int sum = 0;
        for (int at = 0; at < n;) {
            const int k = std::min(n - at, 1 + at % 37);
            SIZE part {};
            ASSERT_TRUE(GetTextExtentPoint32(c.dc, text.data() + at, k, &part));
            EXPECT_EQ(part.cx, dx[size_t(at + k - 1)] - (at ? dx[size_t(at - 1)] : 0)) << "at " << at;
            sum += part.cx;
            at += k;
        }
        EXPECT_EQ(sum, whole.cx);
        // The same long text again, after others took the place it was laid out in.
        SIZE again {};
        ASSERT_TRUE(GetTextExtentPoint32(c.dc, text.data() + 1, n - 1, &again));
        ASSERT_TRUE(GetTextExtentPoint32(c.dc, text.data(), n, &again));
        EXPECT_EQ(again.cx, whole.cx);
        // Drawing goes as far as measuring says (the current position moves by the extent).
        SetTextAlign(c.dc, TA_UPDATECP);
        MoveToEx(c.dc, 0, 0, nullptr);
        ASSERT_TRUE(TextOut(c.dc, 0, 0, text.data(), 300));
        POINT pos {};
        GetCurrentPositionEx(c.dc, &pos);
        EXPECT_EQ(pos.x, dx[299]);
        SetTextAlign(c.dc, TA_NOUPDATECP);
    }
}

TEST(Text, TabbedTextOutPaintsWhereItMeasures)
{
    Canvas c(400, 30);
    Selected f(c.dc, MakeFont(u"Courier New", -13));
    SetBkMode(c.dc, TRANSPARENT);
    INT stops[] = {60, 150};
    LONG r = TabbedTextOut(c.dc, 10, 5, u"a\tb\tc", 5, 2, stops, 10);
    SIZE c1;
    GetTextExtentPoint32(c.dc, u"c", 1, &c1);
    EXPECT_EQ(150 + c1.cx, LOWORD(r));
    // Ink near the stops (x = origin + stop).
    EXPECT_GT(c.Count(RECT {70, 0, 70 + c1.cx, 30}, Dark), 0);
    EXPECT_GT(c.Count(RECT {160, 0, 160 + c1.cx, 30}, Dark), 0);
    EXPECT_EQ(0, c.Count(RECT {10 + c1.cx + 1, 0, 69, 30}, Dark));
}

TEST(Text, UnderlineEscapementFallbackAndSymbols)
{
    Canvas c(200, 200);
    SetBkMode(c.dc, TRANSPARENT);
    {
        Selected f(c.dc, MakeFont(u"Arial", -16, FW_NORMAL, 0, true));
        TEXTMETRICW tm;
        GetTextMetrics(c.dc, &tm);
        TextOut(c.dc, 10, 10, u"u u", 3);
        SIZE ext;
        GetTextExtentPoint32(c.dc, u"u u", 3, &ext);
        // The underline runs under the space too, below the baseline.
        int row = -1;
        for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y)
            if (c.Count(RECT {10, y, 10 + ext.cx, y + 1}, Dark) >= ext.cx - 1) row = y;
        EXPECT_GE(row, 10 + tm.tmAscent);
    }
    c.Clear(kWhite);
    {
        // Vertical text reads upwards from the reference point.
        Selected f(c.dc, MakeFont(u"Arial", -16, FW_NORMAL, 900));
        TextOut(c.dc, 100, 180, u"Vertical", 8);
        RECT ink = c.Ink(kWhite);
        EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
        EXPECT_LE(ink.bottom, 181);
        EXPECT_GE(ink.left, 100);
    }
    c.Clear(kWhite);
    {
        // A character the requested face lacks still shows through fallback.
        Selected f(c.dc, MakeFont(u"Courier New", -20));
        TextOut(c.dc, 10, 10, u"\u2603\u0416", 2);
        EXPECT_GT(c.Count(RECT {0, 0, 200, 200}, Dark), 20);
    }
    c.Clear(kWhite);
    {
        // Marlett arrows and check marks are drawn as vectors.
        Selected f(c.dc, MakeFont(u"Marlett", -16));
        TextOut(c.dc, 10, 10, u"6", 1);
        RECT ink = c.Ink(kWhite);
        EXPECT_GT(ink.right - ink.left, 4);
        // A down arrow is wider at its top than its bottom.
        int top = c.Count(RECT {0, ink.top, 200, ink.top + 1}, Dark);
        int bottom = c.Count(RECT {0, ink.bottom - 1, 200, ink.bottom}, Dark);
        EXPECT_GT(top, bottom);
    }
}

TEST(Text, BadHandles)
{
    Canvas c(10, 10);
    HFONT f = MakeFont(u"Arial", -12);
    DeleteObject(f);
    SetLastError(0);
    EXPECT_EQ(nullptr, SelectObject(c.dc, f));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    HDC dead = CreateCompatibleDC(nullptr);
    DeleteDC(dead);
    SetLastError(0);
    EXPECT_FALSE(TextOut(dead, 0, 0, u"x", 1));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    SIZE s;
    EXPECT_FALSE(GetTextExtentPoint32(dead, u"x", 1, &s));
    TEXTMETRICW tm;
    EXPECT_FALSE(GetTextMetrics(dead, &tm));
    EXPECT_EQ(CLR_INVALID, SetTextColor(dead, 0));
    EXPECT_FALSE(TextOut(c.dc, 0, 0, nullptr, 3));
}

} // namespace

namespace {

int CALLBACK CountFaces(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM data)
{
    auto* faces = reinterpret_cast<std::vector<std::u16string>*>(data);
    faces->push_back(lf->lfFaceName);
    EXPECT_GT(tm->tmHeight, 0);
    EXPECT_EQ(TRUETYPE_FONTTYPE, type);
    return 1;
}

TEST(Text, FontFamiliesAndFaceNames)
{
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<std::u16string> faces;
    // Windows faces the layer stands in for count as present.
    EXPECT_EQ(1, EnumFontFamilies(dc, u"Courier New", CountFaces, reinterpret_cast<LPARAM>(&faces)));
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ(u"Courier New", faces[0]);
    faces.clear();
    EnumFontFamilies(dc, u"DejaVu Sans", CountFaces, reinterpret_cast<LPARAM>(&faces));
    EXPECT_EQ(1u, faces.size());
    faces.clear();
    EnumFontFamilies(dc, u"No Such Face 123", CountFaces, reinterpret_cast<LPARAM>(&faces));
    EXPECT_TRUE(faces.empty());
    EnumFontFamilies(dc, nullptr, CountFaces, reinterpret_cast<LPARAM>(&faces));
    EXPECT_GE(faces.size(), 2u); // every installed family
    // A callback answering 0 stops the enumeration and is answered.
    int calls = 0;
    auto stop = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
        ++*reinterpret_cast<int*>(p);
        return 0;
    };
    EXPECT_EQ(0, EnumFontFamilies(dc, nullptr, stop, reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(1, calls);

    HFONT f = MakeFont(u"Segoe UI", -12);
    HGDIOBJ old = SelectObject(dc, f);
    WCHAR face[LF_FACESIZE];
    EXPECT_EQ(9, GetTextFace(dc, LF_FACESIZE, face));
    EXPECT_EQ(u"Segoe UI", std::u16string(face));
    EXPECT_EQ(4, GetTextFace(dc, 4, face)); // cut to the buffer, terminated
    EXPECT_EQ(u"Seg", std::u16string(face));
    EXPECT_EQ(ANSI_CHARSET, GetTextCharset(dc));
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
}

} // namespace

namespace {

TEST(Text, LogicalWidthStretchesCharacters)
{
    Canvas c(400, 40);
    SetBkMode(c.dc, TRANSPARENT);
    HFONT natural = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(c.dc, natural);
    TEXTMETRICW tm;
    GetTextMetrics(c.dc, &tm);
    SIZE n;
    GetTextExtentPoint32(c.dc, u"Stretch", 7, &n);
    TextOut(c.dc, 0, 0, u"Stretch", 7);
    RECT inkN = c.Ink(kWhite);
    HFONT wide = CreateFont(-16, tm.tmAveCharWidth * 2, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    SelectObject(c.dc, wide);
    TEXTMETRICW tw;
    GetTextMetrics(c.dc, &tw);
    EXPECT_EQ(tm.tmAveCharWidth * 2, tw.tmAveCharWidth);
    EXPECT_EQ(tm.tmHeight, tw.tmHeight);
    SIZE w;
    GetTextExtentPoint32(c.dc, u"Stretch", 7, &w);
    EXPECT_NEAR(2 * n.cx, w.cx, 7);
    c.Clear(kWhite);
    TextOut(c.dc, 0, 0, u"Stretch", 7);
    RECT inkW = c.Ink(kWhite);
    EXPECT_NEAR(2 * (inkN.right - inkN.left), inkW.right - inkW.left, 6);
    EXPECT_EQ(inkN.bottom - inkN.top, inkW.bottom - inkW.top);
    SelectObject(c.dc, old);
    DeleteObject(natural);
    DeleteObject(wide);
}

} // namespace

namespace {

// Plain ASCII is drawn from a table of glyphs without shaping; text with
// any other character is shaped. Both must put the same pixels on the same
// characters and measure them alike, with and without program advances.
TEST(Text, PlainAsciiDrawsAndMeasuresAsShapedText)
{
    for (const char16_t* face : {u"Courier New", u"Arial"}) {
        SCOPED_TRACE(std::string(face == std::u16string_view(u"Arial") ? "Arial" : "Courier New"));
        Canvas ascii(400, 40), shaped(400, 40);
        const std::u16string text = u"int field12 = compute(\"text\", 3); // note";
        const std::u16string mixed = text + u"\u00e9";
        const int n = static_cast<int>(text.size());
        std::vector<int> plainWidths, mixedWidths;
        for (Canvas* c : {&ascii, &shaped}) {
            Selected f(c->dc, MakeFont(face, -15));
            SetBkMode(c->dc, TRANSPARENT);
            const std::u16string& s = c == &ascii ? text : mixed;
            // Clipped to the ASCII part: the extra character stays unseen.
            SIZE ext {};
            ASSERT_TRUE(GetTextExtentPoint32(c->dc, s.data(), n, &ext));
            (c == &ascii ? plainWidths : mixedWidths).push_back(ext.cx);
            const RECT clip {0, 0, 2 + ext.cx, 20};
            ASSERT_TRUE(ExtTextOut(c->dc, 2, 2, ETO_CLIPPED, &clip, s.data(), static_cast<UINT>(s.size()), nullptr));
            // With program advances (as the editor gives for tabs).
            std::vector<INT> dx(s.size(), 9);
            const RECT clip2 {0, 20, 2 + 9 * n, 40};
            ASSERT_TRUE(ExtTextOut(c->dc, 2, 22, ETO_CLIPPED, &clip2, s.data(), static_cast<UINT>(s.size()), dx.data()));
        }
        EXPECT_EQ(plainWidths, mixedWidths);
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x)
                if (ascii.At(x, y) != shaped.At(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_GT(ascii.Count(RECT {0, 0, 400, 40}, Dark), 100);
    }
}

} // namespace
