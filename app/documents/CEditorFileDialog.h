// The program's open and save dialog: the framework's file dialog with an
// optional caption for the OK button, a save dialog whose OK button adds the
// selected type's extension to a typed name, and a type change that rewrites
// the extension in the file-name box.
#pragma once

#include "app/documents/CXFileDialog.h"

class CSaveButton;

class CEditorFileDialog : public CXFileDialog {
    DECLARE_DYNAMIC(CEditorFileDialog)
public:
    // okText: the OK button's caption; null or empty keeps the system's.
    explicit CEditorFileDialog(BOOL bOpenFileDialog, LPCTSTR okText = nullptr, LPCTSTR lpszDefExt = nullptr,
                               LPCTSTR lpszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    ~CEditorFileDialog() override;

    INT_PTR DoModal() override;
    BOOL DestroyWindow() override;

    // The name typed through the Save button made into the path to save to:
    // taken whole when it holds ':', '/' or '\', else put into the folder of
    // `name` (or the dialog's folder when `name` has none). False, `name`
    // unchanged, when nothing was typed through the Save button.
    BOOL GetSavePath(CString& name) const;

    virtual void SetInitialFolder(LPCTSTR folder);

protected:
    BOOL OnInitDialog() override;
    BOOL OnFileNameOK() override;
    void OnTypeChange() override;

private:
    void DeleteSaveButton();
    HWND NameBox() const;

    CString m_strOkText;
    CSaveButton* m_pSaveButton = nullptr;
    CString m_strInitialFolder;
    // Kept from the last accepted name, for GetSavePath after the dialog.
    CString m_strTypedName;
    CString m_strAcceptFolder;
};
