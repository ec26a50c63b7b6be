// Dialogs, the dialog manager and message boxes.
//
// A dialog template is a C++ table (DLGTEMPLATE below) instead of a binary
// resource; the calls that take an LPCDLGTEMPLATE take a pointer to one.
// Templates registered by id (RegisterDialogTemplate) are found by
// CreateDialogParam/DialogBoxParam through MAKEINTRESOURCE ids or names.
//
// Controls are created with their style as written plus WS_CHILD, as the
// resource compiler leaves it: tables give WS_VISIBLE and WS_TABSTOP
// themselves. Coordinates are dialog units of the dialog's font.
#pragma once

#include "platform/win/controls/stdctrls.h"

#include <functional>
#include <vector>

// ---------------------------------------------------------------------------
// Styles and messages
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + sizeof(LRESULT);
constexpr int DWLP_USER = DWLP_DLGPROC + sizeof(void*);
constexpr int DLGWINDOWEXTRA = 30;

// ---------------------------------------------------------------------------
// Templates
struct DLGITEMTEMPLATE {
    LPCWSTR windowClass = u"Static"; // class name ("Button", "Edit"...)
    LPCWSTR title = u"";             // text; for SS_ICON a resource name
    WORD id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD dwExtendedStyle = 0;
    // The init data of a combo or list box: strings added in order.
    std::vector<LPCWSTR> initStrings{};
    LPVOID creationData = nullptr; // lpCreateParams of the control's WM_CREATE
};
using LPCDLGITEMTEMPLATE = const DLGITEMTEMPLATE*;

struct DLGTEMPLATE {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD dwExtendedStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    LPCWSTR title = u"";
    // Used with DS_SETFONT; otherwise the system font.
    WORD pointsize = 8;
    LPCWSTR typeface = u"MS Shell Dlg";
    WORD weight = 400;
    BYTE italic = 0;
    LPCWSTR menu = nullptr;        // resource name or null
    LPCWSTR windowClass = nullptr; // null: the dialog class "#32770"
    std::vector<DLGITEMTEMPLATE> items{};
};
using LPCDLGTEMPLATE = const DLGTEMPLATE*;
using LPDLGTEMPLATE = DLGTEMPLATE*;

// Makes a template findable by id (MAKEINTRESOURCE) or name for `instance`
// (null: any instance). A later registration of the same id replaces it.
void RegisterDialogTemplate(HINSTANCE instance, LPCWSTR name, LPCDLGTEMPLATE tmpl);
LPCDLGTEMPLATE FindDialogTemplate(HINSTANCE instance, LPCWSTR name);

#define WC_DIALOG MAKEINTRESOURCE(0x8002)


// ---------------------------------------------------------------------------
// Creating and running dialogs
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM initParam);
inline HWND CreateDialog(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc)
{
    return CreateDialogParam(instance, templateName, parent, proc, 0);
}
inline HWND CreateDialogIndirect(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc)
{
    return CreateDialogIndirectParam(instance, tmpl, parent, proc, 0);
}
// Modal: the owner is disabled until EndDialog; returns EndDialog's result,
// or -1 when the dialog could not be made.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM initParam);
inline INT_PTR DialogBox(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc)
{
    return DialogBoxParam(instance, templateName, parent, proc, 0);
}
inline INT_PTR DialogBoxIndirect(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc)
{
    return DialogBoxIndirectParam(instance, tmpl, parent, proc, 0);
}
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// The dialog manager
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Message boxes (the common MB_ styles and ID* results come with the basic
// definitions)
constexpr UINT MB_USERICON = 0x00000080;
constexpr UINT MB_DEFAULT_DESKTOP_ONLY = 0x00020000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_RTLREADING = 0x00100000;
constexpr UINT MB_MODEMASK = 0x00003000;
constexpr UINT MB_MISCMASK = 0x0000C000;

struct HELPINFO;
using MSGBOXCALLBACK = void (*)(HELPINFO*);
struct MSGBOXPARAMS {
    UINT cbSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpszText;
    LPCWSTR lpszCaption;
    DWORD dwStyle;
    LPCWSTR lpszIcon;
    DWORD_PTR dwContextHelpId;
    MSGBOXCALLBACK lpfnMsgBoxCallback;
    DWORD dwLanguageId;
};
using MSGBOXPARAMSW = MSGBOXPARAMS;
using LPMSGBOXPARAMS = MSGBOXPARAMS*;

// Modal; returns the ID* of the button pressed, or 0 on bad arguments.
int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxEx(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId);
int MessageBoxIndirect(const MSGBOXPARAMS* params);

namespace vesk::dialogs::test {
// Called once a message box is up and running its modal loop, with the box
// itself: returning an ID* presses that button (through BM_CLICK on it, as a
// user's click would); returning 0 leaves the box running, for a hook that
// injected input instead. Null removes the hook. Per process.
using MessageBoxHook = std::function<int(HWND box, LPCWSTR text, LPCWSTR caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
} // namespace vesk::dialogs::test
