// The keyword list of the Index tab: one row per entry of the collection's
// subset order, drawn only where visible, scrolled to a typed keyword by a
// halving search; a double click or Enter shows the selected keyword.
#pragma once

#include "platform/mfc/CWnd.h"

#include <string>

class CInfoTab;

class CIndexList : public CWnd {
public:
    CIndexList();
    ~CIndexList() override;

    BOOL CreateList(CWnd* parent, UINT id, HFONT font);
    // The tab whose order is shown (null: none yet, "Preparing Index...").
    void SetCollection(CInfoTab* tab);
    void Reload();
    // The first row becomes the first keyword not less than the text; the
    // selection stays.
    void SetTopByKeyword(const std::u16string& text);
    int TopIndex() const { return m_topIndex; }
    int SelIndex() const { return m_selIndex; }
    // Selects a position and shows its keyword's targets.
    void ShowPosition(int position);
    // Selects a position and shows the targets of every entry of its
    // keyword (the same keyword in other index files too).
    void ShowKeywordAt(int position);
    void UpdateScrollBar();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int Rows() const;
    int EntryCount() const;
    void ScrollTo(int top);
    void Select(int position);
    // Keys of the list; true when handled.
    bool OnKey(UINT key);

    HFONT m_font = nullptr;
    int m_lineHeight = 12;
    CRect m_textRect;
    CInfoTab* m_collection = nullptr;
    int m_topIndex = 0;
    int m_selIndex = -1;
    int m_minIndex = 0;
    int m_maxIndex = 0;
};
