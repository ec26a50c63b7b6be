/*
 * Runs a modal dialog that collects a program path and a parameter text. The caller sets the
 * fields and the two optional callback buttons before starting it, and the base class moves the
 * texts through DoDataExchange at the start and on OK. In between, the browse handlers write
 * straight to the controls, and the extra buttons hand their clicks to the CallbackButton members.
 */
#include "java/dialogs/CConfirmFile2.h"

#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "java/dialogs/ToolDialogButtons.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CEdit.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CConfirmFile2, CDialog)

BEGIN_MESSAGE_MAP(CConfirmFile2, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_INSERT_FILE, OnInsertFile)
    ON_BN_CLICKED(IDC_BUTTON1, OnButton1)
    ON_BN_CLICKED(IDC_BUTTON2, OnButton2)
END_MESSAGE_MAP()

namespace {

// The Host member that shows this dialog answers once it is in the program.
const bool kRegistered = (RegisterHostTarget(u"CConfirmFile2"), true);

const DLGTEMPLATE& ConfirmFile2Template()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 284;
        t.cy = 134;
        t.title = u"Run Application";
        using D = CConfirmFile2;
        // The two extra buttons are created without WS_VISIBLE and so start hidden. ES_WANTRETURN
        // lets Enter begin a new line in the parameters instead of pressing OK.
        t.items = {
            {u"Static", u"", D::IDC_LABEL1, 7, 7, 270, 22, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PATH, 7, 34, 255, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE, 265, 34, 12, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Static", u"", D::IDC_LABEL2, 7, 56, 254, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PARAMETERS, 7, 67, 255, 36,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
            {u"Button", u"...", D::IDC_INSERT_FILE, 265, 67, 12, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Help", D::IDC_BUTTON1, 7, 113, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Directory", D::IDC_BUTTON2, 61, 113, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"OK", IDOK, 172, 113, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 227, 113, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CConfirmFile2::CConfirmFile2(CWnd* parent) { InitModalIndirect(&ConfirmFile2Template(), parent); }

// Defined here, where IDispatch is a complete type; the header only declares it.
CConfirmFile2::~CConfirmFile2() = default;

void CConfirmFile2::SetButton1(const CString& caption, IDispatch* callback)
{
    m_button1.Set(caption, callback);
}

void CConfirmFile2::SetButton2(const CString& caption, IDispatch* callback)
{
    m_button2.Set(caption, callback);
}

void CConfirmFile2::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LABEL1, m_label1);
    DDX_Text(pDX, IDC_LABEL2, m_label2);
    DDX_Text(pDX, IDC_PATH, m_path);
    DDX_Text(pDX, IDC_PARAMETERS, m_parameters);
}

BOOL CConfirmFile2::OnInitDialog()
{
    // Must come before the base call, which copies m_path to the edit through DoDataExchange; a
    // later change would not be seen.
    if (!m_path.IsEmpty()) m_path = ToNamedPath(m_path);
    CDialog::OnInitDialog();
    m_button1.Show(*this, IDC_BUTTON1);
    m_button2.Show(*this, IDC_BUTTON2);
    // An empty filter would give the picker the useless filter string "||", so the button is
    // disabled instead.
    if (m_filter.IsEmpty())
        if (CWnd* browse = GetDlgItem(IDC_BROWSE)) browse->EnableWindow(FALSE);
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    if (CWnd* path = GetDlgItem(IDC_PATH)) path->SetFocus();
    return FALSE;
}

void CConfirmFile2::OnBrowse()
{
    // Unlike the insert button, this does not read the typed path: the picker gets an empty choice
    // and m_browseStart. Cancelling leaves the edit as it was.
    CString chosen;
    const CString filter = m_filter + u"|" + m_filter + u"|";
    if (PromptForFiles(m_browseTitle, filter, chosen, m_browseStart, u"choose file", GetSafeHwnd())) {
        // A picked path goes through ExpandNamedPath, while the starting path went through
        // ToNamedPath, so code reading m_path should not count on one form.
        m_path = ExpandNamedPath(chosen, 0);
        SetDlgItemText(IDC_PATH, m_path);
    }
    if (CWnd* path = GetDlgItem(IDC_PATH)) path->SetFocus();
}

void CConfirmFile2::OnInsertFile()
{
    // Brings m_path up to date with the edit, since it is passed to the picker below.
    GetDlgItemText(IDC_PATH, m_path);
    CString chosen;
    // The choice goes into the parameters control only; m_parameters receives it at the exchange
    // on OK.
    if (PromptForFiles(kInsertFileTitle, u"All Files|*.*|", chosen, m_path, u"choose file", GetSafeHwnd()))
        InsertAtCaret(*this, IDC_PARAMETERS, chosen);
    if (CWnd* parameters = GetDlgItem(IDC_PARAMETERS)) parameters->SetFocus();
}

void CConfirmFile2::OnButton1() { m_button1.Call(); }

void CConfirmFile2::OnButton2() { m_button2.Call(); }
