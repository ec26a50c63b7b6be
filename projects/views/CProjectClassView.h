// The class tree: folders or Java packages, source files, and the classes,
// fields, constructors and methods read from them. It serves four tabs:
// "Class" (the packages of the open project and solution), "Library" and
// "MyProjects" (one fixed folder each, folder mode) and "Open Windows" (the
// files open in editors). A double click (or Enter) opens a member's file at
// its line; the right button offers the view's context-menu script a menu.
#pragma once

#include "projects/views/CProjectView.h"

class ClassTreeData;

class CProjectClassView : public CProjectView {
    DECLARE_DYNAMIC(CProjectClassView)
public:
    // The menu the context-menu script fills, when the program has it.
    static constexpr UINT kContextMenuResource = 206;

    // Folder mode: one root over `folder` (only the first call, and only for
    // an existing folder); `value` shows its subfolders as Java packages.
    bool ScanFolder(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int interval, int value);
    // Open-windows mode: one root over the files open in editors.
    void ShowOpenWindows();

    int Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int flags) override;
    int AddPackages(const PackageList& packages) override;
    void StartPackage(IPackage* package) override;
    void AddPackage(IPackage* package) override { StartPackage(package); }
    void ShowEmptyText() override;
    void AddDirectory(LPCTSTR folder) override;

    // The file and line an item opens: a script's item opens its nearest
    // file ancestor's file; false when there is none.
    bool ItemLocation(HTREEITEM item, CString& file, int& line);

protected:
    HTREEITEM InsertClassRoot(LPCTSTR label, LPCTSTR path, IPackage* package, int image, bool expanded);
    void OpenAt(const CString& file, int line);

    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    DECLARE_MESSAGE_MAP()
};
