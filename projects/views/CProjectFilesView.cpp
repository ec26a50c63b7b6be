/*
 * Shows the files below a folder as one flat list under a root, with the folder as part of the
 * label. Packages, the fixed folder of Initialize and added directories all end in AddRoot, which
 * inserts the root item and starts a FilesThreadData worker on it. The worker's ScanFolder walks
 * the subfolders itself, adding files it has not met and renewing the stamp of those already in
 * the tree. Opening, by double click or command, uses the full path kept in the node, not the
 * label.
 */
#include "projects/views/CProjectFilesView.h"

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

namespace {

constexpr int kRootImage = 0, kFileImage = 2;
constexpr int kFileKind = 0;

bool IsFolder(LPCTSTR path) { return ProjectThreadData::IsFolder(path); }

bool ExpandOnOpen() { return ProjectViewPreference(u"Expand project treeview on open", true); }

class FilesThreadData : public ProjectThreadData {
public:
    // m_value serves as the switch for following shortcuts; Initialize is the one caller that
    // turns it on.
    FilesThreadData(bool followShortcuts, IPackage* package)
    {
        m_value = followShortcuts ? 1 : 0;
        // Attributes are watched too because a folder's hidden flag can decide whether ScanFolder
        // walks it. Sizes and write times are not, as the list does not show them.
        m_watchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES;
        // Matches the scan: a package without included folders has no subfolder walked, so changes
        // down there would not alter its list.
        m_watchSubtree = !package || package->HasIncludeFolders();
        m_watchWarning = u"Warning - automatic update of files view watched directory %s failed (error: %s)\n";
        m_showFolder = ProjectViewPreference(u"Show trailing path in file view", true);
    }

    // Every file below the current path goes straight under the root.
    void ScanFolder(HTREEITEM) override
    {
        // A stack in place of recursion. Subfolders are pushed in reverse, so of A and B, A comes
        // off first.
        std::vector<CString> pending{m_currentPath};
        std::vector<CString> visitedTargets;
        const CString saved = m_currentPath;
        while (!pending.empty() && Running()) {
            const CString folder = pending.back();
            pending.pop_back();
            std::vector<CString> below;
            for (const FolderEntry& e : ListFolder(folder)) {
                // Asked again for each entry, so that a stop does not have to wait for the end of
                // a long folder.
                if (!Running()) break;
                if (e.folder) {
                    if (e.hidden && g_bIgnoreHiddenFolders) continue;
                    if (!m_package || (m_package->HasIncludeFolders() && !m_package->IsFolderExcluded(e.path)))
                        below.push_back(e.path);
                    continue;
                }
                // When shortcuts are followed, one that is dead or leads to a file is left out
                // entirely. When they are not, it is treated like any other file and has to pass
                // the filter.
                if (m_value && e.shortcut) {
                    CString target = e.path;
                    if (!ResolveShortcut(target) || !IsFolder(target)) continue;
                    // A folder reached twice, or one above, is not walked again.
                    if (IsSameOrBelow(m_rootPath, target)) continue;
                    // Ends cycles: with a shortcut in X to Y and one in Y to X, the walk goes X,
                    // Y, X, and Y is then found here. Paths are compared ignoring case.
                    bool seen = false;
                    for (const CString& t : visitedTargets) seen = seen || t.CompareNoCase(target) == 0;
                    if (seen) continue;
                    visitedTargets.push_back(target);
                    AddShortcutFolder(e.path, target);
                    below.push_back(target);
                    continue;
                }
                if (!MatchesFilter(e.path)) continue;
                // A file known from an earlier scan gets the new stamp as a sign that this scan
                // saw it, and no second item.
                if (ProjectTreeData* data = LookupItemData(e.path)) {
                    data->m_stamp = m_scanTime;
                    continue;
                }
                auto* data = new ProjectTreeData(CProjectFilesView::FileLabel(folder, e.name, m_showFolder), m_scanTime,
                                                 m_package, kFileKind);
                data->m_path = e.path;
                data->m_isFile = TRUE;
                // The scan's own reference keeps the data valid from the insert through MapPath;
                // Release gives it back, also when the insert fails.
                data->AddRef();
                if (HTREEITEM item = InsertSorted(m_rootItem, data, kFileImage)) MapPath(data, e.path, item);
                data->Release();
            }
            // Depth first, in listing order.
            for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(*it);
        }
        m_currentPath = saved;
    }

private:
    bool m_showFolder = true;
};

} // namespace

IMPLEMENT_DYNAMIC(CProjectFilesView, CProjectView)

BEGIN_MESSAGE_MAP(CProjectFilesView, CProjectView)
    ON_WM_LBUTTONDBLCLK()
    ON_COMMAND(CProjectFilesView::kCmdOpen, OnOpen)
    ON_UPDATE_COMMAND_UI(CProjectFilesView::kCmdOpen, OnUpdateOpen)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CString CProjectFilesView::FileLabel(LPCTSTR folder, LPCTSTR name, bool showFolder)
{
    // "Main.java" in "C:\src\app" gives "Main.java - C:/src/app/", or just "Main.java" without the
    // folder.
    CString label = name;
    if (showFolder) {
        CString shown = folder;
        shown.Replace(u'\\', u'/');
        if (!EndsWithSeparator(shown)) shown += u'/';
        label += u" - " + shown;
    }
    return label;
}

int CProjectFilesView::AddPackages(const PackageList& packages)
{
    for (IPackage* package : packages) StartPackage(package);
    return 1;
}

int CProjectFilesView::Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int)
{
    if (m_bInitialized) return 0;
    m_bInitialized = TRUE;
    // Stored before the folder is checked, so a refused folder still leaves a filter for
    // AddDirectory to use.
    m_strName = name ? name : u"";
    m_strFilter = filter ? filter : u"";
    if (!folder || !*folder || !IsFolder(folder)) return 0;
    // The full path is the label here, and the root starts expanded whatever the preference says.
    AddRoot(folder, folder, m_strFilter, true, nullptr, true);
    return 1;
}

void CProjectFilesView::StartPackage(IPackage* package)
{
    if (!package) return;
    const CString source = package->GetSourcePath();
    // A package whose source folder does not exist, or that already has a root, is passed over
    // silently.
    if (!IsFolder(source) || HasPackage(package)) return;
    AddRoot(package->GetBuildName(), source, package->GetSourceFileTypes(), ExpandOnOpen(), package, false);
}

void CProjectFilesView::AddDirectory(LPCTSTR folder)
{
    if (!folder || !IsFolder(folder)) return;
    CString label;
    // A folder that yields no title still gets a readable root.
    if (!GetFileTitlePart(folder, label) || label.IsEmpty()) label = u"Untitled";
    AddRoot(label, folder, m_strFilter, ExpandOnOpen(), nullptr, false);
}

void CProjectFilesView::AddRoot(LPCTSTR label, LPCTSTR folder, LPCTSTR filter, bool expanded, IPackage* package,
                                bool followShortcuts)
{
    const FILETIME now = ProjectThreadData::Now();
    HTREEITEM root = AddFolderRootItem(label, folder, package, kRootImage, expanded, now);
    // The worker needs a root to fill, so without one it is not created.
    if (!root) return;
    StartWorker(new FilesThreadData(followShortcuts, package), package, root, folder, filter,
                &ProjectThreadData::RunFolderWorker, now, 0);
}

void CProjectFilesView::ShowEmptyText()
{
    InsertPlaceholder(u"File view - no packages loaded");
}

void CProjectFilesView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProjectTreeData* data = FileToOpen(flags, point)) OpenFile(data->m_path);
}

void CProjectFilesView::OnOpen()
{
    ProjectTreeData* data = ItemData(GetSelectedItem());
    if (data && data->m_isFile)
        if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(data->m_path);
}

void CProjectFilesView::OnUpdateOpen(CCmdUI* cmd)
{
    // The same test as in OnOpen, so the command is greyed where it would do nothing.
    ProjectTreeData* data = ItemData(GetSelectedItem());
    cmd->Enable(data && data->m_isFile);
}

void CProjectFilesView::OnContextMenu(CWnd*, CPoint point) { TrackItemMenu(point, kFilesMenu, true); }
