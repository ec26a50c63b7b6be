/*
 * Fills a tree of classes through background workers and opens the source behind an item. Each way
 * of filling it (a fixed folder, the open editors, a package or an added directory) first inserts
 * a root and then hands it to a ClassThreadData worker with the matching run function. ScanFolder
 * and ShowOpenWindows share m_bInitialized, so one of them takes effect once, and the mode flag it
 * sets keeps packages out. Double click and context menu both work from the item's ClassTreeData,
 * where a leaf has to borrow the path of a file item above it.
 */
#include "projects/views/CProjectClassView.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/keyboard.h"
#include "platform/win/menus/menus.h"
#include "projects/IPackage.h"
#include "projects/views/ClassThreadData.h"
#include "projects/views/ClassTreeData.h"
#include "projects/views/ProjectViewHost.h"

#include <string>

namespace {

bool IsFolder(LPCTSTR path) { return ProjectThreadData::IsFolder(path); }

bool ExpandOnOpen() { return ProjectViewPreference(u"Expand project treeview on open", true); }

// Null both for a null pointer and for data of another type, so one test by the caller covers the
// two.
ClassTreeData* ClassData(ProjectTreeData* data) { return dynamic_cast<ClassTreeData*>(data); }

} // namespace

IMPLEMENT_DYNAMIC(CProjectClassView, CProjectView)

BEGIN_MESSAGE_MAP(CProjectClassView, CProjectView)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

HTREEITEM CProjectClassView::InsertClassRoot(LPCTSTR label, LPCTSTR path, IPackage* package, int image, bool expanded)
{
    RemoveEmptyText();
    // The sort rank is computed from the image and the rank mode in force now. Image and path are
    // set before InsertRoot, so the node enters the tree complete.
    auto* data = new ClassTreeData(label, ProjectThreadData::Now(), package,
                                   ClassThreadData::SortRank(image, ClassThreadData::CurrentRankMode(), nullptr));
    data->m_image = image;
    data->m_path = path ? path : u"";
    HTREEITEM root = InsertRoot(data, image);
    if (root && expanded) SetItemState(root, TVIS_EXPANDED, TVIS_EXPANDED);
    return root;
}

bool CProjectClassView::ScanFolder(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int interval, int value)
{
    // The flag is set before the folder is checked, so a call with a missing folder also uses up
    // the one start.
    if (m_bInitialized) return false;
    m_bInitialized = TRUE;
    if (!folder || !*folder || !IsFolder(folder)) return false;
    m_strName = name ? name : u"";
    // Closes the list with a dot: ".java" becomes ".java.", the same form ShowOpenWindows passes.
    m_strFilter = CString(filter ? filter : u"") + u".";
    m_bFolderMode = TRUE;
    HTREEITEM root = InsertClassRoot(name, folder, nullptr, ClassThreadData::kFolder, true);
    if (!root) return false;
    auto* worker = new ClassThreadData(value != 0, true);
    StartWorker(worker, nullptr, root, folder, m_strFilter, &ClassThreadData::RunClassFolderWorker, ProjectThreadData::Now(),
                interval);
    return true;
}

void CProjectClassView::ShowOpenWindows()
{
    if (m_bInitialized) return;
    m_bInitialized = TRUE;
    m_bOpenWindowsMode = TRUE;
    m_strEmptyText = u"Open Windows - no files open";
    HTREEITEM root = InsertClassRoot(u"Open Windows", u"", nullptr, ClassThreadData::kFolder, true);
    if (!root) return;
    auto* worker = new ClassThreadData(false, false);
    // Set before StartWorker, since the worker may read it as soon as it runs.
    worker->m_openWindows = TRUE;
    StartWorker(worker, nullptr, root, u"", u".java.", &ClassThreadData::RunOpenWindowsWorker, ProjectThreadData::Now(), -1);
}

int CProjectClassView::Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int)
{
    // Interval 0 and value 0: subfolders are not shown as Java packages here. The fourth argument
    // is not used.
    return ScanFolder(name, filter, folder, 0, 0) ? 1 : 0;
}

int CProjectClassView::AddPackages(const PackageList& packages)
{
    if (!m_bFolderMode && !m_bOpenWindowsMode)
        for (IPackage* package : packages) StartPackage(package);
    return 1;
}

void CProjectClassView::StartPackage(IPackage* package)
{
    // The mode test is repeated from AddPackages because AddPackage comes here directly.
    if (!package || m_bFolderMode || m_bOpenWindowsMode) return;
    const CString source = package->GetSourcePath();
    if (!IsFolder(source) || HasPackage(package)) return;
    HTREEITEM root = InsertClassRoot(package->GetBuildName(), source, package, ClassThreadData::kPackage, ExpandOnOpen());
    if (!root) return;
    auto* worker = new ClassThreadData(true, false);
    worker->m_watchSubtree = package->HasIncludeFolders();
    StartWorker(worker, package, root, source, package->GetSourceFileTypes(), &ClassThreadData::RunClassFolderWorker,
                ProjectThreadData::Now(), 0);
}

void CProjectClassView::AddDirectory(LPCTSTR folder)
{
    // The mode flags are not asked, so a folder can join a tab in any mode. With no package to
    // name the file types, the worker gets the view's m_strFilter.
    if (!folder || !IsFolder(folder)) return;
    HTREEITEM root = InsertClassRoot(FolderRootLabel(folder), folder, nullptr, ClassThreadData::kPackage,
                                     ExpandOnOpen());
    if (!root) return;
    StartWorker(new ClassThreadData(true, false), nullptr, root, folder, m_strFilter, &ClassThreadData::RunClassFolderWorker,
                ProjectThreadData::Now(), 0);
}

void CProjectClassView::ShowEmptyText() { InsertPlaceholder(u"Class view - no packages loaded"); }

bool CProjectClassView::ItemLocation(HTREEITEM item, CString& file, int& line)
{
    ClassTreeData* data = ClassData(ItemData(item));
    if (!data) return false;
    // Written even when the result turns out false, so a caller that goes on after false has to
    // reset it, as OnContextMenu does.
    line = data->m_line;
    if (data->m_leaf) {
        for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up))
            if (ClassTreeData* above = ClassData(ItemData(up)); above && above->m_fileFlag) {
                file = above->m_path;
                return !file.IsEmpty();
            }
        return false;
    }
    file = data->m_path;
    return data->m_fileFlag && !file.IsEmpty();
}

void CProjectClassView::OpenAt(const CString& file, int line)
{
    const std::string number = std::to_string(line);
    // OpenItem gets the first chance, with the line as decimal text; the main frame is asked when
    // it declines.
    if (OpenItem(file, CString(vesk::Utf8ToUtf16(number)))) return;
    if (g_bShuttingDown) return;
    // On the heap because the posted message is handled after this method has returned. The
    // shutdown test comes first, so no request is made that nobody would take.
    auto* request = new DocumentLocationRequest;
    request->path = file;
    request->line = line;
    request->startLine = request->startColumn = request->endLine = request->endColumn = -1;
    // A negative key state means Ctrl is held down, which is passed on as 1.
    PostToMainFrame(UM_OPEN_DOCUMENT_AT_LINE, ::GetKeyState(VK_CONTROL) < 0 ? 1 : 0, reinterpret_cast<LPARAM>(request));
}

void CProjectClassView::OnLButtonDblClk(UINT flags, CPoint point)
{
    HTREEITEM item = GetSelectedItem();
    // (-1, -1) stands for a call without a mouse position and skips the hit test. A click on the
    // expand button or beside the item goes to the tree control instead.
    if (point.x != -1 || point.y != -1) {
        UINT hit = 0;
        HTREEITEM under = HitTest(point, &hit);
        if (!under || under != item || !(hit & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON))) {
            CTreeCtrl::OnLButtonDblClk(flags, point);
            return;
        }
    }
    ClassTreeData* data = ClassData(ItemData(item));
    if (!data) return;
    // Keeps the data alive through the open, even if its tree item is removed meanwhile; each path
    // below reaches the Release.
    data->AddRef();
    CString file;
    int line = -1;
    if (data->m_leaf) {
        // A script's item without a file above it opens nothing.
        if (ItemLocation(item, file, line)) OpenAt(file, line);
    } else if (data->m_fileFlag) {
        OpenAt(data->m_path, data->m_line);
    } else {
        // For a folder or package, OpenItem may still take it. Otherwise the item opens or closes:
        // by hand without a mouse position, through the control's own handling for a click.
        const std::string number = std::to_string(data->m_line);
        if (!OpenItem(data->m_path, CString(vesk::Utf8ToUtf16(number)))) {
            if (point.x == -1 && point.y == -1)
                Expand(item, TVE_TOGGLE);
            else
                CTreeCtrl::OnLButtonDblClk(flags, point);
        }
    }
    data->Release();
}

void CProjectClassView::OnContextMenu(CWnd*, CPoint point)
{
    HTREEITEM item = nullptr;
    // (-1, -1) is the keyboard's request: the menu then goes to the lower left corner of the
    // selected label, and none appears when that item has no visible rectangle.
    if (point.x == -1 && point.y == -1) {
        item = GetSelectedItem();
        CRect rect;
        if (!item || !GetItemRect(item, &rect, TRUE)) return;
        point = CPoint(rect.left, rect.bottom);
        ClientToScreen(&point);
    } else {
        CPoint client = point;
        ScreenToClient(&client);
        UINT hit = 0;
        item = HitTest(client, &hit);
        if (!(hit & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON))) item = nullptr;
    }
    if (!item) return;
    SelectItem(item);
    CString file;
    int line = -1;
    // Folders and packages still get a menu for their own path; line goes back to -1 because
    // ItemLocation may have changed it.
    if (!ItemLocation(item, file, line)) {
        ClassTreeData* data = ClassData(ItemData(item));
        if (!data || data->m_path.IsEmpty()) return;
        file = data->m_path;
        line = -1;
    }
    HMENU loaded = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kContextMenuResource));
    // The submenu belongs to the loaded menu and goes with it, so an own popup is made, and
    // destroyed, just when there is no submenu.
    HMENU menu = loaded ? ::GetSubMenu(loaded, 0) : nullptr;
    HMENU own = menu ? nullptr : ::CreatePopupMenu();
    if (!menu) menu = own;
    auto* association = new CXAssociation;
    VARIANT key;
    ::VariantInit(&key);
    key.vt = VT_BSTR;
    key.bstrVal = ::SysAllocString(file);
    association->SetKey(key);
    ::VariantClear(&key);
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_I4;
    // Lines count from 0 here: 42 is passed as 41, and 0 or less as -1.
    value.lVal = line > 0 ? line - 1 : -1;
    association->SetValueMember(value);
    VARIANT data;
    ::VariantInit(&data);
    data.vt = VT_DISPATCH;
    // FALSE adds no reference, so this variant is not cleared; ExternalRelease below gives up the
    // one from new, after the script has run.
    data.pdispVal = association->GetIDispatch(FALSE);
    int itemCount = 0;
    if (RunContextMenuScript(menu, m_strName, &data, &itemCount) && ::GetMenuItemCount(menu) > 0) {
        CWnd* owner = AfxGetMainWnd();
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, owner ? owner->m_hWnd : m_hWnd, nullptr);
    }
    ResetContextMenu(menu, itemCount);
    association->ExternalRelease();
    if (loaded) ::DestroyMenu(loaded);
    if (own) ::DestroyMenu(own);
}
