// The workspace panel: the docking bar titled "Workspace Panel" at the side
// of the main window that holds the project's tabs and trees, and the
// information tab whose pages the path "Info/<page>" names.
//
// The panel keeps its list of tabs (name, kind, shown flag, watched folders,
// the current one). Tree tabs have a project view as their window, made when
// the panel has a window; a hosted page gets its window from the page maker
// the main window installs.
#pragma once

#include "projects/IInfoTab.h"

#include "platform/base/collections.h"
#include "framework/docking/COXSizeControlBar.h"

class CToolsBitmapButton;
class CImageList;
class CProjectView;
class IPackage;

#include <map>
#include <vector>

using PackageList = std::vector<IPackage*>;

class CProjectPanel;
// The one panel, from its construction to its destruction.
extern CProjectPanel* g_pProjectPanel;

class CProjectPanel : public COXSizeControlBar {
    DECLARE_DYNAMIC(CProjectPanel)
public:
    // The tab kinds: tools, class, files, package and FTP trees, and a hosted
    // web page.
    enum TabKind { kToolsTab = 0, kClassTab = 1, kFilesTab = 2, kPackageTab = 3, kFtpTab = 4, kWebTab = -1 };
    static constexpr int kMaxTabs = 32;
    // The tab buttons' commands: the first tab's, then one more per tab.
    static constexpr UINT kFirstTabCommand = 59402;
    // The strip of tab buttons at the panel's bottom: one 22 x 24 button per
    // shown tab, 8 pixels in, 23 up from the bottom.
    static constexpr int kButtonWidth = 22, kButtonHeight = 24, kStripLeft = 8, kStripUp = 23;

    // The visibility menu's commands: one per tab, and the strip's layout.
    static constexpr UINT kFirstToggleCommand = 35768, kLayoutCommand = 35800;
    // The window that holds the tab windows, and the first tree's id.
    static constexpr UINT kTabAreaId = 59397, kFirstTreeId = 59398;

    CProjectPanel();
    ~CProjectPanel() override;

    // The standard tabs: Documents, Library, Tools, Open Windows, MyProjects,
    // Class, Folder and Files, as the settings ask; called once after the
    // main window exists.
    void CreateTabs();
    // The maker of the information tab ("Info"), which the standard tabs
    // begin with when the documents tab is wanted and the help index engine
    // is on; without one the documents folder is a tools tree.
    void SetInfoTabMaker(InfoTabMaker maker) { m_infoTabMaker = maker; }
    // The maker of a hosted page's window (kind -1): a child of the tab area
    // on a document named `path`, showing `page`; null when none was made.
    using WebTabMaker = CWnd* (*)(CWnd* area, LPCTSTR path, LPCTSTR page);
    void SetWebTabMaker(WebTabMaker maker) { m_webTabMaker = maker; }
    // A hosted page's window that is going: no tab refers to it any more
    // (the panel neither shows nor destroys it again).
    void ForgetWebPanel(CWnd* window);
    // The information tab's window, or null.
    CWnd* GetInfoTab() const;
    // The tree of a tab, or null.
    CProjectView* GetTabView(int index) const;

    // Creates the bar's window as a child of the frame with the bar id.
    BOOL Create(CWnd* parent, UINT id);

    // A size set in m_sizeDocked becomes the panel's docked size.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

    // --- Tabs ----------------------------------------------------------------------------
    // Adds a tab of a kind with its caption `name`, its page text or tree
    // title `text`, its folder or document `path`, its button image and its
    // option flags. The new tab's index, or -1 for an unknown kind or when
    // the panel has kMaxTabs tabs already. Adding does not select the tab
    // unless it is the first.
    int AddTab(int kind, LPCTSTR name, LPCTSTR text, LPCTSTR path, LPCTSTR imagePath, int flags);
    // The index of the tab whose name matches case-insensitively, or -1.
    int FindTab(LPCTSTR name) const;
    // The window of the tab a tab path names ("name" or "name/part"; the
    // parts "Documents" and "Contents" name the tab's documents and contents
    // windows); null when none.
    CWnd* GetTabWindow(LPCTSTR tabPath) const;
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    CString GetTabName(int index) const;
    // The current tab, -1 when there is none or the information tab is up.
    int GetCurrentTab() const { return m_bInfoTabActive ? -1 : m_nCurrentTab; }
    // Shows the tab at the index and makes it current; false for an index
    // that names no tab.
    bool SelectTab(int index);
    // Gives the keyboard focus to the current tab's window.
    void FocusActiveTab();
    // Activates the tab the first part of "name/rest" names; the information
    // tab "Info" shows its page `rest`. False when no tab has the name.
    bool ShowTabPath(LPCTSTR path);
    // Whether the information tab is up, and the page it shows.
    bool IsInfoTabActive() const { return m_bInfoTabActive; }
    const CString& GetInfoPage() const { return m_strInfoPage; }
    // Removes the tab at the index. The current tab stays current; when it
    // is the one removed, the tab taking its place is (the one before it
    // when it was the last).
    bool RemoveTab(int index);
    // A tree tab reads its tree again, another window gets a refresh request.
    bool RefreshTab(int index);
    // The shown flag of a tab: hidden tabs keep their place but have no
    // button on the tab strip. False for an index that names no tab.
    bool GetTabShown(int index) const;
    void SetTabShown(int index, bool shown);
    // The folders a tab's view watches for changes.
    void AddTabDirectory(int index, LPCTSTR folder);
    void RemoveTabDirectory(int index, LPCTSTR folder);
    const CStringList* GetTabDirectories(int index) const;
    // Writes the shown flags of the tabs to the profile (section
    // "WorkspaceTabsVisible", one entry per tab name) and stops every tree's
    // workers, whose thread ids go to `threadIds` when given.
    void SaveTabVisibility(std::vector<DWORD>* threadIds = nullptr);

    // --- News of projects, solutions and packages for every tree -------------------------
    virtual int AddProjectPackages(const PackageList& packages);
    virtual void RemoveProjectPackages(const PackageList& packages);
    virtual void AddPackage(IPackage* package);
    virtual void RemovePackage(IPackage* package);
    virtual void HighlightPackage(IPackage* package);
    virtual int AddSolutionPackages(const PackageList& packages);
    virtual void RemoveSolutionPackages(const PackageList& packages);

    // The tab's button on the strip, or null (a panel without a window).
    CToolsBitmapButton* GetTabButton(int index) const { return IsTab(index) ? m_tabs[index]->button : nullptr; }
    // Places the buttons of the shown tabs side by side on the strip and
    // hides the others'.
    void RecalcLayout();

    // The main window's request to read every list the panel shows again
    // (UM_LIST_RELOAD with lParam -1, posted when the program is activated):
    // each tab refreshes its window. Other requests change nothing.
    afx_msg LRESULT OnListReload(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnTabButton(UINT id);
    afx_msg void OnToggleTab(UINT id);
    afx_msg void OnLayoutCommand();
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

public:

    // The frame: 3 pixels at the left, top and bottom, none at the right
    // (the splitter beside the panel draws that edge), and while docked
    // with a caption a band of 17 pixels across the side the caption takes.
    static constexpr int kFrame = 3, kBand = 17;
    // Whether the last frame computed has the band.
    BOOL m_bBandShown = FALSE;

    // The size the bar asks for when docked (the saved panel size).
    CSize m_sizeDocked{200, 200};
    CSize m_sizeDockedTaken{0, 0};

private:
    struct Tab {
        int kind = kToolsTab;
        CString name, text, path, imagePath;
        // The button's tooltip and the menu's text; the name finds the tab.
        CString caption;
        int flags = 0;
        bool shown = true;
        CStringList folders{10};
        CWnd* window = nullptr;
        CToolsBitmapButton* button = nullptr;
        // The standard tabs' button bitmap; 0 for the image file's.
        UINT bitmapId = 0;
    };
    // Makes the tab's button at its place on the strip; false when the
    // window could not be made.
    bool CreateTabButton(int index);
    bool IsTab(int index) const { return index >= 0 && index < GetTabCount(); }
    // Destroys the tab's window and deletes it unless it deleted itself.
    void DestroyTabWindow(Tab* tab);
    // Makes the view of a tree kind inside the tab area; null for the other
    // kinds.
    CProjectView* CreateTabView(int kind);
    int AddTabEntry(int kind, LPCTSTR name, LPCTSTR text, LPCTSTR path, LPCTSTR imagePath, int flags, UINT bitmapId);
    // Adds the information tab made by the maker; -1 when none is made.
    int AddInfoTab();
    void EnsureTabArea();
    void ActivateTab(int index);
    void LayoutTabWindows();
    void RebuildVisibilityMenu();
    template <class F> void ForEachView(F f);

    std::vector<Tab*> m_tabs;
    CWnd m_wndTabArea;
    UINT m_nextTreeId = kFirstTreeId;
    HMENU m_hVisibilityMenu = nullptr;
    // The trees' pictures, one list per bitmap.
    std::map<UINT, CImageList*> m_imageLists;
    // Shown flags of the old settings, keyed by position; read once.
    std::vector<int> m_legacyShown;
    int m_nCurrentTab = -1;
    bool m_bInfoTabActive = false;
    InfoTabMaker m_infoTabMaker = nullptr;
    WebTabMaker m_webTabMaker = nullptr;
    CString m_strInfoPage;
};
