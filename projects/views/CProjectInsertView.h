// The tools tree: a folder of tools (scripts, snippets to insert, pages,
// links, pictures) that a double click runs, inserts or opens. The panel's
// "Tools" and "Documents" tabs are of this kind, and scripts add more.
#pragma once

#include "projects/views/CProjectView.h"

class CProjectInsertView : public CProjectView {
    DECLARE_DYNAMIC(CProjectInsertView)
public:
    // The types every tools tree shows, and those of the Tools tab.
    static CString StandardToolTypes();
    static CString ToolsTabTypes();

    int Initialize(LPCTSTR name, LPCTSTR extraTypes, LPCTSTR folder, int interval) override;
    int AddPackages(const PackageList& packages) override;
    void StartPackage(IPackage* package) override;
    void AddPackage(IPackage*) override {}
    void RemovePackage(IPackage*) override {}
    void HighlightPackage(IPackage*) override {}
    void ShowEmptyText() override;
    void AddDirectory(LPCTSTR folder) override;

protected:
    void AddRoot(LPCTSTR label, LPCTSTR folder, LPCTSTR filter, int interval, IPackage* package);
    // Runs, inserts or opens a tool by its type.
    void OpenTool(const CString& path);

    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg LRESULT OnInfoRefresh(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
