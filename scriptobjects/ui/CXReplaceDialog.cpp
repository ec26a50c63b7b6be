/*
 * Puts up a modal dialog that collects a find text, a replacement text and three search options
 * for a script. The constructor sets up the in-memory template, DoDataExchange moves the values
 * between the controls and the public fields, and two helpers shared with other script search
 * dialogs prepare the window and its focus. The caller fills in the fields, the caption included,
 * before the modal run, since they are read while the dialog is being initialised.
 */
#include "scriptobjects/ui/CXReplaceDialog.h"

#include "scriptobjects/ui/ScriptSearchDialogs.h"
#include "scripting/objects/HostMemberTable.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CXReplaceDialog, CDialog)

BEGIN_MESSAGE_MAP(CXReplaceDialog, CDialog)
    ON_WM_SHOWWINDOW()
    ON_BN_CLICKED(CXReplaceDialog::IDC_DO, OnDo)
    ON_BN_CLICKED(CXReplaceDialog::IDC_DO_ALL, OnDo)
END_MESSAGE_MAP()

namespace {

// The comma expression makes the registration run while the program's static objects are made; the
// value itself is always true.
const bool kRegistered = (RegisterHostTarget(u"CXReplaceDialog"), true);

const DLGTEMPLATE& ScriptReplaceTemplate()
{
    using D = CXReplaceDialog;
    static const DLGTEMPLATE t = [] {
        constexpr DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        constexpr DWORD edit = WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER;
        d.cx = 262;
        d.cy = 96;
        d.title = u"Replace";
        // The order of the items is the tab order. Each label stands right before its edit box, so
        // that the label's access key moves the focus to that box.
        d.items = {
            {u"Static", u"Fi&nd what:", 0xFFFF, 4, 9, 48, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_FIND_WHAT, 56, 7, 140, 12, edit},
            {u"Static", u"Re&place with:", 0xFFFF, 4, 26, 50, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_REPLACE_WITH, 56, 24, 140, 12, edit},
            {u"Button", u"Match &whole word only", D::IDC_WHOLE_WORD, 5, 44, 110, 12, check | WS_GROUP},
            {u"Button", u"Match &case", D::IDC_MATCH_CASE, 5, 58, 110, 12, check},
            {u"Button", u"Regular Expression", D::IDC_REGULAR_EXPRESSION, 5, 72, 110, 12, check},
            {u"Button", u"OK", IDOK, 204, 5, 54, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 204, 22, 54, 14, button},
            {u"Button", u"&Help", D::IDC_HELP_BUTTON, 204, 42, 54, 14, button},
            {u"Button", u"Do", D::IDC_DO, 204, 60, 54, 14, button},
            {u"Button", u"Do All", D::IDC_DO_ALL, 204, 76, 54, 14, button},
        };
        return d;
    }();
    return t;
}

} // namespace

CXReplaceDialog::CXReplaceDialog(CWnd* pParent) { InitModalIndirect(&ScriptReplaceTemplate(), pParent); }

// Runs in both directions: fields to controls when the dialog opens, controls to fields on OK.
// Cancel skips the second, so the fields keep what the caller put in.
void CXReplaceDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FIND_WHAT, m_strFindWhat);
    DDX_Text(pDX, IDC_REPLACE_WITH, m_strReplaceWith);
    DDX_Check(pDX, IDC_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_WHOLE_WORD, m_bWholeWord);
    DDX_Check(pDX, IDC_REGULAR_EXPRESSION, m_bRegularExpression);
}

// The base class comes first, because it fills the controls from the fields. Do and Do All are
// handed to the helper by number; their click handler is empty, so a click on them neither closes
// the dialog nor changes a field.
BOOL CXReplaceDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_nIDHelp = HELP_CONTEXT;
    PrepareScriptSearchDialog(*this, m_strCaption, {IDC_DO, IDC_DO_ALL}, IDC_FIND_WHAT);
    return result;
}

void CXReplaceDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    FocusScriptSearchText(*this, bShow, IDC_FIND_WHAT);
}
