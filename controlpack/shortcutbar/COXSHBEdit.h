// The in-place editor with which the shortcut bar renames a group title and
// its lists rename an item. One call places it over the text with a style,
// font, colours, selection and size limits; it grows with the text inside a
// bounding rectangle, ends with Enter (keep), Escape (discard), a click
// outside it or the loss of the focus (keep), and tells its parent with one
// SHB_NOTIFY_EDIT_DONE.
#pragma once

#include "platform/mfc/CEdit.h"
#include "platform/mfc/CGdiObject.h"

#include <memory>

constexpr DWORD SHB_EP_TEXT = 0x1;
constexpr DWORD SHB_EP_RECT = 0x2;
constexpr DWORD SHB_EP_BOUND_RECT = 0x4;
constexpr DWORD SHB_EP_STYLE = 0x8;
constexpr DWORD SHB_EP_AUTO_SIZE = 0x10;
constexpr DWORD SHB_EP_SELECTION = 0x20;
constexpr DWORD SHB_EP_FONT = 0x40;
constexpr DWORD SHB_EP_MIN_RECT = 0x80;
constexpr DWORD SHB_EP_TEXT_COLOR = 0x100;
constexpr DWORD SHB_EP_BACK_COLOR = 0x200;

constexpr UINT SHB_NOTIFY_EDIT_DONE = 2024;
constexpr UINT SHB_EDIT_ID = 0xFFFF;

struct SHB_EDIT_PARAMS {
    LPCTSTR lpszText;
    RECT rectDisplay;
    RECT rectBound;
    DWORD dwStyle;
    BOOL bAutoSize;
    int nSelStart;
    int nSelEnd;
    CFont* pFont;
    RECT rectMin;
    COLORREF clrText;
    COLORREF clrBack;
    DWORD nMask;
};

struct NMSHBEDIT {
    NMHDR hdr;
    BOOL bOK;
};

class COXSHBEdit : public CEdit {
    DECLARE_DYNAMIC(COXSHBEdit)
public:
    COXSHBEdit();
    ~COXSHBEdit() override;

    // Creates the hidden window the starts re-create (WS_BORDER, id 0xFFFF).
    BOOL CreateHidden(CWnd* pParent);
    BOOL StartEdit(const SHB_EDIT_PARAMS* pParams);
    void FinishEdit(BOOL bKeepText);
    BOOL IsEditing() const { return m_bEditing; }
    // Whether the record may start an edit of this window.
    BOOL ValidateParams(const SHB_EDIT_PARAMS* pParams) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void AdjustSize();

    std::unique_ptr<SHB_EDIT_PARAMS> m_pParams;
    CFont m_font;
    CBrush m_brushBack;
    BOOL m_bEditing = FALSE;
};
