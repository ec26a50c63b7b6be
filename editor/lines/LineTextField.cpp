/*
 * Gives narrow text two ways out: widening the whole record, found at the text's own address, or
 * copying a range while the record stays as it is.
 */
#include "editor/lines/LineTextField.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/LineTextScratch.h"

#include <cstring>

static_assert(offsetof(CLineData, m_pText) == 0, "a line's text finds its record at its own address");

TCHAR* LineTextField::WidenRecord() const
{
    auto* record = reinterpret_cast<CLineData*>(const_cast<LineTextField*>(this));
    // A reader that only looks (colouring, drawing) reads a lent copy.
    if (TCHAR* lent = LineTextScratch::Lend(record)) return lent;
    record->Widen();
    return Wide();
}

void LineTextField::CopyTo(TCHAR* out, size_t from, size_t n) const
{
    if (!IsNarrow()) {
        std::memcpy(out, Wide() + from, n * sizeof(TCHAR));
        return;
    }
    const unsigned char* in = Narrow() + from;
    // Each unsigned byte zero-extends to one UTF-16 unit, so 0xE9 becomes 0x00E9.
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
}
