// The readers of the files the editor keeps beside documents and in the data
// folder: the auxiliary file map (AuxInfo.bin) and bookmark files (.marks).
#include "fuzz/FuzzEntries.h"

#include "editor/lines/CBookmark.h"

#include "platform/base/collections.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"

#include <climits>
#include <memory>

namespace vesk::fuzz {

int AuxInfoMap(const std::uint8_t* data, std::size_t size)
{
    // Only the reading: the start-up walk that follows moves files on disk.
    if (size > INT_MAX) return 0;
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    CMapStringToString map;
    try {
        map.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}

int MarksFile(const std::uint8_t* data, std::size_t size)
{
    // A version, then bookmark records up to one without a name.
    if (size > INT_MAX) return 0;
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    try {
        int version = 0;
        ar >> version;
        for (int i = 0; i < 4096; ++i) {
            auto mark = std::make_unique<CBookmark>();
            mark->Serialize(ar);
            if (mark->m_strName.IsEmpty()) break;
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}

} // namespace vesk::fuzz
