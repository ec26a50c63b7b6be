// The modeless find or replace dialog that every find and replace command of
// the program shares: the common dialog with a "Regular Expression" box and,
// in the replace dialog, a "Smart replace" box. Its options become the
// program's search settings through SaveSearchOptions; while it lives the
// settings point to it.
#pragma once

#include "platform/mfc/CButton.h"
#include "platform/mfc/CFindReplaceDialog.h"

class CEditorsFindReplaceDialog : public CFindReplaceDialog {
    DECLARE_DYNAMIC(CEditorsFindReplaceDialog)
public:
    enum { IDD_REPLACE = 1547, IDD_FIND = 1548, IDC_REGEX = 1088, IDC_SMART_REPLACE = 1428 };

    CEditorsFindReplaceDialog();
    ~CEditorsFindReplaceDialog() override;

    // The find-only dialog (template 1548) or the replace dialog (1547),
    // owned by the view; the caret lands in the find text, all of it selected.
    BOOL Create(BOOL bFindOnly, LPCTSTR findText, LPCTSTR replaceText, DWORD flags, CWnd* parentView);
    using CFindReplaceDialog::Create;

    // The open dialog of the search settings, when it is of the kind asked
    // for, made `owner`'s, shown and activated: true. One of the other kind
    // is closed (false).
    static bool ShowOpenFor(CWnd* owner, bool findOnly);
    // A new dialog of `owner` with the search settings' texts and options,
    // shown with the focus in its find text; the settings keep it and move
    // their texts to the front of their histories. Null when it cannot be
    // made.
    static CEditorsFindReplaceDialog* CreateFor(CWnd* owner, bool findOnly);
    // The dialog that sent a find notification (lParam), while it is open;
    // null for its closing notice (the search settings let go of it) or a
    // message that is none.
    static CEditorsFindReplaceDialog* FromNotification(LPARAM lParam);
    // Takes the notification's texts and options into the search settings
    // and their histories.
    void StoreNotifiedOptions();
    // The dialog flags of the search settings' options.
    static DWORD SettingsFlags();

    // Copies the dialog's current texts and options into the search settings.
    void SaveSearchOptions();
    // The find-text field with its whole text selected and the focus in it.
    void FocusFindText();

    BOOL IsFindOnly() const { return m_bFindOnly; }
    BOOL IsRegexChecked() const;

    int m_bRegex = FALSE;
    CButton m_btnRegex;
    int m_bSmartReplace = FALSE;
    CButton m_btnSmartReplace;
    BOOL m_bFindOnly = TRUE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // A view that owned the dialog may have gone since: its notifications
    // then go to the main window, which hands them to the find target.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// Makes the two templates findable (done by Create; tests call it too).
void RegisterFindReplaceTemplates();
