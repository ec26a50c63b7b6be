// Pieces every standard control shares: its state in the window's extra
// bytes, notifications to the parent, colours asked of the parent, fonts and
// the clipboard as text.
#pragma once

#include "platform/win/controls/stdctrls.h"

#include <string>

namespace vesk::ctl {

// The state object a control keeps at extra-bytes offset 0.
template <class T> T* StateOf(HWND hwnd) { return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0)); }
inline void SetStateOf(HWND hwnd, void* state) { SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state)); }

// WM_COMMAND with the control's id and `code` to its parent.
void NotifyParent(HWND control, WORD code);
// Sends WM_CTLCOLOR<kind> to the parent (or `to`) and answers the brush to
// paint with: the parent's, or the default one DefWindowProc gives.
HBRUSH ControlColor(HWND control, HDC dc, UINT msg, HWND to = nullptr);
// The font to paint with: the one set by WM_SETFONT, else the GUI font.
HFONT PaintFont(HFONT set);
// The height of a line of text in `font`.
int FontHeight(HFONT font, int* avgCharWidth = nullptr);

bool KeyIsDown(int vk);
// An icon or bitmap of the module's resources, or a standard one.
HANDLE LoadResourceImage(HINSTANCE instance, LPCWSTR name, UINT type);
// Text folded for the case-insensitive prefix searches of lists.
std::u16string FoldCaseForFind(LPCWSTR text);
std::u16string ControlText(HWND hwnd);
// Replaces the clipboard's contents with `text`; false when it is busy.
bool PutClipboardText(HWND owner, const std::u16string& text);
// The clipboard's text, or nothing.
bool GetClipboardText(HWND owner, std::u16string* text);

// Window procedures of the classes.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DialogClassProc(HWND, UINT, WPARAM, LPARAM);

} // namespace vesk::ctl

namespace vesk::ctl {

// Private messages between a combo box and its list (numbers far above what
// program code sends to these classes).
constexpr UINT LBP_SETCOMBO = WM_USER + 0x7F00; // wParam: the combo box owning this list
constexpr UINT CBP_LISTNOTIFY = WM_USER + 0x7F01; // wParam: LBN_ code from the list
constexpr UINT CBP_LISTCLICK = WM_USER + 0x7F02;  // wParam: TRUE when an item was chosen, FALSE for a click outside

} // namespace vesk::ctl
