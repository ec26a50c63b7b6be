/*
 * Shows six check boxes in a modal dialog built from an in-memory template and exchanges each with
 * an int member. The exchange runs once to load the boxes when the dialog opens and once more on
 * OK, so after Cancel the members still hold what the caller put in.
 */
#include "editor/dialogs/CPreferencesDialog.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"

namespace {

const DLGTEMPLATE& PreferencesTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using P = CPreferencesDialog;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 220;
        t.cy = 106;
        t.title = u"Preferences";
        // BS_AUTOCHECKBOX boxes toggle themselves on a click, which is why this class needs no
        // message map.
        const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        t.items = {
            {u"Button", u"Reload last project at startup", P::IDC_RELOAD_PROJECT, 7, 7, 150, 12, check},
            {u"Button", u"Show line numbers in editor", P::IDC_LINE_NUMBERS, 7, 22, 150, 12, check},
            {u"Button", u"Print in black and white", P::IDC_BLACK_AND_WHITE, 7, 37, 150, 12, check},
            {u"Button", u"Activate Code folding", P::IDC_CODE_FOLDING, 7, 52, 150, 12, check},
            {u"Button", u"Activate Smart Keys", P::IDC_SMART_KEYS, 7, 67, 150, 12, check},
            {u"Button", u"Always Autoscroll Output Panel", P::IDC_AUTOSCROLL_OUTPUT, 7, 82, 150, 12, check},
            {u"Button", u"OK", IDOK, 163, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 25, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CPreferencesDialog::CPreferencesDialog(CWnd* pParent) { InitModalIndirect(&PreferencesTemplate(), pParent); }

CPreferencesDialog::~CPreferencesDialog() = default;

void CPreferencesDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Check works in both directions, as pDX says: member to box on opening, box to member on
    // OK. A new switch needs a template item, a member and a line here.
    DDX_Check(pDX, IDC_RELOAD_PROJECT, m_bReloadProject);
    DDX_Check(pDX, IDC_LINE_NUMBERS, m_bShowLineNumbers);
    DDX_Check(pDX, IDC_BLACK_AND_WHITE, m_bPrintInBlackAndWhite);
    DDX_Check(pDX, IDC_CODE_FOLDING, m_bCodeFolding);
    DDX_Check(pDX, IDC_SMART_KEYS, m_bSmartKeys);
    DDX_Check(pDX, IDC_AUTOSCROLL_OUTPUT, m_bAlwaysAutoScrollOutput);
}
