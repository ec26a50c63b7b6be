/*
 * Checks the layout and drawing of DrawText and DrawTextEx: measured sizes, wrapping, alignment,
 * ellipses, prefix underlines, tabs and clipping. A fixture supplies a 400 by 200 canvas with a
 * font selected and its metrics read. Expected sizes are mostly worked out from those metrics and
 * from the measured width of a string, so they follow the font in use. Some checks only measure
 * with DT_CALCRECT, while others draw and then search the canvas for dark pixels or its ink box.
 */
#include "tests/platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using gditest::Canvas;
using gditest::Dark;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class DrawTextTest : public ::testing::Test {
protected:
    DrawTextTest() : c(400, 200)
    {
        font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Tahoma");
        old = SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        // The metrics describe the font selected at the time, so they are read after SelectObject.
        GetTextMetrics(c.dc, &tm);
    }
    ~DrawTextTest() override
    {
        // This body runs before the member c is destroyed, so the DC still exists and can give up
        // the font before it is deleted.
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
    // Measures the string as it stands, without prefix handling. Callers therefore pass the text
    // as it should appear, such as a&b for the input a&&b.
    int Extent(const char16_t* s)
    {
        SIZE sz;
        GetTextExtentPoint32(c.dc, s, static_cast<int>(std::u16string(s).size()), &sz);
        return sz.cx;
    }
    Canvas c;
    HFONT font;
    HGDIOBJ old;
    TEXTMETRICW tm;
};

TEST_F(DrawTextTest, CalcRectSizes)
{
    struct Case {
        const char16_t* text;
        UINT format;
        int width;     // -1: not checked
        int lines;
    };
    const int fileW = Extent(u"File");
    const Case cases[] = {
        {u"File", DT_SINGLELINE, fileW, 1},
        {u"&File", DT_SINGLELINE, fileW, 1},                  // the prefix takes no room
        {u"&File", DT_SINGLELINE | DT_NOPREFIX, Extent(u"&File"), 1},
        {u"a&&b", DT_SINGLELINE, Extent(u"a&b"), 1},
        {u"one\ntwo\r\nthree", 0, Extent(u"three"), 3},
        {u"one\ntwo", DT_SINGLELINE, -1, 1},
        {u"", 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text, k.text + std::u16string(k.text).size()));
        // The rectangle starts empty at (10,20) to show that measuring keeps the top left corner
        // and moves only the right and bottom edges. For empty text neither edge moves.
        RECT r {10, 20, 10, 20};
        int h = DrawText(c.dc, k.text, -1, &r, k.format | DT_CALCRECT);
        EXPECT_EQ(k.lines * tm.tmHeight, h);
        EXPECT_EQ(20 + k.lines * tm.tmHeight, r.bottom);
        if (k.width >= 0) {
            EXPECT_EQ(10 + k.width, r.right);
        }
    }
    EXPECT_EQ(0, c.Count(RECT {0, 0, 400, 200}, Dark)); // nothing drawn
}

TEST_F(DrawTextTest, WordBreakWrapsWithinTheWidth)
{
    const char16_t* text = u"The quick brown fox jumps over the lazy dog again and again";
    RECT r {0, 0, 120, 0};
    int h = DrawText(c.dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 3 * tm.tmHeight);
    EXPECT_EQ(0, h % tm.tmHeight);
    EXPECT_LE(r.right, 120);
    // The widest line must fill more than half of the 120 pixels, which rules out breaking much
    // too early.
    EXPECT_GT(r.right, 60);
    // Drawing in that rectangle keeps the ink inside it.
    RECT d {10, 10, 130, 10 + h};
    // The box is again 120 wide, so the lines break as they did when measured and the height must
    // agree.
    EXPECT_EQ(h, DrawText(c.dc, text, -1, &d, DT_WORDBREAK));
    RECT ink = c.Ink(kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 130);
    EXPECT_LE(ink.bottom, 10 + h);
    EXPECT_GT(ink.bottom, 10 + h - tm.tmHeight); // the last line is used
    // A word longer than the line breaks between characters.
    RECT narrow {0, 0, 40, 0};
    // There is no space to break at, so the word itself must be split to stay within 40 pixels.
    int hh = DrawText(c.dc, u"Supercalifragilistic", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(hh, 2 * tm.tmHeight);
    EXPECT_LE(narrow.right, 40);
    // No width at all: one word per line.
    RECT none {0, 0, 0, 0};
    EXPECT_EQ(3 * tm.tmHeight, DrawText(c.dc, u"one two three", -1, &none, DT_WORDBREAK | DT_CALCRECT));
    // With zero width the words are not split, unlike the 40 pixel case above; the rectangle grows
    // to the widest word instead.
    EXPECT_EQ(Extent(u"three"), none.right);
}

TEST_F(DrawTextTest, AlignmentInTheRectangle)
{
    RECT r {50, 50, 350, 150};
    int w = Extent(u"Centred");
    // With DT_VCENTER the result includes the gap above the text. In this box of height 100, a
    // text height of 16 would give (100 - 16) / 2 + 16 = 58.
    int ret = DrawText(c.dc, u"Centred", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT ink = c.Ink(kWhite);
    int inkMid = (ink.left + ink.right) / 2, boxMid = 200;
    // The ink is not exactly as wide as the text's advance, so its middle may be a few pixels off
    // the centre of the box, (50 + 350) / 2 = 200.
    EXPECT_NEAR(boxMid, inkMid, 3);
    int inkMidY = (ink.top + ink.bottom) / 2;
    EXPECT_NEAR(100, inkMidY, 4);
    // The answer is the offset of the text's bottom from the top.
    EXPECT_EQ((100 - tm.tmHeight) / 2 + tm.tmHeight, ret);
    (void)w;
    // Without this the centred text would still count towards the ink box measured next.
    c.Clear(kWhite);
    DrawText(c.dc, u"Right", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    ink = c.Ink(kWhite);
    EXPECT_LE(ink.right, 350);
    EXPECT_GE(ink.right, 345);
    EXPECT_LE(ink.bottom, 150);
    EXPECT_GE(ink.bottom, 150 - tm.tmHeight);
}

TEST_F(DrawTextTest, EllipsesFitAndKeepTheRightPart)
{
    std::u16string s = u"A rather long caption that will not fit";
    std::vector<char16_t> buf(s.begin(), s.end());
    // DT_MODIFYSTRING writes the shortened text back, so the buffer has spare room behind it. The
    // zeros also end the string when it is read back.
    buf.resize(s.size() + 5, 0);
    RECT r {0, 0, 100, 20};
    DrawTextEx(c.dc, buf.data(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    std::u16string shown(buf.data());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(u"...", shown.substr(shown.size() - 3));
    EXPECT_LE(Extent(shown.c_str()), 100);
    // Everything before the three dots must be an unchanged beginning of the original.
    EXPECT_EQ(0, shown.compare(0, shown.size() - 3, s, 0, shown.size() - 3));
    RECT ink = c.Ink(kWhite);
    EXPECT_LE(ink.right, 100);

    std::u16string path = u"C:\\Program Files\\Vendor\\Some Folder\\readme.txt";
    std::vector<char16_t> pb(path.begin(), path.end());
    pb.resize(path.size() + 5, 0);
    RECT pr {0, 0, 140, 20};
    DrawTextEx(c.dc, pb.data(), static_cast<int>(path.size()), &pr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    std::u16string p2(pb.data());
    EXPECT_NE(std::u16string::npos, p2.find(u"..."));
    // The last 11 characters are the backslash and the file name. Together with the C: check below
    // this shows that the cut was made in the middle.
    EXPECT_EQ(u"\\readme.txt", p2.substr(p2.size() - 11));
    EXPECT_EQ(u"C:", p2.substr(0, 2));
    EXPECT_LE(Extent(p2.c_str()), 140);
    // Text that fits is left alone.
    std::u16string shortText = u"Short";
    std::vector<char16_t> sb(shortText.begin(), shortText.end());
    sb.resize(10, 0);
    RECT sr {0, 0, 300, 20};
    DrawTextEx(c.dc, sb.data(), 5, &sr, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(shortText, std::u16string(sb.data()));
}

TEST_F(DrawTextTest, WrappedTextEndsWithAnEllipsisWhereItIsCut)
{
    // Three lines' worth of text in a box two lines high.
    std::u16string text = u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    RECT calc {0, 0, 90, 0};
    DrawText(c.dc, text.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    // Unless the text needs at least three lines, the two-line box would cut nothing and the
    // checks below would prove nothing.
    ASSERT_GE(calc.bottom, 3 * tm.tmHeight);
    RECT box {0, 0, 90, 2 * tm.tmHeight};
    std::vector<char16_t> buf(text.begin(), text.end());
    buf.resize(text.size() + 5, 0);
    DrawText(c.dc, text.c_str(), -1, &box, DT_WORDBREAK | DT_END_ELLIPSIS);
    RECT ink = c.Ink(kWhite);
    EXPECT_LE(ink.bottom, 2 * tm.tmHeight);
    EXPECT_LE(ink.right, 90);
    // The second line ends in three dots: the last ink is a short run of
    // small marks near the baseline.
    int lastInkX = 0;
    for (int x = 0; x < 90; ++x)
        if (c.Count(RECT {x, tm.tmHeight, x + 1, 2 * tm.tmHeight}, Dark) > 0) lastInkX = x;
    // Scans that column and the one before it downwards for the first dark row. The start value,
    // the bottom of the line, stands if none is found.
    int dotsTop = 2 * tm.tmHeight;
    for (int y = tm.tmHeight; y < 2 * tm.tmHeight; ++y)
        if (c.Count(RECT {lastInkX - 1, y, lastInkX + 1, y + 1}, Dark) > 0) {
            dotsTop = y;
            break;
        }
    // The baseline of the second line is at tmHeight + tmAscent. A letter would reach well above
    // it, while a dot starts within 4 pixels of it.
    EXPECT_GT(dotsTop, tm.tmHeight + tm.tmAscent - 4); // only low ink at the end: a dot
}

TEST_F(DrawTextTest, PrefixUnderlines)
{
    // The underline sits under the prefixed character only.
    RECT r {10, 10, 300, 40};
    DrawText(c.dc, u"&Name", -1, &r, DT_SINGLELINE);
    int oW = Extent(u"N");
    int underlineRow = -1;
    // Only the rows from the baseline down are searched. N has nothing there, so a row that is
    // dark across its width, give or take a pixel, is the underline.
    for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y)
        if (c.Count(RECT {10, y, 10 + oW, y + 1}, Dark) >= oW - 1) underlineRow = y;
    ASSERT_GE(underlineRow, 0);
    // The other letters of the word do not descend either, so this row must be empty to the right
    // of N.
    EXPECT_EQ(0, c.Count(RECT {10 + oW + 1, underlineRow, 300, underlineRow + 1}, Dark));
    // DT_HIDEPREFIX: same layout, no line; DT_NOPREFIX: '&' drawn.
    Canvas hidden(300, 50);
    SelectObject(hidden.dc, font);
    SetBkMode(hidden.dc, TRANSPARENT);
    DrawText(hidden.dc, u"&Name", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(0, hidden.Count(RECT {10, underlineRow, 10 + oW, underlineRow + 1}, Dark));
    RECT inkHidden = hidden.Ink(kWhite);
    hidden.Clear(kWhite);
    DrawText(hidden.dc, u"&Name", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    RECT inkAmp = hidden.Ink(kWhite);
    // Only the drawn ampersand can make this text wider than the hidden-prefix one.
    EXPECT_GT(inkAmp.right - inkAmp.left, inkHidden.right - inkHidden.left + 3);
    // The font belongs to the fixture, which deletes it later, so it must leave this second DC
    // first.
    SelectObject(hidden.dc, GetStockObject(SYSTEM_FONT));
}

TEST_F(DrawTextTest, TabsExpandAndClippingHolds)
{
    RECT r {0, 0, 400, 20};
    DrawText(c.dc, u"a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    // The default tab stop is 8 average characters, so b starts there whatever the width of a.
    // With an average width of 6 that would be 48.
    EXPECT_EQ(8 * tm.tmAveCharWidth + Extent(u"b"), r.right);
    // A tab length of 4 characters (DT_TABSTOP takes the flag bits that
    // DT_CALCRECT would use, so measure through DrawTextEx).
    RECT r2 {0, 0, 400, 20};
    DRAWTEXTPARAMS p {sizeof(DRAWTEXTPARAMS), 4, 0, 0, 0};
    // DrawTextEx takes a writable buffer, hence an array and not a literal.
    char16_t text[] = u"a\tb";
    DrawTextEx(c.dc, text, -1, &r2, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT, &p);
    EXPECT_EQ(4 * tm.tmAveCharWidth + Extent(u"b"), r2.right);
    // The count covers the source characters a, tab and b.
    EXPECT_EQ(3u, p.uiLengthDrawn);
    // Clipped to the rectangle unless DT_NOCLIP.
    RECT small {10, 10, 40, 30};
    DrawText(c.dc, u"WWWWWWWWWWWW", -1, &small, DT_SINGLELINE);
    EXPECT_EQ(0, c.Count(RECT {40, 0, 400, 200}, Dark));
    DrawText(c.dc, u"WWWWWWWWWWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    // No clear is needed between the two draws, because the check above found this area empty.
    EXPECT_GT(c.Count(RECT {40, 0, 400, 200}, Dark), 10);
    // Bad arguments.
    EXPECT_EQ(0, DrawText(c.dc, u"x", -1, nullptr, 0));
    HDC dead = CreateCompatibleDC(nullptr);
    DeleteDC(dead);
    EXPECT_EQ(0, DrawText(dead, u"x", -1, &small, 0));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

} // namespace
