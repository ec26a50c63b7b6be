// The size list of the option tree's font dialog: point sizes as text, each
// with its font height, in ascending order without repeated heights.
#pragma once

#include "platform/mfc/CComboBox.h"

class COptionTreeFontSelSizeCombo : public CComboBox {
    DECLARE_DYNAMIC(COptionTreeFontSelSizeCombo)
public:
    COptionTreeFontSelSizeCombo() = default;

    // Adds `points` with the height in logical units (negative for a
    // character height); a height already listed is not added twice. The
    // index of the entry.
    int AddSize(int points, LONG height);
    LONG GetHeight(int index) const { return static_cast<LONG>(static_cast<LONG_PTR>(GetItemData(index))); }
};
