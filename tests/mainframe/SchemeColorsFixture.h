// A frame to put colour-scheme controls in, with scheme colours that differ
// from every system colour, put back afterwards.
#pragma once

#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A modal dialog with only a default OK button, for the controls a test
// puts in it: Enter that reaches the dialog ends it with IDOK.
inline const DLGTEMPLATE& OkOnlyDialogTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        t.cx = 160;
        t.cy = 100;
        t.title = u"Keys";
        t.items = {{u"Button", u"OK", IDOK, 100, 80, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON}};
        return t;
    }();
    return dialog;
}

class SchemeColorsFixture : public ::testing::Test {
protected:
    static constexpr COLORREF kBack = RGB(20, 60, 100);
    static constexpr COLORREF kText = RGB(250, 230, 0);
    static constexpr COLORREF kSelBack = RGB(160, 0, 40);
    static constexpr COLORREF kSelText = RGB(0, 255, 120);

    void SetUp() override
    {
        EnsureBuiltinSyntaxColors();
        back_ = FindSyntaxColor(u"background window");
        text_ = FindSyntaxColor(u"plain text");
        ASSERT_TRUE(back_ && text_);
        saved_[0] = back_->m_color;
        saved_[1] = text_->m_color;
        saved_[2] = g_selectionBackColor;
        saved_[3] = g_selectionTextColor;
        back_->m_color = kBack;
        text_->m_color = kText;
        g_selectionBackColor = kSelBack;
        g_selectionTextColor = kSelText;
        host_ = new CFrameWnd;
        ASSERT_TRUE(host_->Create(nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    }
    void TearDown() override
    {
        if (host_ && ::IsWindow(host_->m_hWnd)) host_->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        if (back_) back_->m_color = saved_[0];
        if (text_) text_->m_color = saved_[1];
        g_selectionBackColor = saved_[2];
        g_selectionTextColor = saved_[3];
    }
    void SetBackground(COLORREF color) { back_->m_color = color; }

    // The colour of a brush.
    static COLORREF BrushColor(HBRUSH brush)
    {
        LOGBRUSH lb{};
        ::GetObject(brush, sizeof lb, &lb);
        return lb.lbColor;
    }
    // Whether some pixel of the rows around y between x0 and x1 has the
    // colour, or nearly (text is smoothed at its edges).
    static bool RowHas(HWND hwnd, int y, int x0, int x1, COLORREF color)
    {
        auto near = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                       std::abs(GetBValue(a) - GetBValue(b)) < 40;
        };
        for (int dy = -2; dy <= 2; ++dy)
            for (int x = x0; x < x1; ++x)
                if (near(vesk::display::test::PixelAt(hwnd, x, y + dy), color)) return true;
        return false;
    }

    CFrameWnd* host_ = nullptr;

private:
    CSyntaxColorItem* back_ = nullptr;
    CSyntaxColorItem* text_ = nullptr;
    COLORREF saved_[4] = {};
};
