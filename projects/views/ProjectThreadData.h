// The state one worker of a project tree shares with its view.
//
// A view makes one worker per root item. The worker scans its root on a
// thread of its own and changes the tree only through messages sent to the
// view's window, each after checking that it still runs, so that a stopped
// worker no longer touches a tree that may be going away. The view hands it
// work through the expand queue and the events; it never posts to the worker.
//
// Lifetime: the view makes the state and starts the thread (StartPanelThread);
// the view stops it (Stop: state saved, running flag cleared, stop event set)
// and forgets it; the worker notices at its next wait, pump or tree access,
// hands its root back to the view (UM_PROJECT_JOB_DONE) and deletes the
// state. Item data in the worker's path map hold a reference of their own,
// so the view deleting items cannot free data the worker still stamps.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/filetime.h"
#include "platform/win/commctrl/commctrl.h"
#include "projects/views/PanelState.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CProjectView;
class IPackage;
class ProjectTreeData;

// Messages of the project views' windows.
constexpr UINT UM_PROJECT_JOB_DONE = WM_APP + 2369;    // wParam worker, lParam root item
constexpr UINT UM_PROJECT_EXPAND_ITEM = WM_APP + 2652; // wParam item, lParam worker or 0
// A slice of a worker's work run on the view's thread (RunInView).
constexpr UINT UM_PROJECT_RUN_IN_VIEW = WM_APP + 2370; // lParam std::function<bool()>*; 1 when run

// Appended to a folder's label while its children are read.
inline constexpr const char16_t* kProjectBusySuffix = u" [Parsing...]";

class ProjectThreadData {
public:
    using ThreadFunction = void (*)(ProjectThreadData* worker);

    ProjectThreadData();
    virtual ~ProjectThreadData();
    ProjectThreadData(const ProjectThreadData&) = delete;
    ProjectThreadData& operator=(const ProjectThreadData&) = delete;

    // --- Operations a worker kind may change ----------------------------------------
    // Signals the work event: the worker rescans.
    virtual void Wake();
    // Whether the worker shows a file (see FilterMatches; a package decides
    // for its own workers).
    virtual bool MatchesFilter(LPCTSTR path);
    // Whether a folder holds, at any depth, a file worth showing.
    virtual bool FolderHasContent(LPCTSTR folder);
    // The same, looking at the folder's own files only.
    virtual bool FolderHasFile(LPCTSTR folder);
    virtual void DeleteChildren(HTREEITEM item);
    virtual void ReleaseSubtree(HTREEITEM item);
    // The sweep: deletes the items below `item` that the current scan did
    // not stamp. False when the worker stopped meanwhile.
    virtual bool RemoveStale(HTREEITEM item);
    virtual void DeleteItem(HTREEITEM item, ProjectTreeData* data);
    virtual void OnItemRemoved(HTREEITEM item, ProjectTreeData* data);
    // For the worker's own package: its thread id, or -1 without a thread;
    // 0 for any other package.
    virtual int GetThreadIdFor(IPackage* package);
    // Called by Stop (view's thread) once the running flag is cleared: a
    // worker kind ends what its thread may be blocked in.
    virtual void OnStop() {}

    // Reads the current path's entries into the tree below `parent`.
    virtual void ScanFolder(HTREEITEM parent);
    // The thread function of the folder workers: waits for start-up and for
    // the view to be shown, scans, watches the root, and rescans on every
    // change, wake or interval until stopped; serves expand requests.
    static void RunFolderWorker(ProjectThreadData* worker);

    // --- Tree services for the worker's thread ---------------------------------------
    // Runs `slice` on the view's thread while the worker waits, again and
    // again until it answers true: a walk or a batch of changes costs one
    // round trip instead of one per tree call, and the view's thread serves
    // its own messages between two slices. A slice keeps to kViewSlice; the
    // tree calls inside it reach the tree directly. False when the worker
    // stopped or the view went before the work was done.
    bool RunInView(const std::function<bool()>& slice);
    static constexpr std::chrono::milliseconds kViewSlice{8};
    // Whether a slice that began at `began` has had its time.
    static bool SliceOver(std::chrono::steady_clock::time_point began);
    // Each is a message sent to the view's window, skipped (0 or null) once
    // the worker stops.
    HTREEITEM InsertItem(TVINSERTSTRUCT& insert);
    // Inserts an item with its data at its sorted place below `parent`; the
    // data's reference goes to the item (released when the insertion fails).
    HTREEITEM InsertSorted(HTREEITEM parent, ProjectTreeData* data, int image);
    void DeleteTreeItem(HTREEITEM item);
    void MarkNotLoaded(HTREEITEM item);
    void FinishExpand(HTREEITEM item);
    HTREEITEM FindInsertPosition(LPCTSTR label, HTREEITEM parent, int kind);
    // Drops what the worker knows of its items' siblings (their sort keys,
    // which parents show their button): a new round reads it afresh.
    void ForgetSiblings();
    void SetItemText(HTREEITEM item, LPCTSTR text);
    // Whether the tree ever expanded the item (its expanded-once state).
    bool WasExpanded(HTREEITEM item);
    // Whether a link's target folder is the folder of `item` or of an item
    // above it, or holds one of them: followed, it would show those folders
    // again below themselves, a level more at every expansion.
    bool LeadsUpwards(HTREEITEM item, const CString& target);

    // --- Path map ------------------------------------------------------------------------
    void MapPath(ProjectTreeData* data, LPCTSTR path, HTREEITEM item);
    HTREEITEM LookupItem(LPCTSTR path);
    ProjectTreeData* LookupItemData(LPCTSTR path);
    HTREEITEM LookupChild(LPCTSTR folder, LPCTSTR name);
    void UnmapItem(ProjectTreeData* data);

    // --- Waiting ---------------------------------------------------------------------------
    // Dispatches the messages waiting for the thread; the running flag.
    bool PumpMessages();
    // Blocks until the view is first shown or the worker is stopped; true
    // when stopped.
    bool WaitUntilVisible();
    // Waits for a reason to scan again; the running flag.
    bool WaitForWork(HANDLE changeHandle);
    // The last call of a worker's thread: hands the root back and deletes
    // the state.
    void EndWorker();
    // The expand requests, one at a time; null when none is left (the
    // expand-requests event is reset then).
    HTREEITEM TakeExpandRequest();
    bool HasExpandRequests();
    // Reads a folder item's children (an expansion, or a path on the way).
    void LoadChildren(HTREEITEM item);
    // Selects the item of a path below the root, reading the folders on the
    // way; the request comes from the view (RequestPath).
    void ServePathRequest();
    // Hands the worker a path to select (view's thread); ignored while one
    // is pending. `labels` ("a/b") goes on below the folder `fullPath` by the
    // items' labels, for a path of the tree that led into folders not read
    // yet (a label may differ from the name on disk).
    void RequestPath(const CString& fullPath, const CString& relativePath, const CString& labels = CString());
    // A folder reached through a shortcut lies outside the root's watch:
    // entered once in the shortcut map and, while "Watch shortcut folders
    // for changes" is on, watched by a thread of its own that wakes this
    // worker on every change.
    void AddShortcutFolder(const CString& shortcutPath, const CString& folder);
    // Takes the pending path request (worker's thread); false without one.
    bool TakePathRequest(CString& fullPath, CString& relativePath, CString* labels = nullptr);
    // The output lines of a root that cannot be watched: `format` with the
    // folder for its first "%s" and the error's text for its "(error: %s)".
    static void WriteWatchWarning(const CString& format, const CString& folder, DWORD error);
    // Repaints the view when items came or went since the last repaint.
    void RepaintIfChanged();
    // Writes the state file of the root: the paths of the expanded items.
    void SaveState();

    bool Running() const { return m_running.load() != 0; }
    // The stop protocol (view's thread): state saved, running flag cleared,
    // stop event set.
    void Stop();
    // Queues an item whose children the worker is to read (view's thread).
    void QueueExpand(HTREEITEM item);
    // Whether the expanded set holds a path (any thread).
    bool IsRemembered(const CString& path);
    // The current time as a scan stamp.
    static FILETIME Now();

    // One entry of a folder as the scans see it.
    struct FolderEntry {
        CString name, path;
        bool folder = false;
        // Its name starts with '.' or it carries the hidden attribute.
        bool hidden = false;
        // A "*.lnk" link (a file name; its target may be a folder).
        bool shortcut = false;
    };
    // The entries of a folder, "." and ".." left out. Messages are
    // dispatched between entries; the listing stops when the worker does.
    std::vector<FolderEntry> ListFolder(const CString& folder);

    // --- Pure rules --------------------------------------------------------------------------
    static bool IsFolder(LPCTSTR path);
    // A path and those inside a folder, without regard to case.
    static bool IsSameOrBelow(const CString& path, const CString& folder);
    static CString JoinPath(const CString& folder, LPCTSTR name);
    // The label of a shortcut: its name without its extension.
    static CString ShortcutLabel(const CString& name);
    // The file filter: a lower-case list of extensions, each with its dot,
    // ended by a dot (".java.html."); ".*." takes every file. A file without
    // extension matches only the empty filter; "-template" and "-document"
    // types always match.
    static bool FilterMatches(const CString& filter, LPCTSTR path);
    // A "*.lnk" file name, told from the name without looking at the disk.
    static bool IsShortcutName(const CString& name);
    // The key by which siblings sort: the kind in decimal, then the label.
    static CString SortKey(int kind, LPCTSTR label);
    // The form of a path below a root that the worker's path requests use:
    // the root's label, then the rest, with every separator a '.'.
    static CString RequestPathBelow(LPCTSTR rootLabel, LPCTSTR rootPath, LPCTSTR path);

    // --- Fields ------------------------------------------------------------------------------
    CString m_requestFullPath, m_requestRelativePath, m_requestLabels; // m_queueLock
    CString m_currentPath;
    FILETIME m_scanTime{};
    FILETIME m_previousScanTime{};
    HANDLE m_stopEvent = nullptr;
    HANDLE m_workEvent = nullptr;
    HANDLE m_expandEvent = nullptr;
    int m_value = 0;
    BOOL m_flag = FALSE;
    CProjectView* m_view = nullptr; // only for the view's own bookkeeping
    HWND m_hwndView = nullptr;
    int m_interval = 0;
    std::atomic<bool> m_changed{false};
    BOOL m_firstScanDone = FALSE;
    // Rounds of the folder workers' work ended (scans, expansions, requests).
    std::atomic<unsigned> m_roundsDone{0};
    IPackage* m_package = nullptr;
    HTREEITEM m_rootItem = nullptr;
    CString m_rootPath;
    CString m_filter;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    // Events the view's visibility sets; owned by the view, which outlives
    // the waits on it (it stops the worker before it closes the event).
    HANDLE m_visibleEvent = nullptr;

    // How RunFolderWorker watches the root, and the warning it writes when
    // it cannot ("%s" the folder, then the error's text).
    BOOL m_watchSubtree = TRUE;
    DWORD m_watchFilter = 0;
    CString m_watchWarning;
    // Whether a folder's old children go before it is read again.
    BOOL m_reloadDeletesChildren = TRUE;
    // The view's suffix of a folder being read, which FinishExpand removes.
    CString m_busySuffix = kProjectBusySuffix;

    struct MapRecord {
        HTREEITEM item;
        ProjectTreeData* data;
    };

private:
    friend void StartPanelThread(IPackage*, ProjectThreadData*, CProjectView*, HTREEITEM, LPCTSTR, LPCTSTR,
                                 ProjectThreadData::ThreadFunction, const FILETIME&, int);
    static DWORD ThreadMain(void* parameter);
    void CollectExpanded(HTREEITEM item, ExpandedSet& into);

    std::atomic<LONG> m_running{1};
    ThreadFunction m_function = nullptr;
    std::unordered_map<CString, MapRecord> m_pathMap;
    // The lower-case sort keys of a parent's children, read from the tree
    // once a round and kept up to date by the worker's own insertions:
    // placing an item then needs no walk of its siblings.
    std::multimap<CString, HTREEITEM>& SortIndexOf(HTREEITEM parent);
    std::unordered_map<HTREEITEM, std::multimap<CString, HTREEITEM>> m_sortIndex;
    // Parents already told they have children this round.
    std::unordered_set<HTREEITEM> m_parentsWithChildren;
    std::unordered_map<CString, CString> m_shortcutMap;
    std::mutex m_queueLock;
    std::deque<HTREEITEM> m_expandQueue; // m_queueLock
    // The expanded set is read by the worker's insertions and refilled by the
    // stop on the view's thread: it has a lock of its own.
    std::mutex m_stateLock;
    ExpandedSet m_expanded; // m_stateLock
};

// Starts a worker for a root item the view has inserted (see the lifetime
// above). An interval of 0 takes the "UpdateInterval" setting; a negative one
// waits for explicit requests only.
void StartPanelThread(IPackage* package, ProjectThreadData* worker, CProjectView* view, HTREEITEM rootItem,
                      LPCTSTR rootPath, LPCTSTR filter, ProjectThreadData::ThreadFunction function,
                      const FILETIME& scanTime, int interval);

// Waits up to `milliseconds` for every worker thread that is still ending,
// serving what they send to this thread meanwhile; true when none is left.
bool WaitForProjectWorkers(DWORD milliseconds);
