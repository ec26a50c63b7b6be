// The worker of a class tree: it scans folders (or Java packages) like the
// other project trees, hands each source file to a parser (the Java class
// parser, or the parse script of the file's type) and keeps the items the
// parsers add, sorted by the user's chosen order. A file unchanged since it
// was parsed keeps its items without being read again.
//
// Parsers run on the worker's thread and reach the tree only through the
// Add* operations below, which answer null once the worker is stopping.
#pragma once

#include "projects/views/ProjectThreadData.h"
#include "scriptobjects/data/OutlineItemReceiver.h"

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

class ClassTreeData;
class CDocTemplate;
class XHostScriptData;

class ClassThreadData : public ProjectThreadData, public OutlineItemReceiver {
public:
    // The item types: also the picture of the item in the class image list.
    enum Type {
        kFolder = 0, kPackage = 1, kFile = 2, kPublicClass = 3, kPublicMethod = 12, kShortcutFolder = 18,
        kCheckOutFile = 19, kCheckInFile = 20,
    };
    // How siblings are ordered: the user's ranks per type, by access, or
    // the default (members, then files and classes, then folders).
    enum class RankMode { Default, ByAccess, Custom };

    ClassThreadData(bool packagesMode, bool followShortcuts);
    ~ClassThreadData() override;

    // --- Ordering ------------------------------------------------------------------------
    static int SortRank(int type, RankMode mode, const int* customRanks);
    // The mode the preferences ask for now.
    static RankMode CurrentRankMode();
    // The rank of a type in the mode read at the start of the current scan.
    int Rank(int type) const;

    // --- What the parsers call -------------------------------------------------------------
    // A type of -1 makes a package (packages mode) or folder item. An existing
    // child of the same label (and of the same file unless `file` is empty) is
    // reused. The item's data is mapped under `key` when it is made.
    HTREEITEM AddClassItem(int type, HTREEITEM parent, LPCTSTR label, LPCTSTR key, LPCTSTR file, bool notLoaded = false);
    // "Fields" sorts first among a class's children, "Constructors" second.
    HTREEITEM AddGroupItem(LPCTSTR label, HTREEITEM parent);
    // A class or member read from the current file, at its line.
    HTREEITEM AddMemberItem(LPCTSTR label, int type, HTREEITEM parent, int line);
    // An item a parse script adds: label text + suffix, no path of its own.
    HTREEITEM AddOutlineItem(HTREEITEM parent, int line, int type, LPCTSTR text, LPCTSTR suffix);
    long AddOutlineItem(long parent, long line, long image, const CString& label, const CString& suffix) override;

    // --- Scans ---------------------------------------------------------------------------------
    void ScanFolder(HTREEITEM parent) override;
    bool FolderHasContent(LPCTSTR folder) override;
    bool FolderHasFile(LPCTSTR folder) override;
    bool RemoveStale(HTREEITEM item) override;
    void ReleaseSubtree(HTREEITEM item) override;
    void OnItemRemoved(HTREEITEM item, ProjectTreeData* data) override;
    void OnStop() override;

    // The thread functions: folders (and packages) with their changes on
    // disk, and the files open in editor windows.
    static void RunClassFolderWorker(ProjectThreadData* worker);
    static void RunOpenWindowsWorker(ProjectThreadData* worker);

    // --- Pure rules --------------------------------------------------------------------------
    // Whether a file of an extension (with its dot, or empty) qualifies for
    // an item: no extension, a document template, an open script of the
    // type, "pxv", or a "-template" / "-document" type.
    static bool TypeQualifies(const CString& extension, bool hasTemplate, bool hasOpenScript);
    // The Open Windows labels of files in listing order: title, extension
    // (but "url" and "lnk"), the extra caption text, and " (folder)" after a
    // title and extension met before.
    static std::vector<CString> OpenWindowLabels(const std::vector<std::pair<CString, CString>>& pathsAndCaptions);

    // The tree the path-request walk goes over.
    struct WalkTree {
        virtual ~WalkTree() = default;
        virtual HTREEITEM LastChild(HTREEITEM item) = 0;
        virtual HTREEITEM Previous(HTREEITEM item) = 0;
        virtual CString Label(HTREEITEM item) = 0;
        virtual CString Path(HTREEITEM item) = 0;
        // Reads the item's children when it was never expanded.
        virtual void LoadIfNeeded(HTREEITEM item) = 0;
    };
    // From `start` and its previous siblings, follows the dotted relative
    // path (labels may hold dots) down to the item whose label ends it or
    // whose path is `fullPath`; null when the walk runs out.
    static HTREEITEM WalkRequestPath(WalkTree& tree, HTREEITEM start, const CString& dotted, const CString& fullPath);

    // --- Set-up ----------------------------------------------------------------------------
    BOOL m_packagesMode = FALSE;
    // Open Windows: the items hang below the root, one per open document.
    BOOL m_openWindows = FALSE;
    // "Parse class views incrementally" off: every folder is read at once.
    BOOL m_loadAll = FALSE;

private:
    struct MemberList {
        FILETIME lastWrite{};
        bool parsed = false;
        std::vector<ClassTreeData*> items; // a reference each
    };
    struct ChildIndex {
        std::unordered_multimap<CString, std::pair<HTREEITEM, ClassTreeData*>> byLabel;
        std::multimap<CString, HTREEITEM> byKey; // lower-case sort key
    };
    enum class FileKind { Skip, Java, Markup, Other };
    struct TypeInfo {
        FileKind kind = FileKind::Skip;
        CDocTemplate* docTemplate = nullptr;
        CString scriptFolder;
        bool qualified = false;
    };
    // A Java file's outline as the parser gave it, kept until the worker
    // hands a batch of files to the view's thread: one round trip places
    // thousands of items there instead of several trips per item.
    struct OutlineEntry {
        CString label;
        int type = 0;
        int line = -1;
        // The entry above, or -1 for the item the file's outline hangs below.
        int parent = -1;
        bool group = false;
    };
    struct PendingOutline {
        CString path;
        HTREEITEM parent = nullptr;
        std::vector<OutlineEntry> entries;
    };
    // Places the outlines read so far in the tree; false when the worker
    // stopped first (the files not placed are read again by the next scan).
    bool FlushOutlines();
    // Places them when enough are waiting, or they have waited long enough
    // that the user should see them.
    void FlushOutlinesIfDue();
    HTREEITEM PlaceGroupItem(const CString& label, HTREEITEM parent);
    HTREEITEM PlaceMemberItem(const CString& label, int type, HTREEITEM parent, int line);

    void ReadPreferences();
    void FolderScan(HTREEITEM parent);
    void PackageScan(HTREEITEM parent);
    void ScanFiles(HTREEITEM parent, const CString& folder);
    void HandleShortcut(HTREEITEM parent, const FolderEntry& entry, bool makeFolderItems,
                        std::vector<std::pair<CString, HTREEITEM>>* remembered);
    // A file with its parent item; `label` replaces its name (Open Windows),
    // `forced` its type.
    void HandleFile(HTREEITEM parent, const CString& path, const CString& name, const CString& label = CString(),
                    const TypeInfo* forced = nullptr);
    void ParseFile(HTREEITEM fileItem, const CString& path, const TypeInfo& type);
    void ParseJava(HTREEITEM parent, const CString& path);
    // The type's parse script (cached per extension), or null.
    XHostScriptData* ParseScriptOf(const CString& path, const TypeInfo& type);
    void RunParseScript(HTREEITEM parent, const CString& path);
    TypeInfo TypeOf(const CString& path);
    bool WouldShow(const CString& path);
    int FileImage(const CString& path) const;
    void ScanOpenWindows();
    // Serves a pending path request; false when none was pending.
    bool ServeClassPathRequest();

    ClassTreeData* DataOf(HTREEITEM item);
    ChildIndex& IndexOf(HTREEITEM parent);
    std::pair<HTREEITEM, ClassTreeData*> FindChild(HTREEITEM parent, const CString& label, const CString* file);
    HTREEITEM InsertClassItem(HTREEITEM parent, ClassTreeData* data);
    void Remember(ClassTreeData* data);
    void Refresh(HTREEITEM item, ClassTreeData* data, int line, int type);
    void Touch(ClassTreeData* data);
    void DropMembers(const CString& path);
    void ForgetChildren();

    BOOL m_followShortcuts = FALSE;
    bool m_flatten = false;
    bool m_showFileItems = false;
    RankMode m_rankMode = RankMode::Default;
    CString m_currentFile;
    std::unordered_map<CString, MemberList> m_members;
    std::unordered_map<CString, TypeInfo> m_types;
    std::unordered_map<HTREEITEM, ChildIndex> m_children;
    std::vector<PendingOutline> m_outlines;
    std::size_t m_outlineEntries = 0;
    std::chrono::steady_clock::time_point m_outlinesSince{};
    // The parse script running now, interrupted when the worker is stopped.
    std::mutex m_scriptLock;
    class CXScript* m_activeScript = nullptr; // m_scriptLock
};
