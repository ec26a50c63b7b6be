// The output panel: the bar at the bottom of the main window whose tab
// pages hold the build, debugger, search and script output and the user's
// notes. Seven output tabs exist from the start ("Results", "Build",
// "Debug", "Find In Files 1" to "Find In Files 4", control ids 1 to 7); more
// output and note tabs are made by name when first asked for. Every tab is
// backed by a text file in the data folder: "/Output/<name>.output" for
// output tabs, "/Notes/<name>.output" for note tabs.
//
// Tab names become file names, so a name that is empty or holds "..", a
// folder separator, a colon or a control character is refused.
#pragma once

#include "framework/tabs/COXTabViewContainer.h"
#include "platform/base/collections.h"
#include "framework/docking/COXSizeControlBar.h"

class COutputEdit;
class COutputEditTabPanel;

// Messages of the panel window.
constexpr UINT UM_GET_OUTPUT_TAB = 0x8000 + 2531;
constexpr UINT UM_SHOW_OUTPUT_TAB = 0x8000 + 2537;
constexpr UINT UM_GET_NOTE_TAB = 0x8000 + 2653;

// "Show hidden output in status bar": output for a tab out of sight shows
// in the status bar's message pane.
extern int g_bShowHiddenOutputInStatusBar;

class COutputTabPanel : public COXSizeControlBar {
    DECLARE_DYNAMIC(COutputTabPanel)
public:
    static constexpr UINT kContainerId = 0xE900;
    static constexpr UINT kCmdNewWindow = 40316;

    COutputTabPanel();
    ~COutputTabPanel() override;

    BOOL Create(CWnd* parent, UINT id);

    COutputEditTabPanel* CreateOutputTab(COXTabViewContainer* container, const CRect& rect, LPCTSTR path, UINT id);
    COutputEditTabPanel* CreateNoteTab(COXTabViewContainer* container, const CRect& rect, LPCTSTR path, UINT id);
    // Closes every tab (writing the files that are kept) and deletes the
    // Results writer.
    void CloseAllTabs();
    CWnd* GetActiveTabView() const;
    bool IsActiveTab(CWnd* editor) const;
    void GetActiveTabName(CString& name) const;
    // Empties the active tab for good (no undo step).
    void ClearActiveTab();
    void UpdateFonts();
    void OnLayoutChanged();
    // The tab container follows every change of the panel's size.
    void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags) override;
    COXTabViewContainer& Container() { return m_container; }

    // Whether a tab name may become part of a file name.
    static bool IsValidTabName(LPCTSTR name);

    // The docked height, as the user or the saved state left it.
    void SetDockedHeight(int height) { m_sizeHorz.cy = height; }
    int GetDockedHeight() const { return m_sizeHorz.cy; }

    // Editors whose document gets its separate window back once the main
    // window exists.
    CPtrList m_pendingNewWindows{10};

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnGetOutputTab(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowOutputTab(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetNoteTab(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    COutputEditTabPanel* CreateTab(COXTabViewContainer* container, const CRect& rect, LPCTSTR path, UINT id, int note);
    LRESULT GetTab(LPCTSTR name, bool note);

    COXTabViewContainer m_container;
};

// The one panel; null while there is none.
extern COutputTabPanel* g_pOutputTabPanel;

// Posts Window/New Window to every queued tab editor, then empties the queue.
void PostNewWindowCommands();
// Makes the output documents and editors known to the document types.
void RegisterOutputClasses();
