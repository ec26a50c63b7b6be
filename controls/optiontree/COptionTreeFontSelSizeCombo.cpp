/*
 * AddSize keeps the entries sorted by absolute height, each with its signed height as item data.
 */
#include "controls/optiontree/COptionTreeFontSelSizeCombo.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(COptionTreeFontSelSizeCombo, CComboBox)

int COptionTreeFontSelSizeCombo::AddSize(int points, LONG height)
{
    const int count = GetCount();
    int at = count;
    for (int i = 0; i < count; ++i) {
        const LONG listed = GetHeight(i);
        if (listed == height) return i;
        // With -11, -13 and -16 listed, -15 goes in at index 2; the larger heights after it cannot
        // hold a duplicate.
        if (std::abs(listed) > std::abs(height)) {
            at = i;
            break;
        }
    }
    CString text;
    text.Format(u"%d", points);
    const int index = InsertString(at, text);
    if (index >= 0) SetItemData(index, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(height)));
    return index;
}
