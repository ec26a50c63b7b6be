// CWinApp: the application object, the main thread's CWinThread.
//
// There is one per program, a global object built before anything else
// runs. Profile functions go to the INI file m_pszProfileName unless
// SetRegistryKey was called, in which case they go to
// HKEY_CURRENT_USER\Software\<key>\<profile name>\<section>. Strings set in
// m_psz... members are owned by the application and freed with free(), so a
// program replaces one with free() and _tcsdup() as it would elsewhere.
//
// Message boxes of the framework (AfxMessageBox, DoMessageBox, the save
// prompt) go through AfxCallMessageBox, whose handler a test can replace to
// answer them.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/CCommandLineInfo.h"
#include "platform/mfc/CWinThread.h"

#include <functional>

class CDocManager;
class CDocTemplate;
class CDocument;
class CPrintDialog;
class CRecentFileList;
struct PRINTDLG;

// WinHelp commands.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszHelpFilePath = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CDocManager* m_pDocManager = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
    // The start's arguments (without the program name), for ParseCommandLine.
    std::vector<CString> m_arguments;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // --- Profile
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // *ppData is allocated with new[] (the caller deletes it); FALSE, with
    // *ppData NULL, when the entry is absent or not valid binary data.
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();

    // --- Command line
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // --- Documents
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    int GetOpenDocumentCount();
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog, CDocTemplate* pTemplate);
    virtual BOOL OnDDECommand(LPTSTR lpszCommand);

    // --- Commands
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg void OnAppExit();

    // --- Printer
    // The printer and its mode that the application's print jobs use, as
    // Print Setup chose them; made from the default printer when first
    // needed. The application owns both blocks.
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    // Copies of the application's printer blocks into the record (replacing
    // any it holds); FALSE when there is no printer.
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pPrintDlg);
    // Shows the print or print setup dialog on the application's printer
    // and keeps what the user chose there for later jobs (also on Cancel, as
    // the dialog leaves the blocks as they were then).
    virtual int DoPrintDialog(CPrintDialog* pPD);
    afx_msg void OnFilePrintSetup();

    // --- User interface
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // FALSE as a modal state begins (a modal dialog, a common dialog, a
    // property sheet or a message box of the framework), TRUE as it ends;
    // the calls pair up and nest.
    virtual void EnableModeless(BOOL bEnable);
    virtual void DoWaitCursor(int nCode);
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    void HideApplication();
    // Help for a context: this system has no help viewer, so the request is
    // only remembered (the last one, for whoever asks what was wanted).
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    DWORD_PTR m_dwLastHelpData = 0;
    UINT m_nLastHelpCmd = 0;
    int m_nHelpRequests = 0;

    // Framework use: sets the names and handles from the executable.
    void SetCurrentHandles();
    virtual void LoadSysPolicies();

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCTSTR AfxGetAppName();
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
// Initialises the application from a command line and runs it: InitInstance,
// then Run (or ExitInstance when InitInstance failed).
int AfxWinMain(int argc, char** argv);
BOOL AfxWinInit(int argc, char** argv);

// Where the framework's message boxes go: the layer's MessageBox unless a
// handler is set (a test answering for the user).
using AfxMessageBoxHandler = std::function<int(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)>;
AfxMessageBoxHandler AfxSetMessageBoxHandler(AfxMessageBoxHandler handler);
int AfxCallMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);

// Before a click reaches hWndRcvr: a combo box that has the focus elsewhere
// closes its drop-down list (a mode of the focus window ends).
void AfxCancelModes(HWND hWndRcvr);

// Objects of the application that clients outside hold keep it alive: while
// any is locked the application may not exit, and the user no longer has
// the application under control once its windows close.
void AfxOleLockApp();
void AfxOleUnlockApp();
BOOL AfxOleCanExitApp();
void AfxOleSetUserCtrl(BOOL bUserCtrl);
BOOL AfxOleGetUserCtrl();
