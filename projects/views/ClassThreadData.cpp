/*
 * Fills the class trees on worker threads: one kind of worker shows a folder or its packages, the
 * other the open documents. A round stamps the items it finds with the scan time, and a following
 * sweep takes out those left with an older stamp. Files go from the folder scans to HandleFile,
 * which parses one only when its write time changed and otherwise stamps the items remembered for
 * it. Java outlines are queued and placed in the tree in batches, so the queue has to be flushed
 * before a sweep. Handles cached per parent hold for one round and are forgotten around it.
 */
#include "projects/views/ClassThreadData.h"

#include "app/documents/CExpressDocManager.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "languages/java/JavaTreeClassData.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/changenotify.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"
#include "projects/IPackage.h"
#include "projects/views/ClassTreeData.h"
#include "projects/views/ProjectViewHost.h"
#include "projects/views/XHostScriptData.h"
#include "scripting/CXScript.h"
#include "scriptobjects/data/CXContainerView.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

// The parse scripts of the file types, shared by every class-tree worker
// under one lock that is held only for the look-up and the insertion. An
// entry belongs to the thread that made it (script engines are per thread),
// so the key is the lower-case extension and the thread.
std::mutex g_parseScriptsLock;
std::unordered_map<CString, XHostScriptData*> g_parseScripts; // g_parseScriptsLock; null: no script
CString g_parseScriptKey;                                      // g_parseScriptsLock

// The thread's id hash as decimal text. It is the second half of a script key, so two workers
// parsing the same extension get separate entries.
CString ThreadTag()
{
    const auto hash = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return CString(vesk::Utf8ToUtf16(std::to_string(hash)));
}

// Looks the extension's parse script up, or enters what `make` answers.
XHostScriptData* ParseScriptFor(const CString& extension, const std::function<XHostScriptData*()>& make)
{
    {
        // The lock is dropped before `make` runs, because that may touch the disk and build a
        // script holder while other workers need the table.
        std::lock_guard<std::mutex> g(g_parseScriptsLock);
        g_parseScriptKey = extension;
        g_parseScriptKey.MakeLower();
        g_parseScriptKey += u"|" + ThreadTag();
        if (auto it = g_parseScripts.find(g_parseScriptKey); it != g_parseScripts.end()) return it->second;
    }
    XHostScriptData* made = make();
    std::lock_guard<std::mutex> g(g_parseScriptsLock);
    // The key is built again because g_parseScriptKey is shared: another thread may have
    // overwritten it while the lock was free.
    g_parseScriptKey = extension;
    g_parseScriptKey.MakeLower();
    g_parseScriptKey += u"|" + ThreadTag();
    auto [it, added] = g_parseScripts.try_emplace(g_parseScriptKey, made);
    // An entry that got in meanwhile wins and the new one is deleted, so a key has one owner in
    // the table. A null from `make` is stored as well and answers later look-ups.
    if (!added) delete made;
    return it->second;
}

// The calling thread's entries go when its worker ends, on that thread.
void ReleaseThreadParseScripts()
{
    // Entries are unlinked under the lock but deleted after it is released, so that tearing down a
    // script never holds up the other workers.
    std::vector<XHostScriptData*> mine;
    {
        std::lock_guard<std::mutex> g(g_parseScriptsLock);
        const CString tag = u"|" + ThreadTag();
        for (auto it = g_parseScripts.begin(); it != g_parseScripts.end();) {
            // The tag starts with the bar, so a key matches on the whole thread number: for the
            // tag "|23" the key ".java|123" ends in "123" and stays, while ".java|23" goes.
            if (it->first.Right(tag.GetLength()) == tag) {
                mine.push_back(it->second);
                it = g_parseScripts.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (XHostScriptData* entry : mine) delete entry;
}

bool Pref(LPCTSTR name, bool fallback) { return ProjectViewPreference(name, fallback); }

CString ExtensionOf(const CString& path)
{
    // The extension keeps its dot, as the comparisons with ".java" and the Mid(1) in TypeOf
    // expect. A path without one gives an empty string.
    LPCTSTR ext = FindFileExtension(path);
    return ext ? CString(ext) : CString();
}

CString LowerText(CString text)
{
    text.MakeLower();
    return text;
}

// Answers a zero time when the attributes can't be read and then leaves `readOnly` as it was, so a
// caller has to set it beforehand.
FILETIME LastWriteOf(const CString& path, bool* readOnly = nullptr)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesEx(path, GetFileExInfoStandard, &info)) return FILETIME{};
    if (readOnly) *readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return info.ftLastWriteTime;
}

// The name of the folder directly above a file: "/home/src/Main.java" is cut to "/home/src" and
// then to "src". A path without a slash gives an empty name.
CString FolderNameOf(const CString& path)
{
    CString folder = path;
    const int slash = folder.ReverseFind(u'/');
    folder = slash >= 0 ? folder.Left(slash) : CString();
    const int up = folder.ReverseFind(u'/');
    return up >= 0 ? folder.Mid(up + 1) : folder;
}

} // namespace

namespace {

// The Java parser's outline kept as entries: an item is its entry's
// number + 2, and 1 stands for the item the outline hangs below.
class OutlineRecorder final : public IJavaClassView {
public:
    // Numbers start above this value so that no recorded item is null, which stands for a refused
    // item.
    static constexpr std::uintptr_t kTop = 1;

    OutlineRecorder(std::function<void(LPCTSTR, int, int, int, bool)> add, std::function<bool()> running)
        : m_add(std::move(add)), m_running(std::move(running))
    {
    }
    bool ShowsPackages() override { return false; }
    // Packages are not shown in the outline, so whatever belongs to one hangs directly below the
    // top.
    Item PackageItem(LPCTSTR) override { return reinterpret_cast<Item>(kTop); }
    Item AddMemberItem(LPCTSTR name, int image, Item parent, int line) override { return Add(name, image, parent, line, false); }
    Item AddTreeItem(LPCTSTR text, int image, Item parent, int line) override { return Add(text, image, parent, line, false); }
    Item AddGroupItem(LPCTSTR text, Item parent) override { return Add(text, 0, parent, -1, true); }
    bool PumpMessages() override { return m_running(); }

private:
    // Turns the parent handle back into an entry number. The first class, added below kTop, is
    // recorded with parent -1 and returned as 2; a method added below 2 is recorded with parent 0
    // and returned as 3. A null parent gives null again, so the children of a refused item are
    // refused too. m_add must append exactly one entry per call, or m_count and the entry numbers
    // drift apart.
    Item Add(LPCTSTR label, int image, Item parent, int line, bool group)
    {
        if (!parent || !m_running()) return nullptr;
        const auto above = reinterpret_cast<std::uintptr_t>(parent);
        m_add(label, image, line, above == kTop ? -1 : static_cast<int>(above - 2), group);
        return reinterpret_cast<Item>(static_cast<std::uintptr_t>(m_count++) + 2);
    }
    std::function<void(LPCTSTR, int, int, int, bool)> m_add;
    std::function<bool()> m_running;
    int m_count = 0;
};

} // namespace

ClassThreadData::ClassThreadData(bool packagesMode, bool followShortcuts)
{
    m_packagesMode = packagesMode ? TRUE : FALSE;
    m_followShortcuts = followShortcuts ? TRUE : FALSE;
    m_value = m_followShortcuts;
    m_reloadDeletesChildren = FALSE;
    // Attribute changes are watched because the read-only bit picks the icon of a file under
    // source control, and last writes because they decide whether a file is parsed again.
    m_watchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                    FILE_NOTIFY_CHANGE_LAST_WRITE;
    m_watchWarning = u"Warning - automatic update of class view watched directory %s failed (error: %s)\n";
    ReadPreferences();
}

ClassThreadData::~ClassThreadData()
{
    // The member lists hold references of their own beside those of the tree items, so they are
    // given back here.
    for (auto& [path, list] : m_members)
        for (ClassTreeData* data : list.items) data->Release();
}

// --- Ordering ---------------------------------------------------------------------------------

int ClassThreadData::SortRank(int type, RankMode mode, const int* customRanks)
{
    // Custom ranks cover types 0 to 31, folders included; one at or beyond kClassSortGroupCount,
    // or a missing table, ranks 0. A type outside that range falls through to the by-access ranks.
    // So type 12 ranks 2 and type 14 ranks 3 by access, while in the default mode both rank 2 and
    // type 3 ranks 5.
    if (mode == RankMode::Custom && type >= 0 && type < 32)
        return customRanks && type < kClassSortGroupCount ? customRanks[type] : 0;
    const bool folder = type == kFolder || type == kPackage || type == kShortcutFolder;
    if (mode != RankMode::Default) {
        if (folder) return 9;
        if (type == 12 || type == 13) return 2;
        if (type == 14 || type == 15) return 3;
        return type > 26 ? 2 : 4;
    }
    if (folder) return 8;
    if ((type >= 2 && type <= 5) || (type >= 19 && type <= 26)) return 5;
    return 2;
}

// The custom setting wins when both preferences are on.
ClassThreadData::RankMode ClassThreadData::CurrentRankMode()
{
    if (Pref(u"Sort methods in class view using custom settings", false)) return RankMode::Custom;
    if (Pref(u"Sort methods in class view by access", false)) return RankMode::ByAccess;
    return RankMode::Default;
}

int ClassThreadData::Rank(int type) const { return SortRank(type, m_rankMode, g_classSortGroups); }

// Read at the start of a round, so a changed setting takes effect with the next scan and one scan
// works with a single set. m_loadAll is the reverse of the incremental preference: with it,
// folders are inserted as loaded and scanned straight down.
void ClassThreadData::ReadPreferences()
{
    m_rankMode = CurrentRankMode();
    m_flatten = Pref(u"Flatten the package structure in the class view", false);
    m_showFileItems = Pref(u"Show file item in class view", false);
    m_loadAll = Pref(u"Parse class views incrementally", true) ? FALSE : TRUE;
}

// --- Items ----------------------------------------------------------------------------------

ClassTreeData* ClassThreadData::DataOf(HTREEITEM item)
{
    // Answers null for no item, a stopped worker, an item the tree no longer knows, or data that
    // is not a ClassTreeData. Callers therefore test the result even for an item they have just
    // inserted.
    if (!item || !Running()) return nullptr;
    TVITEM tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!::SendMessage(m_hwndView, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    return dynamic_cast<ClassTreeData*>(reinterpret_cast<ProjectTreeData*>(tv.lParam));
}

ClassThreadData::ChildIndex& ClassThreadData::IndexOf(HTREEITEM parent)
{
    // The returned index mirrors the tree only while this class does the inserting. When items are
    // removed it would hold dead handles, which is why ForgetChildren has to follow a removal.
    // Items without class data are left out.
    auto [it, made] = m_children.try_emplace(parent);
    if (!made) return it->second;
    // Read once per parent and round: a parse then finds and places its
    // items without walking the siblings again.
    for (auto c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
         c && Running();
         c = reinterpret_cast<HTREEITEM>(::SendMessage(m_hwndView, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c)))) {
        ClassTreeData* data = DataOf(c);
        if (!data) continue;
        it->second.byLabel.emplace(data->m_label, std::make_pair(c, data));
        it->second.byKey.emplace(LowerText(SortKey(data->m_kind, data->m_label)), c);
    }
    return it->second;
}

// Looks a child up by its exact label. Two files may give items of the same label below one
// parent, so a non-empty `file` must match the item's path as well, ignoring case; null or empty
// takes the first item with the label.
std::pair<HTREEITEM, ClassTreeData*> ClassThreadData::FindChild(HTREEITEM parent, const CString& label, const CString* file)
{
    if (!parent || !Running()) return {nullptr, nullptr};
    ChildIndex& index = IndexOf(parent);
    auto [from, to] = index.byLabel.equal_range(label);
    for (auto it = from; it != to; ++it)
        if (!file || file->IsEmpty() || it->second.second->m_path.CompareNoCase(*file) == 0) return it->second;
    return {nullptr, nullptr};
}

// Takes over one reference to `data`: it passes to the tree item, or is released here when the
// insertion fails. Callers therefore add a reference before the call and release their own
// afterwards, which keeps `data` usable in between.
HTREEITEM ClassThreadData::InsertClassItem(HTREEITEM parent, ClassTreeData* data)
{
    ChildIndex& index = IndexOf(parent);
    const CString key = LowerText(SortKey(data->m_kind, data->m_label));
    // The new item goes behind the last sibling whose key is not greater, so equal keys keep the
    // order they came in. With the keys a, c and c, another c goes behind the second c and b goes
    // behind a; a key smaller than the rest goes first.
    auto next = index.byKey.upper_bound(key);
    HTREEITEM after = next == index.byKey.begin() ? TVI_FIRST : std::prev(next)->second;
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPTSTR>(data->m_label.GetString());
    insert.item.iImage = insert.item.iSelectedImage = data->m_image;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    // A folder not read yet is told to have children, so the tree draws its expand button although
    // nothing lies below it. The owner is the worker that will read them.
    if (data->m_notLoaded) {
        data->m_owner = this;
        insert.item.mask |= TVIF_CHILDREN;
        insert.item.cChildren = 1;
    }
    HTREEITEM item = InsertItem(insert);
    if (!item) {
        data->Release();
        return nullptr;
    }
    index.byKey.emplace(key, item);
    index.byLabel.emplace(data->m_label, std::make_pair(item, data));
    return item;
}

// The file's list takes its own reference per call. An item reported twice is listed twice, and
// releasing the list entry by entry balances that. Without a current file nothing is kept.
void ClassThreadData::Remember(ClassTreeData* data)
{
    if (!data || m_currentFile.IsEmpty()) return;
    data->AddRef();
    m_members[m_currentFile].items.push_back(data);
}

// Keeps an item through the next sweep without reading its file.
void ClassThreadData::Touch(ClassTreeData* data)
{
    if (!data) return;
    data->m_stamp = m_scanTime;
    // A file under source control shows whether it is checked out.
    if ((data->m_image == kCheckOutFile || data->m_image == kCheckInFile) && !data->m_path.IsEmpty()) {
        const int image = FileImage(data->m_path);
        if (image != data->m_image) {
            data->m_image = image;
            // The item may be mapped under a key that differs from its path, as a shortcut folder
            // is, so the key is preferred for the look-up.
            if (HTREEITEM item = LookupItem(data->m_key.IsEmpty() ? data->m_path : data->m_key); item && Running()) {
                TVITEM tv{};
                tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
                tv.hItem = item;
                tv.iImage = tv.iSelectedImage = image;
                ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
                m_changed = true;
            }
        }
    }
}

// Without a package, or for a file outside source control, the plain file icon is used. Otherwise
// a read-only file gets kCheckInFile and a writable one kCheckOutFile; a file whose attributes
// can't be read counts as writable, because `readOnly` starts false.
int ClassThreadData::FileImage(const CString& path) const
{
    if (!m_package || !m_package->HasSourceControl() || !m_package->IsInSourceControl(path)) return kFile;
    bool readOnly = false;
    LastWriteOf(path, &readOnly);
    return readOnly ? kCheckInFile : kCheckOutFile;
}

// Finds or makes a folder-like item. Type -1 means a package or a folder, depending on the form of
// the tree. A child of the same label and path is stamped and returned as it is, so `type`, `key`
// and `notLoaded` matter only for a new item. With a key, the new item is mapped so that later
// scans find it by LookupItem.
HTREEITEM ClassThreadData::AddClassItem(int type, HTREEITEM parent, LPCTSTR label, LPCTSTR key, LPCTSTR file, bool notLoaded)
{
    if (!Running()) return nullptr;
    const CString text = label ? label : u"";
    const CString path = file ? file : u"";
    if (parent) {
        if (auto [item, data] = FindChild(parent, text, &path); item) {
            data->m_stamp = m_scanTime;
            data->m_line = -1;
            return item;
        }
    }
    const int image = type == -1 ? (m_packagesMode ? kPackage : kFolder) : type;
    auto* data = new ClassTreeData(text, m_scanTime, m_package, Rank(image));
    data->m_image = image;
    data->m_path = path;
    data->m_notLoaded = notLoaded ? TRUE : FALSE;
    data->AddRef();
    HTREEITEM item = InsertClassItem(parent, data);
    if (item && key && *key) MapPath(data, key, item);
    data->Release();
    return item;
}

// Pumping the worker's messages is kept out of PlaceGroupItem, because FlushOutlines calls that
// one from within a slice on the view's thread.
HTREEITEM ClassThreadData::AddGroupItem(LPCTSTR label, HTREEITEM parent)
{
    if (!PumpMessages() || !parent) return nullptr;
    return PlaceGroupItem(label ? label : u"", parent);
}

HTREEITEM ClassThreadData::PlaceGroupItem(const CString& text, HTREEITEM parent)
{
    if (auto [item, data] = FindChild(parent, text, nullptr); item) {
        data->m_stamp = m_scanTime;
        data->m_line = -1;
        data->m_image = kFolder;
        Remember(data);
        return item;
    }
    // "Fields" and "Constructors" have fixed ranks of their own, 0 and 1, whatever the sort mode;
    // other groups take the folder rank, which is 8 in the default mode.
    const int rank = text == u"Fields" ? 0 : text == u"Constructors" ? 1 : Rank(kFolder);
    auto* data = new ClassTreeData(text, m_scanTime, m_package, rank);
    data->AddRef();
    HTREEITEM item = InsertClassItem(parent, data);
    if (item) Remember(data);
    data->Release();
    return item;
}

// A child found again by a scan: stamped, its line and image brought up
// to date, kept in the file's member list.
void ClassThreadData::Refresh(HTREEITEM item, ClassTreeData* data, int line, int type)
{
    data->m_stamp = m_scanTime;
    data->m_line = line;
    // The tree is told only about a real change, which saves a message to the view for the many
    // members that stay as they were.
    if (data->m_image != type) {
        data->m_image = type;
        TVITEM tv{};
        tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tv.hItem = item;
        tv.iImage = tv.iSelectedImage = type;
        ::SendMessage(m_hwndView, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    }
    Remember(data);
}

HTREEITEM ClassThreadData::AddMemberItem(LPCTSTR label, int type, HTREEITEM parent, int line)
{
    if (!PumpMessages() || !parent) return nullptr;
    return PlaceMemberItem(label ? label : u"", type, parent, line);
}

// Members are found by label alone, so two with the same text below one parent share an item and
// the later line number wins. The path comes from m_currentFile, which the caller must have set to
// the file being parsed.
HTREEITEM ClassThreadData::PlaceMemberItem(const CString& text, int type, HTREEITEM parent, int line)
{
    if (auto [item, data] = FindChild(parent, text, nullptr); item) {
        Refresh(item, data, line, type);
        return item;
    }
    auto* data = new ClassTreeData(text, m_scanTime, m_package, Rank(type));
    data->m_image = type;
    data->m_path = m_currentFile;
    data->m_fileFlag = 1;
    data->m_isFile = TRUE;
    data->m_line = line;
    data->AddRef();
    HTREEITEM item = InsertClassItem(parent, data);
    if (item) Remember(data);
    data->Release();
    return item;
}

HTREEITEM ClassThreadData::AddOutlineItem(HTREEITEM parent, int line, int type, LPCTSTR text, LPCTSTR suffix)
{
    if (!PumpMessages() || !parent) return nullptr;
    // The joined text is what identifies the item: "run" with the suffix "()" is found again only
    // as "run()". If the suffix changes, a new item is made and the old one is left without a new
    // stamp.
    const CString label = CString(text ? text : u"") + (suffix ? suffix : u"");
    if (auto [item, data] = FindChild(parent, label, nullptr); item) {
        Refresh(item, data, line, type);
        return item;
    }
    auto* data = new ClassTreeData(label, m_scanTime, m_package, Rank(type));
    data->m_image = type;
    data->m_line = line;
    data->m_leaf = 1;
    data->AddRef();
    HTREEITEM item = InsertClassItem(parent, data);
    if (item) Remember(data);
    data->Release();
    return item;
}

long ClassThreadData::AddOutlineItem(long parent, long line, long image, const CString& label, const CString& suffix)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(
        AddOutlineItem(reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(parent)), static_cast<int>(line),
                       static_cast<int>(image), label, suffix)));
}

void ClassThreadData::ForgetChildren()
{
    m_children.clear();
    ForgetSiblings();
}

// Forgetting the list also forgets that the file was parsed, so the next HandleFile for this path
// reads it again.
void ClassThreadData::DropMembers(const CString& path)
{
    auto it = m_members.find(path);
    if (it == m_members.end()) return;
    for (ClassTreeData* data : it->second.items) data->Release();
    m_members.erase(it);
}

bool ClassThreadData::RemoveStale(HTREEITEM item)
{
    // Queued outlines come first: their items get the new stamp only when they are placed, and a
    // sweep before that would take existing members for stale. The cached handles are dropped
    // again afterwards because the sweep may have removed what they name.
    FlushOutlines();
    ForgetChildren();
    const bool running = ProjectThreadData::RemoveStale(item);
    ForgetChildren();
    return running;
}

void ClassThreadData::ReleaseSubtree(HTREEITEM item)
{
    // A line of -1 is taken as the mark of the file's own item rather than of a member in it. Its
    // member list has to go with it; otherwise the file would count as parsed and come back
    // without members.
    if (ClassTreeData* data = DataOf(item); data && data->m_fileFlag && data->m_image != kFolder)
        if (data->m_line == -1) DropMembers(data->m_path);
    ProjectThreadData::ReleaseSubtree(item);
    ForgetChildren();
}

void ClassThreadData::OnItemRemoved(HTREEITEM, ProjectTreeData* removed)
{
    // A file's item (or, without file items, a class of the file) going
    // takes the file's member list with it.
    auto* data = dynamic_cast<ClassTreeData*>(removed);
    if (!data || !data->m_fileFlag) return;
    // A member with a line number drops the list only if the file itself is gone. When a class was
    // merely deleted from the source, the list has just been rebuilt and must stay.
    if (data->m_line == -1 || ::GetFileAttributes(data->m_path) == INVALID_FILE_ATTRIBUTES) DropMembers(data->m_path);
}

void ClassThreadData::OnStop()
{
    // The lock is the one under which RunParseScript clears m_activeScript before it releases the
    // script, so a script is not interrupted after that reference has gone.
    std::lock_guard<std::mutex> g(m_scriptLock);
    if (m_activeScript) m_activeScript->Interrupt();
}

// --- Files ------------------------------------------------------------------------------------

bool ClassThreadData::TypeQualifies(const CString& extension, bool hasTemplate, bool hasOpenScript)
{
    // Files without an extension qualify, as do types with a template or an opening script. Beyond
    // those, both accepted endings are nine characters long, so ".java-template" passes by its
    // last nine.
    if (extension.IsEmpty() || extension == u".") return true;
    const CString lower = LowerText(extension);
    return hasTemplate || hasOpenScript || lower == u".pxv" || lower.Right(9) == u"-template" ||
           lower.Right(9) == u"-document";
}

ClassThreadData::TypeInfo ClassThreadData::TypeOf(const CString& path)
{
    const CString extension = LowerText(ExtensionOf(path));
    // Looked up by lower-case extension, so ".Java" and ".java" share one answer.
    if (auto it = m_types.find(extension); it != m_types.end() && it->second.qualified) return it->second;
    TypeInfo info;
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    info.docTemplate = manager && !extension.IsEmpty() ? manager->FindTemplateForExtension(extension) : nullptr;
    auto* editorType = dynamic_cast<CEditorMultiDocTemplate*>(info.docTemplate);
    const CString bare = extension.IsEmpty() ? CString() : extension.Mid(1);
    // The template's own folder goes before the general one, which is built from the extension
    // without its dot, as in "java File". A file with neither an extension nor a template folder
    // has no script folder.
    if (editorType && !editorType->m_strHandlerFolder.IsEmpty())
        info.scriptFolder = editorType->m_strHandlerFolder;
    else if (!bare.IsEmpty())
        info.scriptFolder = g_installPath + u"/Tools/EventHandlers/" + bare + u" File";
    // A registered template decides whether a type is Java. The extension ".java" counts by itself
    // only when no template claims it.
    if ((editorType && editorType->IsJavaType()) || (!info.docTemplate && extension == u".java")) {
        info.kind = FileKind::Java;
    } else if (extension == u".htm" || extension == u".html" || extension == u".wrl") {
        info.kind = FileKind::Markup;
    } else {
        const CString openScript = g_installPath + u"/Tools/EventHandlers/" + bare + u" File/onOpenContent.script";
        const bool hasOpenScript = !bare.IsEmpty() && ::GetFileAttributes(openScript) != INVALID_FILE_ATTRIBUTES;
        info.kind = TypeQualifies(extension, info.docTemplate != nullptr, hasOpenScript) ? FileKind::Other : FileKind::Skip;
    }
    // Only a positive answer is kept: a type may be defined meanwhile.
    info.qualified = info.kind != FileKind::Skip;
    if (info.qualified) m_types[extension] = info;
    return info;
}

bool ClassThreadData::WouldShow(const CString& path)
{
    if (m_package && !m_package->IsBuildFile(path)) return false;
    return TypeOf(path).kind != FileKind::Skip;
}

// Looks at the folder's own files only, not at subfolders or shortcuts, because in the flattened
// form a folder becomes a package for the files directly in it.
bool ClassThreadData::FolderHasFile(LPCTSTR folder)
{
    for (const FolderEntry& e : ListFolder(folder)) {
        if (!Running()) return false;
        if (!e.folder && !e.shortcut && WouldShow(e.path)) return true;
    }
    return false;
}

// Decides whether a folder deserves an item by searching below it until the first file that would
// show. The preference for empty folders skips the search.
bool ClassThreadData::FolderHasContent(LPCTSTR folder)
{
    if (Pref(u"Include empty folders in project views", false)) return true;
    std::vector<CString> pending{CString(folder)};
    // At most 99,999 folders are looked into, which also ends a walk through shortcuts that lead
    // to each other. Reaching the limit or a stop counts as no content.
    int visited = 0;
    while (!pending.empty() && Running() && ++visited < 100000) {
        const CString at = pending.back();
        pending.pop_back();
        for (const FolderEntry& e : ListFolder(at)) {
            if (!Running()) return false;
            if (e.folder) {
                if (e.hidden && g_bIgnoreHiddenFolders) continue;
                // With a package, only folders it includes are followed; without one, every folder
                // is.
                if (!m_package || (m_package->HasIncludeFolders() && !m_package->IsFolderExcluded(e.path)))
                    pending.push_back(e.path);
            } else if (e.shortcut) {
                CString target = e.path;
                if (!m_followShortcuts || !ResolveShortcut(target)) continue;
                // A link back into the folders above is not walked again.
                if (IsFolder(target) && !IsSameOrBelow(at, target)) pending.push_back(target);
                else if (!IsFolder(target) && WouldShow(target)) return true;
            } else if (WouldShow(e.path)) {
                return true;
            }
        }
    }
    return false;
}

void ClassThreadData::HandleFile(HTREEITEM parent, const CString& path, const CString& name, const CString& label,
                                 const TypeInfo* forced)
{
    if (!Running()) return;
    // An item a script mapped under the bare name, still marked, skips the file once.
    if (auto* marked = dynamic_cast<ClassTreeData*>(LookupItemData(name)); marked && marked->m_skipOnce) {
        marked->m_skipOnce = 0;
        return;
    }
    const TypeInfo type = forced ? *forced : TypeOf(path);
    if (type.kind == FileKind::Skip) return;
    // Set before anything is parsed, since Remember and PlaceMemberItem take the file from here.
    m_currentFile = path;
    // A Java file gets an item of its own only in these cases. Otherwise its classes hang directly
    // below the package or folder, and `item` stays the parent.
    const bool fileItem = type.kind != FileKind::Java || m_showFileItems || !m_package || m_package->HasSourceControl() ||
                          m_openWindows;
    HTREEITEM item = parent;
    if (fileItem) {
        item = LookupItem(path);
        auto* data = dynamic_cast<ClassTreeData*>(LookupItemData(path));
        if (!item || !data) {
            data = new ClassTreeData(label.IsEmpty() ? name : label, m_scanTime, m_package, Rank(kFile));
            data->m_image = FileImage(path);
            data->m_path = path;
            data->m_fileFlag = 1;
            data->m_isFile = TRUE;
            data->m_skipOnce = 0;
            data->AddRef();
            item = InsertClassItem(parent, data);
            // The item is mapped under its path so that the next scan finds it here instead of
            // inserting a second one. If the insertion failed, nothing is parsed, because the
            // members would have no parent.
            if (item) MapPath(data, path, item);
            data->Release();
            if (!item) return;
        }
        Touch(data);
    }
    const FILETIME lastWrite = LastWriteOf(path);
    MemberList& list = m_members[path];
    // For example, a file with ten remembered members and the same write time costs ten stamps and
    // no parse. Without those stamps the sweep would remove members that are still in the file.
    if (list.parsed && ::CompareFileTime(&lastWrite, &list.lastWrite) == 0) {
        // Unchanged since its parse: its items survive the sweep unread.
        for (ClassTreeData* data : list.items) Touch(data);
        return;
    }
    for (ClassTreeData* data : list.items) data->Release();
    list.items.clear();
    // Marked before the parse, so a file that yields no members is not read again until it
    // changes. FlushOutlines takes the mark back when an outline does not reach the tree.
    list.parsed = true;
    list.lastWrite = lastWrite;
    ParseFile(item, path, type);
}

// A parse script goes before the built-in Java parser. A file with neither has an item but no
// members.
void ClassThreadData::ParseFile(HTREEITEM fileItem, const CString& path, const TypeInfo& type)
{
    if (ParseScriptOf(path, type))
        RunParseScript(fileItem, path);
    else if (type.kind == FileKind::Java)
        ParseJava(fileItem, path);
}

// Enters the script for the extension on the first call, with null when there is no script file,
// so the disk is asked once per extension and thread. Files without an extension share the key "No
// Type".
XHostScriptData* ClassThreadData::ParseScriptOf(const CString& path, const TypeInfo& type)
{
    const CString extension = ExtensionOf(path);
    const CString folder = type.scriptFolder;
    return ParseScriptFor(extension.IsEmpty() ? CString(u"No Type") : extension, [&]() -> XHostScriptData* {
        if (folder.IsEmpty()) return nullptr;
        const CString file = folder + u"/onParseContent.script";
        if (::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return nullptr;
        return new XHostScriptData(std::u16string(file.View()));
    });
}

void ClassThreadData::ParseJava(HTREEITEM parent, const CString& path)
{
    FILE* file = std::fopen(vesk::Utf16ToUtf8(path.View()).c_str(), "rb");
    if (!file) return;
    std::string bytes;
    char buffer[65536];
    // Read in pieces of 64 KB with a check after each, so a stop need not wait for the end of a
    // large file.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, n);
        if (!Running()) break;
    }
    std::fclose(file);
    // Text that does not decode keeps the file's item without members.
    if (!Running() || !vesk::IsValidUtf8(bytes)) return;
    // Read here, placed in the tree with other files' outlines in one go.
    PendingOutline outline;
    outline.path = path;
    outline.parent = parent;
    int calls = 0;
    // The recorder writes into the local `outline` through a reference, so the parser touches
    // neither the tree nor the view while it runs.
    OutlineRecorder recorder(
        [&outline](LPCTSTR label, int type, int line, int above, bool group) {
            outline.entries.push_back({CString(label ? label : u""), type, line, above, group});
        },
        // The worker's messages now and then; a stop ends the parse at once.
        [this, &calls] { return ++calls % 256 ? Running() : PumpMessages(); });
    JavaTreeClassData parser(vesk::Utf8ToUtf16(bytes), recorder, reinterpret_cast<IJavaClassView::Item>(OutlineRecorder::kTop));
    ParseJavaSource(parser);
    if (!Running() || outline.entries.empty()) return;
    // The clock starts with the first outline of a batch, so the age tested below is that of the
    // oldest one waiting. The entries are counted before the outline is moved away.
    if (m_outlines.empty()) m_outlinesSince = std::chrono::steady_clock::now();
    m_outlineEntries += outline.entries.size();
    m_outlines.push_back(std::move(outline));
    FlushOutlinesIfDue();
}

// Groups small files into one trip to the view. With 1,500 entries waiting for 30 ms nothing
// happens; a file with 600 more brings them to 2,100 and sends them. This is tested only after a
// parse, so ScanFolder flushes whatever is left at its end.
void ClassThreadData::FlushOutlinesIfDue()
{
    // Enough for a slice or two of the view's thread, or old enough to show.
    if (m_outlineEntries >= 2000 || std::chrono::steady_clock::now() - m_outlinesSince >= std::chrono::milliseconds(100))
        FlushOutlines();
}

bool ClassThreadData::FlushOutlines()
{
    if (m_outlines.empty()) return true;
    // The position and the items placed so far live outside the lambda, because it is called again
    // after returning false and has to go on where it stopped.
    std::size_t file = 0, entry = 0;
    std::vector<HTREEITEM> placed;
    const CString saved = m_currentFile;
    const bool done = RunInView([&] {
        const auto began = std::chrono::steady_clock::now();
        for (; file < m_outlines.size(); ++file, entry = 0, placed.clear()) {
            const PendingOutline& outline = m_outlines[file];
            m_currentFile = outline.path;
            for (; entry < outline.entries.size(); ++entry) {
                if (!Running()) return true;
                const OutlineEntry& e = outline.entries[entry];
                // A parent is recorded before its children, so its number already lies in
                // `placed`. With the entries class (parent -1) and method (parent 0), the method
                // goes below placed[0].
                HTREEITEM parent = e.parent < 0 ? outline.parent : placed[static_cast<std::size_t>(e.parent)];
                HTREEITEM item = nullptr;
                if (parent) item = e.group ? PlaceGroupItem(e.label, parent) : PlaceMemberItem(e.label, e.type, parent, e.line);
                // Pushed even when null, which keeps `placed` in step with the entry numbers;
                // children of an item that could not be made are then skipped.
                placed.push_back(item);
                // The clock is looked at once per 32 entries, after entries 31, 63 and so on. The
                // index is advanced by hand because the return skips the loop's own increment, and
                // the same entry would be placed twice.
                if (entry % 32 == 31 && SliceOver(began)) {
                    ++entry;
                    return false;
                }
            }
        }
        return true;
    });
    // Placing the outlines changed the current file for each of them, so the caller's value is put
    // back.
    m_currentFile = saved;
    // Files whose outline did not reach the tree are read again next time.
    for (std::size_t i = done ? m_outlines.size() : file; i < m_outlines.size(); ++i)
        if (auto it = m_members.find(m_outlines[i].path); it != m_members.end()) it->second.parsed = false;
    m_outlines.clear();
    m_outlineEntries = 0;
    return done;
}

void ClassThreadData::RunParseScript(HTREEITEM parent, const CString& path)
{
    const CString extension = ExtensionOf(path);
    // ParseScriptOf has entered this key on the same thread just before, so the look-up finds its
    // entry; the maker here has nothing to build.
    XHostScriptData* entry = ParseScriptFor(extension.IsEmpty() ? CString(u"No Type") : extension, [] { return nullptr; });
    if (!entry || !Running()) return;
    entry->Refresh();
    // The script is loaded before the call, so that a stop can interrupt it.
    if (IDispatch* loaded = entry->GetDispatch()) loaded->Release();
    CXScript* running = entry->CachedScript.get();
    if (!running) return;
    // Holds the script for the length of the call, so the pointer published for OnStop stays valid
    // even if the entry lets go of it.
    running->ExternalAddRef();
    {
        std::lock_guard<std::mutex> g(m_scriptLock);
        m_activeScript = running;
    }
    auto* container = new CXContainerView(this, static_cast<long>(reinterpret_cast<intptr_t>(parent)), path);
    VARIANT argument;
    ::VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    // FALSE means that no reference is added for the argument, so the VARIANT is not cleared; the
    // release of the container below is the one that counts.
    argument.pdispVal = container->GetIDispatch(FALSE);
    if (Running()) entry->CallOnNotify(&argument);
    {
        std::lock_guard<std::mutex> g(m_scriptLock);
        m_activeScript = nullptr;
    }
    // Released only after m_activeScript was cleared under the lock, so OnStop can no longer reach
    // it.
    running->ExternalRelease();
    container->ExternalRelease();
}

// --- Scans ------------------------------------------------------------------------------------

void ClassThreadData::ScanFolder(HTREEITEM parent)
{
    // The plain form goes through FolderScan. In the flattened form the root, or an item that is
    // not a package, is scanned for packages below it.
    if (!m_flatten || !m_packagesMode) {
        FolderScan(parent);
    } else if (ClassTreeData* data = DataOf(parent); parent != m_rootItem && data && data->m_image == kPackage) {
        // A package of the flattened form holds its own files only.
        ScanFiles(parent, m_currentPath);
    } else {
        PackageScan(parent);
    }
    // Outlines below the batch limits are still waiting, and the callers sweep or repaint next.
    FlushOutlines();
}

void ClassThreadData::HandleShortcut(HTREEITEM parent, const FolderEntry& e, bool makeFolderItems,
                                     std::vector<std::pair<CString, HTREEITEM>>* remembered)
{
    CString target = e.path;
    if (!ResolveShortcut(target) || ::GetFileAttributes(target) == INVALID_FILE_ATTRIBUTES) return;
    CString targetName;
    GetFileNamePart(target, targetName);
    // The target's own name decides, so a link to a hidden folder is skipped even when the link
    // itself is visible.
    if (g_bIgnoreHiddenFolders && targetName.Left(1) == u".") return;
    if (!IsFolder(target)) {
        HandleFile(parent, target, targetName);
        return;
    }
    // A link back into the folders above is not walked again.
    if (!makeFolderItems || IsSameOrBelow(m_currentPath, target)) return;
    AddShortcutFolder(e.path, target);
    const CString label = ShortcutLabel(e.name);
    HTREEITEM item = LookupItem(e.path);
    ClassTreeData* data = dynamic_cast<ClassTreeData*>(LookupItemData(e.path));
    if (item && data) {
        data->m_stamp = m_scanTime;
        if (data->m_label != label) {
            data->m_label = label;
            SetItemText(item, label);
        }
    } else {
        // The item is mapped under the link's path but carries the target as its path. The next
        // scan therefore finds it by the link, while its children are read from the target.
        item = AddClassItem(kShortcutFolder, parent, label, e.path, target, !m_loadAll);
        data = DataOf(item);
    }
    // The target is handed back with the link's item, so FolderScan reads the one and fills the
    // other. A folder still waiting to be expanded is not gone into.
    if (item && data && !data->m_notLoaded && remembered) remembered->push_back({target, item});
}

void ClassThreadData::FolderScan(HTREEITEM parent)
{
    // Loaded folders are gone into only after this one is finished, since the recursion changes
    // m_currentPath, which the shortcut check relies on while the listing is worked through.
    std::vector<std::pair<CString, HTREEITEM>> remembered;
    // Folders seen for the first time get their items together, in one
    // round trip to the view's thread rather than a few per folder.
    std::vector<FolderEntry> newFolders;
    for (FolderEntry& e : ListFolder(m_currentPath)) {
        if (!Running()) break;
        if (e.folder) {
            if (e.hidden && g_bIgnoreHiddenFolders) continue;
            HTREEITEM item = LookupItem(e.path);
            auto* data = dynamic_cast<ClassTreeData*>(LookupItemData(e.path));
            if (item && data) {
                data->m_stamp = m_scanTime;
                // A folder not loaded yet is only stamped; its contents are read when it is
                // expanded.
                if (!data->m_notLoaded) remembered.push_back({e.path, item});
            } else if ((!m_package || (m_package->HasIncludeFolders() && !m_package->IsFolderExcluded(e.path))) &&
                       FolderHasContent(e.path)) {
                newFolders.push_back(std::move(e));
            }
            continue;
        }
        if (e.shortcut && m_followShortcuts) {
            HandleShortcut(parent, e, true, &remembered);
            continue;
        }
        if (!m_package || m_package->IsBuildFile(e.path)) HandleFile(parent, e.path, e.name);
    }
    // Counts the folders already placed and lives outside the lambda, so a slice that ran out of
    // time goes on with the next folder. Each slice places at least one before it looks at the
    // clock, so the work moves forward.
    std::size_t placed = 0;
    if (!newFolders.empty())
        RunInView([&] {
            const auto began = std::chrono::steady_clock::now();
            while (placed < newFolders.size() && Running()) {
                const FolderEntry& e = newFolders[placed++];
                HTREEITEM item = AddClassItem(-1, parent, e.name, e.path, e.path, !m_loadAll);
                if (ClassTreeData* data = DataOf(item); item && data && !data->m_notLoaded)
                    remembered.push_back({e.path, item});
                if (SliceOver(began)) return placed >= newFolders.size();
            }
            return true;
        });
    const CString saved = m_currentPath;
    for (auto& [path, item] : remembered) {
        if (!Running()) break;
        m_currentPath = path;
        FolderScan(item);
    }
    // Put back for the caller, which goes on to its next folder or, for the root, names this path
    // in the watch warning.
    m_currentPath = saved;
}

// Takes the files of one folder without going deeper. Shortcuts to files count, while those to
// folders are passed over, since no folder items are made here.
void ClassThreadData::ScanFiles(HTREEITEM parent, const CString& folder)
{
    for (const FolderEntry& e : ListFolder(folder)) {
        if (!Running()) break;
        if (e.folder) continue;
        if (e.shortcut && m_followShortcuts)
            HandleShortcut(parent, e, false, nullptr);
        else if (!m_package || m_package->IsBuildFile(e.path))
            HandleFile(parent, e.path, e.name);
    }
}

void ClassThreadData::PackageScan(HTREEITEM parent)
{
    // The folders below, depth first from the current one, that hold a file to show.
    std::vector<CString> collected;
    std::vector<CString> pending{m_currentPath};
    while (!pending.empty() && Running()) {
        const CString folder = pending.back();
        pending.pop_back();
        if (FolderHasFile(folder)) collected.push_back(folder);
        std::vector<CString> below;
        for (const FolderEntry& e : ListFolder(folder)) {
            if (!e.folder || (e.hidden && g_bIgnoreHiddenFolders)) continue;
            if (!m_package || (m_package->HasIncludeFolders() && !m_package->IsFolderExcluded(e.path))) below.push_back(e.path);
        }
        // Pushed in reverse because the stack gives back the last one first: for the subfolders a
        // and b, b is pushed before a, so a and all below it come before b.
        for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(*it);
    }
    // Packages are named from the package's own folder down; a folder root
    // without a package is named from the root itself.
    CString base = m_package ? m_package->GetSubdirectoryPath() : m_rootPath;
    // The root serves as base when the package names no folder or the scan lies outside it;
    // cutting off the length of an unrelated base would garble the names.
    if (base.IsEmpty() || !IsSameOrBelow(m_currentPath, base)) base = m_rootPath;
    for (const CString& folder : collected) {
        if (!Running()) break;
        HTREEITEM item = LookupItem(folder);
        ClassTreeData* data = DataOf(item);
        if (item && data) {
            data->m_stamp = m_scanTime;
        } else {
            // With the base "/p/src", the folder "/p/src/com/demo" is cut after seven characters
            // to "com/demo" and shown as "com.demo". The base folder itself gets an empty name.
            const CString name =
                SeparatorsToDots(folder.GetLength() > base.GetLength() ? folder.Mid(base.GetLength() + 1) : CString());
            // The unnamed package is inserted as loaded even in incremental mode, so its files are
            // read in this same scan.
            item = AddClassItem(-1, parent, name, folder, folder, !m_loadAll && !name.IsEmpty());
            data = DataOf(item);
        }
        if (!item || !data || data->m_notLoaded) continue;
        ScanFiles(item, folder);
    }
}

// --- Path requests ----------------------------------------------------------------------------

HTREEITEM ClassThreadData::WalkRequestPath(WalkTree& tree, HTREEITEM start, const CString& dotted, const CString& fullPath)
{
    // Labels may hold dots themselves, so the path is matched label by label from the front
    // instead of being split. For "com.demo.Main" the label "com.demo" matches and leaves "Main",
    // while "co" fails because no dot follows it. Where siblings are in name order, starting at
    // the last one tries "com.demo" before "com".
    CString rest = dotted;
    HTREEITEM item = start;
    while (item) {
        const CString label = tree.Label(item);
        const bool prefix = !label.IsEmpty() && rest.GetLength() >= label.GetLength() &&
                            rest.Left(label.GetLength()).CompareNoCase(label) == 0;
        const bool ends = prefix && rest.GetLength() == label.GetLength();
        if (!prefix || (!ends && rest[label.GetLength()] != u'.')) {
            // An item without a label of its own (a package at the root folder) is looked into.
            if (label.IsEmpty()) {
                tree.LoadIfNeeded(item);
                if (HTREEITEM inner = tree.LastChild(item)) {
                    if (HTREEITEM found = WalkRequestPath(tree, inner, rest, fullPath)) return found;
                }
            }
            item = tree.Previous(item);
            continue;
        }
        if (ends) return item;
        rest = rest.Mid(label.GetLength() + 1);
        // Children are read before the walk looks for them, since a collapsed folder may have none
        // in the tree yet.
        tree.LoadIfNeeded(item);
        // The file path can settle the match before the dotted text is used up.
        if (tree.Path(item).CompareNoCase(fullPath) == 0) return item;
        HTREEITEM child = tree.LastChild(item);
        if (!child) return nullptr;
        item = child;
    }
    return nullptr;
}

namespace {

// The worker's tree as the walk sees it.
class WorkerWalkTree : public ClassThreadData::WalkTree {
public:
    // Once the worker is stopped, Next and Data answer null, which leaves the walk without items
    // and ends it.
    WorkerWalkTree(ClassThreadData& worker, HWND tree) : m_worker(worker), m_tree(tree) {}
    HTREEITEM LastChild(HTREEITEM item) override
    {
        // The tree has no request for the last child, so the siblings are followed to their end.
        HTREEITEM last = nullptr;
        for (auto c = Next(TVGN_CHILD, item); c; c = Next(TVGN_NEXT, c)) last = c;
        return last;
    }
    HTREEITEM Previous(HTREEITEM item) override { return Next(TVGN_PREVIOUS, item); }
    CString Label(HTREEITEM item) override
    {
        auto* data = Data(item);
        return data ? data->m_label : CString();
    }
    CString Path(HTREEITEM item) override
    {
        auto* data = Data(item);
        return data ? data->m_path : CString();
    }
    void LoadIfNeeded(HTREEITEM item) override
    {
        if (auto* data = Data(item); data && data->m_notLoaded) m_worker.LoadChildren(item);
    }

private:
    HTREEITEM Next(UINT code, HTREEITEM item)
    {
        if (!m_worker.Running()) return nullptr;
        return reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    ProjectTreeData* Data(HTREEITEM item)
    {
        TVITEM tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        if (!m_worker.Running() || !::SendMessage(m_tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
        return reinterpret_cast<ProjectTreeData*>(tv.lParam);
    }
    ClassThreadData& m_worker;
    HWND m_tree;
};

} // namespace

// True means that a request was taken, even when nothing was found for it; the worker's loop then
// leaves out the full scan of that round.
bool ClassThreadData::ServeClassPathRequest()
{
    CString full, relative;
    if (!TakePathRequest(full, relative)) return false;
    WorkerWalkTree tree(*this, m_hwndView);
    HTREEITEM found = Running() ? WalkRequestPath(tree, m_rootItem, relative, full) : nullptr;
    if (!found || !Running()) return true;
    ::SendMessage(m_hwndView, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
    ::SendMessage(m_hwndView, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
    ::SendMessage(m_hwndView, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(found));
    return true;
}

// --- Open Windows -------------------------------------------------------------------------------

std::vector<CString> ClassThreadData::OpenWindowLabels(const std::vector<std::pair<CString, CString>>& files)
{
    // Of two open files "/a/Main.java" and "/b/Main.java", the first is labelled "Main.java" and
    // the second "Main.java (b)". Names are compared before the caption is added, so differing
    // captions don't prevent the folder. The labels keep the order and number of `files`.
    std::vector<CString> labels;
    std::vector<CString> used;
    for (const auto& [path, caption] : files) {
        CString title;
        GetFileTitlePart(path, title);
        const CString extension = ExtensionOf(path);
        CString part = title;
        if (!extension.IsEmpty() && extension != u".url" && extension != u".lnk") part += extension;
        CString label = part + caption;
        bool seen = false;
        for (const CString& u : used) seen = seen || u == part;
        if (seen) label += u" (" + FolderNameOf(path) + u")";
        used.push_back(part);
        labels.push_back(label);
    }
    return labels;
}

void ClassThreadData::ScanOpenWindows()
{
    CPtrList list;
    // The entries put into the list become this function's own, and all of them are deleted at the
    // end, including those skipped below.
    SendToMainFrame(UM_LIST_OPEN_DOCUMENTS, 0, reinterpret_cast<LPARAM>(&list));
    std::vector<OpenDocumentEntry*> entries;
    for (POSITION pos = list.GetHeadPosition(); pos;) entries.push_back(static_cast<OpenDocumentEntry*>(list.GetNext(pos)));
    std::vector<std::pair<CString, CString>> files;
    std::vector<OpenDocumentEntry*> existing;
    for (OpenDocumentEntry* entry : entries)
        if (!entry->path.IsEmpty() && ::GetFileAttributes(entry->path) != INVALID_FILE_ATTRIBUTES && !IsFolder(entry->path)) {
            // Both lists grow together, so labels[i] belongs to existing[i].
            files.push_back({entry->path, entry->alias});
            existing.push_back(entry);
        }
    const std::vector<CString> labels = OpenWindowLabels(files);
    for (std::size_t i = 0; i < existing.size() && Running(); ++i) {
        const CString& path = existing[i]->path;
        CString filterExtension;
        if (existing[i]->pTemplate) existing[i]->pTemplate->GetDocString(filterExtension, CDocTemplate::filterExt);
        // An open document is shown whatever its type: its template may make it Java or name
        // another script folder, and a type that would be skipped is treated as an ordinary file.
        // Only this local copy changes, not the kept answer.
        TypeInfo type = TypeOf(path);
        if (filterExtension == u".java") type.kind = FileKind::Java;
        else if (type.kind == FileKind::Skip) type.kind = FileKind::Other;
        if (auto* editorType = dynamic_cast<CEditorMultiDocTemplate*>(existing[i]->pTemplate);
            editorType && !editorType->m_strHandlerFolder.IsEmpty())
            type.scriptFolder = editorType->m_strHandlerFolder;
        CString name;
        GetFileNamePart(path, name);
        // A label that changed (a file of the same name opened or closed) is set again.
        if (auto* data = dynamic_cast<ClassTreeData*>(LookupItemData(path)); data && data->m_label != labels[i]) {
            data->m_label = labels[i];
            SetItemText(LookupItem(path), labels[i]);
        }
        HandleFile(m_rootItem, path, name, labels[i], &type);
    }
    FlushOutlines();
    for (OpenDocumentEntry* entry : entries) delete entry;
}

// --- Threads ------------------------------------------------------------------------------------

void ClassThreadData::RunClassFolderWorker(ProjectThreadData* base)
{
    // Life of a folder worker: wait for startup and for the view, watch and scan the root, then
    // serve one round per wake-up until stopped.
    auto* w = static_cast<ClassThreadData*>(base);
    const bool ole = SUCCEEDED(::CoInitialize(nullptr));
    // Waits for whichever comes first, so a worker stopped during startup ends without scanning.
    if (g_startupDoneEvent) {
        HANDLE startup[2] = {w->m_stopEvent, g_startupDoneEvent};
        ::WaitForMultipleObjects(2, startup, FALSE, INFINITE);
    }
    HANDLE change = INVALID_HANDLE_VALUE;
    if (w->Running() && !w->WaitUntilVisible()) {
        // The watch is set before the first scan, so a change made while the scan runs is still
        // reported. The error is taken at once, as later calls may overwrite it.
        change = ::FindFirstChangeNotification(w->m_rootPath, w->m_watchSubtree, w->m_watchFilter);
        const DWORD watchError = change == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        w->m_scanTime = w->m_previousScanTime = Now();
        w->ReadPreferences();
        w->ForgetChildren();
        w->m_currentPath = w->m_rootPath;
        w->ScanFolder(w->m_rootItem);
        w->ForgetChildren();
        w->RepaintIfChanged();
        w->m_firstScanDone = TRUE;
        // Items may have been expanded during the first scan; setting the event makes the loop
        // below serve them at once.
        if (w->HasExpandRequests()) ::SetEvent(w->m_expandEvent);
        if (change == INVALID_HANDLE_VALUE && w->m_interval == 0 && w->Running())
            WriteWatchWarning(w->m_watchWarning, w->m_currentPath, watchError);
        while (w->WaitForWork(change) && w->PumpMessages()) {
            w->m_scanTime = Now();
            w->ReadPreferences();
            w->ForgetChildren();
            bool served = false;
            while (HTREEITEM item = w->TakeExpandRequest()) {
                if (!w->Running()) break;
                served = true;
                w->LoadChildren(item);
            }
            // A full scan runs only when the wake-up brought neither a path request nor an
            // expansion. The path request is tried first in the condition, so it is served even
            // after expansions.
            if (!w->ServeClassPathRequest() && !served && w->Running()) {
                // FolderScan stamps what lies below the root but not the root itself. The sweep
                // has to follow the scan, because until then items that still exist carry the old
                // stamp.
                if (auto* root = w->DataOf(w->m_rootItem)) root->m_stamp = w->m_scanTime;
                w->m_currentPath = w->m_rootPath;
                w->ScanFolder(w->m_rootItem);
                w->RemoveStale(w->m_rootItem);
                w->m_previousScanTime = w->m_scanTime;
                if (change != INVALID_HANDLE_VALUE) ::FindNextChangeNotification(change);
            }
            w->ForgetChildren();
            w->RepaintIfChanged();
        }
    }
    if (change != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(change);
    // The scripts were made on this thread and must go on it while COM is still up, hence before
    // CoUninitialize. After EndWorker nothing of the worker is used, only the local `ole`.
    ReleaseThreadParseScripts();
    w->EndWorker();
    if (ole) ::CoUninitialize();
}

void ClassThreadData::RunOpenWindowsWorker(ProjectThreadData* base)
{
    // The same life for the tree of open documents, woken by changes to the set of documents
    // instead of a watch on a folder.
    auto* w = static_cast<ClassThreadData*>(base);
    const bool ole = SUCCEEDED(::CoInitialize(nullptr));
    if (g_startupDoneEvent) {
        HANDLE startup[2] = {w->m_stopEvent, g_startupDoneEvent};
        ::WaitForMultipleObjects(2, startup, FALSE, INFINITE);
    }
    if (w->Running() && !w->WaitUntilVisible()) {
        w->m_scanTime = w->m_previousScanTime = Now();
        w->ReadPreferences();
        w->ScanOpenWindows();
        w->ForgetChildren();
        w->RepaintIfChanged();
        w->m_firstScanDone = TRUE;
        for (;;) {
            // When several handles are signalled, the wait reports the lowest, so the stop event
            // comes first and wins over waiting work.
            HANDLE handles[3] = {w->m_stopEvent, w->m_workEvent, g_documentsChangedEvent};
            const DWORD count = g_documentsChangedEvent ? 3 : 2;
            const DWORD result = ::MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
            // The index just past the handles means window messages: 3 with the documents event, 2
            // without. Pumping them does not start a scan.
            if (result == WAIT_OBJECT_0 + count) {
                if (!w->PumpMessages()) break;
                continue;
            }
            if (result == WAIT_OBJECT_0 || !w->Running()) break;
            w->m_scanTime = Now();
            w->ReadPreferences();
            if (auto* root = w->DataOf(w->m_rootItem)) root->m_stamp = w->m_scanTime;
            w->ScanOpenWindows();
            // Documents closed since the last round were not stamped by the scan and leave the
            // tree here.
            w->RemoveStale(w->m_rootItem);
            w->ForgetChildren();
            w->RepaintIfChanged();
            w->m_previousScanTime = w->m_scanTime;
        }
    }
    ReleaseThreadParseScripts();
    w->EndWorker();
    if (ole) ::CoUninitialize();
}
