// The folder picker: the file open dialog made to choose a folder. It lists
// no files (its one filter matches none), hides the name and type controls,
// calls its OK button "Select", and answers the folder selected in the list,
// or the folder shown when nothing is selected.
//
// One picker at a time: while it is up it replaces the dialog's window
// procedure to take OK for itself.
#pragma once

#include "app/documents/CXFileDialog.h"

class CFolderDialog : public CXFileDialog {
    DECLARE_DYNAMIC(CFolderDialog)
public:
    // The initial folder is the current user folder, or with the preference
    // "Use the path of active editor as the default directory" the active
    // document's folder (none when that document has no existing folder).
    CFolderDialog(LPCTSTR title, CWnd* pParentWnd = nullptr);
    ~CFolderDialog() override;

    // IDOK with the folder in m_strResult, or IDCANCEL with it empty.
    INT_PTR DoModal() override;
    void SetInitialFolder(LPCTSTR folder);

    CString m_strTitle;
    CString m_strResult;

protected:
    void OnInitDone() override;
    void OnFileNameChange() override;
    void OnFolderChange() override;

private:
    static LRESULT CALLBACK PickerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The folder or item path the dialog last reported; OK only while set.
    void SetCurrent(const CString& path);
    void TakeSelection();
    HWND CommonDialog() const;

    CString m_strCurrent;
    CString m_strInitialDir;
};
