// A tree tab of the project panel, filled by worker threads.
//
// Each root item has a worker (ProjectThreadData) that scans its folder,
// follows changes on disk and reads a folder's children when the folder is
// first expanded. The view owns the tree: workers reach it only through
// messages to its window, and the view stops them before it goes.
#pragma once

#include "platform/mfc/CTreeCtrl.h"
#include "projects/views/ProjectThreadData.h"

#include <vector>

class IPackage;
class ProjectTreeData;

// The packages of an opened project or solution, as the trees take them.
using PackageList = std::vector<IPackage*>;

class CProjectView : public CTreeCtrl {
    DECLARE_DYNAMIC(CProjectView)
public:
    static constexpr UINT kCmdLocateActiveEditor = 40362;
    // The item menus: files and packages ("Open", "Exclude"), tools ("Open",
    // "Insert", "Run", "Run Async", "Hotkey..."), remote files ("Open",
    // "Delete", "Refresh").
    static constexpr UINT kFilesMenu = 186, kToolsMenu = 198, kFtpMenu = 316;
    static constexpr DWORD kTreeStyle =
        WS_CHILD | WS_VSCROLL | WS_HSCROLL | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;

    CProjectView();
    ~CProjectView() override;

    // --- What the panel broadcasts ------------------------------------------------------
    virtual int AddPackages(const PackageList& packages);
    virtual void RemovePackages(const PackageList& packages);
    virtual int Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int flags);
    virtual void StartPackage(IPackage* package);
    virtual void AddPackage(IPackage* package);
    virtual void RemovePackage(IPackage* package);
    virtual void HighlightPackage(IPackage* package);
    virtual int HasPackage(IPackage* package);
    virtual int AddSolutionPackages(const PackageList& packages);
    virtual void RemoveSolutionPackages(const PackageList& packages);
    // Runs the content-opening scripts of the file's type; whether one
    // handled the file.
    virtual bool OpenItem(LPCTSTR path, LPCTSTR value);
    virtual void ShowEmptyText();
    virtual void RemoveEmptyText();
    virtual void AddDirectory(LPCTSTR path);
    virtual void RemoveDirectory(LPCTSTR path);

    // --- The panel and the main window ----------------------------------------------------
    // Stops every worker; their thread ids go to `threadIds` when given.
    void StopThreads(std::vector<DWORD>* threadIds);
    // Wakes every worker: each scans its root again.
    void WakeWorkers();
    // "Root/child/grandchild": selects, shows or collapses the item. A path
    // below a root that is not loaded yet is handed to its worker.
    bool SelectPath(LPCTSTR path);
    bool EnsurePathVisible(LPCTSTR path);
    bool CollapsePath(LPCTSTR path);
    // Detaches and releases the data of an item and all below it.
    void ReleaseItemData(HTREEITEM item);
    // The data of an item, or null.
    ProjectTreeData* ItemData(HTREEITEM item) const;
    int WorkerCount() const { return static_cast<int>(m_workers.size()); }

    CString m_strName;
    CString m_strEmptyText;
    CString m_strFilter;
    // Appended to a folder's label while its children are read.
    CString m_strBusySuffix = kProjectBusySuffix;
    BOOL m_bEmptyTextShown = FALSE;
    BOOL m_bFolderMode = FALSE;
    BOOL m_bOpenWindowsMode = FALSE;
    BOOL m_bInitialized = FALSE;
    HANDLE m_visibleEvent = nullptr;

protected:
    // Makes a worker for a root item already inserted and starts it.
    void StartWorker(ProjectThreadData* worker, IPackage* package, HTREEITEM root, LPCTSTR rootPath, LPCTSTR filter,
                     ProjectThreadData::ThreadFunction function, const FILETIME& scanTime, int interval);
    // Stops one worker (the stop protocol) and forgets it; the worker hands
    // its root back when it ends.
    void StopWorker(std::size_t index);
    // Inserts a root item of kind 1 at its sorted place; the data's
    // reference goes to the item.
    HTREEITEM InsertRoot(ProjectTreeData* data, int image);
    // A root for a folder: the placeholder goes, the root's data (kind 1)
    // holds the folder and the package, stamped `now`; null when not made.
    HTREEITEM AddFolderRootItem(LPCTSTR label, LPCTSTR folder, IPackage* package, int image, bool expanded,
                                const FILETIME& now);
    // The placeholder root: the view's own empty text, else `fallback`.
    void InsertPlaceholder(LPCTSTR fallback);
    // The label of a root added for a folder: its name ("Untitled" without).
    static CString FolderRootLabel(LPCTSTR folder);
    // The file a double click opens: null when it went to a folder (which
    // the tree expanded or collapsed), hit nothing but the selected item, or
    // the file is gone. A click without a position means the selected item.
    ProjectTreeData* FileToOpen(UINT flags, CPoint point);
    // The same without looking at the disk: the file item's data.
    ProjectTreeData* ItemToOpen(UINT flags, CPoint point);
    // Opens a file through its type's scripts, else as a document.
    void OpenFile(const CString& path);
    // The menu of the item at `screen` (-1, -1 from the keyboard: the
    // selected item's label). Only an item hit on its label or icon counts
    // (with `besideButton`, anywhere on its row but its expand button):
    // it is selected and its path becomes the clicked path; the first
    // submenu of `resource` is offered to the context-menu script of the
    // tab's name with that path and tracked with the main window as owner:
    // this view is the current command window then, so the main window's
    // menu update and the chosen command reach it. False when no item was
    // hit or the script refused the menu.
    bool TrackItemMenu(CPoint screen, UINT resource, bool besideButton = false);

    CString m_strClickedPath;

    std::vector<ProjectThreadData*> m_workers;

    afx_msg LRESULT OnJobDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnExpandItem(WPARAM wParam, LPARAM lParam);
    afx_msg void OnItemExpanding(NMHDR* header, LRESULT* result);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnDestroy();
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnLocateActiveEditor();
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnFontChange();
    afx_msg void OnSysColorChange();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* cmd);
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // The font of the colour scheme's "workspace text", or the default one.
    void ApplySchemeFont();
    // Text and background in the scheme's "plain text" and "background window".
    void ApplySchemeColors();
    HFONT m_font = nullptr;

    enum class PathAction { Select, Show, Collapse };
    bool ActOnPath(LPCTSTR path, PathAction action);
    ProjectThreadData* FindWorker(ProjectThreadData* worker) const;
};
