// The option tree's file item: one or more file or folder paths shown in
// the row; activated, it opens the file dialog or the folder picker and
// takes what the user chose.
#pragma once

#include "controls/optiontree/COptionTreeFileDlg.h"
#include "controls/optiontree/COptionTreeItem.h"

#include <memory>
#include <vector>

// Options of the file item.
constexpr DWORD OTREE_FILE_FULLPATH = 0x40000;
constexpr DWORD OTREE_FILE_NAME = 0x400;
constexpr DWORD OTREE_FILE_TITLE = 0x200;
constexpr DWORD OTREE_FILE_EXT = 0x100;
constexpr DWORD OTREE_FILE_DIR = 0x800;
constexpr DWORD OTREE_FILE_DRIVE = 0x1000;
constexpr DWORD OTREE_FILE_FOLDER = 0x8000;
constexpr DWORD OTREE_FILE_OPENDIALOG = 0x20000;

class COptionTreeItemFile : public COptionTreeItem {
public:
    COptionTreeItemFile();
    ~COptionTreeItemFile() override;

    // FALSE without an owner tree (insert the item first).
    BOOL CreateFileItem(const CString& path, const CString& defaultExt, const CString& filter, DWORD options,
                        DWORD dialogFlags);
    void AddPath(const CString& path) { m_paths.push_back(path); }
    const std::vector<CString>& GetPaths() const { return m_paths; }
    DWORD GetDialogFlags() const { return m_dialogFlags; }
    void SetDialogFlags(DWORD flags) { m_dialogFlags = flags; }
    CString GetDefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const CString& ext) { m_defaultExt = ext; }
    CString GetFilter() const { return m_filter; }
    void SetFilter(const CString& filter) { m_filter = filter; }
    CString GetFolderTitle() const { return m_folderTitle; }
    void SetFolderTitle(const CString& title) { m_folderTitle = title; }
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void SetOption(DWORD options, BOOL set);
    BOOL GetDialogFlag(DWORD flags) const { return (m_dialogFlags & flags) != 0; }
    void SetDialogFlag(DWORD flags, BOOL set);
    const COptionTreeFileDlg& GetFileDialog() const { return m_dialog; }
    // The text the row shows.
    CString GetShownText() const;

    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;

private:
    // After a confirmed choice: the row grows to show every path.
    void Chosen();

    DWORD m_options = 0;
    DWORD m_dialogFlags = 0;
    int m_minimumHeight = 0;
    COptionTreeFileDlg m_dialog;
    std::vector<CString> m_paths;
    CString m_defaultExt;
    CString m_filter;
    CString m_folderTitle = u"Select Folder";
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
