/*
 * Shows a modal search form and carries its settings between the controls and the dialog's
 * members. On start-up the base class fills the controls through DoDataExchange, after which
 * OnInitDialog prepares the form and settles the direction group from m_nDirection. OK runs the
 * same exchange the other way, so the caller can read the members once the dialog has closed.
 */
#include "scriptobjects/ui/CXFindDialog.h"

#include "scriptobjects/ui/ScriptSearchDialogs.h"
#include "scripting/objects/HostMemberTable.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CXFindDialog, CDialog)

BEGIN_MESSAGE_MAP(CXFindDialog, CDialog)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(CXFindDialog::IDC_DO, OnDo)
END_MESSAGE_MAP()

namespace {

const bool kRegistered = (RegisterHostTarget(u"CXFindDialog"), true);

const DLGTEMPLATE& ScriptFindTemplate()
{
    using D = CXFindDialog;
    // Built on first use and kept, because the dialog holds only a pointer to it.
    static const DLGTEMPLATE t = [] {
        constexpr DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER;
        d.cx = 262;
        d.cy = 84;
        d.title = u"Find";
        d.items = {
            {u"Static", u"Fi&nd what:", 0xFFFF, 4, 9, 48, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_FIND_WHAT, 56, 7, 140, 12,
             WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"Match &whole word only", D::IDC_WHOLE_WORD, 5, 28, 110, 12, check | WS_GROUP},
            {u"Button", u"Match &case", D::IDC_MATCH_CASE, 5, 42, 110, 12, check},
            {u"Button", u"Regular Expression", D::IDC_REGULAR_EXPRESSION, 5, 56, 110, 12, check},
            {u"Button", u"Direction", D::IDC_DIRECTION, 120, 28, 76, 28, WS_VISIBLE | WS_GROUP | BS_GROUPBOX},
            {u"Button", u"&Up", D::IDC_UP, 126, 40, 30, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
            {u"Button", u"&Down", D::IDC_DOWN, 158, 40, 36, 12, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Button", u"OK", IDOK, 204, 5, 54, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 204, 22, 54, 14, button},
            {u"Button", u"&Help", D::IDC_HELP_BUTTON, 204, 42, 54, 14, button},
            {u"Button", u"Do", D::IDC_DO, 204, 62, 54, 14, button},
        };
        return d;
    }();
    return t;
}

} // namespace

CXFindDialog::CXFindDialog(CWnd* pParent) { InitModalIndirect(&ScriptFindTemplate(), pParent); }

void CXFindDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_WHOLE_WORD, m_bWholeWord);
    DDX_Text(pDX, IDC_FIND_WHAT, m_strFindWhat);
    // Counts within the radio group that begins at IDC_UP: 0 is Up, 1 is Down and -1 neither. This
    // relies on the template giving WS_GROUP to Up but not to Down, and on the two staying in that
    // order.
    DDX_Radio(pDX, IDC_UP, m_nDirection);
    DDX_Check(pDX, IDC_REGULAR_EXPRESSION, m_bRegularExpression);
}

BOOL CXFindDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // A template in memory has no resource id from which MFC could take the help context, so it is
    // set by hand.
    m_nIDHelp = HELP_CONTEXT;
    PrepareScriptSearchDialog(*this, m_strCaption, {IDC_DO}, IDC_FIND_WHAT);
    // A direction of -1 disables the frame and both radio buttons and leaves them unchecked, so OK
    // reads -1 back.
    const bool directed = m_nDirection != -1;
    for (int id : {IDC_DIRECTION, IDC_UP, IDC_DOWN})
        if (const HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, directed);
    // Any value other than 1 selects Up. The exchange alone would check neither button for a value
    // such as 2.
    if (directed) {
        ::CheckDlgButton(m_hWnd, IDC_DOWN, m_nDirection == 1 ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(m_hWnd, IDC_UP, m_nDirection == 1 ? BST_UNCHECKED : BST_CHECKED);
    }
    return result;
}

void CXFindDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // bShow is passed on so that the helper can tell showing from hiding.
    FocusScriptSearchText(*this, bShow, IDC_FIND_WHAT);
}
