/*
 * Asks for a parent package and a name, then makes the folder for the new package. AskAndCreate
 * drives it: the dialog fills its parent list from the current project, and each change of parent
 * or name rewrites the read-only path. While the dialog is open m_sourcePath is the parent's
 * folder; the exchange on OK replaces it with the path shown. Folders are made only after the
 * dialog is gone, and a failure removes those made on the way.
 */
#include "java/dialogs/CInsertJavaPackage.h"

#include "app/shared/FolderPrompts.h"
#include "app/shared/PathRoutines.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"
#include "projects/IPackage.h"
#include "scripting/objects/FolderWalks.h"
#include "scripting/objects/HostMemberTable.h"

#include <set>
#include <string>

IMPLEMENT_DYNAMIC(CInsertJavaPackage, CDialog)

BEGIN_MESSAGE_MAP(CInsertJavaPackage, CDialog)
    ON_CBN_SELCHANGE(IDC_PARENT, OnParentChange)
    ON_EN_UPDATE(IDC_NAME, OnNameUpdate)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

namespace {

// The Host member that shows this dialog answers once it is in the program.
const bool kRegistered = (RegisterHostTarget(u"CInsertJavaPackage"), true);

const DLGTEMPLATE& InsertJavaPackageTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 186;
        t.cy = 127;
        t.title = u"Create Directory for Sub-Package";
        using D = CInsertJavaPackage;
        t.items = {
            {u"Static", u"Name of parent package:", 0xFFFF, 7, 7, 120, 12, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_PARENT, 7, 20, 172, 73, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Static", u"Package name:", 0xFFFF, 7, 38, 90, 10, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_NAME, 7, 49, 172, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Static", u"Package source path:", 0xFFFF, 7, 69, 120, 10, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", D::IDC_SOURCE_PATH, 7, 79, 172, 14,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY},
            {u"Button", u"Create", IDOK, 69, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 129, 104, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

bool IsSeparator(TCHAR c) { return c == u'/' || c == u'\\'; }

// The entries with the names (in lower case) and folders listed so far.
struct ParentList {
    std::vector<CInsertJavaPackage::ParentEntry> entries;
    // The name is compared without regard to case, the folder exactly as written, so one name may
    // appear twice with different folders.
    std::set<std::pair<std::u16string, std::u16string>> listed;

    void AddUnique(const CString& text, const CString& folder)
    {
        CString lower = text;
        lower.MakeLower();
        if (listed.emplace(std::u16string(lower.View()), std::u16string(folder.View())).second)
            entries.emplace_back(text, folder);
    }
    // Adds each subfolder before going into it, which gives the depth first order. rootLength
    // stays that of the class root at every level, so with root "C:/src" the folder
    // "C:/src/com/app" is cut at 7 and listed as "com.app".
    void AddBelow(const CString& folder, int rootLength)
    {
        for (const CString& sub : ListSubfolders(folder, false)) {
            AddUnique(SeparatorsToDots(sub.Mid(rootLength + 1)), sub);
            AddBelow(sub, rootLength);
        }
    }
};

bool FolderExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    // A plain file of that name does not count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

CInsertJavaPackage::CInsertJavaPackage(CWnd* parent)
{
    InitModalIndirect(&InsertJavaPackageTemplate(), parent);
    // Without a start folder the package goes in the current folder, named
    // in full: a relative path would be resolved again wherever it is used.
    if (!GetDialogStartFolder(u"", u"", m_sourcePath) || m_sourcePath.IsEmpty()) {
        char16_t current[4096] = {};
        const DWORD length = ::GetCurrentDirectory(4096, current);
        // GetCurrentDirectory returns 0 on failure and the needed size when the buffer is too
        // small; both leave the path empty.
        m_sourcePath = length && length < 4096 ? CString(current) : CString();
    }
}

std::vector<CInsertJavaPackage::ParentEntry> CInsertJavaPackage::ParentEntries(
    const std::vector<PackageFolders>& packages)
{
    ParentList list;
    for (const PackageFolders& package : packages) {
        const CString& r = package.subdirectory;
        const CString& f = package.source;
        // Only the lengths are compared, so this relies on the source path lying below the class
        // root. Root "C:/src" and source "C:/src/com/app" give "com.app".
        if (r.GetLength() < f.GetLength()) {
            list.AddUnique(SeparatorsToDots(f.Mid(r.GetLength() + 1)), f);
        } else {
            // With no source path below the root, the root itself is the entry, named without its
            // first part: "C:/src" has its separator at 2 and becomes "src".
            int first = 0;
            while (first < r.GetLength() && !IsSeparator(r[first])) ++first;
            // A class root without a separator is named by itself.
            list.AddUnique(first < r.GetLength() ? SeparatorsToDots(r.Mid(first + 1)) : r, r);
        }
        if (r.GetLength() <= f.GetLength() && !f.IsEmpty()) list.AddBelow(f, r.GetLength());
    }
    // The move is needed because a member of a local is not moved implicitly on return.
    return std::move(list.entries);
}

bool CInsertJavaPackage::IsValidPackageName(const CString& name)
{
    // A single dot is allowed: "a.b" passes and names one folder.
    return !name.IsEmpty() && name.FindOneOf(u"/\\") < 0 && name.Find(u"..") < 0;
}

CString CInsertJavaPackage::JoinPath(const CString& folder, const CString& name)
{
    // An empty folder gives the bare name; adding a separator would turn it into a path from the
    // root.
    if (folder.IsEmpty() || IsSeparator(folder[folder.GetLength() - 1])) return folder + name;
    return folder + u"/" + name;
}

void CInsertJavaPackage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_PARENT, m_parentText);
    DDX_Text(pDX, IDC_NAME, m_packageName);
    DDX_Text(pDX, IDC_SOURCE_PATH, m_sourcePath);
}

BOOL CInsertJavaPackage::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_parents.SubclassDlgItem(IDC_PARENT, this);
    FillParents();
    m_parents.SetCurSel(0);
    // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly to load the first
    // parent's folder.
    OnParentChange();
    if (CWnd* create = GetDlgItem(IDOK)) create->EnableWindow(FALSE);
    return TRUE;
}

void CInsertJavaPackage::FillParents()
{
    CWorkspaceDoc* project = g_currentProject;
    // With no project the list stays empty, nothing is selected, and the constructor's start
    // folder remains the parent.
    if (!project) return;
    std::vector<PackageFolders> packages;
    for (int i = 0; i < project->GetPackageCount(); ++i)
        if (auto* package = dynamic_cast<IPackage*>(project->GetPackage(i)))
            packages.push_back({package->GetSubdirectoryPath(), package->GetSourcePath()});
    for (const auto& [text, folder] : ParentEntries(packages)) {
        const int index = m_parents.AddString(text);
        if (index < 0) continue;
        // The combo box keeps raw pointers to these strings. Each has its own allocation, so
        // growing the vector does not move them, and m_folders must keep them as long as the list
        // is used.
        m_folders.push_back(std::make_unique<CString>(folder));
        m_parents.SetItemDataPtr(index, m_folders.back().get());
    }
}

void CInsertJavaPackage::ShowPath()
{
    GetDlgItemText(IDC_NAME, m_packageName);
    // The joined path goes only to the control. Storing it in m_sourcePath here would append the
    // name again at the next keystroke; the exchange on OK stores it once.
    SetDlgItemText(IDC_SOURCE_PATH, m_packageName.IsEmpty() ? m_sourcePath : JoinPath(m_sourcePath, m_packageName));
}

void CInsertJavaPackage::OnParentChange()
{
    const int chosen = m_parents.GetCurSel();
    if (chosen >= 0)
        if (const auto* folder = static_cast<const CString*>(m_parents.GetItemDataPtr(chosen)))
            m_sourcePath = *folder;
    ShowPath();
}

void CInsertJavaPackage::OnNameUpdate()
{
    // Must run first, as it refreshes the m_packageName tested below.
    ShowPath();
    if (CWnd* create = GetDlgItem(IDOK)) create->EnableWindow(IsValidPackageName(m_packageName));
}

void CInsertJavaPackage::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    // The dialog is shown after OnInitDialog has returned TRUE, so this moves the focus from the
    // first control, the parent list, to the name.
    if (CWnd* name = GetDlgItem(IDC_NAME)) name->SetFocus();
}

void CInsertJavaPackage::OnOK()
{
    // Read from the control because the exchange happens only in CDialog::OnOK; returning early
    // keeps the dialog open.
    GetDlgItemText(IDC_NAME, m_packageName);
    if (!IsValidPackageName(m_packageName)) return;
    CDialog::OnOK();
}

CString CInsertJavaPackage::AskAndCreate(CWnd* owner)
{
    CString path;
    {
        CInsertJavaPackage dialog(owner);
        if (dialog.DoModal() != IDOK) return CString();
        path = dialog.m_sourcePath;
    }
    if (path.IsEmpty()) return CString();
    // The folders that are missing now, deepest first.
    std::vector<CString> missing;
    // Noted before anything is made, so the cleanup knows which folders are new. If only "C:/src"
    // exists, "C:/src/com/app" records itself and then "C:/src/com".
    for (CString folder = path; !folder.IsEmpty() && !FolderExists(folder);) {
        missing.push_back(folder);
        int cut = folder.GetLength() - 1;
        while (cut > 0 && !IsSeparator(folder[cut])) --cut;
        if (cut <= 0) break;
        folder = folder.Left(cut);
    }
    if (CreateDirectoryPath(path)) return path;
    // RemoveDirectory takes only empty folders, hence the deepest first; it simply fails for those
    // never made.
    for (const CString& folder : missing) ::RemoveDirectory(folder);
    return CString();
}
