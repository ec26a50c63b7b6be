/*
 * Runs the open or save dialog and, for saving, puts a CSaveButton in place of the OK button to
 * complete typed names. The button lives just as long as the dialog window. On acceptance the
 * typed name and the folder are copied into members, from which GetSavePath builds the path after
 * the window is gone.
 */
#include "app/documents/CEditorFileDialog.h"

#include "app/documents/FileDialogNames.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/wstring.h"
#include "controls/CSaveButton.h"

IMPLEMENT_DYNAMIC(CEditorFileDialog, CXFileDialog)

CEditorFileDialog::CEditorFileDialog(BOOL bOpenFileDialog, LPCTSTR okText, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                                     DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CXFileDialog(bOpenFileDialog, dwFlags, lpszFilter, pParentWnd), m_strOkText(okText ? okText : u"")
{
    if (lpszDefExt) {
        // m_ofn keeps a bare pointer, so the text must live in a member and not in the caller's
        // buffer.
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName) ::lstrcpyn(m_szFileName, lpszFileName, MAX_PATH);
}

CEditorFileDialog::~CEditorFileDialog() { DeleteSaveButton(); }

void CEditorFileDialog::DeleteSaveButton()
{
    if (!m_pSaveButton) return;
    // The window procedure must be given back before the object is deleted, or the control would
    // go on calling a dead object. Clearing the pointer afterwards makes repeated calls harmless.
    if (m_pSaveButton->m_hWnd) m_pSaveButton->UnsubclassWindow();
    delete m_pSaveButton;
    m_pSaveButton = nullptr;
}

INT_PTR CEditorFileDialog::DoModal()
{
    // A reused dialog must not hand GetSavePath the name from its last run.
    m_strTypedName.Empty();
    m_strAcceptFolder.Empty();
    // A selection too long for the name buffer still counts as chosen: the
    // chosen files are then listed from the dialog's own record.
    const INT_PTR result = CXFileDialog::DoModal();
    DeleteSaveButton();
    return result;
}

BOOL CEditorFileDialog::DestroyWindow()
{
    DeleteSaveButton();
    return CXFileDialog::DestroyWindow();
}

void CEditorFileDialog::SetInitialFolder(LPCTSTR folder)
{
    m_strInitialFolder = folder ? folder : u"";
    m_ofn.lpstrInitialDir = m_strInitialFolder.IsEmpty() ? nullptr : m_strInitialFolder.GetString();
}

HWND CEditorFileDialog::NameBox() const
{
    // This object's window is a child of the real file dialog, so the dialog's controls are looked
    // up in the parent.
    const HWND dialog = ::GetParent(m_hWnd);
    return dialog ? ::GetDlgItem(dialog, g_nFileDialogNameControl) : nullptr;
}

BOOL CEditorFileDialog::OnInitDialog()
{
    const BOOL result = CXFileDialog::OnInitDialog();
    if (!m_strOkText.IsEmpty()) SetControlText(IDOK, m_strOkText);
    const HWND dialog = ::GetParent(m_hWnd);
    if (!m_bOpenFileDialog && !m_pSaveButton && dialog) {
        if (const HWND ok = ::GetDlgItem(dialog, IDOK)) {
            m_pSaveButton = new CSaveButton;
            m_pSaveButton->SubclassWindow(ok);
            m_pSaveButton->SetExtension(SaveButtonExtension(m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : CString()));
        }
    }
    return result;
}

BOOL CEditorFileDialog::OnFileNameOK()
{
    if (m_pSaveButton) {
        // The name is completed first, so the copy taken next holds the extension. The folder is
        // read here because the dialog must still be open for that.
        m_pSaveButton->CompleteTypedName();
        m_strTypedName = m_pSaveButton->GetTypedName();
        m_strAcceptFolder = GetFolderPath();
    }
    // FALSE tells the framework that the name is acceptable and the dialog may close.
    return FALSE;
}

void CEditorFileDialog::OnTypeChange()
{
    const CString extension =
        ExtensionOfPattern(FilterPatternAt(m_ofn.lpstrFilter, static_cast<int>(m_ofn.nFilterIndex)));
    // A pattern without an extension leaves the previous default extension in force.
    if (!extension.IsEmpty()) {
        m_strDefExt = extension;
        m_ofn.lpstrDefExt = m_strDefExt;
        SetDefExt(m_strDefExt);
    }
    // An open dialog keeps what the user typed.
    if (!m_pSaveButton) return;
    m_pSaveButton->SetExtension(extension);
    const HWND box = NameBox();
    if (!box) return;
    TCHAR text[MAX_PATH] = {};
    ::GetWindowText(box, text, MAX_PATH);
    // An empty box stays empty and does not become a bare extension.
    if (!text[0]) return;
    ::SetWindowText(box, NameWithExtension(text, extension));
}

BOOL CEditorFileDialog::GetSavePath(CString& name) const
{
    return CompleteSavePath(m_strTypedName, m_strAcceptFolder, name) ? TRUE : FALSE;
}
