// The saved state of an editor window: the placement of its frame (the
// first eleven fields are exactly a WINDOWPLACEMENT), the first row and
// column shown, and the selection's anchor and caret (0-based rows and
// characters; the caret equals the anchor when nothing is selected).
//
// Its archive form is 64 bytes, little-endian, without the length: flags,
// show command, the minimised and maximised positions, the normal rectangle,
// first row, first column, anchor row and character, caret row and
// character. A record holds a placement when its length is 44 and its ten
// placement values do not add up to 0 (with wrap-around); an all-zero
// record is absent and never applied.
#pragma once

#include "platform/win/winuser.h"

#include <cstdint>

class CArchive;

struct EditorViewState {
    int32_t length = 44;
    int32_t flags = 0;
    int32_t showCmd = 0;
    int32_t minPosition[2] = {};
    int32_t maxPosition[2] = {};
    int32_t normalRect[4] = {};
    int32_t topRow = 0;
    int32_t firstColumn = 0;
    int32_t anchorRow = 0;
    int32_t anchorChar = 0;
    int32_t caretRow = 0;
    int32_t caretChar = 0;

    static constexpr int kSize = 64;

    bool IsPresent() const;
    // The placement fields from a frame's placement, and back.
    void SetPlacement(const WINDOWPLACEMENT& wp);
    // The placement of a window (a view's frame); false, the record left
    // as it was, without one.
    bool TakePlacementOf(HWND window);
    WINDOWPLACEMENT Placement() const;
    // The 64-byte form. Store raises the archive's wrong-direction error on
    // a loading archive; Load on a storing one, and end-of-file on a short
    // record. Load clears the whole record first and sets the length to 44.
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
};

static_assert(sizeof(EditorViewState) == 68);

// In place of a missing window's state: a storing archive gets a 64-byte
// all-zero record; a loading one reads a record and drops it.
void SerializeEmptyViewState(CArchive& ar);
