// CDialog: a dialog box made from a template registered by id (or given as
// a table), modal through DoModal or modeless through Create.
//
// The dialog's window is attached to the object before its first message,
// so WM_INITDIALOG reaches OnInitDialog and every later message the message
// map. DoModal disables the owner, runs the framework's modal loop (idle
// processing, PreTranslateMessage, IsDialogMessage) until EndDialog, then
// destroys the window and answers EndDialog's value (-1 when the template is
// missing or the dialog could not be made). OnOK takes the values out of
// the controls (UpdateData(TRUE)) and ends the dialog only when they pass
// their checks; OnCancel ends it at once. A modeless dialog is ended by
// DestroyWindow: its OnOK/OnCancel must be overridden to do so.
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win/dialogs/dialogs.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // --- Modeless
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // --- Modal
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // --- Data exchange
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // --- The dialog manager
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    virtual BOOL OnInitDialog();
    virtual void OnSetFont(CFont*) {}

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    HWND m_hWndTop = nullptr;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    // Creates the window from a template (the shared step of Create and DoModal).
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd);
    // The template DoModal or Create uses; null (with an error set) when missing.
    LPCDLGTEMPLATE FindTemplate(LPCTSTR lpszTemplateName) const;
    HWND PreModal();
    void PostModal();

    afx_msg void OnOKCommand() { OnOK(); }
    afx_msg void OnCancelCommand() { OnCancel(); }
    afx_msg LRESULT OnCommandHelp(WPARAM, LPARAM) { return 0; }

    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of every framework dialog: runs OnInitDialog and
// leaves everything else to the message map and the dialog manager.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
