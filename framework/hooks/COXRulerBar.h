// One ruler, drawn into a device context that its organizer hands it: a
// column ruler of fixed-pitch text (character mode) or a length ruler in
// inches or centimetres (measurement mode). The ruler is a window of its own
// so that its settings live with a handle, but it is never shown: the
// organizer paints it into the frame of the window it serves.
#pragma once

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWnd.h"

class CDC;

class COXRulerBar : public CWnd {
    DECLARE_DYNAMIC(COXRulerBar)
public:
    // Measurement units: the ratio of an inch to a centimetre. Any other
    // value makes a horizontal ruler a column ruler with characters that wide.
    static constexpr int kInches = 100;
    static constexpr int kCentimetres = 254;

    COXRulerBar();
    ~COXRulerBar() override;

    virtual BOOL Create(CWnd* pParentWnd, BOOL bHorizontal, const RECT& rect, DWORD dwStyle, int nUnits, UINT nID);
    virtual BOOL Initialize(BOOL bHorizontal, int nUnits);
    virtual void Draw(CDC* pDC, const CRect& rcRuler, const CRect& rcClip);
    virtual void DrawScale(CDC* pDC, const CRect& rcRuler);
    virtual void DrawTick(CDC* pDC, const CRect& rcDeflated, double dPos, BOOL bLong);
    virtual void InvertMarker(CDC* pDC, int left, int top, int right, int bottom);

    // Character mode: where the text columns begin, the font and colours.
    // Nothing happens when all of them are as they were.
    void SetScaleAndFont(int nOrigin, const LOGFONT* pLogFont, COLORREF clrBackground, COLORREF clrText);
    static int ComputeFontChecksum(const LOGFONT* pLogFont);
    void SetUnits(int nUnits);
    void SetZoom(double dZoom, BOOL bRedraw = TRUE);
    void UseDefaultZoom(BOOL bDefault, BOOL bRedraw = TRUE);
    void SetScale(int nScale, BOOL bRedraw = TRUE);
    BOOL SetOffsetAndScale(int nOffset, int nScale);
    void Redraw();
    // Moves the thin inverted line that marks the mouse to `coordinate`
    // pixels from the ruler's start, or takes it away at the ends.
    void TrackMarker(CDC* pDC, const CRect& rcRuler, int coordinate);

    BOOL IsHorizontal() const { return m_bHorizontal; }
    int GetScrollOffset() const { return m_nScrollOffset; }
    int GetScale() const { return m_nScale; }
    int GetUnits() const { return m_nUnits; }
    int GetOrigin() const { return m_nOrigin; }
    int GetFontChecksum() const { return m_nFontChecksum; }
    BOOL IsMarkerShown() const { return m_bMarkerShown; }
    const CRect& GetShownMarker() const { return m_rcShownMarker; }

    BOOL m_bHorizontal = TRUE;
    int m_nScrollOffset = 0;
    int m_nScale = 100;
    int m_nUnits = kInches;
    int m_nOrigin = 0;
    COLORREF m_clrBackground = 0;
    COLORREF m_clrText = 0;
    int m_nFontChecksum = 0;
    double m_dZoom = 100.0;
    BOOL m_bCustomZoom = FALSE;
    CFont m_font;
    CFont m_fontVertical;
    BOOL m_bMarkerShown = FALSE;
    CRect m_rcMarker{0, 0, 0, 0};
    CRect m_rcShownMarker{0, 0, 0, 0};

protected:
    BOOL IsCharacterMode() const { return m_bHorizontal && m_nUnits != kInches && m_nUnits != kCentimetres; }
    void DrawCharacterScale(CDC* pDC, const CRect& rcRuler);
    void DrawMeasurementScale(CDC* pDC, const CRect& rcRuler);
    // Inverts what of `rc` lies outside `except`, within `within`.
    void InvertOutside(CDC* pDC, const CRect& rc, const CRect& except, const CRect& within);

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
