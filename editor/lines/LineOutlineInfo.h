// The outline shape of a run of lines as pairs of 16-bit values: the
// children-visible flag and the depth change against the line before. The
// folding file, the "ZV_LineState" clipboard block and the outline commands
// carry it.
#pragma once

#include "platform/base/windef.h"

class CLineData;

class LineOutlineInfo {
public:
    LineOutlineInfo() { Init(); }
    LineOutlineInfo(const LineOutlineInfo&) = delete;
    LineOutlineInfo& operator=(const LineOutlineInfo&) = delete;
    ~LineOutlineInfo();

    void Init();
    void Append(int visible, int depthChange);
    void AppendLine(const CLineData* previous, const CLineData* record);
    // Reads one pair into the record (visible 1, change 0 past the end).
    void ReadInto(CLineData* record);
    void Rewind();
    void Reset();
    bool AtEnd() const { return m_nPosition == m_nCount && !m_bEndReached; }
    void CopyFrom(const LineOutlineInfo& other);
    // Gives back the room past the values written: an info kept for long
    // (an undo step holds two) then costs what it holds, not the 1 KB an
    // info starts with.
    void ShrinkToFit();
    // No depth change above 1 (a shape a document may apply).
    bool IsValid() const;

    // Block form: a 32-bit byte count followed by the values.
    int BlockSize() const { return 4 + m_nCount * 2; }
    void ToBlock(BYTE* block) const;
    // Takes the values of a block whose size matches its byte count; any
    // other block leaves the info empty.
    void FromBlock(const BYTE* block, int size);

    SHORT* m_pData = nullptr;
    int m_nPosition = 0;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nDepth = 0;
    bool m_bHasOutline = false;
    bool m_bEndReached = false;
};

// Frees the data held by an info.
void FreeHeldBlock(LineOutlineInfo* info);
