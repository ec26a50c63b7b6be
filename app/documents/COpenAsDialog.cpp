/*
 * Lets the user pick a document type for a file, from a dialog built in memory rather than from a
 * resource. The caller fills in the extension and file name before the modal run; OnInitDialog
 * shows them and fills the list from g_templateByExtension. The chosen template travels as item
 * data of its list entry, and OnOK copies it to m_pTemplate before the window closes. Cancelling
 * leaves m_pTemplate as it was.
 */
#include "app/documents/COpenAsDialog.h"

#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/templates/CUserMultiDocTemplate.h"

#include "platform/mfc/CDocTemplate.h"

IMPLEMENT_DYNAMIC(COpenAsDialog, CDialog)

BEGIN_MESSAGE_MAP(COpenAsDialog, CDialog)
    ON_BN_CLICKED(COpenAsDialog::IDC_APPLY_TO_ALL, OnApplyToAll)
    ON_BN_CLICKED(COpenAsDialog::IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& OpenAsTemplate()
{
    // Built once at first use and kept for the rest of the run, so the address handed to
    // InitModalIndirect stays valid while the dialog is up.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 230;
        t.cy = 86;
        t.title = u"Open File As";
        // The combo box's height of 120 includes its dropped list. CBS_SORT there means that
        // entries do not keep the order in which they are added.
        t.items = {
            {u"Static", u"Open file:", 0xFFFF, 7, 9, 40, 8, WS_VISIBLE},
            {u"Edit", u"", COpenAsDialog::IDC_FILE_NAME, 50, 7, 116, 12,
             WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
            {u"Static", u"as", 0xFFFF, 7, 27, 40, 8, WS_VISIBLE},
            {u"ComboBox", u"", COpenAsDialog::IDC_TYPES, 50, 25, 116, 120,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
            {u"Button", u"Apply to all files of this type", COpenAsDialog::IDC_APPLY_TO_ALL, 7, 46, 159, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"OK", IDOK, 173, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 173, 25, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", COpenAsDialog::IDC_HELP_BUTTON, 173, 43, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

COpenAsDialog::COpenAsDialog(CWnd* pParent) { InitModalIndirect(&OpenAsTemplate(), pParent); }

BOOL COpenAsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FILE_NAME, m_strFileName);
    // Checking a box from code sends no click notification, so OnApplyToAll does not run and the
    // member is set by hand.
    CheckDlgButton(IDC_APPLY_TO_ALL, BST_CHECKED);
    m_bApplyToAll = TRUE;

    const HWND types = ::GetDlgItem(m_hWnd, IDC_TYPES);
    CString preselect;
    for (POSITION pos = g_templateByExtension.GetStartPosition(); pos;) {
        CString extension;
        void* entry = nullptr;
        g_templateByExtension.GetNextAssoc(pos, extension, entry);
        auto* pTemplate = static_cast<CDocTemplate*>(entry);
        auto* user = dynamic_cast<CUserMultiDocTemplate*>(pTemplate);
        // Only public user templates with a name are offered.
        if (!user || !user->IsPublic()) continue;
        const CString name = TemplateDocString(pTemplate, CDocTemplate::fileNewName);
        if (name.IsEmpty()) continue;
        const auto index = ::SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        // The list is sorted, so the template is tied to the index that CB_ADDSTRING returned, not
        // to a running count. A negative index means that the entry was not added.
        if (index >= 0) ::SendMessage(types, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(pTemplate));
        if (!m_strExtension.IsEmpty() && m_strExtension == TemplateDocString(pTemplate, CDocTemplate::filterExt))
            preselect = name;
    }
    if (preselect.IsEmpty()) preselect = u"Text file";
    // Searched by text once the list is full, because an index noted earlier could have shifted
    // with later insertions. Without a match nothing is selected.
    const auto found = ::SendMessage(types, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(preselect.GetString()));
    if (found >= 0) ::SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    return TRUE;
}

void COpenAsDialog::OnOK()
{
    const HWND types = ::GetDlgItem(m_hWnd, IDC_TYPES);
    const auto selected = ::SendMessage(types, CB_GETCURSEL, 0, 0);
    // With no selection the dialog still ends with IDOK and a null template, so the caller has to
    // test for null.
    m_pTemplate = selected >= 0 ? reinterpret_cast<CDocTemplate*>(
                                      ::SendMessage(types, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0))
                                : nullptr;
    EndDialog(IDOK);
}

void COpenAsDialog::OnApplyToAll() { m_bApplyToAll = IsDlgButtonChecked(IDC_APPLY_TO_ALL) ? TRUE : FALSE; }

void COpenAsDialog::OnHelpButton() { ShowHelpTopic(u"openAsDialog.html"); }
