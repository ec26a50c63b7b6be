// A ruler's own settings: the font checksum that decides whether new font
// settings are taken, and what the setters leave for the next drawing.
#include "framework/hooks/COXRulerBar.h"
#include "tests/framework/hooks/HooksFixture.h"

using namespace hookstest;

namespace {

LOGFONT Font(const char16_t* face, LONG height = -12, LONG weight = FW_NORMAL, BYTE italic = 0)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    ::lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

using COXRulerBarTest = HooksTest;

} // namespace

TEST_F(COXRulerBarTest, TheFontChecksumAddsTheNumbersTheFlagsAndTheFaceName)
{
    struct Case {
        const char* name;
        LOGFONT lf;
        int sum;
    } cases[] = {
        {"face only", Font(u"AB", 0, 0), 'A' + 'B'},
        {"height, weight and italic", Font(u"A", -12, 700, 1), -12 + 700 + 1 + 'A'},
        {"empty face", Font(u"", 10, 0), 10},
    };
    for (const Case& c : cases) EXPECT_EQ(COXRulerBar::ComputeFontChecksum(&c.lf), c.sum) << c.name;
    EXPECT_EQ(COXRulerBar::ComputeFontChecksum(nullptr), 0);
    // The byte fields count as unsigned.
    LOGFONT high = Font(u"", 0, 0);
    high.lfCharSet = 255;
    EXPECT_EQ(COXRulerBar::ComputeFontChecksum(&high), 255);
}

TEST_F(COXRulerBarTest, AFaceNameFillingItsFieldEndsAtTheFieldsEnd)
{
    // The name has no terminator of its own; what follows the structure must not count.
    struct {
        LOGFONT lf;
        char16_t after[8];
    } block{};
    for (char16_t& ch : block.lf.lfFaceName) ch = u'a';
    for (char16_t& ch : block.after) ch = u'Z';
    EXPECT_EQ(COXRulerBar::ComputeFontChecksum(&block.lf), 32 * 'a');
}

TEST_F(COXRulerBarTest, NewFontSettingsAreTakenOnlyWhenSomethingChanged)
{
    COXRulerBar ruler;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(ruler.Create(&parent, TRUE, CRect(0, 0, 0, 0), WS_CHILD, 100, static_cast<UINT>(-1)));
    // Made with its own face, hidden, of the registered class.
    TCHAR cls[32] = {};
    ::GetClassName(ruler.m_hWnd, cls, 32);
    EXPECT_EQ(std::u16string(cls), u"RulerBarWnd");
    EXPECT_FALSE(ruler.IsWindowVisible());
    LOGFONT made{};
    ASSERT_TRUE(ruler.m_font.GetLogFont(&made));
    EXPECT_EQ(std::u16string(made.lfFaceName), u"Times New Roman");
    LOGFONT turned{};
    ASSERT_TRUE(ruler.m_fontVertical.GetLogFont(&turned));
    EXPECT_EQ(turned.lfEscapement, 900);

    const LOGFONT mono = Font(u"Monospace", -13);
    ruler.SetScaleAndFont(30, &mono, RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(ruler.GetOrigin(), 30);
    EXPECT_EQ(ruler.GetFontChecksum(), COXRulerBar::ComputeFontChecksum(&mono));
    LOGFONT now{};
    ASSERT_TRUE(ruler.m_font.GetLogFont(&now));
    EXPECT_EQ(std::u16string(now.lfFaceName), u"Monospace");

    // The same values again leave the font object alone.
    const HGDIOBJ font = ruler.m_font.m_hObject;
    ruler.SetScaleAndFont(30, &mono, RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(ruler.m_font.m_hObject, font);
    // A new origin is taken; without a font given the font stays.
    ruler.SetScaleAndFont(44, nullptr, RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(ruler.GetOrigin(), 44);
    EXPECT_EQ(ruler.GetFontChecksum(), 0);
    EXPECT_EQ(ruler.m_font.m_hObject, font);
    // With checksum 0 stored, even the same values are taken again.
    ruler.SetScaleAndFont(44, nullptr, RGB(9, 9, 9), RGB(4, 5, 6));
    EXPECT_EQ(ruler.m_clrBackground, RGB(9, 9, 9));
    parent.DestroyWindow();
    EXPECT_EQ(ruler.m_hWnd, nullptr);
}
