// A property-tree row whose value is a colour: a sunken swatch as high as the
// row followed by "R = r, G = g, B = b". Its editor is a palette that drops
// below the value: a click on a swatch stores that colour in the property,
// "More Colors" picks any colour in the colour dialog, Escape or a click
// elsewhere leaves the value as it was.
#pragma once

#include "controls/CPropTreeItem.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CWnd.h"

class CPropTreeItemColor : public CWnd, public CPropTreeItem {
    DECLARE_DYNAMIC(CPropTreeItemColor)
public:
    // The palette: swatches on a grid, rows of eight from its top-left.
    static constexpr int kSwatch = 13;
    static constexpr int kGrid = 18;
    static constexpr int kOrigin = 3;
    static constexpr int kColumns = 8;
    static constexpr int kColors = 40;
    static constexpr int kButtonHeight = 22;
    static constexpr UINT kMoreColorsId = 1;

    CPropTreeItemColor();
    ~CPropTreeItemColor() override;

    // The colour shown (black when the value is no colour).
    COLORREF GetColor() const;
    // "R = r, G = g, B = b".
    static CString ColorText(COLORREF color);
    // The palette's colour at an index, CLR_INVALID outside it.
    static COLORREF PaletteColor(int index);
    // The swatch under a point of the palette window, -1 for none.
    static int SwatchAt(POINT point);
    // The palette window's client size.
    static SIZE PaletteSize();
    // Stores a colour the user chose and ends the edit.
    void Choose(COLORREF color);

    // --- CPropTreeItem
    void DrawValue(CDC* dc, const RECT& value) override;
    void SetScriptObject(IDispatch* object) override;
    void ReloadValue() override;
    void EndEdit() override;
    void BeginEdit() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnMoreColors();
    DECLARE_MESSAGE_MAP()

private:
    void ReadColor(IDispatch* object);

    VARIANT m_color;
    CWnd m_moreColors;
    bool m_inColorDialog = false;
};
