/*
 * Runs a modal dialog, built from a template in memory, that describes a build package and turns
 * the answers into a CXPackage added to the open project. EditPackage may load an existing package
 * into the fields first; OnInitDialog then copies the fields to the controls, and the change
 * handlers keep type, source path and class names consistent. OK and "Configure..." both go
 * through CreatePackage, which reads the controls back and builds the object. The dialog holds one
 * reference to it until TakePackage hands it out. m_filling is raised while code sets controls, so
 * that their notifications don't start a refill.
 */
#include "projects/CNewPackageDialog.h"

#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "projects/CXPackage.h"
#include "scripting/objects/FolderWalks.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/JavaClassLookup.h"

IMPLEMENT_DYNAMIC(CNewPackageDialog, CDialog)

BEGIN_MESSAGE_MAP(CNewPackageDialog, CDialog)
    ON_LBN_SELCHANGE(IDC_TYPE, OnTypeChange)
    ON_EN_CHANGE(IDC_SOURCE_PATH, OnSourcePathChange)
    ON_CBN_SELCHANGE(IDC_CLASS_NAME, OnClassNameChange)
    ON_BN_CLICKED(IDC_AUTO_INCLUDE, OnAutoInclude)
    ON_BN_CLICKED(IDC_INCLUDE_SUBDIRS, OnIncludeSubdirs)
    ON_BN_CLICKED(IDC_SOURCE_BROWSE, OnSourceBrowse)
    ON_BN_CLICKED(IDC_DESTINATION_BROWSE, OnDestinationBrowse)
    ON_CBN_SELCHANGE(IDC_SOURCE_CONTROL, OnSourceControlChange)
    ON_BN_CLICKED(IDC_CONFIGURE, OnConfigure)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

namespace {

// The comma expression makes the registration run while the program's statics are initialised,
// before a dialog exists; the bool only gives the call something to initialise.
const bool kRegistered = (RegisterHostTarget(u"CNewPackageDialog"), true);

// Built once, on the first call, and kept for the life of the program. The constructor passes on
// its address, which must still be valid when the window is created later.
const DLGTEMPLATE& NewPackageTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 240;
        t.title = u"Create Build Package";
        using D = CNewPackageDialog;
        const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        // Each row is class, text, id, x, y, width, height and style. The type list and the source
        // control combo are sorted, so their items must be found by text and not by position. The
        // class name combo has no CBS_SORT on purpose of order: FillClassNames relies on its empty
        // entry staying at index 0. A combo's height here includes its dropped list.
        t.items = {
            {u"Static", u"Build type:", 0xFFFF, 7, 7, 76, 8, WS_VISIBLE | SS_LEFT},
            {u"ListBox", u"", D::IDC_TYPE, 7, 18, 76, 68,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY},
            {u"Static", u"Build name:", 0xFFFF, 90, 7, 150, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_TITLE, 90, 18, 203, 13, edit},
            {u"Static", u"Source path:", 0xFFFF, 90, 36, 150, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_SOURCE_PATH, 90, 46, 181, 13, edit},
            {u"Button", u"...", D::IDC_SOURCE_BROWSE, 276, 46, 17, 13, button},
            {u"Static", u"Destination path:", 0xFFFF, 90, 63, 150, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_DESTINATION_PATH, 90, 73, 181, 13, edit},
            {u"Button", u"...", D::IDC_DESTINATION_BROWSE, 276, 73, 17, 13, button},
            {u"Static", u"Source file type:", 0xFFFF, 7, 92, 138, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_SOURCE_TYPE, 7, 102, 138, 13, edit},
            {u"Static", u"Destination file type:", 0xFFFF, 155, 92, 138, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_DESTINATION_TYPE, 155, 102, 138, 13, edit},
            {u"Static", u"Extra view file types to show in the project views", 0xFFFF, 7, 120, 286, 8,
             WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_EXTRA_VIEW_TYPES, 7, 130, 286, 13, edit},
            {u"Static", u"Java relative class name to classes in the source path", 0xFFFF, 7, 148, 286, 8,
             WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_CLASS_NAME, 7, 158, 286, 100,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Button", u"Auto include files", D::IDC_AUTO_INCLUDE, 7, 178, 90, 10, check},
            {u"Button", u"Include Subdirectories", D::IDC_INCLUDE_SUBDIRS, 100, 178, 96, 10, check},
            {u"Button", u"Include in build", D::IDC_INCLUDE_IN_BUILD, 203, 178, 90, 10, check},
            {u"Static", u"Source Control:", 0xFFFF, 7, 197, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_SOURCE_CONTROL, 68, 195, 110, 100,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
            {u"Button", u"Configure...", D::IDC_CONFIGURE, 184, 194, 52, 14, button},
            {u"Button", u"Advanced...", D::IDC_ADVANCED, 241, 194, 52, 14, button | WS_DISABLED},
            {u"Button", u"Create", IDOK, 127, 219, 52, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 184, 219, 52, 14, button},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 241, 219, 52, 14, button},
        };
        return t;
    }();
    return dialog;
}

// The package types, with the file types and extra view types each brings.
struct TypeRow {
    const char16_t* name;
    const char16_t* sourceType; // null: the remembered text (Custom)
    const char16_t* destinationType;
    const char16_t* extraViewTypes;
};
// The names are both the list box texts and the lookup keys. "Custom" and "Java" are also compared
// as literals in the methods below, so renaming one here means changing it there too.
constexpr TypeRow kTypes[] = {
    {u"Custom", nullptr, nullptr, u".*"},
    {u"Generic", u".*", u".*", u".*"},
    {u"HTM", u".htm", u".htm", u".html"},
    {u"HTML", u".html", u".html", u".htm"},
    {u"Java", u".java", u".class", u".properties"},
};

// Returns a pointer into the static table, so it stays valid, or null for a name the table lacks,
// including the empty one.
const TypeRow* FindType(const CString& name)
{
    for (const TypeRow& row : kTypes)
        if (name == row.name) return &row;
    return nullptr;
}

bool IsSeparator(TCHAR c) { return c == u'/' || c == u'\\'; }

// Strips one separator at most and leaves a lone "/" alone, so the root doesn't turn into an empty
// path: "/src/" gives "/src", "/" stays "/".
CString WithoutTrailingSeparator(CString path)
{
    if (path.GetLength() > 1 && IsSeparator(path[path.GetLength() - 1])) path = path.Left(path.GetLength() - 1);
    return path;
}

// The path as the file calls take it: a named folder expanded.
CString RealPath(const CString& path)
{
    return !path.IsEmpty() && path[0] == u'@' ? ExpandNamedPath(path, 0) : path;
}

bool IsFolder(const CString& path)
{
    // The failure value has its bits set, the directory bit too, so it must be ruled out before
    // the flag is tested; otherwise a missing path would pass as a folder.
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the path ends with the folder form of the dotted name, as whole
// folder names (either separator, case ignored).
bool EndsWithFolders(const CString& path, const CString& dotted)
{
    // For the path "/work/src/com/acme" and the name "com.acme", folders becomes "com/acme" (8
    // characters) and start is 18 - 8 = 10. The characters from 10 on agree and the one at 9 is a
    // separator, so the path matches.
    CString folders = dotted;
    for (int i = 0; i < folders.GetLength(); ++i)
        if (folders[i] == u'.') folders.SetAt(i, u'/');
    const CString trimmed = WithoutTrailingSeparator(path);
    const int start = trimmed.GetLength() - folders.GetLength();
    // Must come before the loop: a name longer than the path would make start negative and index
    // outside the string.
    if (folders.IsEmpty() || start < 0) return false;
    for (int i = 0; i < folders.GetLength(); ++i) {
        const TCHAR a = trimmed[start + i], b = folders[i];
        if (IsSeparator(a) && IsSeparator(b)) continue;
        if (vesk::ToLower16(a) != vesk::ToLower16(b)) return false;
    }
    // The match has to begin at a folder boundary. Without this test "/work/telecom" would count
    // as ending with "com".
    return start == 0 || IsSeparator(trimmed[start - 1]);
}

// The package the first readable ".java" file directly in the folder declares.
bool PackageOfFirstSource(const CString& folder, CString& package, CString& file)
{
    // Takes the files in the order the system lists them, which need not be alphabetical. package
    // and file are written only on success, so a caller's values survive a false return.
    WIN32_FIND_DATA data{};
    HANDLE find = ::FindFirstFile(folder + u"/*.java", &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        // In a do-while loop, continue jumps to the condition, so the next entry is still fetched.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const CString path = folder + u"/" + data.cFileName;
        std::u16string name;
        // A file whose package can't be read is passed over and the search goes on with the next
        // one.
        if (ReadJavaPackageName(std::u16string(path.View()), name)) {
            package = CString(name.c_str());
            file = path;
            found = true;
        }
    } while (!found && ::FindNextFile(find, &data));
    ::FindClose(find);
    return found;
}

// The same, depth first through the subfolders.
bool PackageBelow(const CString& folder, CString& package, CString& file)
{
    // A subfolder's own files are tried before its children, and the first hit ends the whole walk
    // through the short-circuit.
    for (const CString& sub : ListSubfolders(folder, false))
        if (PackageOfFirstSource(sub, package, file) || PackageBelow(sub, package, file)) return true;
    return false;
}

} // namespace

CNewPackageDialog::CNewPackageDialog(CWnd* parent) { InitModalIndirect(&NewPackageTemplate(), parent); }

CNewPackageDialog::~CNewPackageDialog()
{
    // The reference is still here only if TakePackage hasn't been called since the package was
    // set.
    if (m_package) m_package->Release();
}

// Hands the dialog's reference to the caller, who must release it. A second call gives null, as
// does a call when no package was loaded or created.
CXPackage* CNewPackageDialog::TakePackage()
{
    CXPackage* package = m_package;
    m_package = nullptr;
    return package;
}

// Lists the dotted names the folder could stand for, shortest first: "/src/com/acme" gives "acme",
// "com.acme" and "src.com.acme". Leading, doubled and trailing separators add no parts.
std::vector<CString> CNewPackageDialog::ClassNamesFromPath(const CString& sourcePath)
{
    std::vector<CString> folders;
    CString name;
    // Runs one step past the end so that the last folder is stored although no separator follows
    // it.
    for (int i = 0; i <= sourcePath.GetLength(); ++i) {
        if (i == sourcePath.GetLength() || IsSeparator(sourcePath[i])) {
            if (!name.IsEmpty()) folders.push_back(name);
            name.Empty();
        } else {
            name += sourcePath[i];
        }
    }
    std::vector<CString> names;
    CString entry;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        // Walking from the innermost folder outwards, each step puts the parent in front of the
        // name built so far.
        entry = entry.IsEmpty() ? *it : *it + u"." + entry;
        names.push_back(entry);
    }
    return names;
}

// Works out which package name the source folder should have, judging by a source file in it or,
// failing that, below it. A file directly in the folder gives its declared package in full,
// unchecked against the path; FillClassNames makes that comparison. The result is empty when
// nothing fits, and file may be set even then.
CString CNewPackageDialog::ExpectedPackageName(const CString& sourcePath, CString& file)
{
    file.Empty();
    const CString folder = WithoutTrailingSeparator(RealPath(sourcePath));
    if (folder.IsEmpty() || !IsFolder(folder)) return CString();
    CString package;
    if (PackageOfFirstSource(folder, package, file)) return package;
    // The root and the folders right below it are whole file systems, not
    // source trees: walking them would hold the dialog for minutes.
    if (ClassNamesFromPath(folder).size() < 2 || !PackageBelow(folder, package, file)) return CString();
    // The leading parts of the package, longest first: all but the last part
    // (a one-part name whole), that the folder's path ends with.
    CString candidate = package;
    // Say the folder is "/work/src/com" and the file found below it declares "com.acme.util". The
    // first candidate is "com.acme", which the path doesn't end with; the next is "com", which it
    // does, so "com" is returned. For the folder "/work/src" the candidates run out and the result
    // is empty.
    const int lastDot = candidate.ReverseFind(u'.');
    if (lastDot > 0) candidate = candidate.Left(lastDot);
    for (;;) {
        if (EndsWithFolders(folder, candidate)) return candidate;
        const int dot = candidate.ReverseFind(u'.');
        // No dot is left to shorten at. A dot at index 0 stops the loop too, since cutting there
        // would leave an empty candidate.
        if (dot <= 0) return CString();
        candidate = candidate.Left(dot);
    }
}

// Returns the text of the first problem, or an empty string when both fields are acceptable. The
// folder is tested with its named folder expanded, but the message shows it in the form the user
// typed.
CString CNewPackageDialog::ValidationMessage(const CString& sourcePath, const CString& title)
{
    const CString source = WithoutTrailingSeparator(sourcePath);
    if (source.IsEmpty() || !IsFolder(RealPath(source)))
        return u"Error: source directory \"" + source +
               u"\"\ndoes not exist. Please enter a valid directory \nby using the browse button.";
    if (title.IsEmpty()) return u"Error: You must enter a Build name. The build\nname should be unique within a project.";
    return CString();
}

BOOL CNewPackageDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The SetDlgItemText calls below send change notifications, which would reach
    // OnSourcePathChange before the other controls are filled.
    m_filling = true;
    m_classNames.SubclassDlgItem(IDC_CLASS_NAME, this);
    m_sourceControls.SubclassDlgItem(IDC_SOURCE_CONTROL, this);
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    if (m_sourcePath.IsEmpty() && g_currentProject) m_sourcePath = g_currentProject->GetPathName();
    SetDlgItemText(IDC_SOURCE_PATH, ToNamedPath(m_sourcePath));
    m_types.SubclassDlgItem(IDC_TYPE, this);
    for (const TypeRow& row : kTypes) m_types.AddString(row.name);
    // The list is sorted, so the row's index in kTypes is no use here. A type the table doesn't
    // know is shown as Custom.
    const int chosen = m_types.FindStringExact(-1, FindType(m_typeName) ? m_typeName : CString(u"Custom"));
    m_types.SetCurSel(chosen);
    SetDlgItemText(IDC_TITLE, m_title);
    // An empty destination means "same as the source" and is shown as the variable, which
    // CreatePackage expands again.
    SetDlgItemText(IDC_DESTINATION_PATH,
                   m_destinationPath.IsEmpty() ? CString(kSourcePathVariable) : ToNamedPath(m_destinationPath));
    SetDlgItemText(IDC_EXTRA_VIEW_TYPES, m_extraViewFileTypes);
    if (m_editMode) SetDlgItemText(IDOK, u"Update");
    // Read back from the controls, not from the fields, so that ApplyType can later restore
    // exactly the texts shown at opening.
    GetDlgItemText(IDC_SOURCE_PATH, m_openingSource);
    GetDlgItemText(IDC_DESTINATION_PATH, m_openingDestination);
    CheckDlgButton(IDC_AUTO_INCLUDE, m_autoInclude ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_INCLUDE_IN_BUILD, m_includeInBuild ? BST_CHECKED : BST_UNCHECKED);
    // Reads the auto include box, so it has to follow the CheckDlgButton call that sets it.
    ApplyAutoInclude();
    FillSourceControl();
    // A locked dialog fixes the type and the source path; the other fields can still be edited.
    if (m_locked) {
        m_types.EnableWindow(FALSE);
        if (CWnd* source = GetDlgItem(IDC_SOURCE_PATH)) source->EnableWindow(FALSE);
        if (CWnd* browse = GetDlgItem(IDC_SOURCE_BROWSE)) browse->EnableWindow(FALSE);
    }
    m_filling = false;
    // Comes last because it needs the type selection and the fields above. With the type Java it
    // also fills the class names, as the combo is still empty.
    ApplyType(true);
    if (CWnd* source = GetDlgItem(IDC_SOURCE_PATH)) source->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
}

// Gives an empty name when the list isn't attached yet or has no selection; FindType then finds no
// row and ApplyType leaves the controls alone.
CString CNewPackageDialog::ChosenType() const
{
    CString name;
    const int chosen = m_types.GetSafeHwnd() ? m_types.GetCurSel() : LB_ERR;
    if (chosen != LB_ERR) m_types.GetText(chosen, name);
    return name;
}

CString CNewPackageDialog::ShownSourcePath() const
{
    CString source;
    GetDlgItemText(IDC_SOURCE_PATH, source);
    return source;
}

// Brings the other controls in line with the chosen type. opening is true for the call from
// OnInitDialog, which must keep the loaded values, and false when the user picks a type.
void CNewPackageDialog::ApplyType(bool opening)
{
    const CString type = ChosenType();
    const TypeRow* row = FindType(type);
    if (!row) return;
    // The texts typed for Custom come back when it is chosen again.
    if (!opening && m_previousType == u"Custom") {
        GetDlgItemText(IDC_SOURCE_TYPE, m_sourceFileType);
        GetDlgItemText(IDC_DESTINATION_TYPE, m_destinationFileType);
    }
    // Set only after the test above, which needs the type that was shown before this change.
    m_previousType = type;
    // A row without a source type is Custom, whose two file type fields can be edited. For the
    // other types they are read-only but not emptied, as CreatePackage reads them from the
    // controls in either case.
    const bool custom = row->sourceType == nullptr;
    SetDlgItemText(IDC_SOURCE_TYPE, custom ? m_sourceFileType : CString(row->sourceType));
    SetDlgItemText(IDC_DESTINATION_TYPE, custom ? m_destinationFileType : CString(row->destinationType));
    SendDlgItemMessage(IDC_SOURCE_TYPE, EM_SETREADONLY, custom ? FALSE : TRUE, 0);
    SendDlgItemMessage(IDC_DESTINATION_TYPE, EM_SETREADONLY, custom ? FALSE : TRUE, 0);
    // For a new package, a change of type puts both paths back to their opening texts and replaces
    // the extra view types, dropping what was typed there. In edit mode these three fields are
    // left as they are.
    if (!m_editMode && !opening) {
        // The class names follow below, once.
        m_filling = true;
        // Setting the text notifies OnSourcePathChange. With the type already Java, that would
        // fill the class names once here and again at the end of this method.
        SetDlgItemText(IDC_SOURCE_PATH, m_openingSource);
        m_filling = false;
        SetDlgItemText(IDC_DESTINATION_PATH, m_openingDestination);
        SetDlgItemText(IDC_EXTRA_VIEW_TYPES, row->extraViewTypes);
    } else if (opening && !m_editMode && m_extraViewFileTypes.IsEmpty()) {
        SetDlgItemText(IDC_EXTRA_VIEW_TYPES, row->extraViewTypes);
    }
    const bool java = type == u"Java";
    m_classNames.EnableWindow(java);
    if (java && (!opening || m_classNames.GetCount() == 0)) FillClassNames();
}

void CNewPackageDialog::OnTypeChange() { ApplyType(false); }

// The subdirectories box has a meaning only while files are included automatically. Clearing the
// first box also forgets m_subdirState, so checking it again brings the second one back unchecked.
void CNewPackageDialog::ApplyAutoInclude()
{
    CWnd* subdirs = GetDlgItem(IDC_INCLUDE_SUBDIRS);
    if (IsDlgButtonChecked(IDC_AUTO_INCLUDE) == BST_CHECKED) {
        subdirs->EnableWindow(TRUE);
        CheckDlgButton(IDC_INCLUDE_SUBDIRS, m_subdirState ? BST_CHECKED : BST_UNCHECKED);
    } else {
        m_subdirState = false;
        CheckDlgButton(IDC_INCLUDE_SUBDIRS, BST_UNCHECKED);
        subdirs->EnableWindow(FALSE);
    }
}

void CNewPackageDialog::OnAutoInclude() { ApplyAutoInclude(); }

// Keeps the field in step with the box, because ApplyAutoInclude restores the box from the field.
void CNewPackageDialog::OnIncludeSubdirs() { m_subdirState = IsDlgButtonChecked(IDC_INCLUDE_SUBDIRS) == BST_CHECKED; }

void CNewPackageDialog::FillClassNames()
{
    // Typing that arrives meanwhile is taken in here, not by a nested refill:
    // the text is read once the queue is empty.
    m_filling = true;
    BeginWaitCursor();
    PumpPendingMessages(TRUE);
    const CString source = WithoutTrailingSeparator(RealPath(ShownSourcePath()));
    m_classNames.ResetContent();
    // The empty entry takes index 0, so here and in the other methods an index above 0 means a
    // real class name, while 0 or -1 means none.
    m_classNames.AddString(kEmptyClassName);
    for (const CString& name : ClassNamesFromPath(source)) m_classNames.AddString(name);
    CString file;
    m_expectedClassName = ExpectedPackageName(source, file);
    if (!m_expectedClassName.IsEmpty()) {
        // With a file in "/work/src" that declares "com.acme", the list holds "src" and
        // "work.src". The expected name isn't among them, so the empty entry is selected and the
        // warning follows.
        const int index = m_classNames.FindStringExact(0, m_expectedClassName);
        if (index > 0) {
            // SetCurSel sends no selection notification, so OnClassNameChange doesn't run and
            // m_className isn't updated here; CreatePackage reads the combo itself.
            m_classNames.SetCurSel(index);
        } else {
            m_classNames.SetCurSel(0);
            // This branch returns early, so it has to lower the flag and end the wait cursor
            // itself, and does so before the message box starts handling messages.
            m_filling = false;
            EndWaitCursor();
            AfxMessageBox(u"Warning: The source directory \"" + source +
                              u"\"\ndoes not appear to be a valid source directory for the source file \"" + file +
                              u".\"\nwith a class name to the source directory: " + m_expectedClassName,
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    } else {
        // No source file gives a hint, so the name already in m_className, such as one loaded by
        // EditPackage, is selected if the path offers it.
        const int index = m_className.IsEmpty() ? 0 : m_classNames.FindStringExact(0, m_className);
        m_classNames.SetCurSel(index > 0 ? index : 0);
    }
    m_filling = false;
    EndWaitCursor();
}

// Runs on each edit of the path while the type is Java, except when the text is set by code or
// arrives during a refill.
void CNewPackageDialog::OnSourcePathChange()
{
    if (m_filling || ChosenType() != u"Java") return;
    FillClassNames();
}

void CNewPackageDialog::OnClassNameChange()
{
    if (m_filling || ChosenType() != u"Java") return;
    const int chosen = m_classNames.GetCurSel();
    if (chosen > 0) m_classNames.GetLBText(chosen, m_className);
    else m_className.Empty();
    // Also true when no name is expected and the empty entry is picked, so that choice raises no
    // question.
    if (m_className == m_expectedClassName) return;
    if (AfxMessageBox(u"Warning: The class name: \"" + m_className +
                          u"\"\ndoes not appear to be a valid class name to the classes in" +
                          u"\nthe source directory. Do you want to choose the default value?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Reached only when the user accepts the default. Combo and m_className are set together,
    // since SetCurSel won't call this handler again; without an expected name both go back to
    // empty.
    const int expected = m_expectedClassName.IsEmpty() ? -1 : m_classNames.FindStringExact(0, m_expectedClassName);
    m_classNames.SetCurSel(expected > 0 ? expected : 0);
    m_className = expected > 0 ? m_expectedClassName : CString();
}

void CNewPackageDialog::OnSourceBrowse()
{
    CString start = ShownSourcePath();
    if (start.IsEmpty()) start = m_sourcePath;
    CString folder;
    // m_filling is down here, so setting the new text triggers OnSourcePathChange and, for Java, a
    // refill of the class names. If no folder is chosen the field is left alone.
    if (ChooseFolder(start, u"Select a folder for your source files", folder, GetSafeHwnd()))
        SetDlgItemText(IDC_SOURCE_PATH, ToNamedPath(folder));
}

void CNewPackageDialog::OnDestinationBrowse()
{
    CString start;
    GetDlgItemText(IDC_DESTINATION_PATH, start);
    // The variable alone is no folder to start browsing from, so the source path stands in for it.
    if (start.CompareNoCase(kSourcePathVariable) == 0) start = ShownSourcePath();
    CString folder;
    if (ChooseFolder(start, u"Select a folder for your destination files", folder, GetSafeHwnd()))
        SetDlgItemText(IDC_DESTINATION_PATH, ToNamedPath(folder));
}

void CNewPackageDialog::FillSourceControl()
{
    m_sourceControls.AddString(kNoSourceControl);
    const CString tools = GetToolsFolder();
    WIN32_FIND_DATA data{};
    // Without a tools folder the search is skipped; the pattern would otherwise begin at the root
    // of the file system.
    HANDLE find = tools.IsEmpty() ? INVALID_HANDLE_VALUE : ::FindFirstFile(tools + u"/Source Control/*.*", &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // The name of each subfolder is the name of a source control system. The test for a
            // leading dot drops "." and ".." along with hidden folders.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != u'.')
                m_sourceControls.AddString(data.cFileName);
        } while (::FindNextFile(find, &data));
        ::FindClose(find);
    }
    // Looked up by text because the combo is sorted. A saved name that has no folder now falls
    // back to the entry for no source control.
    int chosen = m_sourceControl.IsEmpty() ? -1 : m_sourceControls.FindStringExact(-1, m_sourceControl);
    if (chosen < 0) chosen = m_sourceControls.FindStringExact(-1, kNoSourceControl);
    m_sourceControls.SetCurSel(chosen);
    // Selecting by code sends no notification, so the state of the "Configure..." button is set by
    // calling the handler directly.
    OnSourceControlChange();
}

void CNewPackageDialog::OnSourceControlChange()
{
    CString chosen;
    const int index = m_sourceControls.GetCurSel();
    if (index >= 0) m_sourceControls.GetLBText(index, chosen);
    if (CWnd* configure = GetDlgItem(IDC_CONFIGURE))
        configure->EnableWindow(index >= 0 && chosen != kNoSourceControl);
}

// Validates, reads the controls into the fields, then replaces m_package with a new object. On
// false the user has been told why and m_package is unchanged, though some fields may already hold
// the new values.
bool CNewPackageDialog::CreatePackage()
{
    CString source = ShownSourcePath();
    CString title;
    GetDlgItemText(IDC_TITLE, title);
    const CString refusal = ValidationMessage(source, title);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Collect.
    m_typeName = ChosenType();
    const int control = m_sourceControls.GetCurSel();
    m_sourceControl.Empty();
    if (control >= 0) m_sourceControls.GetLBText(control, m_sourceControl);
    if (m_sourceControl == kNoSourceControl) m_sourceControl.Empty();
    GetDlgItemText(IDC_SOURCE_TYPE, m_sourceFileType);
    GetDlgItemText(IDC_DESTINATION_TYPE, m_destinationFileType);
    m_title = title;
    // Only Java reads the combo. For other types m_className keeps its value, for example the name
    // EditPackage took from the package.
    if (m_typeName == u"Java") {
        const int chosen = m_classNames.GetCurSel();
        m_className.Empty();
        if (chosen > 0) m_classNames.GetLBText(chosen, m_className);
    }
    m_sourcePath = WithoutTrailingSeparator(RealPath(source));
    GetDlgItemText(IDC_EXTRA_VIEW_TYPES, m_extraViewFileTypes);
    CString destination;
    GetDlgItemText(IDC_DESTINATION_PATH, destination);
    // The parameter exists only during the evaluation, so that a destination referring to it
    // resolves against the source just entered. It is removed before the result is tested, which
    // covers success and failure alike.
    SetToolParameter(u"source path", m_sourcePath);
    CString expanded;
    const bool evaluated = EvaluateParameterString(expanded, destination);
    RemoveToolParameter(u"source path");
    if (!evaluated) {
        // An unclosed "$(" has been reported by the evaluation; a name without
        // a value would otherwise become a folder of that name.
        bool unclosed = false;
        // With "$(A)/$(B" the first "$(" at 0 closes at 3 and the search resumes at 4; the next,
        // at 5, has no ")" and ends the loop. Testing unclosed first matters, because at is back
        // to 0 by then.
        for (int at = 0, open; !unclosed && (open = destination.Find(u"$(", at)) >= 0;) {
            const int close = destination.Find(u')', open + 2);
            unclosed = close < 0;
            at = close + 1;
        }
        if (!unclosed)
            AfxMessageBox(u"Error: destination directory \"" + destination +
                              u"\"\nnames a variable that has no value.",
                          MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Expanded after the evaluation, since the value of a variable may itself begin with a named
    // folder.
    m_destinationPath = RealPath(expanded);
    m_autoInclude = IsDlgButtonChecked(IDC_AUTO_INCLUDE) == BST_CHECKED;
    const bool subdirs = IsDlgButtonChecked(IDC_INCLUDE_SUBDIRS) == BST_CHECKED;
    m_includeInBuild = IsDlgButtonChecked(IDC_INCLUDE_IN_BUILD) == BST_CHECKED;

    // Create: the folders first; a destination that cannot be made is the source.
    if (!IsFolder(m_sourcePath)) CreateDirectoryPath(m_sourcePath);
    // The tests run in order: an empty path is never passed to CreateDirectoryPath, an existing
    // folder isn't created again, and the last test confirms that a folder is really there.
    if (m_destinationPath.IsEmpty() || (!IsFolder(m_destinationPath) && !CreateDirectoryPath(m_destinationPath)) ||
        !IsFolder(m_destinationPath))
        m_destinationPath = m_sourcePath;

    // The package being redefined (or one "Configure..." made before) gives
    // way to the new one, which keeps its properties.
    PackagePropertyMap properties;
    if (CXPackage* previous = m_package) {
        m_package = nullptr;
        // The properties must be copied out first: once the project has dropped the package and
        // this reference is released, the object may be gone.
        previous->CopyPropertiesTo(properties);
        if (g_currentProject) g_currentProject->RemoveProjectItem(previous);
        previous->Release();
    }
    // The two file types are joined into one string, ".java" and ".class" giving ".java.class",
    // which EditPackage splits again at the last dot.
    auto* package = new CXPackage(m_typeName, m_sourceFileType + m_destinationFileType, m_sourcePath,
                                  m_destinationPath, m_className, m_extraViewFileTypes);
    package->SetAutoInclude(m_autoInclude, TRUE);
    package->SetIncludeSubdirectories(subdirs);
    package->SetIncludeInBuild(m_includeInBuild);
    package->SetSourceControlName(m_sourceControl);
    package->SetTitle(m_title);
    // Held even when no project is open, so that TakePackage can still deliver the package.
    m_package = package;
    if (g_currentProject) g_currentProject->AddProjectItem(package);
    if (!properties.empty()) {
        package->SetPropertiesFrom(properties);
        // The map received its own copies of the values, and they are released here once the new
        // package has been filled from them.
        for (auto& entry : properties) VariantClear(&entry.second);
    }
    return true;
}

// The dialog stays open when CreatePackage refuses, so the input can be corrected.
void CNewPackageDialog::OnOK()
{
    if (!CreatePackage()) return;
    EndDialog(IDOK);
}

void CNewPackageDialog::OnConfigure()
{
    const int index = m_sourceControls.GetCurSel();
    CString system;
    if (index >= 0) m_sourceControls.GetLBText(index, system);
    if (system.IsEmpty() || system == kNoSourceControl) return;
    // The package is created before the script opens, and this dialog stays open. Pressing Create
    // later runs CreatePackage again, which replaces this package but carries its properties over.
    if (!CreatePackage()) return;
    const CString script = GetToolsFolder() + u"/Source Control/" + system + u"/configure.dscript";
    if (::GetFileAttributes(script) == INVALID_FILE_ATTRIBUTES) {
        CString text;
        text.Format(u"Configure.dscript is not defined for the %s source control system.\nSee Tools/Source "
                    u"Control/_readMe for more information.",
                    system.GetString());
        AfxMessageBox(text, MB_OK);
        return;
    }
    CWebEditFrameWnd::OpenScriptDialog(script);
}

void CNewPackageDialog::OnHelpButton() { ShowHelpTopic(u"projects.html"); }

// Has to be called before the dialog is shown, because OnInitDialog copies these fields to the
// controls. A null package changes nothing.
void CNewPackageDialog::EditPackage(CXPackage* package)
{
    if (!package) return;
    package->AddRef();
    // Released only after the new reference was added, so passing the package already held can't
    // destroy it in between.
    if (m_package) m_package->Release();
    m_package = package;
    m_editMode = true;
    m_caption = u"Edit Build";
    m_typeName = package->GetPackageType();
    m_className = package->GetName();
    m_title = package->GetDisplayName();
    m_sourcePath = package->GetSourcePath();
    // A destination that follows the source stays "$(Source Path)".
    m_destinationPath = package->GetDestinationNotSource() ? package->GetDestinationPath() : CString();
    // ".java.class": the source type, then the destination type from the last '.'.
    const CString& fileTypes = package->GetFileTypes();
    // For ".java.class" last is 5, giving ".java" and ".class". For ".java" alone last is 0, and
    // the whole string is taken as the source type with an empty destination type.
    const int last = fileTypes.ReverseFind(u'.');
    m_sourceFileType = last > 0 ? fileTypes.Left(last) : fileTypes;
    m_destinationFileType = last > 0 ? fileTypes.Mid(last) : CString();
    m_extraViewFileTypes = package->GetExtraViewFileTypes();
    m_autoInclude = package->IsAutoInclude() != FALSE;
    // Survives the opening only if auto include is on as well; otherwise ApplyAutoInclude clears
    // it.
    m_subdirState = package->GetIncludeSubdirectories() != FALSE;
    m_includeInBuild = package->GetIncludeInBuild() != FALSE;
    m_sourceControl = package->GetSourceControlName();
}
