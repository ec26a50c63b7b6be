/*
 * Runs the background worker that fills and refreshes one project tree from the disk.
 * StartPanelThread fills in the worker and starts its thread; RunFolderWorker, as the thread's
 * function, scans once, then waits on events and rescans or loads requested folders until it is
 * stopped, and at the end the worker deletes itself. Item data is reference counted, with one
 * reference for the tree item and one for the path map. The sort index and m_parentsWithChildren
 * cache what the tree holds and are dropped when items go or change their text. Requests from
 * outside pass through the expand queue and the path request, both under m_queueLock.
 */
#include "projects/views/ProjectThreadData.h"

#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/changenotify.h"
#include "platform/base/sysinfo.h"
#include "platform/com/objbase.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/wintime.h"
#include "platform/win/winuser.h"
#include "projects/IPackage.h"
#include "projects/views/ProjectTreeData.h"
#include "projects/views/ProjectViewHost.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Workers whose threads have not ended yet, for the main window's close.
std::mutex g_workersLock;
// Holds the watch threads of shortcut folders too. A handle is closed and erased under the lock
// once a wait shows that its thread has ended.
std::vector<HANDLE> g_workerThreads; // g_workersLock

// Whether a root was found to be local, or the remote warning was written:
// asked once per run.
std::atomic<bool> g_remoteChecked{false};
std::atomic<bool> g_remoteWarned{false};

// In milliseconds. The warning text in WaitForWork spells out the same value, so the two have to
// change together.
constexpr int kRemoteInterval = 30000;

// The entries "." and ".." would count as hidden too; both listing loops drop them before they
// ask.
bool IsHidden(const WIN32_FIND_DATA& found) { return (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 || found.cFileName[0] == u'.'; }

CString Join(LPCTSTR folder, LPCTSTR name) { return ProjectThreadData::JoinPath(folder, name); }

} // namespace

// The character after the prefix must be '/', so "/a/bc" is not below "/a/b" although it begins
// with it. The folder has to come without a '/' at its end.
bool ProjectThreadData::IsSameOrBelow(const CString& path, const CString& folder)
{
    if (path.CompareNoCase(folder) == 0) return true;
    return path.GetLength() > folder.GetLength() && path.Left(folder.GetLength()).CompareNoCase(folder) == 0 &&
           path[folder.GetLength()] == u'/';
}

bool ProjectThreadData::IsFolder(LPCTSTR path)
{
    const DWORD attributes = path && *path ? ::GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "docs.lnk" gives "docs". A dot in first place is kept, as cutting there would leave an empty
// label.
CString ProjectThreadData::ShortcutLabel(const CString& name)
{
    const int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

CString ProjectThreadData::JoinPath(const CString& folder, LPCTSTR name)
{
    CString path = folder;
    AppendPathComponent(path, name);
    return path;
}

ProjectThreadData::ProjectThreadData()
{
    // The stop event is manual reset: once set, it ends every wait of the worker and of its watch
    // threads. The work event resets itself, so one Wake gives one round. The expand event stays
    // set until TakeExpandRequest finds nothing left to serve.
    m_stopEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_workEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_expandEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_pathMap.reserve(997);
}

// Gives back the reference of each path map record and the one StartPanelThread took on the
// package. The references held by tree items are not touched here.
ProjectThreadData::~ProjectThreadData()
{
    for (auto& [path, record] : m_pathMap)
        if (record.data) record.data->Release();
    ::CloseHandle(m_stopEvent);
    ::CloseHandle(m_workEvent);
    ::CloseHandle(m_expandEvent);
    if (m_package) m_package->Release();
}

void ProjectThreadData::Wake() { ::SetEvent(m_workEvent); }

// Judged on the name alone: the listing already says what each entry is, and
// a bare name looked up on disk would be looked for in the working folder.
bool ProjectThreadData::IsShortcutName(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(u".lnk") == 0;
}

// The filter is a run of lower-case extensions, each followed by a dot. With ".txt.cpp." the name
// "a.CPP" is looked for as ".cpp." and passes, while "a.c" is looked for as ".c." and does not. A
// name without an extension passes an empty filter only; "-template" and "-document" endings pass
// whatever the filter is.
bool ProjectThreadData::FilterMatches(const CString& filter, LPCTSTR path)
{
    LPCTSTR ext = FindFileExtension(path);
    if (!ext || !*ext) return filter.IsEmpty();
    CString extension = ext;
    extension.MakeLower();
    if (extension.Right(9) == u"-template" || extension.Right(9) == u"-document") return true;
    if (filter == u".*.") return true;
    return filter.Find(extension + u".") >= 0;
}

// With a package its own judgement replaces the filter, which is then not looked at.
bool ProjectThreadData::MatchesFilter(LPCTSTR path)
{
    if (m_package) return m_package->IsBuildFile(path) != FALSE;
    return FilterMatches(m_filter, path);
}

namespace {

// Walks a folder depth first for a file `accept` takes; folders through
// `enter`. Stops at the first match or when `running` answers false.
bool IsSameOrBelow(const CString& path, const CString& folder) { return ProjectThreadData::IsSameOrBelow(path, folder); }

// Keeps the folders still to read on a stack of its own, so deep trees cost no call depth. A
// folder that can't be listed is passed over. False means no match or stopped early; the caller
// can't tell which.
template <class Accept, class Enter, class Running>
bool FindFileBelow(LPCTSTR folder, bool descend, Accept accept, Enter enter, Running running)
{
    std::vector<std::pair<CString, bool>> pending{{CString(folder), false}};
    while (!pending.empty()) {
        // A copy, not a reference: pop_back destroys the element, and later pushes may move the
        // vector's storage.
        auto [dir, viaShortcut] = pending.back();
        pending.pop_back();
        WIN32_FIND_DATA found;
        HANDLE find = ::FindFirstFile(Join(dir, u"*"), &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            // Asked for each listed entry, "." and ".." included, so a callback that counts its
            // calls counts those too.
            if (!running()) {
                ::FindClose(find);
                return false;
            }
            CString name = found.cFileName;
            // In a do-while loop `continue` goes to the condition, so FindNextFile still moves on
            // to the next entry.
            if (name == u"." || name == u"..") continue;
            CString path = Join(dir, name);
            bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            bool shortcut = false;
            if (ProjectThreadData::IsShortcutName(name)) {
                // A shortcut counts as what it leads to.
                const DWORD attributes = ::GetFileAttributes(path);
                // A shortcut whose attributes can't be read counts as neither file nor folder.
                if (attributes == INVALID_FILE_ATTRIBUTES) continue;
                isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                shortcut = true;
            }
            if (!isFolder) {
                if (accept(path)) {
                    ::FindClose(find);
                    return true;
                }
            } else if (descend && shortcut) {
                // A link back into the folders above it is not walked again.
                CString target = path;
                // In "/p/a/b" a link to "/p/a" is dropped, since the folder being read lies below
                // it; a link to "/q" is walked. Targets of links are not put to `enter`, so its
                // rules about hidden or excluded folders apply to plain folders only.
                if (ResolveShortcut(target) && !IsSameOrBelow(dir, target)) pending.push_back({target, true});
            } else if (descend && enter(path, found)) {
                pending.push_back({path, viaShortcut});
            }
        } while (::FindNextFile(find, &found));
        ::FindClose(find);
    }
    return false;
}

} // namespace

// True when some file below the folder belongs in the tree; which files count is the package's
// choice, or any file without a package. Without a view window the walk does not ask Running().
bool ProjectThreadData::FolderHasContent(LPCTSTR folder)
{
    // With this preference set each folder counts as filled, and the disk is not read at all.
    if (ProjectViewPreference(u"Include empty folders in project views", false)) return true;
    IPackage* package = m_package;
    // Bounds the walk: the 100000th entry ends it, and the folder is then reported as having no
    // content.
    int visited = 0;
    return FindFileBelow(
        folder, true, [&](const CString& path) { return !package || package->IsBuildFile(path); },
        [&](const CString& path, const WIN32_FIND_DATA& found) {
            if (g_bIgnoreHiddenFolders && IsHidden(found)) return false;
            if (!package) return true;
            // In a package without include folders only the files directly in the folder count, as
            // no subfolder is entered.
            return package->HasIncludeFolders() && !package->IsFolderExcluded(path);
        },
        [&] { return ++visited < 100000 && (m_hwndView == nullptr || Running()); });
}

// Like FolderHasContent, but `descend` is false: subfolders and links to folders are not followed,
// and neither the preference nor the visit limit applies.
bool ProjectThreadData::FolderHasFile(LPCTSTR folder)
{
    IPackage* package = m_package;
    return FindFileBelow(
        folder, false, [&](const CString& path) { return !package || package->IsBuildFile(path); },
        [](const CString&, const WIN32_FIND_DATA&) { return false; }, [&] { return m_hwndView == nullptr || Running(); });
}

// Puts the kind before the label, so that siblings group by kind and then sort by text: kind 2
// with "src" gives "2src". Keys compare as text, which places a kind 10 before a kind 2.
CString ProjectThreadData::SortKey(int kind, LPCTSTR label)
{
    char16_t digits[16];
    int n = 0;
    // Negated as unsigned, since the smallest int has no positive counterpart: -2147483648 becomes
    // 2147483648.
    unsigned value = kind < 0 ? 0u - unsigned(kind) : unsigned(kind);
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    CString key;
    if (kind < 0) key += u'-';
    while (n) key += digits[--n];
    key += label ? label : u"";
    return key;
}

// Takes the root off by its length alone, so `path` has to begin with `rootPath`. With label
// "Proj", root "/w/p" and path "/w/p/src/a.txt" the joined text is "Proj//src/a.txt", then
// "Proj/src/a.txt" and at last "Proj.src.a.txt".
CString ProjectThreadData::RequestPathBelow(LPCTSTR rootLabel, LPCTSTR rootPath, LPCTSTR path)
{
    CString rest = CString(path).Mid(CString(rootPath).GetLength());
    CString joined = CString(rootLabel) + u"/" + rest;
    joined.Replace(u'\\', u'/');
    while (joined.Left(1) == u"/") joined = joined.Mid(1);
    joined.Replace(u"//", u"/");
    joined.TrimRight(u'/');
    joined.Replace(u'/', u'.');
    return joined;
}

// --- Tree services --------------------------------------------------------------------

namespace {

CString ItemText(HWND tree, HTREEITEM item)
{
    TCHAR buffer[1024];
    TVITEM tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = 1024;
    // Leaves an empty text when the message fills in nothing. Longer texts are cut to 1023
    // characters.
    buffer[0] = 0;
    ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return CString(buffer);
}

} // namespace

// Null means the worker was stopped or the tree refused the item; the reference to the item's data
// then still lies with the caller.
HTREEITEM ProjectThreadData::InsertItem(TVINSERTSTRUCT& insert)
{
    if (!Running()) return nullptr;
    auto item = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) return nullptr;
    // insert().second is true only for the first child since the cache was dropped, so a parent
    // gets its child flag once and not again with each child.
    if (insert.hParent && insert.hParent != TVI_ROOT && m_parentsWithChildren.insert(insert.hParent).second) {
        TVITEM parent{};
        parent.mask = TVIF_CHILDREN;
        parent.hItem = insert.hParent;
        parent.cChildren = 1;
        ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&parent));
    }
    // Posted, not sent, so the insertion does not wait for the expansion of a remembered folder.
    if (auto* data = reinterpret_cast<ProjectTreeData*>(insert.item.lParam); data && !data->m_path.IsEmpty() && IsRemembered(data->m_path))
        ::PostMessage(m_hwndView, UM_PROJECT_EXPAND_ITEM, reinterpret_cast<WPARAM>(item), reinterpret_cast<LPARAM>(this));
    m_changed = true;
    return item;
}

// Both caches hold tree item handles. A handle left in the index after its item was deleted would
// be passed on as the place to insert after, and a parent left in the set would not get its child
// flag back.
void ProjectThreadData::ForgetSiblings()
{
    m_sortIndex.clear();
    m_parentsWithChildren.clear();
}

// Builds the index of a parent's children at the first call and returns the kept one afterwards,
// so many insertions below one parent cost one walk. The reference holds until ForgetSiblings.
std::multimap<CString, HTREEITEM>& ProjectThreadData::SortIndexOf(HTREEITEM parent)
{
    auto [it, made] = m_sortIndex.try_emplace(parent);
    if (!made) return it->second;
    std::multimap<CString, HTREEITEM>& index = it->second;
    const HWND tree = m_hwndView;
    HTREEITEM child = nullptr;
    // `child` and `started` live outside the slice because RunInView calls it again until it is
    // done; each call goes on at the child where the last one stopped.
    bool started = false;
    // One walk of the children on the tree's thread.
    const bool read = RunInView([&] {
        const auto began = std::chrono::steady_clock::now();
        if (!started) {
            started = true;
            child = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
        }
        for (int n = 1; child; ++n) {
            TVITEM tv{};
            tv.mask = TVIF_PARAM;
            tv.hItem = child;
            ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
            auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam);
            CString key = data ? SortKey(data->m_kind, ItemText(tree, child)) : ItemText(tree, child);
            // InsertSorted looks its key up in lower case as well; without this the two would not
            // sort alike.
            key.MakeLower();
            index.emplace(key, child);
            child = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
            // The clock is read once per 64 children. `child` has already moved on, so the next
            // slice repeats none.
            if (n % 64 == 0 && SliceOver(began)) return false;
        }
        return true;
    });
    // A walk that was broken off leaves an empty index, not one with part of the children.
    if (!read) index.clear();
    return index;
}

// Takes over the caller's reference to `data`: it passes to the tree item, or is released when the
// insertion fails. After a null result `data` may be gone.
HTREEITEM ProjectThreadData::InsertSorted(HTREEITEM parent, ProjectTreeData* data, int image)
{
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    // The roots are few and the view adds some itself: their places are looked for.
    const bool top = !parent || parent == TVI_ROOT;
    std::multimap<CString, HTREEITEM>* index = top ? nullptr : &SortIndexOf(parent);
    CString key;
    if (index) {
        key = SortKey(data->m_kind, data->m_label);
        key.MakeLower();
        // The new item goes after the last key that is not greater. Between "2a" and "2c" a "2b"
        // finds "2c" and is inserted after the item of "2a"; an equal key goes after those already
        // there.
        const auto next = index->upper_bound(key);
        insert.hInsertAfter = next == index->begin() ? TVI_FIRST : std::prev(next)->second;
    } else {
        insert.hInsertAfter = FindInsertPosition(data->m_label, parent, data->m_kind);
    }
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPTSTR>(data->m_label.GetString());
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    // A folder read at its first expansion is marked before it is in the
    // tree: a remembered expansion may be asked for at once.
    if (data->m_notLoaded) {
        data->m_owner = this;
        // Shows the expand button although the item has no children yet; expanding it is what asks
        // for them.
        insert.item.mask |= TVIF_CHILDREN;
        insert.item.cChildren = 1;
    }
    HTREEITEM item = InsertItem(insert);
    if (!item) data->Release();
    else if (index) index->emplace(key, item);
    return item;
}

void ProjectThreadData::DeleteTreeItem(HTREEITEM item)
{
    if (!Running() || !item) return;
    // Read before the deletion, since the item's handle can't be asked afterwards. The parent is
    // needed to take its expand button away when its last child went.
    const auto parent = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
    ::SendMessage(m_hwndView, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    ForgetSiblings();
    if (parent && !::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent))) {
        TVITEM p{};
        p.mask = TVIF_CHILDREN;
        p.hItem = parent;
        p.cChildren = 0;
        ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&p));
    }
    m_changed = true;
}

// Gives an item the look of a folder with children and marks its data, so that its content is read
// when it is first needed.
void ProjectThreadData::MarkNotLoaded(HTREEITEM item)
{
    if (!Running() || !item) return;
    TVITEM tv{};
    tv.mask = TVIF_CHILDREN | TVIF_PARAM;
    tv.hItem = item;
    if (!::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return;
    // The mask is narrowed so that the set call changes the child flag only; the lParam fetched
    // before stays in `tv` and is used below.
    tv.mask = TVIF_CHILDREN;
    tv.cChildren = 1;
    ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    // Lets the next child inserted below the item set the child flag anew.
    m_parentsWithChildren.erase(item);
    if (auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam)) {
        data->m_notLoaded = TRUE;
        data->m_owner = this;
    }
}

void ProjectThreadData::SetItemText(HTREEITEM item, LPCTSTR text)
{
    if (!Running() || !item) return;
    TVITEM tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = const_cast<LPTSTR>(text);
    ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    // Its place among its siblings may have changed.
    ForgetSiblings();
}

// TVIS_EXPANDEDONCE stays set after the item is collapsed again, so this tells whether it was ever
// open, not whether it is now.
bool ProjectThreadData::WasExpanded(HTREEITEM item)
{
    if (!Running() || !item) return false;
    return (::SendMessage(m_hwndView, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) != 0;
}

// Tells whether following a link to `target` would lead back into a folder already on the way
// down. Below an item that shows "/ext/lib" through a link, a target "/ext" is found here though
// neither lies under the root. A stopped worker ends the climb with false.
bool ProjectThreadData::LeadsUpwards(HTREEITEM item, const CString& target)
{
    if (IsSameOrBelow(m_currentPath, target) || IsSameOrBelow(m_rootPath, target)) return true;
    // The items on the way up name the folders they show, links' targets
    // included, which need not lie below the root.
    for (HTREEITEM at = item; at && Running();
         at = reinterpret_cast<HTREEITEM>(
             ::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(at)))) {
        TVITEM tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = at;
        if (!::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)) || !tv.lParam) continue;
        const auto* data = reinterpret_cast<const ProjectTreeData*>(tv.lParam);
        if (!data->m_path.IsEmpty() && IsSameOrBelow(data->m_path, target)) return true;
    }
    return false;
}

// Called once the children are in. It cuts the busy suffix off the label, opens the item, and
// takes the child flag away again when the folder turned out to have nothing to show.
void ProjectThreadData::FinishExpand(HTREEITEM item)
{
    if (!Running() || !item) return;
    CString label = ItemText(m_hwndView, item);
    // An empty suffix is not searched for, as there is nothing to cut. SetItemText also drops the
    // sort index, which held the item under its old text.
    if (const int at = m_busySuffix.IsEmpty() ? -1 : label.Find(m_busySuffix); at >= 0) SetItemText(item, label.Left(at));
    ::SendMessage(m_hwndView, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    if (!::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))) {
        TVITEM tv{};
        tv.mask = TVIF_CHILDREN;
        tv.hItem = item;
        tv.cChildren = 0;
        ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        m_parentsWithChildren.erase(item);
    }
    m_changed = true;
}

// Walks the siblings in order and returns the one before the first greater key: TVI_FIRST when the
// first child is already greater, TVI_LAST when none is. Each sibling costs several messages, so
// InsertSorted uses this for top-level items only.
HTREEITEM ProjectThreadData::FindInsertPosition(LPCTSTR label, HTREEITEM parent, int kind)
{
    if (!Running()) return TVI_LAST;
    const CString key = SortKey(kind, label);
    HTREEITEM after = TVI_FIRST;
    const bool top = !parent || parent == TVI_ROOT;
    auto child = reinterpret_cast<HTREEITEM>(
        ::SendMessage(m_hwndView, TVM_GETNEXTITEM, top ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(top ? nullptr : parent)));
    while (child) {
        TVITEM tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = child;
        ::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam);
        const CString childKey = data ? SortKey(data->m_kind, ItemText(m_hwndView, child)) : ItemText(m_hwndView, child);
        if (childKey.CompareNoCase(key) > 0) return after;
        after = child;
        child = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
    }
    return TVI_LAST;
}

void ProjectThreadData::DeleteChildren(HTREEITEM item)
{
    if (!Running() || !item) return;
    // The handles are collected first, because a deleted item can no longer be asked for its next
    // sibling.
    std::vector<HTREEITEM> children;
    for (auto c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))); c;
         c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
        children.push_back(c);
    // DeleteTreeItem removes items without releasing their data, so the whole subtree has to give
    // up its references before the first item goes.
    for (HTREEITEM c : children) ReleaseSubtree(c);
    for (HTREEITEM c : children) DeleteTreeItem(c);
}

void ProjectThreadData::ReleaseSubtree(HTREEITEM item)
{
    if (!Running() || !item) return;
    TVITEM tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    ::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    if (auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam)) {
        // The item's pointer is cleared in the tree before the data is released, so that nobody
        // reaches released data through the item.
        tv.lParam = 0;
        ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        // Gives back the map's reference before the item's own, as UnmapItem still reads the path
        // from the data.
        if (!data->m_path.IsEmpty()) UnmapItem(data);
        data->Release();
    }
    for (auto c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))); c;
         c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
        ReleaseSubtree(c);
}

bool ProjectThreadData::SliceOver(std::chrono::steady_clock::time_point began)
{
    return std::chrono::steady_clock::now() - began >= kViewSlice;
}

// Runs `slice` on the view's thread until it returns true; false from it means "call me again".
// The result is true only when the work was finished and the worker is still running, so callers
// must treat what they gathered as incomplete on false.
bool ProjectThreadData::RunInView(const std::function<bool()>& slice)
{
    // Called on the tree's own thread, the work runs at once.
    if (m_hwndView && ::GetWindowThreadProcessId(m_hwndView, nullptr) == ::GetCurrentThreadId()) {
        while (Running())
            if (slice()) return Running();
        return false;
    }
    // Each turn is a message of its own, so the view's thread can serve others between slices. An
    // answer of 1 means finished and 2 means more to do; any other answer gives up.
    while (Running()) {
        // The pointer to the caller's function is good for the whole call, since SendMessage
        // returns only after the view has handled it.
        const LRESULT result =
            ::SendMessage(m_hwndView, UM_PROJECT_RUN_IN_VIEW, 0, reinterpret_cast<LPARAM>(const_cast<std::function<bool()>*>(&slice)));
        if (result == 1) return Running();
        if (result != 2) return false;
    }
    return false;
}

namespace {

// The item after `at` in a walk of the items below `top`, children first.
// The tree calls reach the tree directly: the walk runs on its thread.
HTREEITEM NextBelow(HWND tree, HTREEITEM top, HTREEITEM at)
{
    auto next = [tree](UINT code, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    };
    if (HTREEITEM child = next(TVGN_CHILD, at)) return child;
    // Climbs until some level has a next sibling and stops at `top`, so the walk never leaves the
    // subtree. With A (child A1) and B below `top` the order is A, A1, B, then null.
    while (at && at != top) {
        if (HTREEITEM sibling = next(TVGN_NEXT, at)) return sibling;
        at = next(TVGN_PARENT, at);
    }
    return nullptr;
}

} // namespace

// Relies on ScanFolder having stamped what it found with m_scanTime: data with an older stamp is
// taken off. The result tells whether the worker is still running, not whether something was
// removed.
bool ProjectThreadData::RemoveStale(HTREEITEM item)
{
    // The items below `item` the current scan did not stamp, found in one
    // walk on the view's thread (in slices): a tree of many thousand items
    // would otherwise cost several round trips per item on every rescan.
    std::vector<std::pair<HTREEITEM, ProjectTreeData*>> stale;
    const HWND tree = m_hwndView;
    HTREEITEM next = nullptr;
    bool started = false;
    const bool walked = RunInView([&] {
        const auto began = std::chrono::steady_clock::now();
        if (!started) {
            started = true;
            next = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        }
        for (int n = 1; next; ++n) {
            // Returning true ends the slices; RunInView then finds the worker stopped and answers
            // false, so nothing is deleted.
            if (!Running()) return true;
            TVITEM tv{};
            tv.mask = TVIF_PARAM;
            tv.hItem = next;
            ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
            auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam);
            if (data && ::CompareFileTime(&data->m_stamp, &m_scanTime) < 0) {
                // Keeps the data alive from this walk to the removal, as the view may change the
                // tree between slices.
                data->AddRef();
                stale.push_back({next, data});
            }
            next = NextBelow(tree, item, next);
            if (n % 64 == 0 && SliceOver(began)) return false;
        }
        return true;
    });
    // The deepest first: an item's children go before the item, each with
    // its own removal news.
    std::size_t left = stale.size();
    if (walked && left > 0)
        RunInView([&] {
            const auto began = std::chrono::steady_clock::now();
            while (left > 0 && Running()) {
                auto& [child, data] = stale[--left];
                // The hook comes before the deletion, while the item and its data are both still
                // there to be read.
                OnItemRemoved(child, data);
                // Runs on the view's thread while the worker is held in SendMessage, so the worker
                // does not use the path map and the caches at the same moment.
                DeleteItem(child, data);
                m_changed = true;
                data->Release();
                // Marks the entry as released; the loop below gives back only the references that
                // an early stop left over.
                data = nullptr;
                if (SliceOver(began)) return left == 0;
            }
            return true;
        });
    for (auto& [child, data] : stale)
        if (data) data->Release();
    return Running();
}

void ProjectThreadData::DeleteItem(HTREEITEM item, ProjectTreeData* data)
{
    if (!Running() || !item) return;
    TVITEM tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    ::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    if (!data) data = reinterpret_cast<ProjectTreeData*>(tv.lParam);
    // The item's reference is released only while the tree still holds this very data. If it was
    // already taken off, a second release would take a reference that belongs to someone else.
    if (data && reinterpret_cast<ProjectTreeData*>(tv.lParam) == data) {
        tv.lParam = 0;
        ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        UnmapItem(data);
        data->Release();
    }
    DeleteChildren(item);
    DeleteTreeItem(item);
}

// A hook that does nothing by default. RemoveStale calls it for each item it takes off, children
// before parents.
void ProjectThreadData::OnItemRemoved(HTREEITEM, ProjectTreeData*) {}

// Answers 0 when the worker serves another package, -1 when it serves this one but has no thread,
// and the thread's id otherwise.
int ProjectThreadData::GetThreadIdFor(IPackage* package)
{
    if (!package || package != m_package) return 0;
    return m_thread ? static_cast<int>(m_threadId) : -1;
}

// Does nothing here; a derived class lists the folder. It is called with m_currentPath set to the
// folder to read, and data it leaves without the current m_scanTime is removed by RemoveStale in a
// rescan.
void ProjectThreadData::ScanFolder(HTREEITEM) {}

// Entries come in the order the file system gives them. An unreadable folder gives an empty list
// and a stop gives a partial one, so a caller that draws conclusions from missing names has to ask
// Running() first.
std::vector<ProjectThreadData::FolderEntry> ProjectThreadData::ListFolder(const CString& folder)
{
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATA found;
    HANDLE find = ::FindFirstFile(JoinPath(folder, u"*"), &found);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        // Serving the message queue at each entry lets a stop take effect in the middle of a large
        // folder.
        if (!PumpMessages()) break;
        FolderEntry e;
        e.name = found.cFileName;
        if (e.name == u"." || e.name == u"..") continue;
        e.path = JoinPath(folder, e.name);
        e.hidden = IsHidden(found);
        // A "*.lnk" name is a shortcut whatever it leads to: a link to a
        // folder is no plain folder of this one.
        e.shortcut = IsShortcutName(e.name);
        e.folder = !e.shortcut && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(e));
    } while (::FindNextFile(find, &found));
    ::FindClose(find);
    return entries;
}

namespace {

CString ErrorText(DWORD error)
{
    TCHAR text[512];
    text[0] = 0;
    ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, 512, nullptr);
    CString result = text;
    // System messages end in a line break, which would split the output line. For an error without
    // a text the result is empty.
    result.TrimRight();
    return result;
}

} // namespace

namespace {

// What a shortcut folder's watch thread needs; its own copies of the
// worker's events, so that it may outlive the worker by a wait.
struct ProjectDirectoryThread {
    CString shortcutPath, folder;
    HANDLE stopEvent = nullptr, workEvent = nullptr;
    ~ProjectDirectoryThread()
    {
        if (stopEvent) ::CloseHandle(stopEvent);
        if (workEvent) ::CloseHandle(workEvent);
    }
};

// A second handle to the same event object: setting or waiting on either concerns both. Null when
// there is no event or the copy fails; the caller closes it.
HANDLE CopyOfEvent(HANDLE event)
{
    HANDLE copy = nullptr;
    const HANDLE self = ::GetCurrentProcess();
    return event && ::DuplicateHandle(self, event, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ? copy : nullptr;
}

void HonourUpdateLock(HANDLE stopEvent);

DWORD FolderWatchThread(void* parameter)
{
    // From here the thread owns the record, so each way out closes the event copies.
    std::unique_ptr<ProjectDirectoryThread> record(static_cast<ProjectDirectoryThread*>(parameter));
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                         FILE_NOTIFY_CHANGE_LAST_WRITE;
    HANDLE change = ::FindFirstChangeNotification(record->folder, TRUE, filter);
    if (change == INVALID_HANDLE_VALUE) {
        CString line = u"Warning - watched directory, " + record->folder + u", failed (error: " +
                       ErrorText(::GetLastError()) + u")\n";
        WriteOutput(line, -1);
        WriteOutput(u"You may want to turn off \"Watch shortcut folders for changes\" in View/Preferences...\n", -1);
        return 0;
    }
    // With an update interval the wait also ends by time, so a vanished shortcut or folder is
    // noticed without a change being reported.
    const DWORD interval = g_updateInterval > 0 ? DWORD(g_updateInterval) : INFINITE;
    for (;;) {
        HANDLE handles[2] = {record->stopEvent, change};
        const DWORD result = ::MsgWaitForMultipleObjects(2, handles, FALSE, interval, QS_ALLINPUT);
        HonourUpdateLock(record->stopEvent);
        // The stop event is asked again because HonourUpdateLock may have waited long and have
        // come back on account of it.
        if (result == WAIT_OBJECT_0 || ::WaitForSingleObject(record->stopEvent, 0) == WAIT_OBJECT_0) break;
        // Checked after each wake: once the shortcut or its folder is gone there is nothing left
        // to watch, and the thread ends.
        if (::GetFileAttributes(record->shortcutPath) == INVALID_FILE_ATTRIBUTES ||
            ::GetFileAttributes(record->folder) == INVALID_FILE_ATTRIBUTES)
            break;
        // Wakes the worker for a rescan, then arms the notification again; without that the handle
        // would stay signalled and the loop would spin.
        if (result == WAIT_OBJECT_0 + 1) {
            ::SetEvent(record->workEvent);
            ::FindNextChangeNotification(change);
        } else if (result == WAIT_TIMEOUT) {
            ::FindNextChangeNotification(change);
        } else if (result == WAIT_OBJECT_0 + 2) {
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        } else {
            break;
        }
    }
    ::FindCloseChangeNotification(change);
    return 0;
}

} // namespace

void ProjectThreadData::AddShortcutFolder(const CString& shortcutPath, const CString& folder)
{
    // One watch per target folder: a second shortcut to the same folder changes nothing. The pair
    // is noted even when watching is turned off below.
    if (!m_shortcutMap.try_emplace(folder, shortcutPath).second) return;
    if (!ProjectViewPreference(u"Watch shortcut folders for changes", true)) return;
    auto record = std::make_unique<ProjectDirectoryThread>();
    record->shortcutPath = shortcutPath;
    record->folder = folder;
    record->stopEvent = CopyOfEvent(m_stopEvent);
    record->workEvent = CopyOfEvent(m_workEvent);
    if (!record->stopEvent || !record->workEvent) return;
    DWORD id = 0;
    // Started suspended, so that the handle is in the list before the thread can run.
    HANDLE thread = ::CreateThread(nullptr, 0, &FolderWatchThread, record.get(), CREATE_SUSPENDED, &id);
    if (!thread) return;
    // The thread deletes the record itself. Ownership is let go only after the thread was made and
    // before it runs: earlier the record would leak on failure, later it could be deleted twice.
    record.release();
    {
        // The main window's close waits for these as for the workers.
        std::lock_guard<std::mutex> g(g_workersLock);
        g_workerThreads.push_back(thread);
    }
    ::ResumeThread(thread);
}

// Puts the folder in place of "%s" and replaces everything from "(error: " on with the system's
// text for the error. A format without that part is written as it is.
void ProjectThreadData::WriteWatchWarning(const CString& format, const CString& folder, DWORD error)
{
    CString line = format;
    line.Replace(u"%s", folder);
    const int at = line.Find(u"(error: ");
    if (at >= 0) line = line.Left(at) + u"(error: " + ErrorText(error) + u")\n";
    WriteOutput(line, -1);
    WriteOutput(u"You will need to update the tree view manually. You can do this by using the context menu.\n", -1);
}

void ProjectThreadData::RunFolderWorker(ProjectThreadData* w)
{
    // Only a successful CoInitialize may be paired with CoUninitialize. The result is a local
    // because the worker no longer exists at the end.
    const bool ole = SUCCEEDED(::CoInitialize(nullptr));
    // Nothing is read before the program has finished starting, unless the
    // worker is stopped meanwhile.
    if (g_startupDoneEvent) {
        HANDLE startup[2] = {w->m_stopEvent, g_startupDoneEvent};
        ::WaitForMultipleObjects(2, startup, FALSE, INFINITE);
    }
    HANDLE change = INVALID_HANDLE_VALUE;
    // WaitUntilVisible answers true when the worker was stopped, so the negation means that the
    // tree is showing and the work may begin.
    if (w->Running() && !w->WaitUntilVisible()) {
        w->m_scanTime = Now();
        w->ScanFolder(w->m_rootItem);
        w->RepaintIfChanged();
        // SaveState writes nothing before this is set, so closing during the first scan can't
        // replace the remembered folders with a half-filled tree.
        w->m_firstScanDone = TRUE;
        ++w->m_roundsDone;
        if (w->HasExpandRequests()) ::SetEvent(w->m_expandEvent);
        if (w->m_watchFilter) {
            // Failing to open the watch does not end the worker: WaitForWork leaves an invalid
            // handle out and still answers to the other events.
            change = ::FindFirstChangeNotification(w->m_rootPath, w->m_watchSubtree, w->m_watchFilter);
            if (change == INVALID_HANDLE_VALUE && w->m_interval == 0 && !w->m_watchWarning.IsEmpty() && w->Running())
                WriteWatchWarning(w->m_watchWarning, w->m_currentPath, ::GetLastError());
        }
        while (w->WaitForWork(change) && w->PumpMessages()) {
            w->m_previousScanTime = w->m_scanTime;
            w->m_scanTime = Now();
            w->ForgetSiblings();
            // Waiting expansions are served before any rescan, so a folder opens without the whole
            // tree being read first. A path request alone does not count here and is served after
            // the rescan.
            if (!w->HasExpandRequests()) {
                if (ProjectTreeData* root = w->LookupItemData(w->m_rootPath)) root->m_stamp = w->m_scanTime;
                w->m_currentPath = w->m_rootPath;
                w->ScanFolder(w->m_rootItem);
                // Has to follow ScanFolder, which renews the stamps; before it, each item would
                // look stale.
                w->RemoveStale(w->m_rootItem);
                // Armed again only in a rescan. After a round that served expansions alone a
                // reported change stays signalled, so the next wait on it returns at once and the
                // rescan still takes place.
                if (change != INVALID_HANDLE_VALUE) ::FindNextChangeNotification(change);
            }
            while (HTREEITEM item = w->TakeExpandRequest()) {
                if (!w->Running()) break;
                w->LoadChildren(item);
            }
            // Comes after the expansions, so it finds the folders they loaded already in the path
            // map.
            w->ServePathRequest();
            w->RepaintIfChanged();
            ++w->m_roundsDone;
        }
    }
    if (change != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(change);
    // Deletes the worker, so `w` must not be used after this call.
    w->EndWorker();
    if (ole) ::CoUninitialize();
}

void ProjectThreadData::LoadChildren(HTREEITEM item)
{
    TVITEM tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    // The handle may have waited in the queue while its item was removed; a failed read or an item
    // without data ends the request quietly.
    if (!Running() || !::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)) || !tv.lParam) return;
    auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam);
    // Holds the data through the scan, which may serve messages that take the item off.
    data->AddRef();
    ForgetSiblings();
    if (m_reloadDeletesChildren) DeleteChildren(item);
    data->m_stamp = m_scanTime;
    // Cleared before the scan, so that the folder no longer counts as unread while its children
    // come in.
    data->m_notLoaded = FALSE;
    // ScanFolder reads the folder named by m_currentPath. The old value is put back because this
    // may run in the middle of other work, as from ServePathRequest.
    const CString saved = m_currentPath;
    m_currentPath = data->m_path;
    ScanFolder(item);
    m_currentPath = saved;
    FinishExpand(item);
    data->Release();
}

void ProjectThreadData::RequestPath(const CString& fullPath, const CString& relativePath, const CString& labels)
{
    {
        std::lock_guard<std::mutex> g(m_queueLock);
        // One request at a time: while one waits to be served, a later one is dropped. The full
        // path doubles as the mark for a waiting request, so an empty one is no request.
        if (!m_requestFullPath.IsEmpty()) return;
        m_requestFullPath = fullPath;
        m_requestRelativePath = relativePath;
        m_requestLabels = labels;
    }
    ::SetEvent(m_expandEvent);
}

bool ProjectThreadData::TakePathRequest(CString& fullPath, CString& relativePath, CString* labels)
{
    // Reads and clears the request under one lock, so it is served once and a new one can't mix
    // with its parts.
    std::lock_guard<std::mutex> g(m_queueLock);
    fullPath = m_requestFullPath;
    relativePath = m_requestRelativePath;
    if (labels) *labels = m_requestLabels;
    m_requestFullPath.Empty();
    m_requestRelativePath.Empty();
    m_requestLabels.Empty();
    return !fullPath.IsEmpty();
}

void ProjectThreadData::ServePathRequest()
{
    CString full, relative, labels;
    // A path outside this root is taken out of the queue all the same and then dropped.
    if (!TakePathRequest(full, relative, &labels) || !IsSameOrBelow(full, m_rootPath)) return;
    // Down from the root, reading every folder on the way that was not read yet.
    HTREEITEM item = m_rootItem;
    // With root "/w" and the path "/w/src/a.txt" the rest is "/src/a.txt"; the pieces "src" and
    // "a.txt" move `at` to "/w/src" and then "/w/src/a.txt".
    CString rest = full.Mid(m_rootPath.GetLength());
    CString at = m_rootPath;
    while (item && Running()) {
        rest.TrimLeft(u'/');
        if (rest.IsEmpty()) break;
        const int slash = rest.Find(u'/');
        const CString piece = slash >= 0 ? rest.Left(slash) : rest;
        rest = slash >= 0 ? rest.Mid(slash) : CString();
        at = JoinPath(at, piece);
        // An unread folder is loaded before the next piece is looked up, since its children are
        // not in the path map until then. A piece without an item makes `item` null, and nothing
        // is selected.
        if (ProjectTreeData* data = LookupItemData(at); data && data->m_notLoaded) LoadChildren(LookupItem(at));
        item = LookupItem(at);
    }
    // Then by the labels the tree shows.
    while (item && Running() && !labels.IsEmpty()) {
        const int slash = labels.Find(u'/');
        const CString piece = slash >= 0 ? labels.Left(slash) : labels;
        labels = slash >= 0 ? labels.Mid(slash + 1) : CString();
        if (piece.IsEmpty()) continue;
        TVITEM tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        if (::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)) && tv.lParam &&
            reinterpret_cast<ProjectTreeData*>(tv.lParam)->m_notLoaded)
            LoadChildren(item);
        HTREEITEM found = nullptr;
        for (auto child = reinterpret_cast<HTREEITEM>(
                 ::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
             child && !found;
             child = reinterpret_cast<HTREEITEM>(
                 ::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
            if (ItemText(m_hwndView, child).CompareNoCase(piece) == 0) found = child;
        // The first child with the label, whatever its case, is the next step; without one the
        // walk ends and the selection stays as it was.
        item = found;
    }
    if (!item || !Running()) return;
    ::SendMessage(m_hwndView, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    ::SendMessage(m_hwndView, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// --- Path map ---------------------------------------------------------------------------

void ProjectThreadData::MapPath(ProjectTreeData* data, LPCTSTR path, HTREEITEM item)
{
    CString key = path;
    // Remembers the key when it differs from the data's own path; UnmapItem would otherwise look
    // under the wrong one.
    if (data && data->m_path != key) data->m_key = key;
    // Taken before the old record is released: when the same data is mapped again, its count can't
    // fall to zero in between.
    if (data) data->AddRef();
    auto [it, added] = m_pathMap.try_emplace(key, MapRecord{item, data});
    if (!added) {
        if (it->second.data) it->second.data->Release();
        it->second = MapRecord{item, data};
    }
}

HTREEITEM ProjectThreadData::LookupItem(LPCTSTR path)
{
    if (!Running()) return nullptr;
    auto it = m_pathMap.find(CString(path));
    return it == m_pathMap.end() ? nullptr : it->second.item;
}

// The pointer is lent without a reference, so a caller that keeps it over a scan has to call
// AddRef. It is null for an unknown path, and for the root until its data is mapped.
ProjectTreeData* ProjectThreadData::LookupItemData(LPCTSTR path)
{
    if (!Running()) return nullptr;
    auto it = m_pathMap.find(CString(path));
    return it == m_pathMap.end() ? nullptr : it->second.data;
}

HTREEITEM ProjectThreadData::LookupChild(LPCTSTR folder, LPCTSTR name) { return LookupItem(Join(folder, name)); }

void ProjectThreadData::UnmapItem(ProjectTreeData* data)
{
    if (!data) return;
    auto it = m_pathMap.find(data->m_key.IsEmpty() ? data->m_path : data->m_key);
    // The path may have been mapped to newer data since; that record is left alone, and only the
    // one for this very data gives up its reference.
    if (it == m_pathMap.end() || it->second.data != data) return;
    m_pathMap.erase(it);
    data->Release();
}

// --- Waiting ----------------------------------------------------------------------------

bool ProjectThreadData::PumpMessages()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return Running();
}

// True means stopped, not visible. The stop event stands first in the array, so it wins when both
// are set.
bool ProjectThreadData::WaitUntilVisible()
{
    HANDLE handles[2] = {m_stopEvent, m_visibleEvent};
    const DWORD count = m_visibleEvent ? 2 : 1;
    const DWORD result = ::WaitForMultipleObjects(count, handles, FALSE, INFINITE);
    return result == WAIT_OBJECT_0 || !Running();
}

namespace {

// A script may hold every tree's updates back: wait until it lets go, or
// the worker is stopped.
void HonourUpdateLock(HANDLE stopEvent)
{
    const ProjectViewHost& host = GetProjectViewHost();
    if (!host.updateLockEvent) return;
    // No hook or no event means that nothing holds the updates back. The stop event is in the wait
    // so that a held update can't keep a worker from ending.
    if (HANDLE released = host.updateLockEvent()) {
        HANDLE handles[2] = {stopEvent, released};
        ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    }
}

} // namespace

// Blocks until a round is due and then answers true; false means the worker was stopped. An
// interval of 0 waits on the change handle, any other value leaves that handle out.
bool ProjectThreadData::WaitForWork(HANDLE changeHandle)
{
    const bool haveChange = changeHandle && changeHandle != INVALID_HANDLE_VALUE;
    for (;;) {
        if (!Running()) break;
        const auto began = std::chrono::steady_clock::now();
        if (m_interval == 0) {
            // Of several signalled handles the lowest index is reported, so a stop comes before
            // any work. The change handle stands last so that the count can leave it out.
            HANDLE handles[4] = {m_stopEvent, m_workEvent, m_expandEvent, changeHandle};
            const DWORD count = haveChange ? 4 : 3;
            const DWORD result = ::MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
            // The index after the handles stands for the message queue: 3 without a change handle,
            // 4 with one. Past this test a result of 3 can therefore only mean a change.
            if (result == WAIT_OBJECT_0 + count) {
                PumpMessages();
                continue;
            }
            HonourUpdateLock(m_stopEvent);
            if (result == WAIT_OBJECT_0) break;
            // A folder whose change wait answers at once is on a network
            // file system that cannot say what changed: look at it now and
            // then instead.
            if (!g_remoteChecked.load() && result == WAIT_OBJECT_0 + 3 &&
                std::chrono::steady_clock::now() - began < std::chrono::milliseconds(500)) {
                char buffer[1024];
                DWORD size = sizeof buffer;
                if (WNetGetUniversalName(m_rootPath, UNIVERSAL_NAME_INFO_LEVEL, buffer, &size) == NO_ERROR) {
                    // From the next call on the interval is not 0, so the worker looks by time and
                    // no longer waits on the change handle.
                    m_interval = kRemoteInterval;
                    // The exchange lets one worker in the whole run write the warning, even when
                    // several find out at once.
                    if (!g_remoteWarned.exchange(true)) {
                        WriteOutput(u"Warning: Wait for directory change is not working on your remote directory\n", -2);
                        WriteOutput(u"You should define an update interval - see Documents/Ide/How to/Add a new tools tab\n", -2);
                        WriteOutput(u"A default temporary value of 30000 milliseconds has been set.\n", -2);
                    }
                } else {
                    g_remoteChecked = true;
                }
            } else if (std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(500)) {
                // A wait that lasted half a second shows that the handle does not answer at once;
                // the flag is shared, so the other workers skip the test as well.
                g_remoteChecked = true;
            }
            break;
        }
        HANDLE handles[3] = {m_stopEvent, m_workEvent, m_expandEvent};
        // Running out of time counts as work: with 30000 the tree is read again after 30 seconds
        // without an event. A negative interval waits for events only. A message in between starts
        // the time anew.
        const DWORD result = ::MsgWaitForMultipleObjects(3, handles, FALSE, m_interval < 0 ? INFINITE : DWORD(m_interval), QS_ALLINPUT);
        if (result == WAIT_OBJECT_0 + 3) {
            PumpMessages();
            continue;
        }
        HonourUpdateLock(m_stopEvent);
        break;
    }
    return Running();
}

HTREEITEM ProjectThreadData::TakeExpandRequest()
{
    std::lock_guard<std::mutex> g(m_queueLock);
    if (m_expandQueue.empty()) {
        // A waiting path request keeps the event set, so that the worker still wakes for it; the
        // event is reset by the next call that finds both empty.
        if (m_requestFullPath.IsEmpty()) ::ResetEvent(m_expandEvent);
        return nullptr;
    }
    HTREEITEM item = m_expandQueue.front();
    m_expandQueue.pop_front();
    return item;
}

bool ProjectThreadData::HasExpandRequests()
{
    std::lock_guard<std::mutex> g(m_queueLock);
    return !m_expandQueue.empty();
}

void ProjectThreadData::QueueExpand(HTREEITEM item)
{
    // The event is set under the same lock under which TakeExpandRequest resets it, so a request
    // can't slip in between its look at the empty queue and the reset.
    std::lock_guard<std::mutex> g(m_queueLock);
    // An item that already waits is not added again, so repeated requests cost one load.
    if (std::find(m_expandQueue.begin(), m_expandQueue.end(), item) == m_expandQueue.end()) m_expandQueue.push_back(item);
    ::SetEvent(m_expandEvent);
}

void ProjectThreadData::RepaintIfChanged()
{
    // Tests and clears the mark in one step; a change made after it is painted in the next round.
    if (m_changed.exchange(false) && Running()) ::InvalidateRect(m_hwndView, nullptr, TRUE);
}

bool ProjectThreadData::IsRemembered(const CString& path)
{
    // SaveState replaces the set under this lock and may be called from another thread.
    std::lock_guard<std::mutex> g(m_stateLock);
    return m_expanded.count(path) != 0;
}

FILETIME ProjectThreadData::Now()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return now;
}

void ProjectThreadData::CollectExpanded(HTREEITEM item, ExpandedSet& into)
{
    for (auto c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))); c;
         c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c)))) {
        // Items below a collapsed one are not looked at, so an open folder inside a closed one is
        // not remembered. An open item without a path is not noted, but the walk goes on below it.
        if (!(::SendMessage(m_hwndView, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(c), TVIS_EXPANDED) & TVIS_EXPANDED)) continue;
        TVITEM tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = c;
        ::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        if (auto* data = reinterpret_cast<ProjectTreeData*>(tv.lParam); data && !data->m_path.IsEmpty()) into.insert(data->m_path);
        CollectExpanded(c, into);
    }
}

void ProjectThreadData::SaveState()
{
    if (m_rootPath.IsEmpty() || !m_firstScanDone || !m_rootItem || !::IsWindow(m_hwndView)) return;
    // A root that shows no children says nothing about what was open, so the file keeps its
    // earlier content.
    if (!::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(m_rootItem))) return;
    ExpandedSet expanded;
    CollectExpanded(m_rootItem, expanded);
    WritePanelState(PanelStateFileName(m_rootPath), expanded);
    std::lock_guard<std::mutex> g(m_stateLock);
    m_expanded = std::move(expanded);
}

void ProjectThreadData::Stop()
{
    // The state is saved first, because the tree calls need a worker that counts as running. The
    // stop event is set last, so a worker it wakes finds m_running already at 0.
    SaveState();
    m_running.exchange(0);
    OnStop();
    ::SetEvent(m_stopEvent);
}

void ProjectThreadData::EndWorker()
{
    if (m_rootItem && ::IsWindow(m_hwndView)) {
        // The message is posted and the worker is deleted right after, so the pointer it carries
        // can tell the view which worker ended but must not be followed.
        HTREEITEM root = m_rootItem;
        m_rootItem = nullptr;
        ::PostMessage(m_hwndView, UM_PROJECT_JOB_DONE, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(root));
    }
    // The thread handle is not closed here: g_workerThreads holds it until the thread has really
    // ended.
    m_thread = nullptr;
    delete this;
}

DWORD ProjectThreadData::ThreadMain(void* parameter)
{
    auto* worker = static_cast<ProjectThreadData*>(parameter);
    // The function may delete the worker, as RunFolderWorker does, so nothing of it is used
    // afterwards.
    worker->m_function(worker);
    return 0;
}

// Fills in all that the thread reads before the thread can run. From ResumeThread on the worker
// belongs to its thread and may delete itself at any time, so the caller can't rely on the
// pointer.
void StartPanelThread(IPackage* package, ProjectThreadData* worker, CProjectView* view, HTREEITEM rootItem,
                      LPCTSTR rootPath, LPCTSTR filter, ProjectThreadData::ThreadFunction function,
                      const FILETIME& scanTime, int interval)
{
    if (package) package->AddRef();
    worker->m_package = package;
    worker->m_view = view;
    worker->m_rootItem = rootItem;
    worker->m_rootPath = rootPath ? rootPath : u"";
    worker->m_currentPath = worker->m_rootPath;
    worker->m_filter = filter ? filter : u"";
    worker->m_scanTime = scanTime;
    if (!worker->m_rootPath.IsEmpty()) {
        std::lock_guard<std::mutex> g(worker->m_stateLock);
        // Read before the thread starts, so that InsertItem already knows the remembered folders
        // in the first scan.
        ReadPanelState(PanelStateFileName(worker->m_rootPath), worker->m_expanded);
    }
    // A positive interval is taken as given, 0 takes the general setting and a negative one means
    // no looking by time. If the setting is 0 as well, the worker waits for change notices; the
    // next line brings a negative setting to -1.
    worker->m_interval = interval > 0 ? interval : interval == 0 ? g_updateInterval : -1;
    if (worker->m_interval < -1) worker->m_interval = -1;
    worker->m_previousScanTime = FILETIME{};
    // The root is found by its path from the start; its record has no data until MapPath replaces
    // it.
    worker->m_pathMap.try_emplace(worker->m_rootPath, ProjectThreadData::MapRecord{rootItem, nullptr});
    worker->m_function = function;
    // Suspended until m_thread is set and the handle is in the list, so the thread can't end
    // before it is known.
    HANDLE thread = ::CreateThread(nullptr, 0, &ProjectThreadData::ThreadMain, worker, CREATE_SUSPENDED, &worker->m_threadId);
    if (!thread) return;
    worker->m_thread = thread;
    {
        std::lock_guard<std::mutex> g(g_workersLock);
        // Threads that have ended are let go here, so the list stays short.
        std::erase_if(g_workerThreads, [](HANDLE h) {
            // A wait of zero milliseconds only asks whether the thread has ended.
            if (::WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
            ::CloseHandle(h);
            return true;
        });
        g_workerThreads.push_back(thread);
    }
    ::ResumeThread(thread);
}

// Waits until all workers and watch threads have ended, or the time is up, and answers whether
// they did. It does not stop them itself. With 0 milliseconds it looks once.
bool WaitForProjectWorkers(DWORD milliseconds)
{
    const DWORD until = ::GetTickCount() + milliseconds;
    for (;;) {
        std::vector<HANDLE> running;
        {
            std::lock_guard<std::mutex> g(g_workersLock);
            std::erase_if(g_workerThreads, [](HANDLE h) {
                if (::WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
                ::CloseHandle(h);
                return true;
            });
            // A copy, so that the lock is free during the wait. The wait is on the first thread
            // only and for at most 50 milliseconds; then the whole list is gone through again.
            running = g_workerThreads;
        }
        if (running.empty()) return true;
        // The unsigned difference read as signed stays right when the tick count wraps: an end at
        // 0x10 seen from 0xFFFFFFF0 gives 32 milliseconds left.
        const LONG left = static_cast<LONG>(until - ::GetTickCount());
        if (left <= 0) return false;
        // Ending workers may still send to this thread's windows: serve them.
        ::MsgWaitForMultipleObjects(1, running.data(), FALSE, left < 50 ? DWORD(left) : 50, QS_SENDMESSAGE);
        // The peek delivers messages sent by other threads and leaves posted ones in the queue.
        // Without it a worker held in SendMessage to this thread would never end.
        MSG msg;
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
