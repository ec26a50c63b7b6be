// The main window, as far as the shell needs it so far: a frame of the class
// "VeskProWindow" with the menu, an output area that the output routines
// fill, the editor status bar and the MDI client for documents. It receives
// the requests of other instances and the private messages of
// MainFrameMessages.h.
#pragma once

#include "editor/view/CEditorStatusBar.h"
#include "platform/mfc/CMDIFrameWnd.h"

struct OutputRequest;

// Set while the main window closes (from the start of its closing sequence
// until it ends the program or the closing is cancelled).
extern int g_bShuttingDown;

class CSourceEdit;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    static constexpr UINT kMenuResource = 14;
    static constexpr UINT kOutputId = 0xE900 + 80; // below the pane, above the bars
    // The status bar's panes, in their order on the bar.
    enum StatusPane {
        kPaneMessage,
        kPaneEncoding,
        kPaneCaret,
        kPaneLineEnd,
        kPaneCaps,
        kPaneNum,
        kPaneScroll,
        kPaneOverwrite,
        kPaneReadOnly,
        kPaneRecord,
        kPaneCount
    };
    // The read-only indicator's id (its pane shows "READ").
    static constexpr UINT kReadOnlyIndicator = 32771;
    // View/Manage Places...
    static constexpr UINT kCmdManagePlaces = 40415;
    // The width at the right end of the line-end and encoding panes that
    // opens their menu on a click.
    static constexpr int kPaneButtonWidth = 13;
    // View/Full Screen and Window/More Windows...
    static constexpr UINT kCmdFullScreen = 40392;
    static constexpr UINT kCmdMoreWindows = 40222;

    CMainFrame();
    ~CMainFrame() override;

    // Registers the menu of resource 14 (once per process).
    static void RegisterResources();

    // Shows the window with the command (a saved placement comes later with
    // the menu builder of the main window).
    void BuildMainMenu(int nCmdShow);
    // Accelerators of the main window; none yet.
    BOOL TranslateFrameAccelerators(MSG* pMsg);

    HWND OutputWindow() const { return m_hWndOutput; }
    HWND StatusWindow() const { return m_wndStatusBar.m_hWnd; }
    CEditorStatusBar& StatusBar() { return m_wndStatusBar; }
    // The message pane shows the text up to its first line end.
    void SetStatusPaneText(LPCTSTR text);
    // The overwrite pane is enabled exactly while the editors' overwrite
    // mode is on.
    void UpdateOverwritePane();
    // Enables or disables the macro recording pane.
    void EnableRecordPane(BOOL on);
    // The editor view of the active child frame, if it has one.
    CSourceEdit* GetActiveSourceEdit() const;
    // The whole text of the output area.
    CString OutputText() const;
    // Appends a request's text as its kind says.
    void AppendOutput(const OutputRequest& request);

    // Error navigation over the output area: the commands and their keys
    // (F4 and Shift+F4).
    static constexpr UINT kCmdNextError = 40950;
    static constexpr UINT kCmdPrevError = 40951;
    // Opens the place the next (or previous) output line names, from the
    // output area's selection on; past the end it starts over at the other
    // end after a beep and a note in the status bar. Whether a place opened.
    bool GoToOutputError(bool next);
    // Opens the place output line `line` names and then selects that line.
    bool OpenOutputLine(int line);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnManagePlaces();
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyData);
    afx_msg LRESULT OnReleaseMutex(WPARAM, LPARAM);
    afx_msg LRESULT OnPostLoadProject(WPARAM, LPARAM);
    afx_msg LRESULT OnNewDocument(WPARAM, LPARAM);
    afx_msg LRESULT OnSignalEvent(WPARAM, LPARAM);
    afx_msg LRESULT OnAppendOutput(WPARAM, LPARAM);
    afx_msg LRESULT OnPostOutputText(WPARAM, LPARAM);
    afx_msg LRESULT OnClearOutput(WPARAM, LPARAM);
    afx_msg LRESULT OnUpdateMainToolbar(WPARAM, LPARAM);
    afx_msg LRESULT OnRegisterStopCommand(WPARAM, LPARAM);
    afx_msg LRESULT OnDeleteFileLater(WPARAM, LPARAM);
    afx_msg LRESULT OnReleasePosted(WPARAM, LPARAM);
    afx_msg LRESULT OnRunScriptEvent(WPARAM, LPARAM);
    afx_msg LRESULT OnActivateEditor(WPARAM, LPARAM);
    afx_msg LRESULT OnGetFindTarget(WPARAM, LPARAM);
    afx_msg LRESULT OnSetCaretPositionText(WPARAM, LPARAM);
    afx_msg LRESULT OnSetDocumentStatusText(WPARAM, LPARAM);
    afx_msg LRESULT OnSetReadOnlyState(WPARAM, LPARAM);
    afx_msg LRESULT OnSetEncodingPane(WPARAM, LPARAM);
    afx_msg LRESULT OnLineEndMenu(WPARAM, LPARAM);
    afx_msg void OnUpdateReadOnlyIndicator(CCmdUI* pCmdUI);
    afx_msg void OnUpdateOverwriteIndicator(CCmdUI* pCmdUI);
    afx_msg void OnNextError();
    afx_msg void OnPrevError();
    afx_msg LRESULT OnOutputGoToError(WPARAM, LPARAM);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnFullScreen();
    afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
    afx_msg void OnMoreWindows();
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateStatusBar();
    // Whether a screen point lies in the button at the right end of a pane.
    bool OnPaneButton(int pane, POINT screen);
    // The clipboard commands of the output area while it has the focus.
    BOOL OnOutputCmdMsg(UINT nID, int nCode, void* pExtra);

    // A double click on a line that names a place opens it; any other
    // double click selects a word as usual.
    void HookOutputDoubleClick();

    HWND m_hWndOutput = nullptr;
    CEditorStatusBar m_wndStatusBar;
    HFONT m_hOutputFont = nullptr;
    // Set only while full screen is being entered: the frame may then grow
    // past the screen.
    BOOL m_bEnteringFullScreen = FALSE;
};
