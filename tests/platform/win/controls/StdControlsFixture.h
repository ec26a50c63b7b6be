// A top-level window hosting controls under test, recording the
// notifications (WM_COMMAND, WM_HSCROLL/WM_VSCROLL) its children send.
#pragma once

#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stdctl {

namespace dt = vesk::display::test;

struct Note {
    int id;
    int code;
    bool operator==(const Note& o) const { return id == o.id && code == o.code; }
};

class ControlTest : public ::testing::Test, public wintest::WinTest {
protected:
    void SetUp() override
    {
        host = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 520, 420});
        wintest::SetHandler(host, [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
            if (msg == WM_COMMAND && lParam) {
                notes.push_back(Note{LOWORD(wParam), HIWORD(wParam)});
                return false;
            }
            if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
                scrolls.push_back(LOWORD(wParam));
                *r = 0;
                return true;
            }
            if (extra) return extra(msg, wParam, lParam, r);
            return false;
        });
        dt::PumpUntilIdle();
    }

    // The recorder goes before the members it writes to (windows die later).
    // Input still queued is read first, so no key stays down for the next test.
    // A test's own handler goes first: it may refer to the test's locals.
    void TearDown() override
    {
        extra = nullptr;
        dt::PumpUntilIdle();
        wintest::ClearHandlers();
    }

    HWND Ctl(LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id, DWORD exStyle = 0)
    {
        HWND h = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        dt::PumpUntilIdle();
        return h;
    }

    int Count(int id, int code) const
    {
        int n = 0;
        for (auto& x : notes)
            if (x.id == id && x.code == code) ++n;
        return n;
    }

    static std::u16string Text(HWND h)
    {
        std::u16string s(static_cast<size_t>(GetWindowTextLength(h)) + 1, u'\0');
        int n = GetWindowText(h, s.data(), static_cast<int>(s.size()));
        s.resize(static_cast<size_t>(n));
        return s;
    }

    HWND host = nullptr;
    std::vector<Note> notes;
    std::vector<int> scrolls;
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> extra;
};

} // namespace stdctl
