#pragma once

#include "platform/base/windef.h"

#include <cstddef>
#include <cstdint>

// A line's text as its record holds it: UTF-16 (a buffer of the line's own,
// or one it borrows), or one byte per character in the narrow buffer a
// document read from a file whose characters are all below 256, which halves
// what a file of such text costs. Read as a TCHAR pointer (the way callers
// have always read a line) a narrow text is widened once into a buffer of the
// line's own, and the line is wide from then on, unless a LineTextScratch is
// alive (colouring, drawing, measuring), which lends it a wide copy instead;
// the readers that go over many lines (saving, copying, search) read it as it
// is with At and CopyTo.
// Only ever the first field of a line record (CLineData), where widening
// finds the record at the text's own address; a plain field, since records
// are zero-filled, never constructed.
class LineTextField {
public:
    // Never copied: a copy would widen a record that is not there.
    LineTextField() = default;
    LineTextField(const LineTextField&) = delete;
    LineTextField& operator=(const LineTextField&) = delete;
    operator TCHAR*() const { return IsNarrow() ? WidenRecord() : reinterpret_cast<TCHAR*>(m_bits); }
    LineTextField& operator=(TCHAR* text)
    {
        m_bits = reinterpret_cast<uintptr_t>(text);
        return *this;
    }
    void SetNarrow(unsigned char* text) { m_bits = reinterpret_cast<uintptr_t>(text) | kNarrowBit; }
    bool IsNarrow() const { return (m_bits & kNarrowBit) != 0; }
    // The narrow characters; only while IsNarrow.
    const unsigned char* Narrow() const { return reinterpret_cast<const unsigned char*>(m_bits & ~kNarrowBit); }
    // The wide pointer as it is, without widening: only while !IsNarrow, or
    // to compare with a buffer.
    TCHAR* Wide() const { return reinterpret_cast<TCHAR*>(m_bits); }
    TCHAR At(size_t i) const { return IsNarrow() ? TCHAR(Narrow()[i]) : Wide()[i]; }
    // Copies `n` characters from `from` into `out` as UTF-16, never widening
    // the line.
    void CopyTo(TCHAR* out, size_t from, size_t n) const;

private:
    // User-space addresses never have the top bit.
    static constexpr uintptr_t kNarrowBit = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1);
    // Gives the record holding this text a wide buffer of its own.
    TCHAR* WidenRecord() const;

    uintptr_t m_bits;
};
