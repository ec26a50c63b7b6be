// The bytes a memory file holds, for tests that compare stored forms.
#pragma once

#include "platform/mfc/CMemFile.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> MemFileBytes(CMemFile& file)
{
    std::vector<uint8_t> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}
