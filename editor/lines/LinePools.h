// The process-wide pools of line records and range nodes. Records come from
// one reserved range of address space (so that a link between records can be
// a 32-bit index), range nodes in blocks of 10000 zero-filled entries chained
// into a free list; a large document costs few allocations and the memory is
// returned only at exit.
#pragma once

class CLineData;
class CSyntaxColorItem;
class LineOutlineInfo;
struct ColorRange;

// Range nodes made at a time; records are made usable at least this many at a time.
constexpr int kLinePoolBlockSize = 10000;

// A record from the pool, initialised (CLineData::Init) with the outline
// shape read from `outline` when one is given. Throws std::bad_alloc when no
// record can be had.
CLineData* AllocLineData(LineOutlineInfo* outline);
// A node (element, length) with no successor; made the successor of
// `previous` when one is given (its old successor is not kept).
ColorRange* NewColorRange(ColorRange* previous, int length, CSyntaxColorItem* color);
void FreeColorRange(ColorRange* node);
void FreeColorRangeList(ColorRange* first);
// Puts a released record (zero-filled) back on the free list.
void FreeLineDataRecord(CLineData* record);

// At most `records` records in use at once, AllocLineData failing past them
// as when memory runs out; 0 lifts the limit. For tests of documents larger
// than the memory.
void SetLineRecordLimit(long records);

void AllocLineDataBlock();
void AllocColorRangeBlock();
void FreeLineDataBlocks();
void FreeColorRangeBlocks();

// Entries on the free lists, for leak checks.
long CountFreeLineData();
long CountFreeColorRanges();
// Entries made so far (records handed out at least once; range nodes in
// whole blocks).
long CountPooledLineData();
long CountPooledColorRanges();
