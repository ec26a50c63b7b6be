// The main window, as far as the shell needs it so far: a frame of the class
// "VeskProWindow" with the menu, an output area that the output routines
// fill, a status bar and the MDI client for documents. It receives the
// requests of other instances and the private messages of MainFrameMessages.h.
#pragma once

#include "platform/mfc/CMDIFrameWnd.h"

struct OutputRequest;

// Set while the main window closes (from the start of its closing sequence
// until it ends the program or the closing is cancelled).
extern int g_bShuttingDown;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    static constexpr UINT kMenuResource = 14;
    static constexpr UINT kOutputId = 0xE900 + 80; // below the pane, above the bars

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
    HWND StatusWindow() const { return m_hWndStatus; }
    // The whole text of the output area.
    CString OutputText() const;
    // Appends a request's text as its kind says.
    void AppendOutput(const OutputRequest& request);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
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
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hWndOutput = nullptr;
    HWND m_hWndStatus = nullptr;
    HFONT m_hOutputFont = nullptr;
};
