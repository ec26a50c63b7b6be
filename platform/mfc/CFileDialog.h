// CFileDialog: the file open and save dialogs.
//
// m_ofn is the record handed to the layer; the program may change it before
// DoModal (a larger lpstrFile for multiple selection, a custom template with
// OFN_ENABLETEMPLATE). The framework hooks the dialog itself: while it is
// up, the object is attached to the hook's child dialog (GetParent() is the
// file dialog) and the notifications arrive as OnInitDone, OnFileNameOK
// (TRUE refuses the name and keeps the dialog up), OnFileNameChange,
// OnFolderChange and OnTypeChange. The filter takes '|' between its parts.
// m_ofn.lpfnHook starts as the framework's hook (CCommonDialog::HookProc):
// a program hook put in its place passes every message on to it.
//
// With OFN_ALLOWMULTISELECT the chosen names are walked with
// GetStartPosition/GetNextPathName, each as a full path.
#pragma once

#include "platform/base/collsupport.h"
#include "platform/mfc/CCommonDialog.h"

#include <string>

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    // While the dialog is up.
    void SetControlText(int nID, LPCTSTR lpsz);
    void HideControl(int nID);
    void SetDefExt(LPCTSTR lpsz);

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    TCHAR m_szFileTitle[MAX_PATH];
    TCHAR m_szFileName[MAX_PATH];
    CString m_strFilter;
    CString m_strDefExt;

private:
    CString AskDialog(UINT msg) const;
    std::u16string m_filter;  // with NULs between the parts
};
