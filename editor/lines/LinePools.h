// The process-wide pools of line records and range nodes. Both come in blocks
// of 10000 zero-filled entries chained into a free list, so that loading a
// large document costs one allocation per 10000 lines; blocks are returned
// only at exit.
#pragma once

class CLineData;
class CSyntaxColorItem;
class LineOutlineInfo;
struct ColorRange;

constexpr int kLinePoolBlockSize = 10000;

// A record from the pool, initialised (CLineData::Init) with the outline
// shape read from `outline` when one is given.
CLineData* AllocLineData(LineOutlineInfo* outline);
// A node (element, length) with no successor; made the successor of
// `previous` when one is given (its old successor is not kept).
ColorRange* NewColorRange(ColorRange* previous, int length, CSyntaxColorItem* color);
void FreeColorRange(ColorRange* node);
void FreeColorRangeList(ColorRange* first);
// Puts a released record (zero-filled) back on the free list.
void FreeLineDataRecord(CLineData* record);

void AllocLineDataBlock();
void AllocColorRangeBlock();
void FreeLineDataBlocks();
void FreeColorRangeBlocks();

// Entries on the free lists, for leak checks.
long CountFreeLineData();
long CountFreeColorRanges();
// Entries made so far (blocks × block size).
long CountPooledLineData();
long CountPooledColorRanges();
