// The program's file dialog: every open and save prompt is one or derives
// from it. It adds a Named Directories button to the dialog's toolbar (a
// drop-down of the named folders and "<Quick Add>"), keeps its own record of
// the folder and the name text at every change, shows the code page
// remembered for the file under the cursor in prompts that carry the
// encoding box, and counts a selection too long for the name buffer as
// confirmed: the chosen files are then listed from its own record.
#pragma once

#include "platform/mfc/CFileDialog.h"

#include <vector>

class COFNWnd;

// Sent to the dialog to show a folder: lParam the folder's path.
constexpr UINT UM_FILEDIALOG_SET_PATH = 35412;

// True only while the dialog is being moved to a folder: an OK arriving then
// is the dialog's own navigation, not the user's choice.
extern int g_fileDialogNavigating;

class CXFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CXFileDialog)
public:
    CXFileDialog(BOOL bOpenFileDialog, DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                 LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    ~CXFileDialog() override;

    INT_PTR DoModal() override;
    BOOL DestroyWindow() override;

    // The chosen files as full paths, in the order they were chosen. After a
    // selection too long for the name buffer they come from the dialog's own
    // record of the name text.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    virtual void DetachToolbar();

    // The names in a name text: each double-quoted name (semicolons kept in
    // names), or the whole trimmed text when it has no quotes.
    static std::vector<CString> SplitFileNames(const CString& text);

    CString m_strFolder;
    CString m_strFileNames;
    COFNWnd* m_pToolbar = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnFileNameChange() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg LRESULT OnSetPath(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    HWND ExplorerDialog() const;
    void RecordNames();
    void ShowRememberedCodePage();
    // A chosen name as a full path in the recorded folder.
    CString PathOfName(const CString& name) const;

    // Set when the last DoModal overflowed the name buffer.
    bool m_bFromRecord = false;
    mutable bool m_bNamesSplit = false;
    mutable std::vector<CString> m_names;
};
