// On a real X server (VESK_TEST_DISPLAY; skipped without it): with the GTK
// back end following the desktop, the system colours and the GUI font are
// the theme's, and a change of theme or font reaches the program's windows
// as WM_SYSCOLORCHANGE and WM_SETTINGCHANGE with the new answers in place.
// Not following (as in every other test) the classic answers stand.
#include "tests/platform/display/XServerFixture.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/WinTestSupport.h"
#include "platform/win/sysparams.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>


#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;
using vesk::display::GtkDisplay;

class DesktopLookUnderX : public XServerFixture, public wintest::WinTest {
protected:
    DesktopLookUnderX() { needsXdotool_ = false; }
    void TearDown() override
    {
        if (gtk_) {
            if (provider_) {
                gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider_));
                g_object_unref(provider_);
            }
            if (!oldFont_.empty()) g_object_set(gtk_settings_get_default(), "gtk-font-name", oldFont_.c_str(), nullptr);
            if (darkChanged_) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
            gtk_->FollowDesktopLook(false);
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                if (IsWindow(*it)) DestroyWindow(*it);
            made.clear();
        }
        XServerFixture::TearDown();
    }
    // Pumps the GTK thread's messages (and so GLib) until `done` or 5 s.
    bool PumpUntil(const std::function<bool()>& done)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        }
        return true;
    }
    int Count(HWND h, UINT msg)
    {
        int n = 0;
        for (auto& e : wintest::MessageLog::Get().Entries())
            if (e.hwnd == h && e.msg == msg) ++n;
        return n;
    }
    void UseCss(const char* css)
    {
        provider_ = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider_, css, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider_),
                                                  GTK_STYLE_PROVIDER_PRIORITY_USER + 1);
    }
    void SetFont(const char* font)
    {
        gchar* old = nullptr;
        g_object_get(gtk_settings_get_default(), "gtk-font-name", &old, nullptr);
        if (oldFont_.empty() && old) oldFont_ = old;
        g_free(old);
        g_object_set(gtk_settings_get_default(), "gtk-font-name", font, nullptr);
    }
    static std::u16string GuiFace()
    {
        NONCLIENTMETRICS m{};
        m.cbSize = sizeof m;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
        return m.lfMessageFont.lfFaceName;
    }
    static LONG GuiHeight()
    {
        NONCLIENTMETRICS m{};
        m.cbSize = sizeof m;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
        return m.lfMessageFont.lfHeight;
    }

    GtkCssProvider* provider_ = nullptr;
    std::string oldFont_;
    bool darkChanged_ = false;
};

TEST_F(DesktopLookUnderX, ColoursAndFontFollowTheThemeAndItsChanges)
{
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(top);
    dt::PumpUntilIdle();
    // Not following: the classic answers, whatever the theme.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));

    // The theme's face, text and selection colours, its font in pixels at the
    // desktop's resolution.
    UseCss("window.background { background-color: #204060; color: #f0e0d0; }"
           "@define-color theme_selected_bg_color #c02040;");
    SetFont("DejaVu Serif 15");
    wintest::MessageLog::Get().Clear();
    gtk_->FollowDesktopLook(true);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(0x20, 0x40, 0x60));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0xf0, 0xe0, 0xd0));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0xc0, 0x20, 0x40));
    // The 3D shades are made from the face: darker below, lighter above.
    auto luma = [](COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); };
    EXPECT_LT(luma(GetSysColor(COLOR_BTNSHADOW)), luma(GetSysColor(COLOR_BTNFACE)));
    EXPECT_GT(luma(GetSysColor(COLOR_BTNHIGHLIGHT)), luma(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(GuiFace(), u"DejaVu Serif");
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GuiHeight(), -((15 * dpi + 36) / 72));
    ASSERT_TRUE(PumpUntil([&] { return Count(top, WM_SYSCOLORCHANGE) >= 1 && Count(top, WM_SETTINGCHANGE) >= 1; }));

    // A change of the theme while running (the desktop's dark variant here,
    // as a settings daemon would switch it): darker colours, and the windows
    // hear of the colours only.
    wintest::MessageLog::Get().Clear();
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider_));
    g_object_unref(provider_);
    provider_ = nullptr;
    const int light = luma(vesk::ClassicLook().colors[COLOR_BTNFACE]);
    darkChanged_ = true;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return luma(GetSysColor(COLOR_BTNFACE)) < light / 2; }))
        << std::hex << GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(luma(GetSysColor(COLOR_BTNTEXT)), luma(GetSysColor(COLOR_BTNFACE))) << "light text on the dark face";
    ASSERT_TRUE(PumpUntil([&] { return Count(top, WM_SYSCOLORCHANGE) >= 1; }));
    EXPECT_EQ(Count(top, WM_SETTINGCHANGE), 0) << "the fonts did not change";

    // A change of the font while running.
    wintest::MessageLog::Get().Clear();
    SetFont("DejaVu Sans Mono 11");
    ASSERT_TRUE(PumpUntil([&] { return GuiFace() == u"DejaVu Sans Mono"; }));
    ASSERT_TRUE(PumpUntil([&] { return Count(top, WM_SETTINGCHANGE) >= 1; }));

    // Following no more: the classic answers again.
    gtk_->FollowDesktopLook(false);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GuiFace(), u"Tahoma");
}

} // namespace
