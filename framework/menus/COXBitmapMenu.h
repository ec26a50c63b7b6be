// A popup menu that draws its items itself: an image column (the command's
// image, or the check mark), the text and a right-aligned shortcut. Items
// that are not recently used are drawn on a dithered background, so the long
// form of a shortened menu shows which items are normally hidden. In
// customisation mode a selected item has a hatched frame, and a context menu
// of customisation commands reports to a notify window.
//
// The bitmap menu organizer makes these objects, wraps each opening popup's
// handle in one and converts its items to owner-drawn items whose data is a
// COXItemInfo owned by the menu.
#pragma once

#include "controlpack/COXSHBDropSource.h"
#include "controlpack/COXSHBDropTarget.h"
#include "platform/base/CList.h"
#include "platform/base/CMap.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/atltypes.h"

#include <cstddef>

class CDC;
class COXImageInfo;
class COXItemInfo;
class COXBitmapMenuPopupWnd;
class COXBitmapMenuOrganizer;
struct CommandDragItem;

// Item state bits of the menu's own, beside the system's ODS_ bits.
constexpr UINT OXODS_HIDDEN = 0x1000;       // the item is not recently used
constexpr UINT OXODS_PREVHIDDEN = 0x2000;   // the item above it is recently used
constexpr UINT OXODS_NEXTHIDDEN = 0x4000;   // the item below it is recently used

class COXBitmapMenu : public CMenu {
    DECLARE_DYNAMIC(COXBitmapMenu)
    friend class COXBitmapMenuOrganizer;

public:
    COXBitmapMenu();
    ~COXBitmapMenu() override;

    // --- Owner draw
    void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
    void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;

    virtual BOOL IsCustomizable() const { return m_bCustomizable; }
    // The customisation context menu of the item at nIndex at a screen
    // point: 1 when it was shown, 0 when not.
    virtual int ShowCustomizeMenu(int nIndex, int x, int y);
    virtual COXSHBDropSource* GetDropSource(CWnd* pOwner);
    virtual COXSHBDropTarget* GetDropTarget();
    virtual COXBitmapMenuPopupWnd* GetPopupWnd() const { return m_pPopupWnd; }
    virtual void OnBeginDragItem(int nIndex);

    // --- Drawing steps
    virtual void CalcItemRects(UINT nState, COXImageInfo* pImageInfo, const CRect& itemRect, CRect& buttonRect,
                               CRect& imageRect, CRect& textRect, CRect& shortcutRect);
    virtual void DrawBackground(CDC* pDC, UINT nState, COXImageInfo* pImageInfo, CRect itemRect, CRect buttonRect);
    virtual void DrawButtonFrame(CDC* pDC, UINT nState, COXImageInfo* pImageInfo, CRect buttonRect);
    virtual void DrawImage(CDC* pDC, UINT nState, COXImageInfo* pImageInfo, CRect imageRect);
    virtual void DrawItemText(CDC* pDC, UINT nState, const CString& sText, CRect textRect, CRect shortcutRect);
    virtual void DrawSeparator(CDC* pDC, CRect itemRect);
    virtual void DrawCustomizeSelection(CDC* pDC, CRect itemRect);
    virtual void DrawInsertMark(CDC* pDC, CRect itemRect, BOOL bAtTop);
    virtual void DrawSubmenuItem(CDC* pDC, UINT nState, const CString& sText, COXImageInfo* pImageInfo,
                                 CRect itemRect, CRect buttonRect, CRect textRect, CRect shortcutRect);
    virtual void DrawExpansionItem(CDC* pDC, CRect itemRect, UINT nState);

    // --- Drop target callbacks (lParam the SHBDropTargetEvent of the drop target)
    virtual LRESULT OnDragEnter(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragOver(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragLeave(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDrop(WPARAM wParam, LPARAM lParam);

    // Inserts the items of a command drag block into hMenu from nIndex on.
    // nPos is the cursor into the block of nSize bytes; it moves past what
    // was read. FALSE, with the menu unchanged, when the block is damaged.
    virtual BOOL InsertItemsFromData(const BYTE* pData, std::size_t nSize, std::size_t& nPos, HMENU hMenu,
                                     int nIndex);

    // --- Customisation commands, on the customisation selection
    virtual void OnCustomizeDelete();
    virtual void OnCustomizeAppearance();
    virtual void OnCustomizeSeparatorBefore();
    virtual void OnCustomizeSeparatorAfter();
    virtual void OnCustomizeRecentlyUsed();

    // Recomputes the column widths and the text height from the items.
    void CalcExtents();
    // The position of the item at a client point, -1 beyond the last;
    // *pbTopHalf tells whether the point lies in its upper half.
    int HitTest(LPPOINT ppt, BOOL* pbTopHalf = nullptr);
    void SetCustomizeMode(BOOL bOn, HWND hWndNotify = nullptr);
    BOOL IsInCustomizeMode() const { return m_bCustomizeMode; }
    int SetCustomizeSelection(int nIndex);
    int GetCustomizeSelection() const { return m_nCustomizeSelection; }
    LRESULT NotifyOwner(int nAction);
    void UpdateAfterChange();
    void SetPopupWnd(COXBitmapMenuPopupWnd* pPopupWnd) { m_pPopupWnd = pPopupWnd; }
    int GetDropPosition() const { return m_nDropPosition; }
    BOOL IsDragging() const { return m_bDragging; }

    int GetImageColumnWidth() const { return m_nBitmapExtent; }
    int GetTextHeight() const { return m_nTextHeight; }
    int GetShortcutColumnWidth() const { return m_nAcceleratorExtent; }
    int GetTextColumnWidth() const { return m_nStringExtent; }

    // Lower-case mnemonic character to item position.
    CMap<wchar_t, wchar_t, int, int> m_KeyAccessMap;

protected:
    int m_nBitmapExtent = 0;
    int m_nTextHeight = 0;
    int m_nAcceleratorExtent = 0;
    int m_nStringExtent = 0;
    CList<COXItemInfo*, COXItemInfo*> m_ItemInfoList;
    BOOL m_bCustomizable = FALSE;
    int m_nCustomizeSelection = -1;
    BOOL m_bCustomizeMode = FALSE;
    HWND m_hWndNotify = nullptr;
    COXSHBDropSource m_dropSource;
    COXSHBDropTarget m_dropTarget;
    BOOL m_bDragging = FALSE;
    COXBitmapMenuPopupWnd* m_pPopupWnd = nullptr;
    int m_nDropPosition = -1;

private:
    // The organizer of the thread's main window, or none.
    static COXBitmapMenuOrganizer* Organizer();
    // Makes the popup window recompute and redraw, when there is one.
    void UpdatePopupMetrics();
    void RedrawPopupItem(int nIndex);
    BOOL InsertItemsFromRecords(const CommandDragItem* pItems, std::size_t nCount, HMENU hMenu, int nIndex);
};
