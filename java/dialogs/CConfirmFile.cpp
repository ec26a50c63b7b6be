/*
 * Runs a modal dialog built from a template in memory. The caller fills the public fields and
 * starts the dialog; DoDataExchange copies the prompt and the path to the controls and, on OK,
 * back again. Browsing works on the live edit text between those two exchanges, and m_filter
 * decides whether a file or a folder is picked.
 */
#include "java/dialogs/CConfirmFile.h"

#include "app/shared/FolderPrompts.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CConfirmFile, CDialog)

BEGIN_MESSAGE_MAP(CConfirmFile, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

// The Host member that shows this dialog answers once it is in the program.
const bool kRegistered = (RegisterHostTarget(u"CConfirmFile"), true);

const DLGTEMPLATE& ConfirmFileTemplate()
{
    // Built once and kept for the life of the program, because InitModalIndirect is given its
    // address rather than a copy.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 260;
        t.cy = 68;
        t.title = u"Confirm File";
        using D = CConfirmFile;
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 246, 16, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PATH, 7, 26, 226, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE, 236, 26, 17, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"OK", IDOK, 146, 47, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 203, 47, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CConfirmFile::CConfirmFile(CWnd* parent) { InitModalIndirect(&ConfirmFileTemplate(), parent); }

void CConfirmFile::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROMPT, m_prompt);
    DDX_Text(pDX, IDC_PATH, m_path);
}

BOOL CConfirmFile::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    if (CWnd* path = GetDlgItem(IDC_PATH)) path->SetFocus();
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
    return FALSE;
}

void CConfirmFile::OnBrowse()
{
    // Picks up what was typed since the last exchange, so m_path changes here even if the picker
    // is then cancelled.
    GetDlgItemText(IDC_PATH, m_path);
    CString chosen = m_path;
    bool ok;
    if (!m_filter.IsEmpty()) {
        // The pattern doubles as its own description: "*.txt" becomes "*.txt|*.txt|".
        const CString filter = m_filter + u"|" + m_filter + u"|";
        ok = PromptForFiles(m_browseTitle, filter, chosen, m_path, u"choose file", GetSafeHwnd());
    } else {
        ok = ChooseFolder(m_path, m_browseTitle, chosen, GetSafeHwnd());
    }
    if (ok) {
        m_path = chosen;
        SetDlgItemText(IDC_PATH, m_path);
    }
    if (CWnd* path = GetDlgItem(IDC_PATH)) path->SetFocus();
}
