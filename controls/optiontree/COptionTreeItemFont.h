// The option tree's font item: a sample in the chosen font; activated, it
// opens the font dialog and takes the accepted font and colour.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include <memory>

class CWnd;

class COptionTreeItemFont : public COptionTreeItem {
public:
    COptionTreeItemFont();
    ~COptionTreeItemFont() override;

    // FALSE without an owner tree (insert the item first).
    BOOL CreateFontItem(const LOGFONT& font, COLORREF color, DWORD options);
    BOOL CreateFontItem(const LOGFONT& font, COLORREF color, const LOGFONT& defaultFont, COLORREF defaultColor,
                        DWORD options);
    BOOL CreateFontItem(const CHARFORMAT& font, COLORREF color, DWORD options);
    BOOL CreateFontItem(const CHARFORMAT& font, COLORREF color, const CHARFORMAT& defaultFont,
                        COLORREF defaultColor, DWORD options);

    void SetFont(const LOGFONT& font) { m_font = font; }
    LOGFONT GetFont() const { return m_font; }
    void SetDefaultFont(const LOGFONT& font) { m_defaultFont = font; }
    void SetCharFormat(const CHARFORMAT& format) { m_font = ToLogFont(format); }
    void SetDefaultCharFormat(const CHARFORMAT& format) { m_defaultFont = ToLogFont(format); }
    void GetCharFormat(CHARFORMAT& format) const;
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetDefaultColor() const { return m_defaultColor; }
    void SetDefaultColor(COLORREF color) { m_defaultColor = color; }
    void SetSampleText(const CString& text) { m_sampleText = text; }
    void SetDialogParent(CWnd* parent) { m_dialogParent = parent; }
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void SetOption(DWORD options, BOOL set);
    // The text the row shows in the font.
    CString GetShownText() const;

    // Character formats at the display's dots per inch, as this item reads
    // and gives them.
    static LOGFONT ToLogFont(const CHARFORMAT& format);
    static CHARFORMAT ToCharFormat(const LOGFONT& font, COLORREF color);

    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;

private:
    void Created();

    COLORREF m_defaultColor = 0;
    COLORREF m_color = 0;
    LOGFONT m_font{};
    LOGFONT m_defaultFont{};
    DWORD m_options = 0;
    CString m_sampleText;
    CWnd* m_dialogParent = nullptr;
    int m_minimumHeight = 0;
    // False once the item is gone (the dialog's loop may outlive it).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
