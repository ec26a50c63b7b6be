// The script object "FindFile": one folder listing under way. The script
// host's findFirstFile makes it on the first entry that passes and
// findNextFile moves it on; the object turns the current entry into a File
// object and closes the listing when it goes.
#pragma once

#include "platform/base/findfile.h"
#include "platform/mfc/afxdisp.h"

class CXFindFile : public CCmdTarget {
    DECLARE_DYNAMIC(CXFindFile)
public:
    // The listing of `folder` (a trailing separator dropped) on its first
    // entry that is not "." or "..", is a folder only when folders are
    // asked for, and whose name matches the pattern (letter case aside);
    // null when there is none. One reference, held by the caller.
    static CXFindFile* FindFirst(LPCTSTR folder, LPCTSTR pattern, bool includeFolders);
    // Moves to the next entry that passes; false when the listing is done.
    bool FindNext();
    ~CXFindFile() override;

    const WIN32_FIND_DATA& Current() const { return m_data; }
    const CString& GetFolder() const { return m_strFolder; }

    BSTR GetType();
    VARIANT GetFile();
    DECLARE_DISPATCH_MAP()

private:
    CXFindFile();
    bool Passes() const;
    bool m_bIncludeFolders = false;
    CString m_strFolder;
    CString m_strPattern;
    WIN32_FIND_DATA m_data{};
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
};
