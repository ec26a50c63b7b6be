/*
 * Lets the user pick a package, a class name and a template for a new Java file, and works out the
 * file's full path without creating it. OnInitDialog fills both combos, then the control handlers
 * go through RebuildPaths, which reads the controls back into the members. Package entries carry
 * their folder as item data pointing into m_folders, so the dialog must keep those strings as long
 * as the combo uses them. OK and Create Untitled both collect the fields and close with different
 * result codes, leaving the caller to act on the members.
 */
#include "projects/CNewJavaFileDialog.h"

#include "app/shared/PathRoutines.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"
#include "projects/IPackage.h"
#include "scripting/objects/FolderWalks.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CNewJavaFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CNewJavaFileDialog, CDialog)
    ON_EN_CHANGE(IDC_CLASS_NAME, OnClassNameChange)
    ON_CBN_SELCHANGE(IDC_PACKAGE, OnPackageChange)
    ON_CBN_CLOSEUP(IDC_PACKAGE, OnPackageCloseUp)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_TEMPLATE_HELP, OnTemplateHelp)
    ON_BN_CLICKED(IDC_CREATE_UNTITLED, OnCreateUntitled)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& NewJavaFileTemplate()
{
    // Static because the constructor hands over only its address and the dialog window is built
    // from it later; a local would be gone by then.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 276;
        t.cy = 110;
        t.title = u"New Java File";
        using D = CNewJavaFileDialog;
        t.items = {
            {u"Static", u"Package:", 0xFFFF, 7, 9, 66, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_PACKAGE, 76, 7, 193, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Static", u"Class name:", 0xFFFF, 7, 28, 66, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_CLASS_NAME, 76, 26, 193, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Static", u"Full path:", 0xFFFF, 7, 47, 66, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_FULL_PATH, 76, 45, 171, 13,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
            {u"Button", u"...", D::IDC_BROWSE, 252, 45, 17, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Static", u"Template to insert:", 0xFFFF, 7, 66, 66, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_TEMPLATE, 76, 64, 171, 120,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
            {u"Button", u"?", D::IDC_TEMPLATE_HELP, 252, 64, 17, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Create File", IDOK, 76, 89, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Create Untitled", D::IDC_CREATE_UNTITLED, 142, 89, 60, 14,
             WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 209, 89, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

bool IsSeparator(TCHAR c) { return c == u'/' || c == u'\\'; }

// Every folder below `folder`, depth first.
void CollectFolders(const CString& folder, std::vector<CString>& out)
{
    for (const CString& sub : ListSubfolders(folder, false)) {
        // A folder goes in ahead of its own subfolders, so the combo later lists a parent package
        // before its children.
        out.push_back(sub);
        CollectFolders(sub, out);
    }
}

// The title of every "*.script" file of a folder (the text before the last '.').
void AddTemplateTitles(const CString& folder, std::vector<CString>& out)
{
    if (folder.IsEmpty()) return;
    WIN32_FIND_DATA data{};
    HANDLE find = ::FindFirstFile(folder + u"/*.script", &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while, continue jumps to the FindNextFile condition, so skipping a directory
        // still advances the search.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CString name(data.cFileName);
        const int dot = name.ReverseFind(u'.');
        // Only the last extension goes: "Main.class.script" gives "Main.class". A name whose only
        // dot comes first, such as ".script", is kept whole rather than becoming an empty title.
        out.push_back(dot > 0 ? name.Left(dot) : name);
    } while (::FindNextFile(find, &data));
    ::FindClose(find);
}

// The source folder and class root of every Java package of the project.
struct JavaPackageFolders {
    CString sourcePath;
    CString classRoot;
};
std::vector<JavaPackageFolders> ProjectJavaPackages(CWorkspaceDoc& project)
{
    std::vector<JavaPackageFolders> out;
    for (int i = 0; i < project.GetPackageCount(); ++i) {
        auto* package = dynamic_cast<IPackage*>(project.GetPackage(i));
        // The cast gives null for packages that don't implement IPackage; those and other build
        // types are passed over. The type name is compared without regard to case.
        if (!package || package->GetBuildTypeName().CompareNoCase(u"Java") != 0) continue;
        out.push_back({package->GetSourcePath(), package->GetSubdirectoryPath()});
    }
    return out;
}

} // namespace

CNewJavaFileDialog::CNewJavaFileDialog(CWnd* parent) { InitModalIndirect(&NewJavaFileTemplate(), parent); }

// Pairs each package name with the folder its files go in, the source folder first and then
// everything below it. Only the lengths of the two paths are compared, so classRoot must be
// sourcePath itself or one of its parent folders.
std::vector<CNewJavaFileDialog::PackageEntry> CNewJavaFileDialog::JavaPackageNames(const CString& sourcePath,
                                                                                    const CString& classRoot)
{
    std::vector<PackageEntry> out;
    if (sourcePath.IsEmpty()) return out;
    // With root "C:/src" and source "C:/src/com", Mid(6) leaves "/com" and the loop strips it to
    // "com".
    if (classRoot.GetLength() < sourcePath.GetLength()) {
        // The source folder lies below the class root: its path from there.
        CString rest = sourcePath.Mid(classRoot.GetLength());
        while (!rest.IsEmpty() && IsSeparator(rest[0])) rest = rest.Mid(1);
        out.emplace_back(SeparatorsToDots(rest), sourcePath);
    } else {
        // The source folder is its own class root: named by its path below
        // the file system's root.
        int first = 0;
        while (first < sourcePath.GetLength() && !IsSeparator(sourcePath[first])) ++first;
        // "C:/src/app" has its first separator at index 2, so "src/app" remains; a path without a
        // separator is used whole.
        CString rest = first < sourcePath.GetLength() ? sourcePath.Mid(first + 1) : sourcePath;
        out.emplace_back(SeparatorsToDots(rest), classRoot);
    }
    std::vector<CString> folders;
    CollectFolders(sourcePath, folders);
    for (const CString& folder : folders) {
        // The extra 1 skips the separator after the root: "C:/src/com/app" under "C:/src" gives
        // "com/app". Shorter paths would leave nothing to name.
        if (folder.GetLength() <= classRoot.GetLength() + 1) continue;
        out.emplace_back(SeparatorsToDots(folder.Mid(classRoot.GetLength() + 1)), folder);
    }
    return out;
}

// Returns the index of the matching entry or of the one it adds. Two entries are the same only if
// the text matches exactly and the folders match ignoring case, so one package name may appear
// twice with different folders.
int CNewJavaFileDialog::AddUniqueComboItem(CComboBox& combo, const CString& text, const CString& path)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString itemText;
        combo.GetLBText(i, itemText);
        const auto* data = reinterpret_cast<const CString*>(combo.GetItemData(i));
        // The null check passes over entries without a folder, such as kNoPackage.
        if (itemText == text && data && data->CompareNoCase(path) == 0) return i;
    }
    const int index = combo.AddString(text);
    if (index >= 0) {
        // The string is allocated on its own so that its address stays valid when m_folders grows;
        // the combo holds just the raw pointer.
        m_folders.push_back(std::make_unique<CString>(path));
        combo.SetItemData(index, reinterpret_cast<DWORD_PTR>(m_folders.back().get()));
    }
    return index;
}

// Gathers titles from the tools folder, then from the data folder. A title present in both comes
// back twice; FillTemplates drops the repeat.
std::vector<CString> CNewJavaFileDialog::TemplateNames()
{
    std::vector<CString> names;
    const CString tools = GetToolsFolder();
    if (!tools.IsEmpty()) AddTemplateTitles(tools + u"/EventHandlers/Java file/Templates", names);
    if (!g_dataPath.IsEmpty()) AddTemplateTitles(g_dataPath + u"/FileHandlers/Java file/Templates", names);
    return names;
}

// The extension must bring its own dot: "C:/src", "Main" and ".java" give "C:/src/Main.java". An
// empty folder adds no separator, so the result doesn't turn into a path from the root.
CString CNewJavaFileDialog::JoinFilePath(const CString& folder, const CString& className, const CString& extension)
{
    CString path = folder;
    if (!path.IsEmpty() && !IsSeparator(path[path.GetLength() - 1])) path += u'/';
    return path + className + extension;
}

BOOL CNewJavaFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_packages.SubclassDlgItem(IDC_PACKAGE, this);
    m_templates.SubclassDlgItem(IDC_TEMPLATE, this);
    if (m_extension.IsEmpty()) m_extension = u".java";
    FillPackages();
    if (CWnd* untitled = GetDlgItem(IDC_CREATE_UNTITLED)) {
        if (m_hideCreateUntitled) untitled->ShowWindow(SW_HIDE);
        if (m_disableCreateUntitled) untitled->EnableWindow(FALSE);
    }
    FillTemplates();
    CString start;
    if (GetDialogStartFolder(u"new file", u".java", start)) m_folder = start;
    // The preset name must be in the edit box before RebuildPaths runs, since that overwrites
    // m_className with the box's text.
    SetDlgItemText(IDC_CLASS_NAME, m_className);
    RebuildPaths();
    if (CWnd* name = GetDlgItem(IDC_CLASS_NAME)) name->SetFocus();
    // FALSE tells the dialog manager to leave the focus on the class name, where it was just set.
    return FALSE;
}

void CNewJavaFileDialog::FillPackages()
{
    // This entry must stay at index 0, because RebuildPaths takes index 0 to mean no package. The
    // combo is unsorted, so later additions go after it.
    m_packages.AddString(kNoPackage);
    m_packages.SetCurSel(0);
    CWorkspaceDoc* project = g_currentProject;
    if (!project) {
        m_packages.EnableWindow(FALSE);
        return;
    }
    for (const JavaPackageFolders& package : ProjectJavaPackages(*project))
        for (const PackageEntry& entry : JavaPackageNames(package.sourcePath, package.classRoot))
            AddUniqueComboItem(m_packages, entry.first, entry.second);
}

void CNewJavaFileDialog::FillTemplates()
{
    for (const CString& name : TemplateNames())
        if (m_templates.FindStringExact(-1, name) < 0) m_templates.AddString(name);
    if (m_templates.GetCount() == 0) {
        // Nothing to insert: a preset name names no template either.
        m_templates.EnableWindow(FALSE);
        m_templateName.Empty();
        return;
    }
    if (!m_templateName.IsEmpty()) {
        int index = m_templates.FindStringExact(-1, m_templateName);
        if (index < 0) {
            // A preset name that no template file has is still offered. The combo is sorted, so
            // AddString's result is needed to find where it landed.
            index = m_templates.AddString(m_templateName);
            g_javaTemplateIndex = index;
        }
        m_templates.SetCurSel(index);
    } else {
        m_templates.SetCurSel(0);
        g_javaTemplateIndex = 0;
    }
}

// Brings the path, package name and button states into line with the controls. A chosen package
// supplies the folder; otherwise m_folder does.
void CNewJavaFileDialog::RebuildPaths()
{
    GetDlgItemText(IDC_CLASS_NAME, m_className);
    const int chosen = m_packages.GetCurSel();
    // Tests for more than 0 because index 0 is kNoPackage and -1 means no selection.
    const auto* folder = chosen > 0 ? reinterpret_cast<const CString*>(m_packages.GetItemData(chosen)) : nullptr;
    if (folder) {
        m_fullPath = JoinFilePath(*folder, m_className, m_extension);
        m_packages.GetLBText(chosen, m_packageName);
    } else {
        m_fullPath = JoinFilePath(m_folder, m_className, m_extension);
        m_packageName.Empty();
    }
    // The box gets the ToNamedPath form, while m_fullPath keeps the joined path for the caller.
    SetDlgItemText(IDC_FULL_PATH, ToNamedPath(m_fullPath));
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!m_className.IsEmpty());
    // Only a file in no package has a folder of its own to choose.
    if (CWnd* browse = GetDlgItem(IDC_BROWSE)) browse->EnableWindow(folder == nullptr);
}

void CNewJavaFileDialog::OnClassNameChange() { RebuildPaths(); }

void CNewJavaFileDialog::OnPackageChange() { RebuildPaths(); }

void CNewJavaFileDialog::OnPackageCloseUp()
{
    RebuildPaths();
    if (CWnd* name = GetDlgItem(IDC_CLASS_NAME)) name->SetFocus();
}

void CNewJavaFileDialog::OnBrowse()
{
    // Works on a copy so that a cancelled choice leaves m_folder as it was.
    CString folder = m_folder;
    if (!ChooseFolder(m_folder, u"Select a folder for your new Java file", folder, GetSafeHwnd())) return;
    m_folder = folder;
    RebuildPaths();
}

void CNewJavaFileDialog::OnTemplateHelp()
{
    const CString readMe = GetToolsFolder() + u"/EventHandlers/Java file/Templates/_ReadMe.info";
    OpenDocumentOptions options;
    options.makeVisible = 1;
    options.activate = 1;
    options.viewState = 0;
    // Both arguments point to locals, so the message has to be handled before this returns;
    // posting it instead would leave dangling pointers.
    SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options), reinterpret_cast<LPARAM>(readMe.GetString()));
}

// Rereads the controls before the dialog closes, while they still exist. False means the class
// name is empty.
bool CNewJavaFileDialog::CollectFields()
{
    RebuildPaths();
    if (m_className.IsEmpty()) return false;
    const int chosen = m_templates.GetCurSel();
    if (chosen >= 0) {
        g_javaTemplateIndex = chosen;
        m_templates.GetLBText(chosen, m_templateName);
    }
    return true;
}

void CNewJavaFileDialog::OnOK()
{
    if (!CollectFields()) return;
    EndDialog(IDOK);
}

void CNewJavaFileDialog::OnCreateUntitled()
{
    // The result is ignored because an untitled file may be created without a class name.
    CollectFields();
    EndDialog(IDC_CREATE_UNTITLED);
}
