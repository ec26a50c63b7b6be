// A static control that draws its text in a font and colour of its own over
// a background of its own (a solid colour or one of three horizontal
// gradients to black), can follow the size of its text, and shows a tool
// tip, by default its own text. Dialog titles use it.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CToolTipCtrl.h"

class COXStatic : public CStatic {
    DECLARE_DYNAMIC(COXStatic)
public:
    COXStatic();
    ~COXStatic() override;

    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);

    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_clrText; }
    // CLR_NONE: the control erases no background at all.
    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_clrBack; }
    // 0 solid; 1 bright at the right, 2 bright at both edges, 3 bright at the left.
    void SetBkFillType(int fill);
    int GetBkFillType() const { return m_nBkFill; }

    BOOL SetTextFont(CFont* pFont);
    BOOL SetTextLogFont(const LOGFONT* pLogFont, BOOL bRedraw = TRUE);
    CFont* GetTextFont() { return m_font.GetSafeHandle() ? &m_font : nullptr; }
    BOOL GetTextLogFont(LOGFONT* pLogFont) const;

    void SetFitToText(BOOL bFit);
    BOOL GetFitToText() const { return m_bFitToText; }

    void SetToolTipText(LPCTSTR lpszText);
    // The stored tip when `bAlways` is set or the tip was set explicitly.
    BOOL GetToolTipText(CString& text, BOOL bAlways = FALSE) const;
    void EnableToolTip(BOOL bEnable);
    BOOL IsToolTipEnabled() const { return m_bToolTipsEnabled; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    DECLARE_MESSAGE_MAP()

protected:
    virtual BOOL CopyWindowFont();
    virtual BOOL InitStatic();
    virtual void UpdateToolTipText();
    virtual HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsTextStyle() const;
    void FitToText();
    void PaintBackground(HDC dc);
    void SetToolRect(int width, int height);
    RECT RectInParent() const;

    COLORREF m_clrBack;
    int m_nBkFill = 0;
    COLORREF m_clrText;
    CFont m_font;
    BOOL m_bToolTipsEnabled = FALSE;
    CString m_sToolTipText;
    CToolTipCtrl m_toolTip;
    BOOL m_bFitToText = FALSE;
    RECT m_rectHome{};
    BOOL m_bCustomTip = FALSE;
    BOOL m_bCreatedHere = FALSE;
    BOOL m_bFontTaken = FALSE;
};
