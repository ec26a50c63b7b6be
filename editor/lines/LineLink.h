// A link to a line record of the pool, held in 32 bits (0: none) and used
// like a pointer. All records live in one range of the pool (LinePools.h),
// so a link is as good as an address at half the size: a document holds
// millions of records with four links each, and a coloured one a tag for
// every few words, each linked to its line.
#pragma once

#include <cstddef>
#include <cstdint>

class CLineData;

// Where the pool keeps its records (LinePools.cpp); record 0 is never used,
// so that a link of 0 is no record.
extern CLineData* g_pLineRecords;

class LineLink {
public:
    // Records are 8-byte aligned: a link counts 8-byte steps from the start
    // of the range, which needs no knowledge of the record's size.
    static constexpr size_t kStep = 8;

    LineLink() = default;
    // So that `record ? record->m_pParent : nullptr` reads as with pointers.
    LineLink(std::nullptr_t) : m_nIndex(0) {}
    LineLink& operator=(CLineData* record)
    {
        m_nIndex = record ? uint32_t((reinterpret_cast<char*>(record) - reinterpret_cast<char*>(g_pLineRecords)) / kStep)
                          : 0;
        return *this;
    }
    operator CLineData*() const
    {
        return m_nIndex ? reinterpret_cast<CLineData*>(reinterpret_cast<char*>(g_pLineRecords) + size_t(m_nIndex) * kStep)
                        : nullptr;
    }
    CLineData* operator->() const { return *this; }

private:
    uint32_t m_nIndex;
};
