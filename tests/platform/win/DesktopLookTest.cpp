// The desktop's look as the system answers it: a display back end sets the
// colours, fonts and resolution of its theme; the program sees them through
// GetSysColor, the brushes it kept, SystemParametersInfo and the DCs, and each
// top-level window hears what changed. Without a theme (headless) the classic
// values stand.
#include "WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/sysparams.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

std::u16string Face(const LOGFONT& lf) { return lf.lfFaceName; }

class DesktopLook : public ::testing::Test, public WinTest {
protected:
    ~DesktopLook() override { vesk::SetDesktopLook(vesk::ClassicLook()); }

    static vesk::DesktopLook Themed()
    {
        vesk::DesktopLook look = vesk::ClassicLook();
        look.colors[COLOR_BTNFACE] = RGB(30, 60, 90);
        look.colors[COLOR_WINDOW] = RGB(10, 10, 10);
        const char16_t face[] = u"DejaVu Sans";
        std::memset(look.guiFont.lfFaceName, 0, sizeof look.guiFont.lfFaceName);
        std::memcpy(look.guiFont.lfFaceName, face, sizeof face);
        look.guiFont.lfHeight = -17;
        look.dpi = 120;
        return look;
    }

    int Count(HWND h, UINT msg)
    {
        int n = 0;
        for (auto& e : MessageLog::Get().Entries())
            if (e.hwnd == h && e.msg == msg) ++n;
        return n;
    }
};

TEST_F(DesktopLook, HeadlessAnswersAreTheClassicOnes)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    NONCLIENTMETRICS m{};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_EQ(Face(m.lfMessageFont), u"Tahoma");
    EXPECT_EQ(m.lfMessageFont.lfHeight, -11);
    EXPECT_EQ(m.lfCaptionFont.lfWeight, 700);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    ReleaseDC(nullptr, dc);
    vesk::DesktopLook now = vesk::CurrentLook(), classic = vesk::ClassicLook();
    EXPECT_EQ(std::memcmp(now.colors, classic.colors, sizeof now.colors), 0);
}

TEST_F(DesktopLook, ColoursFontsAndResolutionFollowTheThemeAndTheWindowsHearOfIt)
{
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Make(WS_CHILD | WS_VISIBLE, top);
    ASSERT_TRUE(top && child);
    // A brush kept from before keeps its handle and paints the new colour.
    HBRUSH kept = GetSysColorBrush(COLOR_BTNFACE);
    dt::PumpUntilIdle();
    MessageLog::Get().Clear();

    vesk::SetDesktopLook(Themed());
    dt::PumpUntilIdle();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(30, 60, 90));
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), kept);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(kept, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(30, 60, 90));
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r{0, 0, 4, 4};
    FillRect(mem, &r, kept);
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(30, 60, 90));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);

    NONCLIENTMETRICS m{};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_EQ(Face(m.lfMessageFont), u"DejaVu Sans");
    EXPECT_EQ(m.lfMenuFont.lfHeight, -17);
    LOGFONT icon{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
    EXPECT_EQ(Face(icon), u"DejaVu Sans");
    LOGFONT gui{};
    ASSERT_GT(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
    EXPECT_EQ(Face(gui), u"DejaVu Sans");
    EXPECT_EQ(gui.lfHeight, -17);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
    ReleaseDC(nullptr, dc);

    // Top-level windows hear each change once; children hear it from their
    // frame, as on Windows.
    EXPECT_EQ(Count(top, WM_SYSCOLORCHANGE), 1);
    EXPECT_EQ(Count(top, WM_SETTINGCHANGE), 1);
    EXPECT_EQ(Count(top, WM_DPICHANGED), 1);
    EXPECT_EQ(Count(child, WM_SYSCOLORCHANGE), 0);
    for (auto& e : MessageLog::Get().Entries()) {
        if (e.hwnd == top && e.msg == WM_SETTINGCHANGE) {
            EXPECT_EQ(e.wParam, SPI_SETNONCLIENTMETRICS);
        }
    }

    // The same look again changes nothing and says nothing.
    MessageLog::Get().Clear();
    vesk::SetDesktopLook(Themed());
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(top, WM_SYSCOLORCHANGE) + Count(top, WM_SETTINGCHANGE) + Count(top, WM_DPICHANGED), 0);

    // Only the colours change: only WM_SYSCOLORCHANGE.
    vesk::DesktopLook look = Themed();
    look.colors[COLOR_HIGHLIGHT] = RGB(1, 2, 3);
    vesk::SetDesktopLook(look);
    dt::PumpUntilIdle();
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(1, 2, 3));
    EXPECT_EQ(Count(top, WM_SYSCOLORCHANGE), 1);
    EXPECT_EQ(Count(top, WM_SETTINGCHANGE), 0);

    // Back to classic: every answer goes back; a font handle taken before
    // still names the face it was made with.
    HFONT themed = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    vesk::SetDesktopLook(vesk::ClassicLook());
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_EQ(Face(m.lfMessageFont), u"Tahoma");
    ASSERT_GT(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), 0);
    EXPECT_EQ(Face(gui), u"MS Shell Dlg");
    EXPECT_EQ(gui.lfHeight, -11);
    ASSERT_GT(GetObject(themed, sizeof gui, &gui), 0);
    EXPECT_EQ(Face(gui), u"DejaVu Sans");
}

} // namespace
