/*
 * Records the outline shape of consecutive lines and plays it back into other records. Writing and
 * reading share m_nPosition: Append moves it forward and sets m_nCount to it, so Rewind must come
 * before ReadInto, and appending after a rewind drops the old values beyond the new pair.
 * AppendLine and ReadInto keep the running depth in m_nDepth. ToBlock and FromBlock carry the
 * values as bytes.
 */
#include "editor/lines/LineOutlineInfo.h"

#include "editor/lines/CLineData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kInitialCapacity = 512;
}

LineOutlineInfo::~LineOutlineInfo() { delete[] m_pData; }

void LineOutlineInfo::Init()
{
    delete[] m_pData;
    m_pData = new SHORT[kInitialCapacity];
    m_nCapacity = kInitialCapacity;
    m_nPosition = m_nCount = m_nDepth = 0;
    m_bHasOutline = m_bEndReached = false;
}

void LineOutlineInfo::Append(int visible, int depthChange)
{
    // Grows while one pair still fits: 512 values become 1024 at position 510. A freed or shrunk
    // buffer comes back with at least 512.
    if (!m_pData || m_nPosition >= m_nCapacity - 2) {
        const int capacity = std::max(kInitialCapacity, m_nCapacity * 2);
        auto* data = new SHORT[capacity];
        if (m_pData) std::memcpy(data, m_pData, sizeof(SHORT) * m_nCount);
        delete[] m_pData;
        m_pData = data;
        m_nCapacity = capacity;
    }
    // The form holds 16-bit values: a change beyond them is cut, never
    // wrapped into one of the other sign.
    m_pData[m_nPosition++] = static_cast<SHORT>(visible);
    m_pData[m_nPosition++] = static_cast<SHORT>(std::clamp(depthChange, -32768, 32767));
    m_nCount = m_nPosition;
}

void LineOutlineInfo::AppendLine(const CLineData* previous, const CLineData* record)
{
    if (!record) {
        Append(1, 0);
        return;
    }
    int change = 0;
    if (m_nCount > 0 && previous) change = CLineData::DepthChange(previous, record);
    change = std::clamp(change, -32768, 32767);
    // The running depth must not fall below 0: at depth 1 a change of -3 is stored as -1.
    if (m_nDepth + change < 0) change = -m_nDepth;
    m_nDepth += change;
    Append(record->m_nChildrenVisible, change);
    if (m_nDepth != 0) m_bHasOutline = true;
}

void LineOutlineInfo::ReadInto(CLineData* record)
{
    if (!m_pData) return;
    if (m_nCount - m_nPosition < 2) {
        // Tells a read past the end from having just consumed the last pair; AtEnd is true only
        // for the latter.
        m_bEndReached = true;
        record->m_nChildrenVisible = 1;
        record->m_nDepthChange = 0;
        return;
    }
    // A flag: any value but 0 read from a file means shown.
    record->m_nChildrenVisible = m_pData[m_nPosition] != 0;
    record->m_nDepthChange = m_pData[m_nPosition + 1];
    m_nDepth += m_pData[m_nPosition + 1];
    m_nPosition += 2;
}

void LineOutlineInfo::Rewind()
{
    m_nPosition = 0;
    m_nDepth = 0;
    // An empty info counts as already past its end, so AtEnd is false for it from the start.
    m_bEndReached = m_nCount == 0;
}

void LineOutlineInfo::Reset()
{
    m_nCount = m_nPosition = m_nDepth = 0;
    m_bHasOutline = m_bEndReached = false;
}

void LineOutlineInfo::CopyFrom(const LineOutlineInfo& other)
{
    if (&other == this) return;
    delete[] m_pData;
    m_pData = nullptr;
    m_nCapacity = m_nCount = other.m_nCount;
    // An empty source leaves m_pData null, and ReadInto then changes no record.
    if (m_nCount > 0) {
        m_pData = new SHORT[m_nCount];
        std::memcpy(m_pData, other.m_pData, sizeof(SHORT) * m_nCount);
    }
    m_nPosition = m_nDepth = 0;
    m_bHasOutline = other.m_bHasOutline;
    m_bEndReached = false;
}

void LineOutlineInfo::ShrinkToFit()
{
    if (!m_pData || m_nCapacity <= std::max(m_nCount, 1)) return;
    // Never null: an info with data reads "past the end" as a shown sibling.
    const int capacity = std::max(m_nCount, 1);
    auto* data = new SHORT[capacity];
    if (m_nCount > 0) std::memcpy(data, m_pData, sizeof(SHORT) * m_nCount);
    delete[] m_pData;
    m_pData = data;
    m_nCapacity = capacity;
}

bool LineOutlineInfo::IsValid() const
{
    if (!m_pData) return true;
    // Depth changes sit at the odd indexes; falls of any size pass, since one line can close
    // several levels.
    for (int i = 1; i < m_nCount; i += 2)
        if (m_pData[i] > 1) return false;
    return true;
}

void LineOutlineInfo::ToBlock(BYTE* block) const
{
    // Two lines are 4 values, so the count is 8 and the caller's block must hold 12 bytes
    // (BlockSize).
    const int32_t bytes = m_nCount * 2;
    std::memcpy(block, &bytes, 4);
    if (bytes > 0) std::memcpy(block + 4, m_pData, bytes);
}

void LineOutlineInfo::FromBlock(const BYTE* block, int size)
{
    int32_t bytes = -1;
    if (block && size >= 4) std::memcpy(&bytes, block, 4);
    // A block whose count does not match its size, or that would split a
    // value, is taken as empty rather than read past its end.
    if (!block || bytes < 0 || bytes % 2 != 0 || static_cast<int64_t>(size) != int64_t{bytes} + 4) {
        Init();
        return;
    }
    delete[] m_pData;
    m_nCapacity = m_nCount = bytes / 2;
    m_pData = new SHORT[std::max(m_nCount, 1)];
    if (bytes > 0) std::memcpy(m_pData, block + 4, bytes);
    m_nPosition = m_nDepth = 0;
    m_bEndReached = false;
}

void FreeHeldBlock(LineOutlineInfo* info)
{
    if (!info) return;
    delete[] info->m_pData;
    // Null keeps the destructor from freeing the array again and makes the next Append allocate
    // afresh.
    info->m_pData = nullptr;
    info->m_nCapacity = 0;
    info->Reset();
}
