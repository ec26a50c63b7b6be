// The option tree's hyperlink item: a link text that follows its row's
// visibility, shows a hand and a hover colour under the pointer, and opens
// the link with the desktop's handler when clicked.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWnd.h"

// Options of the hyperlink item.
constexpr DWORD OTREE_LINK_UNDERLINE = 0x100;      // always underlined
constexpr DWORD OTREE_LINK_UNDERLINEHOVER = 0x200; // underlined under the pointer
constexpr DWORD OTREE_LINK_VISITED = 0x400;        // visited links in their own colour
constexpr DWORD OTREE_LINK_HOVERCOLOR = 0x40000;   // the hover colour under the pointer

class COptionTreeItemHyperLink : public CWnd, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemHyperLink)
public:
    static constexpr UINT kHoverTimer = 1000;

    COptionTreeItemHyperLink();
    ~COptionTreeItemHyperLink() override;

    // Makes the link window; needs the owner tree (insert the item first).
    BOOL CreateHyperLinkItem(DWORD options, const CString& link, COLORREF normal, COLORREF hover,
                             COLORREF visited);
    CString GetLinkText() const { return m_link; }
    void SetLinkText(const CString& link) { m_link = link; }
    BOOL IsVisited() const { return m_visited; }
    void SetVisited(BOOL visited) { m_visited = visited; }
    BOOL IsHovering() const { return m_hover; }
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void SetOption(DWORD options, BOOL set);
    COLORREF GetNormalColor() const { return m_normal; }
    COLORREF GetHoverColor() const { return m_hoverColor; }
    COLORREF GetVisitedColor() const { return m_visitedColor; }
    void SetColors(COLORREF normal, COLORREF hover, COLORREF visited);
    // The colour the text is drawn in now.
    COLORREF GetShownColor() const;
    void SetLinkCursor(HCURSOR cursor);
    HCURSOR GetLinkCursor() const { return m_cursor; }
    CRect GetTextRect() const { return m_textRect; }

    // --- COptionTreeItem
    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;
    void MoveEditWindow() override;
    void RefreshEditWindow() override;
    void DestroyEditWindow() override;
    void HandleExpanded(BOOL expanded) override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    void Place();
    void Open();

    BOOL m_hasFocus = FALSE;
    COLORREF m_normal = 0xFF0000;
    COLORREF m_hoverColor = 0xFF0000;
    COLORREF m_visitedColor = 0xFF0000;
    BOOL m_visited = FALSE;
    DWORD m_options = 0;
    CString m_link;
    HCURSOR m_cursor = nullptr;
    CRect m_textRect;
    BOOL m_hover = FALSE;
    CFont m_underlined;
};
