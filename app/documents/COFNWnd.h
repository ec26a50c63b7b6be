// The file dialog's toolbar as the program extends it: the Named Directories
// button drops down the named folders (a choice shows that folder in the
// dialog) and "<Quick Add>", which names the dialog's current folder.
#pragma once

#include "platform/mfc/CToolBarCtrl.h"
#include "platform/base/collections.h"

class CXFileDialog;

class COFNWnd : public CToolBarCtrl {
    DECLARE_DYNAMIC(COFNWnd)
public:
    static constexpr UINT kNamedDirectoriesCommand = 25000;
    static constexpr UINT kQuickAddCommand = 30000;
    static constexpr UINT kFirstFolderCommand = 30001;
    static constexpr UINT kLastFolderCommand = 30999;

    explicit COFNWnd(CXFileDialog* owner);
    ~COFNWnd() override;

    // The toolbar window belongs to the dialog: this only lets go of it.
    BOOL DestroyWindow() override;

    void FillNamedFolders();
    // The named-folder name Quick Add gives a folder path: its last part,
    // without a trailing separator; empty for a path of one character.
    static CString QuickAddName(const CString& folder, CString& trimmedFolder);

    CStringList m_namedFolders;
    CXFileDialog* m_pOwner;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DropDownMenu();
    void GoToNamedFolder(int index);
    void QuickAdd();
};
