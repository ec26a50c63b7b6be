// The option tree's font dialog: face, style, size, underline, strikeout and
// colour with a live sample. It can restore a default font, send the
// current choice to its parent without closing, and give the font as a
// LOGFONT or as a character format.
#pragma once

#include "controls/optiontree/COptionTreeFontSelColorButton.h"
#include "controls/optiontree/COptionTreeFontSelFontCombo.h"
#include "controls/optiontree/COptionTreeFontSelSizeCombo.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"

// Options.
constexpr DWORD OTREEFS_APPLYCHARFORMAT = 0x100;
constexpr DWORD OTREEFS_SHOWAPPLY = 0x200;
constexpr DWORD OTREEFS_SHOWDEFAULT = 0x400;
constexpr DWORD OTREEFS_CUSTOMSAMPLE = 0x800;
constexpr DWORD OTREEFS_SAMPLEFACENAME = 0x1000;
constexpr DWORD OTREEFS_NOEFFECTS = 0x8000;
constexpr DWORD OTREEFS_NOCOLOR = 0x20000;
constexpr DWORD OTREEFS_TRUETYPEONLY = 0x40000;
constexpr DWORD OTREEFS_FIXEDFACE = 0x80000;
constexpr DWORD OTREEFS_FIXEDSTYLE = 0x800000;

// To the parent: wParam the apply value, lParam the LOGFONT or CHARFORMAT.
constexpr UINT OTREEFS_APPLY = 2024;

class COptionTreeFontSel : public CDialog {
    DECLARE_DYNAMIC(COptionTreeFontSel)
public:
    // The dialog template and the strings it and the font rows use; once per process.
    static void RegisterResources();
    static constexpr UINT IDD = 32000;
    enum {
        kApplyButton = 141, kDefaultButton = 142, kColorButton = 143, kStrikeoutBox = 145, kUnderlineBox = 146,
        kSampleBox = 152, kFaceBox = 154, kStyleBox = 155, kSizeBox = 156, kScriptBox = 157,
        kAccept = 139, kFaceOnly = 140,
    };
    // Style bits.
    static constexpr DWORD kRegular = 0x40, kBold = 0x20, kItalic = 0x01, kBoldItalic = 0x21;

    COptionTreeFontSel(DWORD options, const LOGFONT& current, const LOGFONT& defaultFont, COLORREF color,
                       COLORREF defaultColor, CWnd* parent = nullptr);
    COptionTreeFontSel(DWORD options, const LOGFONT& font, COLORREF color, COLORREF defaultColor,
                       CWnd* parent = nullptr);
    COptionTreeFontSel(DWORD options, const CHARFORMAT& current, const CHARFORMAT& defaultFont, COLORREF color,
                       COLORREF defaultColor, CWnd* parent = nullptr);
    ~COptionTreeFontSel() override;

    void SetSampleText(const CString& text) { m_sampleText = text; }
    DWORD GetOptions() const { return m_options; }
    void SetApplyValue(LPARAM value) { m_applyValue = value; }
    void GetCurrentFont(LOGFONT& font) const { font = m_current; }
    void GetCharFormat(CHARFORMAT& format) const;
    COLORREF GetColor() const;
    void SetColor(COLORREF color);
    COLORREF GetDefaultColor() const { return m_defaultColor; }
    void SetDefaultColor(COLORREF color);
    void SetCurrentFont(const LOGFONT& font);
    void SetCurrentFont(const CHARFORMAT& format);
    void SetDefaultFont(const CHARFORMAT& format);

    // The size in the size box as a font height (typed sizes included).
    LONG ReadSize();
    // The current choice as a LOGFONT.
    LOGFONT BuildChoice();
    // What the sample shows.
    CString GetSampleShown() const;

    // Character formats and LOGFONTs at `pixelsPerInch` dots per inch.
    static CHARFORMAT ToCharFormat(const LOGFONT& font, COLORREF color, int pixelsPerInch);
    static LOGFONT FromCharFormat(const CHARFORMAT& format, int pixelsPerInch);
    static int ScreenPixelsPerInch();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnFaceChanged();
    afx_msg void OnFaceEdited();
    afx_msg void OnStyleOrSizeChanged();
    afx_msg void OnStyleEdited();
    afx_msg void OnSizeEdited();
    afx_msg void OnEffects();
    afx_msg void OnAccept();
    afx_msg void OnFaceOnly();
    afx_msg void OnDefault();
    afx_msg void OnApply();
    afx_msg LRESULT OnColorAccepted(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    bool HasControls() const;
    void FillFaces();
    void FillStylesAndSizes();
    void SelectFont(const LOGFONT& font);
    void UpdateSample();
    void DrawSample(const DRAWITEMSTRUCT& item);
    DWORD SelectedStyle() const;

    CStatic m_sample;
    CComboBox m_style;
    COptionTreeFontSelSizeCombo m_size;
    COptionTreeFontSelFontCombo m_face;
    CButton m_underlineBox;
    CButton m_strikeoutBox;
    CButton m_defaultButton;
    CButton m_applyButton;
    COptionTreeFontSelColorButton m_colorButton;
    CFont m_sampleFont;
    DWORD m_chosenStyle = kRegular;
    DWORD m_wantedStyle = kRegular;
    DWORD m_availableStyles = 0;
    BOOL m_strikeout = FALSE;
    BOOL m_underline = FALSE;
    CString m_sizeText;
    LOGFONT m_current{};
    LOGFONT m_default{};
    DWORD m_options = 0;
    CString m_sampleText;
    LPARAM m_applyValue = 0;
    COLORREF m_color = 0;
    COLORREF m_defaultColor = 0;
};
