// The script object "FindFile": one folder listing under way. The script
// host's findFirstFile makes it on the first entry that passes and
// findNextFile moves its search on; the object turns the current entry into
// a File object and closes the listing when it goes.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <memory>

struct FolderSearch;

class CXFindFile : public CCmdTarget {
    DECLARE_DYNAMIC(CXFindFile)
public:
    // Takes over a search that stands on an entry; one reference, held by the caller.
    explicit CXFindFile(std::unique_ptr<FolderSearch> search);
    ~CXFindFile() override;

    FolderSearch& Search() { return *m_search; }
    // Makes the class the one the script host's search members hand out.
    static void Register();

    BSTR GetType();
    VARIANT GetFile();
    DECLARE_DISPATCH_MAP()

private:
    std::unique_ptr<FolderSearch> m_search;
};
