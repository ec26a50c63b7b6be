// What a tag's scan works on: the line being scanned, where colours are to be
// set from and how far the scan has read. The view sets it up before each scan.
#pragma once

#include "platform/base/windef.h"

class CLineData;
class ILineView;
struct ColorRange;

struct TagScanContext {
    CLineData* pLine = nullptr;
    ILineView* pView = nullptr;
    // The colour range from which colours are set, and its start column.
    ColorRange* pRange = nullptr;
    int nStartColumn = 0;
    // The current character position in the line's text.
    LPCTSTR pPosition = nullptr;
    // The document template carrying the language's definitions.
    void* pTemplate = nullptr;
    INT_PTR nScratch = 0;
};
