// The files tree: one root per package or added folder, with every file
// below it in one flat list sorted by name, each labelled with its folder.
#pragma once

#include "projects/views/CProjectView.h"

class CProjectFilesView : public CProjectView {
    DECLARE_DYNAMIC(CProjectFilesView)
public:
    static constexpr UINT kCmdOpen = 40139;

    int AddPackages(const PackageList& packages) override;
    int Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int flags) override;
    void StartPackage(IPackage* package) override;
    void AddPackage(IPackage* package) override { StartPackage(package); }
    void ShowEmptyText() override;
    void AddDirectory(LPCTSTR folder) override;

    // A file's label: its name, and while the folder is shown, " - " and the
    // folder with a closing separator.
    static CString FileLabel(LPCTSTR folder, LPCTSTR name, bool showFolder);

protected:
    void AddRoot(LPCTSTR label, LPCTSTR folder, LPCTSTR filter, bool expanded, IPackage* package, bool followShortcuts);

    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnOpen();
    afx_msg void OnUpdateOpen(CCmdUI* cmd);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    DECLARE_MESSAGE_MAP()
};
