// One band of free space in the arrangement of floating windows: how high
// it is and how far it is taken from the aligned edge.
#pragma once

#include "platform/base/CObject.h"

#include <cstdint>

class CWndSpaceElt : public CObject {
public:
    CWndSpaceElt(uint16_t nBandHeight = 0, uint16_t nUsedWidth = 0)
        : m_nBandHeight(nBandHeight), m_nUsedWidth(nUsedWidth)
    {
    }
    uint16_t m_nBandHeight;
    uint16_t m_nUsedWidth;
};
