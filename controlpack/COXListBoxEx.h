// An owner-drawn list box whose items each carry a font, text and background
// colours (apart for the selected state), an indent and a tip shown when the
// mouse rests on the item. Heights and the horizontal extent follow each
// item's font and text. Fill it only through AddString: every item has its
// record at its index, so the list is never sorted.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CToolTipCtrl.h"

#include <map>

struct OXLISTBOXITEM {
    CFont* font = nullptr; // null: the list box's font
    COLORREF textColor = 0;
    COLORREF selectedTextColor = 0;
    COLORREF backgroundColor = 0;
    COLORREF selectedBackgroundColor = 0;
    CString tipText; // empty: no tip
    int imageIndex = -1;
    int indent = 0;
    RECT itemRect{}; // relative to the item's own top-left corner
    RECT textRect{};
};

class COXListBoxEx : public CListBox {
    DECLARE_DYNAMIC(COXListBoxEx)
public:
    // What SetItemInfo changes.
    enum {
        OXLBI_FONT = 1,
        OXLBI_TEXTCOLOR = 2,
        OXLBI_BKCOLOR = 4,
        OXLBI_TIPTEXT = 8,
        OXLBI_IMAGE = 16,
        OXLBI_INDENT = 32,
        OXLBI_SELTEXTCOLOR = 64,
        OXLBI_SELBKCOLOR = 128,
        OXLBI_ALL = 255,
    };

    COXListBoxEx();
    ~COXListBoxEx() override;

    // The attributes an item has unless it is given others.
    static OXLISTBOXITEM DefaultItem();

    int AddString(LPCTSTR text);
    int AddString(LPCTSTR text, UINT mask, CFont* font, COLORREF textColor, COLORREF backgroundColor,
                  LPCTSTR tipText, int imageIndex, int indent, COLORREF selectedTextColor,
                  COLORREF selectedBackgroundColor);
    void ResetContent();

    virtual COLORREF GetBkColor() const { return m_clrBackground; }
    virtual CToolTipCtrl* GetToolTipCtrl() { return &m_toolTip; }
    virtual BOOL SetItemInfo(int index, UINT mask, CFont* font, COLORREF textColor, COLORREF backgroundColor,
                             LPCTSTR tipText, int imageIndex, int indent, COLORREF selectedTextColor,
                             COLORREF selectedBackgroundColor);
    // The record of an item, or null.
    const OXLISTBOXITEM* GetItemInfo(int index) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    DECLARE_MESSAGE_MAP()

protected:
    virtual void CalcItemRects(int index, OXLISTBOXITEM& item);
    virtual SIZE GetTextSize(int index, CFont* font);
    virtual BOOL InitListBox();
    virtual void DrawItemText(CDC* pDC, int index, const OXLISTBOXITEM& item, const RECT& textRect, bool selected);

    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

    void UpdateItemSize(int index);
    void UpdateToolTips();
    void FreeRecords();

    std::map<int, OXLISTBOXITEM*> m_items;
    CToolTipCtrl m_toolTip;
    int m_nWidestItem = -1;
    int m_nLastTopIndex = -1;
    COLORREF m_clrBackground;
    bool m_bCreating = false;
};
