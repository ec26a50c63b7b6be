/*
 * Lets the user pick or type a program and its parameters, and writes the choice back into the
 * script's association list. OnInitDialog fills the combo box through FillPrograms, which also
 * drops entries whose program no longer exists. Each combo entry carries a pointer to its
 * association, from which OnSelectionChange loads the parameters and through which OnOK stores
 * them. Paths are shown in named form and expanded for disk checks and for new associations made
 * by OnOK. List, combo box and dialog share the associations by reference count, so every added
 * pointer needs its own reference.
 */
#include "java/dialogs/CChooseApplication.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "java/dialogs/ToolDialogButtons.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CChooseApplication, CDialog)

BEGIN_MESSAGE_MAP(CChooseApplication, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_INSERT_FILE, OnInsertFile)
    ON_CBN_SELCHANGE(IDC_APPLICATION, OnSelectionChange)
    ON_BN_CLICKED(IDC_BUTTON1, OnButton1)
    ON_BN_CLICKED(IDC_BUTTON2, OnButton2)
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

namespace {

// The Host member that shows this dialog answers once it is in the program.
const bool kRegistered = (RegisterHostTarget(u"CChooseApplication"), true);

const DLGTEMPLATE& ChooseApplicationTemplate()
{
    // Built once, on first use, and static so that the address given to InitModalIndirect stays
    // valid while a dialog uses it.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 284;
        t.cy = 134;
        t.title = u"Choose Application";
        using D = CChooseApplication;
        // The Help and Directory buttons lack WS_VISIBLE and so start hidden; OnInitDialog passes
        // them to their CallbackButton objects. The order of the items is also the Tab order.
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 270, 22, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_APPLICATION, 7, 37, 255, 77,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL},
            {u"Button", u"...", D::IDC_BROWSE, 265, 37, 12, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Static", u"", D::IDC_PARAMETERS_LABEL, 7, 58, 254, 9, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_PARAMETERS, 7, 68, 255, 36,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
            {u"Button", u"...", D::IDC_INSERT_FILE, 265, 68, 12, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Help", D::IDC_BUTTON1, 7, 113, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Directory", D::IDC_BUTTON2, 61, 113, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"OK", IDOK, 172, 113, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 227, 113, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

bool Exists(const CString& path)
{
    // The path may be in named form, so it is expanded before the disk is asked. A folder counts
    // as existing too.
    return !path.IsEmpty() && ::GetFileAttributes(ExpandNamedPath(path, 0)) != INVALID_FILE_ATTRIBUTES;
}

VARIANT StringValue(const CString& text)
{
    // The caller owns the string inside and must call VariantClear on the result.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text.GetString());
    return value;
}

} // namespace

CChooseApplication::CChooseApplication(CXList* associations, CWnd* parent) : m_associations(associations)
{
    InitModalIndirect(&ChooseApplicationTemplate(), parent);
    if (m_associations) m_associations->ExternalAddRef();
}

CChooseApplication::~CChooseApplication()
{
    // The combo box stores bare pointers and releases nothing itself, so the references AddEntry
    // took are given back here.
    for (CXAssociation* entry : m_entries) entry->ExternalRelease();
    if (m_associations) m_associations->ExternalRelease();
}

void CChooseApplication::SetButton1(const CString& caption, IDispatch* callback)
{
    m_button1.Set(caption, callback);
}

void CChooseApplication::SetButton2(const CString& caption, IDispatch* callback)
{
    m_button2.Set(caption, callback);
}

void CChooseApplication::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The program's text is not exchanged here; OnOK reads it from the combo box itself.
    DDX_Text(pDX, IDC_PROMPT, m_prompt);
    DDX_Text(pDX, IDC_PARAMETERS_LABEL, m_parametersLabel);
    DDX_Text(pDX, IDC_PARAMETERS, m_parameters);
}

int CChooseApplication::AddEntry(const CString& text, CXAssociation* association, int at)
{
    const int index = at < 0 ? m_programs.AddString(text) : m_programs.InsertString(at, text);
    // A failed insertion returns before a reference is taken, so there is nothing to undo.
    if (index < 0) return index;
    association->ExternalAddRef();
    m_entries.push_back(association);
    // The pointer stays good for the dialog's life because m_entries holds a reference to match
    // it.
    m_programs.SetItemDataPtr(index, association);
    return index;
}

BOOL CChooseApplication::OnInitDialog()
{
    // The base call creates no combo object; it runs the data exchange that puts the prompt, label
    // and parameters into their controls.
    CDialog::OnInitDialog();
    // Must come before any use of m_programs, which has no window until then.
    m_programs.SubclassDlgItem(IDC_APPLICATION, this);
    // Entries are added in named form, so the given program needs the same form for FillPrograms
    // to find it among them.
    if (!m_application.IsEmpty()) m_application = ToNamedPath(m_application);
    m_programs.SetWindowText(m_application);
    m_button1.Show(*this, IDC_BUTTON1);
    m_button2.Show(*this, IDC_BUTTON2);
    if (m_filter.IsEmpty())
        if (CWnd* browse = GetDlgItem(IDC_BROWSE)) browse->EnableWindow(FALSE);
    if (!m_title.IsEmpty()) SetWindowText(m_title);
    FillPrograms();
    return TRUE;
}

void CChooseApplication::FillPrograms()
{
    if (!m_associations) return;
    // The index advances only past a kept entry: after a removal the next element has moved into
    // the same position. An element that is not an association yields an empty key and is removed
    // as well.
    for (int index = 0; index < m_associations->GetCount();) {
        const VARIANT* item = m_associations->GetAt(index);
        auto* association = item ? static_cast<CXAssociation*>(VariantToObject(*item, RUNTIME_CLASS(CXAssociation)))
                                 : nullptr;
        const CString key = association ? association->KeyText() : CString();
        if (Exists(key)) {
            AddEntry(ToNamedPath(key), association, -1);
            ++index;
            continue;
        }
        // The list lets go of the element (and of an object it holds).
        VARIANT position = m_associations->GetPosition(index);
        VARIANT removed = m_associations->RemoveAt(position);
        VariantClear(&removed);
        VariantClear(&position);
    }
    // No program given: the first entry, and nothing is added.
    int chosen = m_application.IsEmpty() ? (m_programs.GetCount() > 0 ? 0 : -1) : m_programs.FindString(-1, m_application);
    if (chosen < 0 && !m_application.IsEmpty()) {
        auto* association = new CXAssociation;
        association->SetStrings(m_application, m_parameters);
        // Inserted at 0 to match its place at the head of the list.
        chosen = AddEntry(m_application, association, 0);
        // The list takes the creator's reference.
        m_associations->AddObjectHead(association->GetIDispatch(FALSE));
    }
    if (chosen < 0) return;
    m_programs.SetCurSel(chosen);
    // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly. For an entry already in
    // the list, its stored parameters replace those the caller passed in.
    OnSelectionChange();
}

void CChooseApplication::OnSelectionChange()
{
    const int chosen = m_programs.GetCurSel();
    if (chosen < 0) return;
    auto* association = static_cast<CXAssociation*>(m_programs.GetItemDataPtr(chosen));
    if (!association) return;
    m_parameters = CString(StringFromVariant(association->Value(), u"").c_str());
    SetDlgItemText(IDC_PARAMETERS, m_parameters);
}

void CChooseApplication::OnBrowse()
{
    CString chosen;
    // The filter serves as both description and pattern: *.exe becomes *.exe|*.exe|.
    const CString filter = m_filter + u"|" + m_filter + u"|";
    if (PromptForFiles(m_browseTitle, filter, chosen, m_browseStart, u"choose file", GetSafeHwnd())) {
        m_application = ToNamedPath(chosen);
        // Setting the text does not count as a selection change, so the parameters already typed
        // stay.
        m_programs.SetWindowText(m_application);
    }
    m_programs.SetFocus();
}

void CChooseApplication::OnInsertFile()
{
    CString chosen;
    if (PromptForFiles(u"Choose a file to insert into the parameter list", u"All Files|*.*|", chosen, m_browseStart,
                       u"choose file", GetSafeHwnd()))
        InsertAtCaret(*this, IDC_PARAMETERS, chosen);
    if (CWnd* parameters = GetDlgItem(IDC_PARAMETERS)) parameters->SetFocus();
}

void CChooseApplication::OnButton1() { m_button1.Call(); }

void CChooseApplication::OnButton2() { m_button2.Call(); }

// A program typed whole (in any case) updates its entry; any other text,
// even the start of an entry's, is a program of its own.
void CChooseApplication::OnOK()
{
    // Brings the parameters box into m_parameters, which both branches below store; on failure the
    // dialog stays open.
    if (!UpdateData(TRUE)) return;
    m_programs.GetWindowText(m_application);
    const int found = m_application.IsEmpty() ? -1 : m_programs.FindStringExact(-1, m_application);
    if (found < 0) {
        auto* association = new CXAssociation;
        // The expanded path becomes the key, while the combo box goes on showing the named form.
        association->SetStrings(ExpandNamedPath(m_application, 0), m_parameters);
        // The list takes over the creator's reference; without a list it must be released here or
        // the object would leak.
        if (m_associations)
            m_associations->AddObjectHead(association->GetIDispatch(FALSE));
        else
            association->ExternalRelease();
    } else if (auto* association = static_cast<CXAssociation*>(m_programs.GetItemDataPtr(found))) {
        VARIANT value = StringValue(m_parameters);
        association->SetValueMember(value);
        VariantClear(&value);
    }
    // The data was already read above, so the dialog ends directly without the base handler.
    EndDialog(IDOK);
}

void CChooseApplication::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    // Posted rather than called, so the focus moves only after the showing has been handled.
    if (show) PostMessage(UM_DIALOG_FOCUS_CONTROL, 0, 0);
}

LRESULT CChooseApplication::OnFocusControl(WPARAM, LPARAM)
{
    if (CWnd* programs = GetDlgItem(IDC_APPLICATION)) GotoDlgCtrl(programs);
    return 0;
}
