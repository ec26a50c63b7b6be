// Driving windows from tests with the headless display.
//
// Tests create windows as the program does; every top-level window paints
// into its own off-screen surface. This header lets a test act as the user
// and as the screen:
//
//   HWND w = CreateWindowEx(...WS_VISIBLE...);         // shown and activated
//   vesk::display::test::Click(w, POINT{10, 10});     // input as hardware input
//   vesk::display::test::Type(u"Hi");                 // keys to the focus window
//   vesk::display::test::PumpUntilIdle();             // the thread reads its queue
//   EXPECT_EQ(vesk::display::test::PixelAt(w, 5, 5), RGB(255, 0, 0));
//   vesk::display::test::SaveWindowPng(w, "/tmp/w.png"); // for a look by eye
//
// Input is queued for the thread owning the window under the pointer (or the
// capture, or for keys the foreground window) and becomes messages when that
// thread reads its queue: hit testing, WM_SETCURSOR, WM_MOUSEACTIVATE,
// capture, double clicks of CS_DBLCLKS classes, the WH_MOUSE/WH_KEYBOARD
// hooks, key state and TranslateMessage all apply as for real input. Points
// are client coordinates of the window named.
//
// RunModalLoop runs a GetMessage loop like a modal dialog's and calls the
// action once from inside it, so a test can check what happens while a
// thread sits in a modal loop (sent messages from other threads are served
// there); EndModalLoop ends the innermost loop.
#pragma once

#include "platform/win/DisplayBackend.h"
#include "platform/win/winuser.h"

#include <functional>
#include <string>
#include <string_view>

namespace vesk::display::test {

using Button = vesk::input::Button;

POINT ToScreen(HWND hwnd, POINT client);
void MouseMove(HWND hwnd, POINT client);
void MouseDown(HWND hwnd, POINT client, Button button = Button::Left);
void MouseUp(HWND hwnd, POINT client, Button button = Button::Left);
void Click(HWND hwnd, POINT client, Button button = Button::Left);
void DoubleClick(HWND hwnd, POINT client, Button button = Button::Left);
void Wheel(HWND hwnd, POINT client, int delta);
// A click in the non-client area, at window coordinates.
void ClickWindowPoint(HWND hwnd, POINT window, Button button = Button::Left);

void KeyDown(UINT vk);
void KeyUp(UINT vk);
// Down and up, with Shift, Ctrl and Alt held around it as asked.
void Press(UINT vk, bool shift = false, bool ctrl = false, bool alt = false);
// Each character as the keys of the US layout that type it.
void Type(std::u16string_view text);

// Reads and dispatches this thread's queue until nothing is left, timers due
// included; returns the number of messages dispatched.
int PumpUntilIdle();
// Pumps until `done` answers true or `timeoutMs` passes; the result of `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

int RunModalLoop(const std::function<void()>& action);
void EndModalLoop(int result);

// A pixel of the window's surface at client (PixelAt) or window coordinates;
// CLR_INVALID outside the window.
COLORREF PixelAt(HWND hwnd, int x, int y);
COLORREF WindowPixelAt(HWND hwnd, int x, int y);
// The whole window (with its frame) as a PNG file.
bool SaveWindowPng(HWND hwnd, const std::string& path);

} // namespace vesk::display::test
