/*
 * Runs a modal dialog, built from an in-memory template, in which the user picks a key combination
 * that OnOK turns into a virtual key and modifier bits. The caller's fields flow into the controls
 * in OnInitDialog. The check boxes write back on each click, while the key text, key code and
 * modifiers change only in OnOK. The choice to allow all keys goes to the profile at once,
 * whichever button closes the dialog.
 */
#include "mainframe/dialogs/CHotkey.h"

#include "mainframe/hotkeys/HotkeyText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CHotkey, CDialog)

BEGIN_MESSAGE_MAP(CHotkey, CDialog)
    ON_BN_CLICKED(CHotkey::IDC_RUN_ASYNC, OnRunAsync)
    ON_BN_CLICKED(CHotkey::IDC_ALLOW_ALL_KEYS, OnAllowAllKeys)
    ON_BN_CLICKED(CHotkey::IDC_CLEAR, OnClear)
    ON_WM_MENUCHAR()
END_MESSAGE_MAP()

namespace {

constexpr LPCTSTR kSection = u"Workspace";
constexpr LPCTSTR kAllowAllKeys = u"AllowShiftBasedHotKeys";

const DLGTEMPLATE& HotkeyTemplate()
{
    // Static, because the reference returned here and the address given to InitModalIndirect must
    // outlive the call.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 222;
        t.cy = 92;
        t.title = u"Choose Accelerator Key";
        t.items = {
            {u"Static", u"", CHotkey::IDC_LABEL, 7, 7, 208, 10, WS_VISIBLE | SS_LEFT},
            {u"Static", u"Accelerator", 0xFFFF, 7, 24, 50, 10, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", CHotkey::IDC_KEY, 60, 22, 112, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"Clear", CHotkey::IDC_CLEAR, 176, 22, 39, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Run Async", CHotkey::IDC_RUN_ASYNC, 60, 42, 100, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Allow all keys", CHotkey::IDC_ALLOW_ALL_KEYS, 60, 55, 100, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"OK", IDOK, 122, 71, 45, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 170, 71, 45, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CHotkey::CHotkey(CWnd* pParent)
{
    InitModalIndirect(&HotkeyTemplate(), pParent);
    // A nonzero profile value counts as TRUE; without an application object the field keeps its
    // FALSE default.
    if (CWinApp* app = AfxGetApp()) m_bAllowAllKeys = app->GetProfileInt(kSection, kAllowAllKeys, 0) ? TRUE : FALSE;
}

BOOL CHotkey::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Has to come before the other m_keyEdit calls, which act on the window attached here.
    m_keyEdit.SubclassDlgItem(IDC_KEY, this);
    SetDlgItemText(IDC_LABEL, m_strLabel);
    CheckDlgButton(IDC_RUN_ASYNC, m_bRunAsync ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ALLOW_ALL_KEYS, m_bAllowAllKeys ? BST_CHECKED : BST_UNCHECKED);
    m_keyEdit.SetAllowAllKeys(m_bAllowAllKeys != FALSE);
    m_keyEdit.SetWindowText(m_strKeyText);
    if (CWnd* runAsync = GetDlgItem(IDC_RUN_ASYNC)) runAsync->EnableWindow(m_bRunAsyncEnabled);
    // The key box has the keyboard from the start.
    GotoDlgCtrl(&m_keyEdit);
    // FALSE tells the dialog manager that the focus has been set; with TRUE it would set the focus
    // itself.
    return FALSE;
}

void CHotkey::OnRunAsync()
{
    m_bRunAsync = IsDlgButtonChecked(IDC_RUN_ASYNC) == BST_CHECKED;
    GotoDlgCtrl(&m_keyEdit);
}

void CHotkey::OnAllowAllKeys()
{
    m_bAllowAllKeys = IsDlgButtonChecked(IDC_ALLOW_ALL_KEYS) == BST_CHECKED;
    // The warning only informs: its one button is OK, and the setting is taken either way.
    if (m_bAllowAllKeys)
        AfxMessageBox(u"Warning: Defining plain or shift-plain hot keys\nwill interfere with input operations", MB_OK);
    m_keyEdit.SetAllowAllKeys(m_bAllowAllKeys != FALSE);
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, kAllowAllKeys, m_bAllowAllKeys ? 1 : 0);
    GotoDlgCtrl(&m_keyEdit);
}

void CHotkey::OnClear() { m_keyEdit.SetWindowText(u""); }

LRESULT CHotkey::OnMenuChar(UINT, UINT, CMenu*) { return -1; }

void CHotkey::OnOK()
{
    m_keyEdit.GetWindowText(m_strKeyText);
    // Cleared first, so that an empty or unreadable text cannot leave the previous key behind.
    m_wModifiers = 0;
    m_wVirtualKey = 0;
    if (!m_strKeyText.IsEmpty()) {
        bool alt = false, ctrl = false, shift = false;
        unsigned key = 0;
        if (ParseHotkeyText(m_strKeyText, alt, ctrl, shift, key)) {
            m_wVirtualKey = static_cast<WORD>(key);
            // The modifiers are bits: Ctrl+Shift gives 2 | 4 = 6, Alt alone gives 1.
            m_wModifiers = static_cast<WORD>((alt ? 1 : 0) | (ctrl ? 2 : 0) | (shift ? 4 : 0));
        } else {
            // Text that does not parse ends up like a cleared box: the dialog still closes with OK
            // and the caller finds no hot key.
            m_strKeyText.Empty();
        }
    }
    CDialog::OnOK();
}
