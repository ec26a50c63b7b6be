// The option tree's colour item: a swatch with the colour's text. Activated,
// its window shows over the value area; a click on it opens the colour
// picker pop-up, whose choice becomes the item's colour and is committed.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CWnd.h"

// Options of the colour item.
constexpr DWORD OTREE_OPTION_LIVEUPDATE = 0x400; // a preview in the pop-up changes the colour
constexpr DWORD OTREE_OPTION_HEXTEXT = 0x40000;  // "#RRGGBB" instead of "RGB (r, g, b)"

class COptionTreeItemColor : public CWnd, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemColor)
public:
    COptionTreeItemColor();
    ~COptionTreeItemColor() override;

    // Makes the window; needs the owner tree (insert the item first).
    BOOL CreateColorItem(DWORD options, COLORREF color, COLORREF automaticColor);

    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetAutomaticColor() const { return m_automatic; }
    void SetAutomaticColor(COLORREF color) { m_automatic = color; }
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void SetOption(DWORD options, BOOL set);
    // The text shown beside the swatch.
    CString GetColorText() const;
    BOOL HasEditFocus() const { return m_hasFocus; }
    // Opens the pop-up at a screen point, as a click on the window does.
    void OpenPopUp(POINT screen);

    // --- COptionTreeItem
    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;
    void MoveEditWindow() override;
    void RefreshEditWindow() override;
    void StoreEditValue() override;
    void DestroyEditWindow() override;
    void HandleDeselected() override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg LRESULT OnPopUpPreview(WPARAM color, LPARAM);
    afx_msg LRESULT OnPopUpCloseUp(WPARAM color, LPARAM);
    afx_msg LRESULT OnPopUpAccept(WPARAM color, LPARAM);
    afx_msg LRESULT OnPopUpCancel(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceAtValue();
    void DrawColor(CDC* dc, const RECT& rect);
    // After the pop-up closed: the value shows again and the keys go back to
    // the rows.
    void PopUpClosed();

    BOOL m_hasFocus = FALSE;
    COLORREF m_color = 0;
    COLORREF m_automatic = 0;
    DWORD m_options = 0;
};
