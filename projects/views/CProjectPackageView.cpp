/*
 * Shows source folders as trees, each filled and kept current by its own PackageThreadData worker.
 * StartPackage adds a root ruled by a package, which supplies the file types and says which
 * folders to enter; AddFolderRoot adds one without a package, where all folders may be entered and
 * folder shortcuts are followed. Both make the root item first and then start the worker on it.
 * The worker's ScanFolder matches disk entries to items by path, stamps those it finds again and
 * adds the new ones. The commands act on the selected item's data.
 */
#include "projects/views/CProjectPackageView.h"

#include "app/shared/PathRoutines.h"
#include "app/shell/AppSettings.h"
#include "platform/base/changenotify.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "projects/IPackage.h"
#include "projects/views/ProjectTreeData.h"
#include "projects/views/ProjectViewHost.h"

#include <vector>

// Set by the first view constructed and cleared when that same view is destroyed.
CProjectPackageView* g_pPackageView = nullptr;

namespace {

constexpr int kFolderImage = 1, kFileImage = 2, kShortcutImage = 3;
constexpr int kFileKind = 0, kFolderKind = 1;

bool IsFolder(LPCTSTR path) { return ProjectThreadData::IsFolder(path); }

bool ExpandOnOpen() { return ProjectViewPreference(u"Expand project treeview on open", true); }

class PackageThreadData : public ProjectThreadData {
public:
    explicit PackageThreadData(bool folderRoot)
    {
        // m_flag records that this is a plain folder root; ScanFolder reads it to decide whether
        // shortcuts are followed.
        m_flag = folderRoot ? TRUE : FALSE;
        m_watchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES;
        m_watchWarning = u"Warning - automatic update of package view watched directory %s failed (error: %s)\n";
        m_reloadDeletesChildren = FALSE;
    }

    // A package without include folders shows only its source folder's own
    // files, so only that folder is watched.
    void WatchFor(IPackage* package) { m_watchSubtree = !package || package->HasIncludeFolders(); }

    void ScanFolder(HTREEITEM parent) override
    {
        // Subfolders are collected and walked only after this level is complete, because walking
        // them changes m_currentPath.
        std::vector<std::pair<CString, HTREEITEM>> recurse;
        for (const FolderEntry& e : ListFolder(m_currentPath)) {
            if (!Running()) break;
            if (e.folder) {
                if (e.hidden && g_bIgnoreHiddenFolders) continue;
                // Without a package each folder may be entered. With one, it must have include
                // folders and must not exclude this folder.
                const bool walk = !m_package || (m_package->HasIncludeFolders() && !m_package->IsFolderExcluded(e.path));
                HTREEITEM item = nullptr;
                ProjectTreeData* data = LookupItemData(e.path);
                if (data) {
                    data->m_stamp = m_scanTime;
                    item = LookupItem(e.path);
                } else if (walk && FolderHasContent(e.path)) {
                    item = NewItem(parent, e.name, e.path, e.path, kFolderImage, kFolderKind, false);
                    data = LookupItemData(e.path);
                }
                // A new item is still marked as not loaded, so only folders expanded earlier are
                // read again here. The others wait for their first expansion.
                if (item && data && !data->m_notLoaded && walk) recurse.push_back({e.path, item});
                continue;
            }
            // A hidden shortcut is handled as an ordinary file while hidden folders are ignored:
            // it is not resolved and appears only if its own name passes the filter.
            if (!e.shortcut || (e.hidden && g_bIgnoreHiddenFolders)) {
                if (!MatchesFilter(e.path)) continue;
                if (ProjectTreeData* data = LookupItemData(e.path))
                    data->m_stamp = m_scanTime;
                else
                    NewItem(parent, e.name, e.path, e.path, kFileImage, kFileKind, true);
                continue;
            }
            if (!m_flag) continue; // shortcuts are followed in folder roots only
            CString target = e.path;
            if (!ResolveShortcut(target) || !IsFolder(target)) continue;
            // Following a shortcut to a folder above it would never end.
            if (LeadsUpwards(parent, target)) continue;
            AddShortcutFolder(e.path, target);
            const CString title = ShortcutLabel(e.name);
            // The shortcut's own path is the key, while the walk continues in its target. Two
            // shortcuts to one folder therefore have an item each.
            if (ProjectTreeData* data = LookupItemData(e.path)) {
                data->m_stamp = m_scanTime;
                if (!data->m_notLoaded) recurse.push_back({target, LookupItem(e.path)});
            } else {
                NewItem(parent, title, target, e.path, kShortcutImage, kFolderKind, false);
            }
        }
        // Restored after the recursion so that the caller finds its own folder again, even if the
        // worker was stopped on the way.
        const CString saved = m_currentPath;
        for (auto& [path, item] : recurse) {
            if (!Running()) break;
            m_currentPath = path;
            ScanFolder(item);
        }
        m_currentPath = saved;
    }

private:
    HTREEITEM NewItem(HTREEITEM parent, const CString& label, const CString& path, const CString& key, int image,
                      int kind, bool file)
    {
        // path is what the item opens or reads, key is what later scans look it up by; they differ
        // only for shortcuts. The extra reference keeps data valid until it is mapped, and nothing
        // is mapped if the insert fails.
        auto* data = new ProjectTreeData(label, m_scanTime, m_package, kind);
        data->m_path = path;
        data->m_isFile = file ? TRUE : FALSE;
        // Files have nothing to load. Folders start unread, which makes their first expansion
        // queue a read.
        data->m_notLoaded = file ? FALSE : TRUE;
        data->AddRef();
        HTREEITEM item = InsertSorted(parent, data, image);
        if (item) MapPath(data, key, item);
        data->Release();
        return item;
    }
};

} // namespace

IMPLEMENT_DYNAMIC(CProjectPackageView, CProjectView)

BEGIN_MESSAGE_MAP(CProjectPackageView, CProjectView)
    ON_WM_LBUTTONDBLCLK()
    ON_COMMAND(CProjectPackageView::kCmdOpen, OnOpen)
    ON_COMMAND(CProjectPackageView::kCmdExclude, OnExclude)
    ON_COMMAND(CProjectPackageView::kCmdDelete, OnExclude)
    ON_UPDATE_COMMAND_UI(CProjectPackageView::kCmdOpen, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI(CProjectPackageView::kCmdExclude, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI(CProjectPackageView::kCmdDelete, OnUpdateDelete)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CProjectPackageView::CProjectPackageView()
{
    // A second view leaves the pointer alone, and the destructor clears it only for the view it
    // points to.
    if (!g_pPackageView) g_pPackageView = this;
}

CProjectPackageView::~CProjectPackageView()
{
    if (g_pPackageView == this) g_pPackageView = nullptr;
}

int CProjectPackageView::AddPackages(const PackageList& packages)
{
    for (IPackage* package : packages) StartPackage(package);
    return 1;
}

int CProjectPackageView::Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int)
{
    // Only the first call has an effect; it returns 1 once a root was requested and 0 if the
    // folder is missing, empty or not a folder.
    if (m_bInitialized) return 0;
    m_bInitialized = TRUE;
    if (!folder || !*folder || !IsFolder(folder)) return 0;
    m_strName = name ? name : u"";
    // Kept because AddDirectory uses the same filter for folders added later.
    m_strFilter = filter ? filter : u"";
    AddFolderRoot(name, folder, m_strFilter, true);
    return 1;
}

void CProjectPackageView::StartPackage(IPackage* package)
{
    if (!package) return;
    const CString source = package->GetSourcePath();
    // A package whose source folder does not exist gets no root, and one that already has a worker
    // does not get a second.
    if (!IsFolder(source) || HasPackage(package)) return;
    const FILETIME now = ProjectThreadData::Now();
    HTREEITEM root = AddFolderRootItem(package->GetBuildName(), source, package, kFolderImage, ExpandOnOpen(), now);
    if (!root) return;
    auto* worker = new PackageThreadData(false);
    // Must come before StartWorker, so that the worker starts out knowing how much of the folder
    // to watch.
    worker->WatchFor(package);
    StartWorker(worker, package, root, source, package->GetSourceFileTypes(), &ProjectThreadData::RunFolderWorker, now, 0);
}

void CProjectPackageView::AddFolderRoot(LPCTSTR label, LPCTSTR folder, LPCTSTR filter, bool expanded)
{
    const FILETIME now = ProjectThreadData::Now();
    HTREEITEM root = AddFolderRootItem(label, folder, nullptr, kFolderImage, expanded, now);
    if (!root) return;
    // The null package lets ScanFolder enter each folder, and the true argument makes it follow
    // folder shortcuts.
    StartWorker(new PackageThreadData(true), nullptr, root, folder, filter, &ProjectThreadData::RunFolderWorker, now, 0);
}

void CProjectPackageView::ShowEmptyText()
{
    InsertPlaceholder(u"Package view - no packages loaded");
}

void CProjectPackageView::AddDirectory(LPCTSTR folder)
{
    // Roots added later follow the user's expand preference, whereas the root made by Initialize
    // starts expanded.
    if (folder && IsFolder(folder)) AddFolderRoot(FolderRootLabel(folder), folder, m_strFilter, ExpandOnOpen());
}

void CProjectPackageView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProjectTreeData* data = FileToOpen(flags, point)) OpenFile(data->m_path);
}

void CProjectPackageView::OnOpen()
{
    // Opens the document directly. A double click goes through OpenFile, which offers the file to
    // the event scripts first.
    ProjectTreeData* data = ItemData(GetSelectedItem());
    if (data && data->m_isFile)
        if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(data->m_path);
}

void CProjectPackageView::OnExclude()
{
    ProjectTreeData* data = ItemData(GetSelectedItem());
    // Also bound to the Delete command. It needs a package that includes files automatically;
    // items of plain folder roots have no package and are left alone.
    if (!data || !data->m_package || !data->m_package->IsAutoInclude()) return;
    // Read before ExcludeFile and written back after it, so the file ends up with the attributes
    // it had. A file that could not be queried is not touched.
    const DWORD attributes = ::GetFileAttributes(data->m_path);
    data->m_package->ExcludeFile(data->m_path);
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributes(data->m_path, attributes);
}

void CProjectPackageView::OnUpdateOpen(CCmdUI* cmd)
{
    // With no selection ItemData gives null, which disables the command.
    ProjectTreeData* data = ItemData(GetSelectedItem());
    cmd->Enable(data && data->m_isFile);
}

void CProjectPackageView::OnUpdateDelete(CCmdUI* cmd)
{
    ProjectTreeData* data = ItemData(GetSelectedItem());
    cmd->Enable(data && data->m_package && data->m_package->IsAutoInclude());
}

void CProjectPackageView::OnContextMenu(CWnd*, CPoint point) { TrackItemMenu(point, kFilesMenu); }
