/*
 * Common base of the panel's trees: owns the workers that fill them, the item data behind the
 * rows, and the handling of paths, menus and keys. A derived view makes a root with
 * AddFolderRootItem and passes it to StartWorker; expanding a folder queues a read on the worker
 * that owns it, and workers run their tree changes in the window's thread through
 * UM_PROJECT_RUN_IN_VIEW. A stopped worker leaves m_workers at once, but its root stays until
 * OnJobDone removes it. Worker pointers arriving in messages or item data may be out of date, so
 * they are compared with the list before use.
 */
#include "projects/views/CProjectView.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/EventScripts.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/com/oleauto.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/keyboard.h"
#include "platform/win/menus/menus.h"
#include "projects/IPackage.h"
#include "projects/views/ProjectTreeData.h"
#include "projects/views/ProjectViewHost.h"

#include <algorithm>
#include <mutex>

IMPLEMENT_DYNAMIC(CProjectView, CTreeCtrl)

BEGIN_MESSAGE_MAP(CProjectView, CTreeCtrl)
    ON_MESSAGE(UM_PROJECT_JOB_DONE, OnJobDone)
    ON_MESSAGE(UM_PROJECT_EXPAND_ITEM, OnExpandItem)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, OnItemExpanding)
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_CHAR()
    ON_WM_CREATE()
    ON_WM_FONTCHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_COMMAND(CProjectView::kCmdLocateActiveEditor, OnLocateActiveEditor)
    ON_UPDATE_COMMAND_UI(CProjectView::kCmdLocateActiveEditor, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

namespace {

void RegisterItemMenus()
{
    // The templates are registered once per process, however many views open menus.
    static std::once_flag once;
    std::call_once(once, [] {
        // The numbers must match the kCmd constants of the views that handle them: 40139 is
        // kCmdOpen and 40141 kCmdExclude in CProjectPackageView. Each template holds one popup,
        // which TrackItemMenu fetches as submenu 0.
        RegisterMenuTemplate(CProjectView::kFilesMenu, {
                                                           {MF_POPUP, 0, u"Files",
                                                            {
                                                                {MF_STRING, 40139, u"Open"},
                                                                {MF_STRING, 40141, u"Exclude"},
                                                            }},
                                                       });
        // These match CProjectInsertView, for example 40165 for kCmdRun and 40174 for kCmdHotkey.
        RegisterMenuTemplate(CProjectView::kToolsMenu, {
                                                           {MF_POPUP, 0, u"Tools",
                                                            {
                                                                {MF_STRING, 40163, u"Open"},
                                                                {MF_SEPARATOR},
                                                                {MF_STRING, 40164, u"Insert"},
                                                                {MF_STRING, 40165, u"Run"},
                                                                {MF_STRING, 40178, u"Run Async"},
                                                                {MF_SEPARATOR},
                                                                {MF_STRING, 40174, u"Hotkey..."},
                                                            }},
                                                       });
        RegisterMenuTemplate(CProjectView::kFtpMenu, {
                                                         {MF_POPUP, 0, u"FTP",
                                                          {
                                                              {MF_STRING, 40386, u"Open"},
                                                              {MF_STRING, 40385, u"Delete"},
                                                              {MF_STRING, 40614, u"Refresh"},
                                                          }},
                                                     });
    });
}

} // namespace

// A manual-reset event, initially unset: once OnShowWindow sets it, it stays set for all workers
// until the view is hidden.
CProjectView::CProjectView() { m_visibleEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr); }

CProjectView::~CProjectView()
{
    if (m_font) ::DeleteObject(m_font);
    for (std::size_t i = m_workers.size(); i-- > 0;) {
        if (!m_workers[i]) continue;
        HTREEITEM root = m_workers[i]->m_rootItem;
        StopWorker(i);
        if (root && m_hWnd) {
            ReleaseItemData(root);
            DeleteItem(root);
        }
    }
    ::CloseHandle(m_visibleEvent);
}

// --- Broadcasts --------------------------------------------------------------------------

int CProjectView::AddPackages(const PackageList&) { return 1; }

void CProjectView::RemovePackages(const PackageList& packages)
{
    for (IPackage* package : packages) RemovePackage(package);
}

int CProjectView::Initialize(LPCTSTR, LPCTSTR, LPCTSTR, int) { return 0; }
void CProjectView::StartPackage(IPackage*) {}
void CProjectView::AddPackage(IPackage*) {}

void CProjectView::RemovePackage(IPackage* package)
{
    // Stops the first worker serving the package and returns at once, because StopWorker has just
    // shortened the list being walked.
    for (std::size_t i = 0; i < m_workers.size(); ++i)
        if (m_workers[i] && m_workers[i]->GetThreadIdFor(package) != 0) {
            StopWorker(i);
            return;
        }
}

void CProjectView::HighlightPackage(IPackage* package)
{
    // Sets or clears bold on each worker's root, so highlighting one package also takes the mark
    // off the previous one. Packages are compared by pointer here, not with IsEqualTo.
    for (ProjectThreadData* worker : m_workers)
        if (worker && worker->m_rootItem)
            SetItemState(worker->m_rootItem, worker->m_package == package ? TVIS_BOLD : 0, TVIS_BOLD);
}

int CProjectView::HasPackage(IPackage* package)
{
    // Returns the first nonzero answer of IsEqualTo, so a different object describing the same
    // package counts as present. Workers of plain folders have no package and are skipped.
    for (ProjectThreadData* worker : m_workers)
        if (worker && worker->m_package)
            if (int equal = worker->m_package->IsEqualTo(package)) return equal;
    return 0;
}

int CProjectView::AddSolutionPackages(const PackageList& packages)
{
    // A view that shows folders or open windows takes no packages from the solution. Removal needs
    // no such test, since RemovePackage does nothing when it finds no worker.
    if (!m_bFolderMode && !m_bOpenWindowsMode)
        for (IPackage* package : packages) StartPackage(package);
    return 1;
}

void CProjectView::RemoveSolutionPackages(const PackageList& packages)
{
    for (IPackage* package : packages) RemovePackage(package);
}

bool CProjectView::OpenItem(LPCTSTR path, LPCTSTR value)
{
    // Offers a file to the event scripts and tells whether one of them handled it. For notes.txt
    // the extension is "txt", so the default script is in the folder "txt File"; a file without an
    // extension uses the name from GetFileTitlePart instead.
    CString extension;
    LPCTSTR ext = FindFileExtension(path);
    if (ext && *ext) {
        extension = ext + 1;
    } else {
        GetFileTitlePart(path, extension);
    }
    CString script;
    auto* manager = AfxGetApp() ? dynamic_cast<CExpressDocManager*>(AfxGetApp()->m_pDocManager) : nullptr;
    auto* type = manager && ext && *ext ? dynamic_cast<CUserMultiDocTemplate*>(manager->FindTemplateForExtension(ext)) : nullptr;
    // A user-defined document type with its own event folder replaces the folder derived from the
    // extension.
    if (type && !type->GetEventFolder().IsEmpty()) {
        script = type->GetEventFolder();
        AppendPathComponent(script, u"onOpenContent.script");
    } else {
        script = g_installPath + u"/Tools/EventHandlers/" + extension + u" File/onOpenContent.script";
    }
    VARIANT a1, a2;
    ::VariantInit(&a1);
    ::VariantInit(&a2);
    a1.vt = a2.vt = VT_BSTR;
    a1.bstrVal = ::SysAllocString(path);
    a2.bstrVal = ::SysAllocString(value ? value : u"");
    bool handled = false;
    // The specific script comes first and the general one for files second. The second runs only
    // if the first is missing or did not claim the file.
    for (const CString& candidate : {script, g_installPath + u"/Tools/EventHandlers/File/onOpenContent.script"}) {
        if (::GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES) continue;
        VARIANT result;
        ::VariantInit(&result);
        // A script claims the file only by returning a boolean true. An empty result, or one of
        // another type, leaves it unhandled.
        if (RunEventScriptArgs(candidate, &result, &a1, &a2, nullptr) && result.vt == VT_BOOL && result.boolVal)
            handled = true;
        ::VariantClear(&result);
        if (handled) break;
    }
    ::VariantClear(&a1);
    ::VariantClear(&a2);
    return handled;
}

void CProjectView::ShowEmptyText() {}

void CProjectView::RemoveEmptyText()
{
    // Removes the first root, so it must run while the placeholder is the only one. The flag
    // protects real roots from being deleted in its place.
    if (!m_bEmptyTextShown) return;
    if (HTREEITEM first = GetRootItem()) {
        ReleaseItemData(first);
        DeleteItem(first);
    }
    m_bEmptyTextShown = FALSE;
}

void CProjectView::AddDirectory(LPCTSTR) {}

void CProjectView::RemoveDirectory(LPCTSTR path)
{
    for (std::size_t i = 0; i < m_workers.size(); ++i)
        if (m_workers[i] && m_workers[i]->m_rootPath.CompareNoCase(path) == 0) {
            // The list has changed after this call, so the loop ends here; one call removes one
            // root.
            StopWorker(i);
            return;
        }
}

// --- Workers -------------------------------------------------------------------------------

void CProjectView::StartWorker(ProjectThreadData* worker, IPackage* package, HTREEITEM root, LPCTSTR rootPath,
                               LPCTSTR filter, ProjectThreadData::ThreadFunction function, const FILETIME& scanTime,
                               int interval)
{
    // These fields are filled in before StartPanelThread, because the worker's function may read
    // them as soon as it runs.
    worker->m_hwndView = m_hWnd;
    worker->m_visibleEvent = m_visibleEvent;
    worker->m_busySuffix = m_strBusySuffix;
    m_workers.push_back(worker);
    StartPanelThread(package, worker, this, root, rootPath, filter, function, scanTime, interval);
}

void CProjectView::StopWorker(std::size_t index)
{
    // The entry leaves the list first, so FindWorker no longer accepts this worker while it is
    // winding down. With a thread, Stop only asks it to end, and its root goes when
    // UM_PROJECT_JOB_DONE arrives.
    ProjectThreadData* worker = m_workers[index];
    m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(index));
    if (!worker) return;
    // Without a thread nobody else will free the state or hand the root back.
    if (!worker->m_thread) {
        HTREEITEM root = worker->m_rootItem;
        delete worker;
        if (root && m_hWnd) {
            ReleaseItemData(root);
            DeleteItem(root);
        }
        return;
    }
    worker->Stop();
}

void CProjectView::StopThreads(std::vector<DWORD>* threadIds)
{
    // A caller that passes a list gets one id per worker, with DWORD(-1) for a worker that has no
    // thread. The ids are gathered before stopping, since StopWorker empties the list and may
    // delete the worker.
    for (ProjectThreadData* worker : m_workers)
        if (worker && threadIds) threadIds->push_back(worker->m_thread ? worker->m_threadId : DWORD(-1));
    while (!m_workers.empty()) StopWorker(m_workers.size() - 1);
}

void CProjectView::WakeWorkers()
{
    for (ProjectThreadData* worker : m_workers)
        if (worker) worker->Wake();
}

HTREEITEM CProjectView::InsertRoot(ProjectTreeData* data, int image)
{
    // Finds the place by walking the roots, which are already in key order, and stopping at the
    // first greater key. With keys a and c present, b stops at c and goes after a; an equal key
    // goes after those already there, and the smallest goes first.
    const CString key = ProjectThreadData::SortKey(data->m_kind, data->m_label);
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) {
        ProjectTreeData* other = ItemData(item);
        // The placeholder has no data, so its kind is taken as 0.
        const CString otherKey = ProjectThreadData::SortKey(other ? other->m_kind : 0, GetItemText(item));
        if (otherKey.CompareNoCase(key) > 0) break;
        after = item;
    }
    TVINSERTSTRUCT insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPTSTR>(data->m_label.GetString());
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    HTREEITEM root = CTreeCtrl::InsertItem(&insert);
    // The row would have held this reference. Without a row it is given up here, and the caller
    // must not use data again.
    if (!root) data->Release();
    return root;
}

HTREEITEM CProjectView::AddFolderRootItem(LPCTSTR label, LPCTSTR folder, IPackage* package, int image, bool expanded,
                                          const FILETIME& now)
{
    // Must precede the insert: RemoveEmptyText deletes the first root, and a newly sorted root
    // could be in that position.
    RemoveEmptyText();
    auto* data = new ProjectTreeData(label, now, package, 1);
    data->m_path = folder;
    HTREEITEM root = InsertRoot(data, image);
    // The state bit is set directly rather than through Expand, as the root has no children yet.
    if (root && expanded) SetItemState(root, TVIS_EXPANDED, TVIS_EXPANDED);
    return root;
}

void CProjectView::InsertPlaceholder(LPCTSTR fallback)
{
    m_bEmptyTextShown = TRUE;
    // The placeholder is a bare row without item data, so the handlers that look for data ignore
    // it. A text set in m_strEmptyText takes the place of the view's own.
    InsertItem(m_strEmptyText.IsEmpty() ? fallback : m_strEmptyText.GetString());
}

CString CProjectView::FolderRootLabel(LPCTSTR folder)
{
    CString label;
    if (!GetFileNamePart(folder, label) || label.IsEmpty()) label = u"Untitled";
    return label;
}

ProjectTreeData* CProjectView::ItemData(HTREEITEM item) const
{
    return item ? reinterpret_cast<ProjectTreeData*>(GetItemData(item)) : nullptr;
}

void CProjectView::ReleaseItemData(HTREEITEM item)
{
    if (!item) return;
    if (ProjectTreeData* data = ItemData(item)) {
        // The row forgets its data before the reference is released, so messages sent while items
        // are being deleted find null instead of a freed object. Deleting an item does not release
        // its data; call this first.
        SetItemData(item, 0);
        data->Release();
    }
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) ReleaseItemData(child);
}

ProjectThreadData* CProjectView::FindWorker(ProjectThreadData* worker) const
{
    // Only compares pointers and never follows the one passed in, so a worker that is already gone
    // can be asked about. Returns null for it.
    return worker && std::find(m_workers.begin(), m_workers.end(), worker) != m_workers.end() ? worker : nullptr;
}

// --- Item paths ------------------------------------------------------------------------------

bool CProjectView::SelectPath(LPCTSTR path) { return ActOnPath(path, PathAction::Select); }
// Unlike SelectPath, this and CollapsePath act only on items already in the tree and return false
// for the rest.
bool CProjectView::EnsurePathVisible(LPCTSTR path) { return ActOnPath(path, PathAction::Show); }
bool CProjectView::CollapsePath(LPCTSTR path) { return ActOnPath(path, PathAction::Collapse); }

bool CProjectView::ActOnPath(LPCTSTR path, PathAction action)
{
    const CString full = path ? path : u"";
    if (full.IsEmpty()) return false;
    // A root labelled with a whole folder path is matched by that label first.
    HTREEITEM item = nullptr;
    CString rest;
    for (HTREEITEM root = GetRootItem(); root && !item; root = GetNextSiblingItem(root)) {
        // The character after the label must be a slash, so a root "Tools" matches
        // "Tools/scripts/a.script" but not "Toolset/a". In the first case rest becomes
        // "scripts/a.script".
        const CString label = GetItemText(root);
        if (full.CompareNoCase(label) == 0) {
            item = root;
        } else if (full.GetLength() > label.GetLength() && full.Left(label.GetLength()).CompareNoCase(label) == 0 &&
                   full[label.GetLength()] == u'/') {
            item = root;
            rest = full.Mid(label.GetLength() + 1);
        }
    }
    // Kept because item moves down and may become null, while the search for a worker below needs
    // the root where the walk began.
    const HTREEITEM walkedRoot = item;
    // The folder on disk below which the walk lost its way, and what was
    // still to find there: a folder read for the first time fills on its
    // worker, later than this walk.
    CString lostBelow, lostRest;
    while (item && !rest.IsEmpty()) {
        const int slash = rest.Find(u'/');
        const CString piece = slash >= 0 ? rest.Left(slash) : rest;
        // Taken before the piece is cut off, so that if "scripts" is missing the request still
        // holds "scripts/a.script" and not just "a.script".
        const CString remaining = rest;
        rest = slash >= 0 ? rest.Mid(slash + 1) : CString();
        // Doubled or trailing slashes give empty pieces, which are skipped.
        if (piece.IsEmpty()) continue;
        // A folder that was never expanded may have no children yet. Expanding it queues the read,
        // though the rows may arrive too late for this walk.
        if (!(GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE)) Expand(item, TVE_EXPAND);
        HTREEITEM found = nullptr;
        for (HTREEITEM child = GetChildItem(item); child && !found; child = GetNextSiblingItem(child))
            if (GetItemText(child).CompareNoCase(piece) == 0) found = child;
        // Only a folder with a path on disk can be handed to a worker. Otherwise lostBelow stays
        // empty and the whole path is tried as a disk path.
        if (!found)
            if (ProjectTreeData* data = ItemData(item); data && !data->m_isFile && !data->m_path.IsEmpty()) {
                lostBelow = data->m_path;
                lostRest = remaining;
            }
        item = found;
    }
    if (item) {
        switch (action) {
        case PathAction::Select:
            EnsureVisible(item);
            SelectItem(item);
            break;
        case PathAction::Show: EnsureVisible(item); break;
        case PathAction::Collapse: Expand(item, TVE_COLLAPSE); break;
        }
        return true;
    }
    if (action != PathAction::Select) return false;
    // Below folders not read yet: the worker selects it once it has read
    // its way there. The path is a folder on disk, or a path of the tree
    // that led below a folder whose items are not there yet.
    const CString disk = lostBelow.IsEmpty() ? full : lostBelow;
    for (ProjectThreadData* worker : m_workers) {
        if (!worker || !worker->m_rootItem || worker->m_rootPath.IsEmpty()) continue;
        // The same folder may appear under several roots. Once the walk has entered one of them,
        // only that root's worker may finish it.
        if (!lostBelow.IsEmpty() && worker->m_rootItem != walkedRoot) continue;
        if (!ProjectThreadData::IsSameOrBelow(disk, worker->m_rootPath)) continue;
        worker->RequestPath(disk, ProjectThreadData::RequestPathBelow(GetItemText(worker->m_rootItem), worker->m_rootPath, disk),
                            lostRest);
        // Here true means that a worker has been asked, not that the item is selected yet.
        return true;
    }
    return false;
}

ProjectTreeData* CProjectView::ItemToOpen(UINT flags, CPoint point)
{
    HTREEITEM item = nullptr;
    // A point of (-1, -1) means the request came from the keyboard, so the selected item is used
    // without a hit test.
    if (point.x == -1 && point.y == -1) {
        item = GetSelectedItem();
    } else {
        UINT hit = 0;
        item = HitTest(point, &hit);
        if (!(hit & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON))) item = nullptr;
        int image = 0, selected = 0;
        // Images 0 and 1 are the folder images of the tools and package trees. Such a double click
        // goes to the control, which expands or collapses the folder, and nothing is opened.
        if (item && GetItemImage(item, image, selected) && (image == 0 || image == 1)) {
            CTreeCtrl::OnLButtonDblClk(flags, point);
            return nullptr;
        }
    }
    ProjectTreeData* data = ItemData(item);
    // The item must also be the selected one, which the first click of a double click sees to.
    // Folders and rows without data yield null.
    if (!item || item != GetSelectedItem() || !data || !data->m_isFile) return nullptr;
    return data;
}

ProjectTreeData* CProjectView::FileToOpen(UINT flags, CPoint point)
{
    ProjectTreeData* data = ItemToOpen(flags, point);
    // The file may have been deleted since the last scan, so it is looked for on disk before being
    // offered for opening.
    return data && ::GetFileAttributes(data->m_path) != INVALID_FILE_ATTRIBUTES ? data : nullptr;
}

void CProjectView::OpenFile(const CString& path)
{
    // The application opens the file only when no event script has claimed it.
    if (OpenItem(path, nullptr)) return;
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path);
}

// --- Messages ----------------------------------------------------------------------------------

LRESULT CProjectView::OnJobDone(WPARAM wParam, LPARAM lParam)
{
    auto* worker = reinterpret_cast<ProjectThreadData*>(wParam);
    // The pointer is only compared, as StopWorker may have taken the worker off the list long
    // before this message arrives.
    for (auto& entry : m_workers)
        if (entry == worker) entry = nullptr;
    m_workers.erase(std::remove(m_workers.begin(), m_workers.end(), nullptr), m_workers.end());
    auto root = reinterpret_cast<HTREEITEM>(lParam);
    if (root) {
        // The data is released while the rows still exist, because the rows are the only way to
        // reach it.
        ReleaseItemData(root);
        DeleteItem(root);
    }
    // Once the last root has gone, the empty text takes its place.
    if (!GetRootItem()) ShowEmptyText();
    return 0;
}

LRESULT CProjectView::OnExpandItem(WPARAM wParam, LPARAM lParam)
{
    auto item = reinterpret_cast<HTREEITEM>(wParam);
    if (ProjectThreadData* worker = FindWorker(reinterpret_cast<ProjectThreadData*>(lParam))) {
        if (ProjectTreeData* data = ItemData(item); data && data->m_notLoaded) {
            // Cleared before Expand below, so that OnItemExpanding finds nothing to do: the folder
            // is not queued twice and gets no busy suffix.
            data->m_notLoaded = FALSE;
            worker->QueueExpand(item);
        }
    }
    Expand(item, TVE_EXPAND);
    return 0;
}

void CProjectView::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* tree = reinterpret_cast<NMTREEVIEW*>(header);
    HTREEITEM item = tree->itemNew.hItem;
    ProjectTreeData* data = ItemData(item);
    // Only the first expansion of a folder has to read it. Files, the placeholder and folders
    // already read return here.
    if (!data || !data->m_notLoaded) return;
    data->m_notLoaded = FALSE;
    if (m_workers.empty()) return;
    // The label shows the folder is being read until the worker is done.
    const CString label = GetItemText(item);
    // Labels of 130 characters or more are left without the suffix.
    if (label.GetLength() < 130) SetItemText(item, label + m_strBusySuffix);
    if (ProjectThreadData* worker = FindWorker(data->m_owner)) worker->QueueExpand(item);
}

void CProjectView::OnShowWindow(BOOL show, UINT status)
{
    CTreeCtrl::OnShowWindow(show, status);
    // The placeholder is added when the view first appears without roots; the flag keeps a second
    // one from being added.
    if (show && !GetRootItem() && !m_bEmptyTextShown) ShowEmptyText();
    if (show)
        ::SetEvent(m_visibleEvent);
    else
        ::ResetEvent(m_visibleEvent);
}

void CProjectView::OnDestroy()
{
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
    // The order matters: workers are told to stop before the rows they fill are taken away, the
    // item data is released while the rows can still be walked, and the font goes last, when the
    // window no longer uses it.
    StopThreads(nullptr);
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) ReleaseItemData(item);
    DeleteAllItems();
    CTreeCtrl::OnDestroy();
    if (m_font) ::DeleteObject(m_font);
    m_font = nullptr;
}

void CProjectView::OnRButtonDown(UINT, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    // The menu opens on the press, and the control's own right-button handling is not called.
    // WM_CONTEXTMENU carries screen coordinates, hence the conversion.
    SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(screen.x, screen.y));
}

void CProjectView::OnLButtonDown(UINT flags, CPoint point)
{
    // The control comes first so that it can select the clicked item; ItemToOpen refuses an item
    // that is not selected.
    CTreeCtrl::OnLButtonDown(flags, point);
    // Alt+click opens like a double click.
    if (::GetKeyState(VK_MENU) < 0) SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
}

void CProjectView::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_RETURN) {
        CRect rect, client;
        if (HTREEITEM item = GetSelectedItem(); item && GetItemRect(item, &rect, TRUE)) {
            GetClientRect(&client);
            // The key stands for a double click at the middle of the label, so it works only while
            // that point is inside the window. Otherwise the control gets the character.
            if (client.PtInRect(rect.CenterPoint())) {
                SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
                return;
            }
        }
    }
    CTreeCtrl::OnChar(ch, repeat, flags);
}

LRESULT CProjectView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_PROJECT_RUN_IN_VIEW) {
        // A worker's slice of tree work, run here while the worker waits.
        auto* slice = reinterpret_cast<std::function<bool()>*>(lParam);
        // The answer is 1 or 2 and never 0, which keeps a slice that returned false apart from a
        // message that was not handled at all.
        return slice && (*slice)() ? 1 : 2;
    }
    switch (message) {
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        // The commands the main window does not take come here while the
        // user works in this tree.
        g_pFocusedPanelView = this;
        break;
    default: break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

int CProjectView::OnCreate(LPCREATESTRUCT create)
{
    if (CTreeCtrl::OnCreate(create) == -1) return -1;
    ApplySchemeFont();
    ApplySchemeColors();
    return 0;
}

void CProjectView::OnFontChange() { ApplySchemeFont(); }

void CProjectView::OnSysColorChange()
{
    ApplySchemeColors();
    Invalidate();
}

void CProjectView::ApplySchemeFont()
{
    const auto& make = GetProjectViewHost().createSchemeFont;
    HFONT font = make ? make(u"$workspace text") : nullptr;
    // The control gets the new font before the old one is deleted, so it never draws with a
    // deleted font. The stock font is not stored in m_font, as it must not be deleted.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : ::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    if (m_font) ::DeleteObject(m_font);
    m_font = font;
}

void CProjectView::ApplySchemeColors()
{
    const auto& color = GetProjectViewHost().schemeColor;
    // Without a host callback the control keeps its current colours.
    if (!color) return;
    SetTextColor(color(u"plain text", COLOR_WINDOWTEXT));
    SetBkColor(color(u"background window", COLOR_WINDOW));
}

void CProjectView::OnLocateActiveEditor()
{
    const auto& path = GetProjectViewHost().activeEditorPath;
    const CString file = path ? path() : CString();
    // With no callback or no active file the path is empty and the selection stays where it is.
    if (!file.IsEmpty()) SelectPath(file);
}

void CProjectView::OnUpdateAlwaysEnabled(CCmdUI* cmd) { cmd->Enable(TRUE); }

bool CProjectView::TrackItemMenu(CPoint screen, UINT resource, bool besideButton)
{
    HTREEITEM item = nullptr;
    CPoint at = screen;
    // The keyboard sends (-1, -1). The menu then opens under the selected item's label, and not at
    // all if the item has no visible rectangle.
    if (screen.x == -1 && screen.y == -1) {
        CRect label;
        item = GetSelectedItem();
        if (!item || !GetItemRect(item, &label, TRUE)) return false;
        at = CPoint(label.left, label.bottom);
        ClientToScreen(&at);
    } else {
        CPoint client = screen;
        ScreenToClient(&client);
        UINT hit = 0;
        item = HitTest(client, &hit);
        // By default only the label and icons count. With besideButton, the indent and the space
        // to the right of the label count too, so a click anywhere along the row finds the item.
        const UINT counted = besideButton ? (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)
                                          : (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON);
        if (!(hit & counted)) item = nullptr;
    }
    if (!item) return false;
    if (GetSelectedItem() != item) SelectItem(item);
    ProjectTreeData* data = ItemData(item);
    // Stored in the view because the chosen command arrives after this method is done with the
    // menu, and its handler needs the path. A row without data gives an empty path.
    m_strClickedPath = data ? data->m_path : CString();

    // Must run before LoadMenu, which is asked for one of these templates.
    RegisterItemMenus();
    HMENU bar = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(resource));
    HMENU menu = bar ? ::GetSubMenu(bar, 0) : nullptr;
    if (!menu) {
        if (bar) ::DestroyMenu(bar);
        return false;
    }
    VARIANT path;
    ::VariantInit(&path);
    path.vt = VT_BSTR;
    path.bstrVal = ::SysAllocString(m_strClickedPath);
    int itemCount = 0;
    // The script may change the menu or, by a false result, keep it from being shown. itemCount is
    // passed on to ResetContextMenu below in either case.
    const bool shown = RunContextMenuScript(menu, m_strName, &path, &itemCount);
    ::VariantClear(&path);
    if (shown) {
        // Commands go to the main window, and this makes the tree the one to receive those it does
        // not take itself.
        g_pFocusedPanelView = this;
        CWnd* owner = AfxGetMainWnd();
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, owner ? owner->m_hWnd : m_hWnd, nullptr);
    }
    ResetContextMenu(menu, itemCount);
    ::DestroyMenu(bar);
    // Destroying the bar above also frees menu, which is its submenu.
    return shown;
}

BOOL CProjectView::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd) {
        // An lParam of -1 unpacks to the point (-1, -1), which ItemToOpen reads as "use the
        // selected item". Returning TRUE consumes the key before it is translated into a
        // character, so OnChar does not open the item a second time.
        PostMessage(WM_LBUTTONDBLCLK, 0, -1);
        return TRUE;
    }
    return CTreeCtrl::PreTranslateMessage(msg);
}
