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
    static constexpr UINT kCmdOpen = 40163, kCmdInsert = 40164, kCmdRun = 40165, kCmdRunAsync = 40178,
                          kCmdHotkey = 40174;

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
    // Inserts a tool's text into the active source editor.
    void InsertTool(const CString& path);

    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg LRESULT OnInfoRefresh(WPARAM, LPARAM);
    afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg void OnOpenTool();
    afx_msg void OnUpdateOpenTool(CCmdUI* cmd);
    afx_msg void OnInsertTool();
    afx_msg void OnUpdateInsertTool(CCmdUI* cmd);
    afx_msg void OnRunTool();
    afx_msg void OnUpdateRunTool(CCmdUI* cmd);
    afx_msg void OnRunToolAsync();
    afx_msg void OnUpdateRunToolAsync(CCmdUI* cmd);
    afx_msg void OnToolHotkey();
    afx_msg void OnUpdateToolHotkey(CCmdUI* cmd);
    DECLARE_MESSAGE_MAP()
};
