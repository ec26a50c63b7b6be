// The colour button of the option tree's font dialog: a push button showing
// a swatch and a drop-down arrow; a click opens the colour picker pop-up
// below it and the pop-up's messages are passed on to the button's parent.
#pragma once

#include "platform/mfc/CButton.h"

class COptionTreeFontSelColorButton : public CButton {
    DECLARE_DYNCREATE(COptionTreeFontSelColorButton)
public:
    // The colour that stands for the default colour.
    static constexpr COLORREF kDefault = 0xFF000000;

    COptionTreeFontSelColorButton();
    ~COptionTreeFontSelColorButton() override;

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    void SetDefaultColor(COLORREF color) { m_defaultColor = color; }
    COLORREF GetDefaultColor() const { return m_defaultColor; }
    void SetDefaultText(const CString& text) { m_defaultText = text; }
    void SetCustomText(const CString& text) { m_customText = text; }
    void SetTrackSelection(BOOL track) { m_track = track; }
    BOOL GetTrackSelection() const { return m_track; }
    BOOL IsPopUpOpen() const { return m_open; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    void PreSubclassWindow() override;
    afx_msg BOOL OnClicked();
    afx_msg LRESULT OnAccept(WPARAM color, LPARAM);
    afx_msg LRESULT OnCancel(WPARAM color, LPARAM);
    afx_msg LRESULT OnPreview(WPARAM color, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ToParent(UINT message, COLORREF color);

    COLORREF m_color = kDefault;
    COLORREF m_defaultColor;
    CString m_defaultText = u"Automatic";
    CString m_customText = u"More Colors...";
    BOOL m_open = FALSE;
    BOOL m_track = TRUE;
};
