// The script object "Zip": copies single entries of a .zip or .jar archive
// out to files. The archive reader belongs to the program's archive cache,
// which keeps it beyond this object.
#pragma once

#include "platform/mfc/afxdisp.h"

class Zip;

class CXZip : public CCmdTarget {
    DECLARE_DYNCREATE(CXZip)
public:
    // One reference, held by the creator.
    CXZip();
    // Fetches the archive from the cache at once.
    explicit CXZip(LPCTSTR path);

    // Writes the entry to the destination through a temporary file beside
    // it: true only when the whole entry was read, its size and check sum
    // agree and the file took its place. Any failure keeps an existing
    // destination as it was.
    bool Extract(LPCTSTR entry, LPCTSTR destination);

    BSTR GetType();
    BSTR GetPath();
    void SetPath(LPCTSTR path);
    BOOL ExtractMember(LPCTSTR entry, LPCTSTR destination) { return Extract(entry, destination); }

    DECLARE_DISPATCH_MAP()

private:
    Zip* m_pArchive = nullptr;
    CString m_strPath;
};
