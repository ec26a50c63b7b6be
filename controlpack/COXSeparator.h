// A static control that draws an etched separator line, horizontal or
// vertical, with an optional text at the start, the middle or the end of
// the line (SS_LEFT, SS_CENTER, SS_RIGHT). Dialogs use it for the title
// lines of their groups of controls.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CStatic.h"

class COXSeparator : public CStatic {
    DECLARE_DYNAMIC(COXSeparator)
public:
    // The gap between the text and the line, in pixels.
    static constexpr int TEXT_GAP = 6;

    COXSeparator();

    COLORREF GetTextColor() const { return m_clrText; }
    void SetTextColor(COLORREF clr, BOOL bRedraw = TRUE);
    COLORREF GetShadowColor() const { return m_clrShadow; }
    COLORREF GetHighlightColor() const { return m_clrHighlight; }
    void SetLineColors(COLORREF clrShadow, COLORREF clrHighlight, BOOL bRedraw = TRUE);
    BOOL IsVertical() const { return m_bVertical; }
    void SetVertical(BOOL bVertical, BOOL bRedraw = TRUE);

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Paint(CDC* pDC);
    void Repaint();

    COLORREF m_clrText;
    COLORREF m_clrShadow;
    COLORREF m_clrHighlight;
    BOOL m_bVertical = FALSE;
    CString m_sText;
};
