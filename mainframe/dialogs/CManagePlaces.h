// "Manage Places": edits the places Find in Files and Replace in Files
// search and chooses the current one. The chosen path is the selected entry
// at OK (the first entry without a selection, "<edit>" for an empty list).
#pragma once

#include "controls/CResize.h"
#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

class CManagePlaces : public CDialog, public CResize {
    DECLARE_DYNAMIC(CManagePlaces)
public:
    enum {
        IDD = 353,
        IDC_PLACES = 1023,
        IDC_DIRECTORY = 1082,
        IDC_DOCUMENT_SETS = 1453,
        IDC_NAMED_DIRECTORIES = 1454,
        IDC_REMOVE = 1257,
        IDC_REMOVE_ALL = 1258,
        IDC_MOVE_UP = 1279,
        IDC_MOVE_DOWN = 1280,
        IDC_HELP_BUTTON = 1455,
        IDI_DIALOG_ICON = 208,
    };
    explicit CManagePlaces(CWnd* pParent = nullptr);

    // Preset before DoModal to put a typed place on top; the choice after OK.
    CString m_strChosenPath;
    const CString& GetChosenPath() const { return m_strChosenPath; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Runs the named-directories dialog; the name chosen there, or empty.
    virtual CString RunNamedFolders();

    afx_msg void OnSelChange();
    afx_msg void OnDirectory();
    afx_msg void OnDocumentSets();
    afx_msg void OnNamedDirectories();
    afx_msg void OnRemove();
    afx_msg void OnRemoveAll();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnHelpButton();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    // Selects the first entry beginning with `place`, inserting it on top
    // first when none does.
    void SelectOrInsert(const CString& place);
    void WidenFor(const CString& text);
    void Swap(int index, int other);
    void UpdateButtons();

    CListBox m_places;
};
