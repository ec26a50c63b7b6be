/*
 * Converts an editor window's saved state between the record in memory, a WINDOWPLACEMENT and the
 * 64-byte archive form. Placement values come in through SetPlacement and go back out through
 * Placement; the row, column and selection fields are left to the caller. Store and Load pass the
 * same groups of fields in the same order through one pair of integer helpers, so a change to one
 * must be matched in the other.
 */
#include "editor/view/EditorViewState.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"

#include <cstring>

namespace {

void PutInts(CArchive& ar, const int32_t* values, int count)
{
    // Room for four values: a count above 4 would overrun it, which is why the six tail values
    // travel as 4 and then 2.
    unsigned char bytes[16];
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<uint32_t>(values[i]);
        // Low byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(v >> (8 * b));
    }
    ar.Write(bytes, static_cast<UINT>(count * 4));
}

void GetInts(CArchive& ar, int32_t* values, int count)
{
    unsigned char bytes[16];
    // A short archive throws here, before any value of this group is assigned; groups read earlier
    // stay filled in.
    ar.EnsureRead(bytes, static_cast<UINT>(count * 4));
    for (int i = 0; i < count; ++i) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= uint32_t(bytes[i * 4 + b]) << (8 * b);
        values[i] = static_cast<int32_t>(v);
    }
}

} // namespace

void EditorViewState::SetPlacement(const WINDOWPLACEMENT& wp)
{
    flags = static_cast<int32_t>(wp.flags);
    showCmd = static_cast<int32_t>(wp.showCmd);
    minPosition[0] = wp.ptMinPosition.x;
    minPosition[1] = wp.ptMinPosition.y;
    maxPosition[0] = wp.ptMaxPosition.x;
    maxPosition[1] = wp.ptMaxPosition.y;
    normalRect[0] = wp.rcNormalPosition.left;
    normalRect[1] = wp.rcNormalPosition.top;
    normalRect[2] = wp.rcNormalPosition.right;
    normalRect[3] = wp.rcNormalPosition.bottom;
}

bool EditorViewState::TakePlacementOf(HWND window)
{
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement needs the structure's size set before the call.
    wp.length = sizeof wp;
    if (!window || !::IsWindow(window) || !::GetWindowPlacement(window, &wp)) return false;
    SetPlacement(wp);
    return true;
}

WINDOWPLACEMENT EditorViewState::Placement() const
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = static_cast<UINT>(flags);
    wp.showCmd = static_cast<UINT>(showCmd);
    wp.ptMinPosition = {minPosition[0], minPosition[1]};
    wp.ptMaxPosition = {maxPosition[0], maxPosition[1]};
    wp.rcNormalPosition = {normalRect[0], normalRect[1], normalRect[2], normalRect[3]};
    return wp;
}

bool EditorViewState::IsPresent() const
{
    if (length != 44) return false;
    // Summed unsigned because signed overflow is undefined. Values that cancel out count as absent
    // too: showCmd 2 with a minimised position of -1, -1 and zeros elsewhere gives 0.
    uint32_t sum = static_cast<uint32_t>(flags) + static_cast<uint32_t>(showCmd);
    for (int32_t v : minPosition) sum += static_cast<uint32_t>(v);
    for (int32_t v : maxPosition) sum += static_cast<uint32_t>(v);
    for (int32_t v : normalRect) sum += static_cast<uint32_t>(v);
    return sum != 0;
}

void EditorViewState::Store(CArchive& ar) const
{
    if (ar.IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
    const int32_t head[2] = {flags, showCmd};
    PutInts(ar, head, 2);
    PutInts(ar, minPosition, 2);
    PutInts(ar, maxPosition, 2);
    PutInts(ar, normalRect, 4);
    const int32_t tail[6] = {topRow, firstColumn, anchorRow, anchorChar, caretRow, caretChar};
    PutInts(ar, tail, 4);
    PutInts(ar, tail + 4, 2);
}

void EditorViewState::Load(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
    *this = EditorViewState();
    int32_t head[2];
    GetInts(ar, head, 2);
    flags = head[0];
    showCmd = head[1];
    GetInts(ar, minPosition, 2);
    GetInts(ar, maxPosition, 2);
    GetInts(ar, normalRect, 4);
    int32_t tail[6];
    GetInts(ar, tail, 4);
    GetInts(ar, tail + 4, 2);
    topRow = tail[0];
    firstColumn = tail[1];
    anchorRow = tail[2];
    anchorChar = tail[3];
    caretRow = tail[4];
    caretChar = tail[5];
}

void SerializeEmptyViewState(CArchive& ar)
{
    EditorViewState empty;
    if (ar.IsStoring()) {
        empty.Store(ar);
    } else {
        // Reading the record moves the archive past its 64 bytes, so what follows it is read from
        // the right place.
        empty.Load(ar);
    }
}
