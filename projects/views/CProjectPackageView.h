// The package tree: one root per package or build, labelled with its build
// name and showing its source folder as the package's rules filter it; also
// plain folder roots. The panel's "Folder" tab is the process-wide one.
#pragma once

#include "projects/views/CProjectView.h"

class CProjectPackageView : public CProjectView {
    DECLARE_DYNAMIC(CProjectPackageView)
public:
    static constexpr UINT kCmdOpen = 40139, kCmdExclude = 40141, kCmdDelete = 57632;

    CProjectPackageView();
    ~CProjectPackageView() override;

    int AddPackages(const PackageList& packages) override;
    int Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int flags) override;
    void StartPackage(IPackage* package) override;
    void AddPackage(IPackage* package) override { StartPackage(package); }
    void ShowEmptyText() override;
    void AddDirectory(LPCTSTR folder) override;

protected:
    void AddFolderRoot(LPCTSTR label, LPCTSTR folder, LPCTSTR filter, bool expanded);

    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnOpen();
    afx_msg void OnExclude();
    afx_msg void OnUpdateOpen(CCmdUI* cmd);
    afx_msg void OnUpdateDelete(CCmdUI* cmd);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The process-wide package view, or null.
extern CProjectPackageView* g_pPackageView;
