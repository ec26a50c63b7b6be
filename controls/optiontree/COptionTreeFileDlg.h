// The open, save and folder prompts of the option tree's file item, and the
// pieces of the chosen path. Paths use '/' ('\' is read as a separator too);
// there are no drive letters, so the drive part is empty. The buffers grow
// to whatever the dialog returns: long paths and long multiple selections
// are never cut.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/commdlg/commdlg.h"

#include <string>

class CWnd;

class COptionTreeFileDlg {
public:
    COptionTreeFileDlg();
    COptionTreeFileDlg(BOOL open, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent);
    virtual ~COptionTreeFileDlg();
    COptionTreeFileDlg(const COptionTreeFileDlg&) = delete;
    COptionTreeFileDlg& operator=(const COptionTreeFileDlg&) = delete;

    void Init(BOOL open, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent);
    // IDOK when a file was chosen, IDCANCEL otherwise.
    virtual int DoModal();
    // IDOK when a folder was chosen, IDCANCEL otherwise.
    int BrowseForFolder(CWnd* owner, LPCTSTR title, LPCTSTR initialFolder, UINT flags);

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;
    CString GetFileDir() const;
    CString GetFileDrive() const;
    CString GetFolderPath() const;
    // The names of a multiple selection, each joined to the folder; the
    // position is null after the last. Start with GetStartPosition.
    void* GetStartPosition() const;
    CString GetNextPathName(void*& position) const;

    const OPENFILENAME& GetOFN() const { return m_ofn; }
    // The filter list as the dialog gets it ('|' turned into zeros).
    const std::u16string& GetFilterList() const { return m_filterList; }
    // Sets the chosen path as the dialog would (for callers that know it).
    void SetResult(const std::u16string& fileBuffer);

private:
    void Grow(size_t fileChars, size_t titleChars);

    OPENFILENAME m_ofn{};
    BOOL m_open = FALSE;
    std::u16string m_file;
    std::u16string m_title;
    std::u16string m_folder;
    std::u16string m_filterList;
    std::u16string m_defaultExt;
};
