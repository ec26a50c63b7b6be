// CTheApp: the program's one application object. It finds the folders and
// the settings, hands a second start's request to the running instance,
// creates and shows the main window, runs the start-up scripts, opens what
// the command line names, runs the idle work and, at exit, saves the
// settings and carries out a data-folder reset chosen in Help/Repair.
#pragma once

#include "app/shell/CEditorsCommandLineInfo.h"
#include "platform/base/collections.h"
#include "platform/mfc/CWinApp.h"

#include <vector>

class CSplashWnd;
class CDocTemplate;
class CWorkspaceTemplate;
class CEditorMultiDocTemplate;
class CWebBrowserMultiDocTemplate;
struct CDocumentTypeInfo;

class CTheApp : public CWinApp {
    DECLARE_DYNAMIC(CTheApp)
public:
    // File/Save All and Window/Close All.
    static constexpr UINT kCmdSaveAll = 32922;
    // Tools/Trace Executing Scripts: the script host's trace lines in the output.
    static constexpr UINT kCmdTraceScripts = 40167;
    static constexpr UINT kCmdShowCommandInfo = 40075;
    static constexpr UINT kCmdCloseAll = 32919;
    // File/Open Project..., File/New Project... and File/Save Project.
    static constexpr UINT kCmdOpenProject = 40053;
    static constexpr UINT kCmdNewProject = 40285;
    static constexpr UINT kCmdSaveProject = 40290;
    CTheApp();
    ~CTheApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL IsIdleMessage(MSG* pMsg) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override;
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override;
    void AddToRecentFileList(LPCTSTR) override {}
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
    // Every modal state the framework enters (dialogs, common dialogs,
    // property sheets, message boxes) counts in g_modalStateCount.
    void EnableModeless(BOOL bEnable) override;
    BOOL OnDDECommand(LPTSTR lpszCommand) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The own opening entry points; until the document manager of the
    // program exists they go to the framework's.
    virtual CDocument* OpenDocumentFileEx(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState);
    virtual CDocument* FindOpenDocument(LPCTSTR path);
    // The other roads of the document manager (CTheAppOpening.cpp): a new
    // document of the type a text such as ".java" names, a file in a text
    // editor or in the web view, a page in the information view or in the
    // web-browser type, and the open-file prompt for a template in a folder.
    CDocument* OpenDocumentByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState);
    CDocument* OpenInEditor(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState);
    CDocument* OpenInEditorByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState);
    CDocument* OpenInWebView(LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState);
    CDocument* OpenInWebViewByType(LPCTSTR type, BOOL makeVisible, BOOL activate, int viewState);
    CDocument* ShowInInfoView(LPCTSTR url, int target);
    CDocument* OpenWebBrowser(LPCTSTR path, int option);
    BOOL PromptOpenFileName(LPCTSTR folder, CDocTemplate* pTemplate, LPCTSTR typeName);
    virtual int LoadProject(LPCTSTR path);
    // The built-in document templates; the project template is m_pWorkspaceTemplate.
    void RegisterDocumentTemplates();
    // A file type a script defined (UM_DEFINE_DOCUMENT_TYPE): its template,
    // chosen by the kind, registered with the document manager; null when
    // the editor's classes are missing.
    CDocTemplate* CreateFileTypeTemplate(const CDocumentTypeInfo& info);

    // The first half of start-up: 1 to go on, 0 to end the program.
    BOOL PreInitInstance();
    BOOL LoadSettings();
    void SaveSettings();
    // Carries the command line's shell command out; 0 ends start-up.
    BOOL OpenStartupFiles(CEditorsCommandLineInfo& info);
    void ShowTipOfTheDay();
    // UM_RELEASE_MUTEX of the main window.
    void ReleaseInstanceMutex();
    // Whether the splash window is up.
    BOOL IsSplashShown() const;
    void DestroySplash();

    HWND m_hKeyFilterWnd = nullptr;
    CString m_strStartupProject;
    CPtrList m_editorViews{10};
    CPtrList m_documentsInTabOrder{10};
    CPtrList m_colorChangeWindows{10};
    CStringList m_pendingRequests{10};
    // Carries out the queued requests, oldest first.
    void HandPendingRequests();
    // The exit code of a start that handed its request over: 1 when the
    // running instance did not take it.
    int m_nHandOverExitCode = 0;
    CStringList m_pendingFiles{10};
    int m_bStartupDone = 0;
    int m_bFileOnCommandLine = 0;
    HANDLE m_hInstanceMutex = nullptr;
    CWorkspaceTemplate* m_pWorkspaceTemplate = nullptr;
    // The built-in editor types (null while the editor's classes are not registered).
    CEditorMultiDocTemplate* m_pTextTemplate = nullptr;
    CEditorMultiDocTemplate* m_pJavaTemplate = nullptr;
    CEditorMultiDocTemplate* m_pHtmlTemplate = nullptr;
    CEditorMultiDocTemplate* m_pJavaScriptTemplate = nullptr;
    CEditorMultiDocTemplate* m_pVBScriptTemplate = nullptr;
    CEditorMultiDocTemplate* m_pOutputTemplate = nullptr;
    CEditorMultiDocTemplate* m_pScriptTemplate = nullptr;
    CEditorMultiDocTemplate* m_pNoTypeTemplate = nullptr;
    // Layout files: opened (not offered by File/New) in a layout view.
    CEditorMultiDocTemplate* m_pLayoutTemplate = nullptr;
    // Types scripts defined: editor types, and web-edit types (the manager owns both).
    std::vector<CEditorMultiDocTemplate*> m_userEditorTemplates;
    std::vector<CDocTemplate*> m_userTypeTemplates;
    CWebBrowserMultiDocTemplate* m_pWebEditTemplate = nullptr;
    CWebBrowserMultiDocTemplate* m_pKernoTemplate = nullptr;
    CWebBrowserMultiDocTemplate* m_pKernoTemplate2 = nullptr;
    CWebBrowserMultiDocTemplate* m_pHtmlDesignerTemplate = nullptr;
    DWORD m_dwSplashShown = 0;
    CSplashWnd* m_pSplashWnd = nullptr;
    int m_bSettingsLoaded = 0;
    int m_bTipPending = 1;
    int m_bMainClassRegistered = 0;
    CEditorsCommandLineInfo m_cmdInfo;
    // The framework's show command of step 8, restored after the files open.
    int m_nStartShowCmd = SW_SHOWNORMAL;

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnHelpTipOfTheDay();
    afx_msg void OnUpdateHelpTipOfTheDay(CCmdUI* pCmdUI);
    afx_msg void OnFileNewGuarded();
    afx_msg void OnUpdateAfterStartupScript(CCmdUI* pCmdUI);
    // Close Project
    afx_msg void OnCloseProject();
    afx_msg void OnUpdateCloseProject(CCmdUI* pCmdUI);
    // Close Project end
    // File and window commands
    afx_msg void OnFileSaveAll();
    afx_msg void OnTraceScripts();
    afx_msg void OnUpdateTraceScripts(CCmdUI* pCmdUI);
    afx_msg void OnShowCommandInfo();
    afx_msg void OnUpdateShowCommandInfo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFileSaveAll(CCmdUI* pCmdUI);
    afx_msg void OnWindowCloseAll();
    afx_msg void OnFilePrintSetupEditor();
    // File and window commands end
    // Project commands
    afx_msg void OnOpenProject();
    afx_msg void OnUpdateOpenProject(CCmdUI* pCmdUI);
public:
    // Also File/New's project type.
    afx_msg void OnNewProject();
protected:
    afx_msg void OnUpdateNewProject(CCmdUI* pCmdUI);
    afx_msg void OnSaveProject();
    afx_msg void OnUpdateSaveProject(CCmdUI* pCmdUI);
    // Project commands end
    DECLARE_MESSAGE_MAP()

private:
    void ResetDataFolder();
};

CTheApp* TheApp();
