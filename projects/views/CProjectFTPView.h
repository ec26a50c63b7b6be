// The tree of an FTP tab: the folders and files of one defined FTP site
// below a remote folder, filled by one worker (FTPThreadData) that keeps
// the site's connection open and rescans at the tab's update interval.
// Selecting a file shows its size and write time in the status bar; a
// double click opens its local counterpart (a picture goes to the picture
// script); "Open" on the item menu downloads it into the site's local
// directory. "Delete" is offered for the tab's context-menu script but
// does nothing, so it is shown greyed.
#pragma once

#include "projects/views/CProjectView.h"

#include <cstdint>

class CProjectFTPView : public CProjectView {
    DECLARE_DYNAMIC(CProjectFTPView)
public:
    static constexpr UINT kCmdOpen = 40386, kCmdDelete = 40385, kCmdRefresh = 40614;

    CProjectFTPView();

    // name: the tab's name; filter: the site ("@web"); folder: the remote
    // folder; flags: the update interval in milliseconds (0: the setting).
    int Initialize(LPCTSTR name, LPCTSTR filter, LPCTSTR folder, int flags) override;
    void ShowEmptyText() override;
    int AddPackages(const PackageList& packages) override;
    void StartPackage(IPackage*) override {}
    void AddPackage(IPackage*) override {}
    void RemovePackage(IPackage*) override {}
    void HighlightPackage(IPackage*) override {}
    void AddDirectory(LPCTSTR) override {}
    void RemoveDirectory(LPCTSTR) override {}

    // The root's label: the site without a trailing separator, "/", the
    // remote folder without its leading one ("@web" and "/docs" give
    // "@web/docs").
    static CString RootLabel(const CString& site, const CString& remoteFolder);
    // What the status bar shows for a file: its size and write time in
    // local time (a time of 0 or one that cannot be shown: no time).
    static CString StatusText(int64_t size, const FILETIME& lastWrite);
    // The tip of a file under the pointer: the status text, except for an
    // empty file; at most 80 characters.
    static CString TipText(int64_t size, const FILETIME& lastWrite);

    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* info) const override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg void OnSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnOpen();
    afx_msg void OnUpdateOpen(CCmdUI* cmd);
    afx_msg void OnDelete();
    afx_msg void OnUpdateDelete(CCmdUI* cmd);
    DECLARE_MESSAGE_MAP()
};
