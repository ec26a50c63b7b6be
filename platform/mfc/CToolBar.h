// CToolBar: a control bar of buttons on the toolbar control.
//
// Buttons come from a toolbar resource (LoadToolBar: the button ids with 0
// for separators, and a bitmap strip of the same id holding one image per
// button) or from SetButtons and SetBitmap. Button styles are the
// control's style in the low word and its state in the high word, with the
// enabled bit turned into TBBS_DISABLED. Docked along a side, the buttons
// stand in a column. At idle time each button asks the owner's update
// handlers whether it is enabled and checked.
#pragma once

#include "platform/gdi/gdidefs.h"
#include "platform/mfc/CControlBar.h"

#include <vector>

// Button styles (low word: the control's button style; high word: its state).
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_GROUP = 0x0004;
constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;
constexpr UINT TBBS_DROPDOWN = 0x0008;
constexpr UINT TBBS_AUTOSIZE = 0x0010;
constexpr UINT TBBS_NOPREFIX = 0x0020;
constexpr UINT TBBS_CHECKED = 0x00010000;
constexpr UINT TBBS_PRESSED = 0x00020000;
constexpr UINT TBBS_DISABLED = 0x00040000;
constexpr UINT TBBS_HIDDEN = 0x00080000;
constexpr UINT TBBS_INDETERMINATE = 0x00100000;
constexpr UINT TBBS_WRAPPED = 0x00200000;
constexpr UINT TBBS_ELLIPSES = 0x00400000;
constexpr UINT TBBS_MARKED = 0x00800000;

// A toolbar resource of the program's res/ tables:
//
//   RegisterToolBarTemplate(IDR_MAINFRAME, {16, 15, {ID_FILE_NEW, ID_FILE_OPEN, ID_SEPARATOR, ID_EDIT_CUT}});
//
// The bitmap is the image resource of the same id (or of `bitmap` when not
// 0): a strip of images cx by cy, one per button in order, light grey
// (192, 192, 192) where it is transparent.
struct ToolBarTemplate {
    int cx = 16;
    int cy = 15;
    std::vector<UINT> items;
    UINT bitmap = 0;
};
void RegisterToolBarTemplate(UINT id, ToolBarTemplate tmpl);
// The template registered for an id, or NULL.
const ToolBarTemplate* FindToolBarTemplate(UINT id);

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0x0800 /* TBSTYLE_FLAT */,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);

    // Button size (image plus its margins) and image size.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    BOOL LoadToolBar(UINT nIDResource);
    BOOL LoadBitmap(UINT nIDResource);
    // Takes the images of a strip bitmap (the caller keeps the bitmap).
    BOOL SetBitmap(HBITMAP hbmImageWell);
    // Buttons for the ids in order (ID_SEPARATOR for a gap); with NULL,
    // nIDCount empty buttons for SetButtonInfo to fill.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    // iImage is the image index, or a separator's width.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    CString GetButtonText(int nIndex) const;
    int GetCount() const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    INT_PTR OnToolHitTest(CPoint point, void* pTI) const override;
    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;

    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};

protected:
    // Standing in a column (docked at a side) every button ends its row.
    void ApplyOrientation();
    BOOL GetButton(int nIndex, struct TBBUTTON* pButton) const;

    HIMAGELIST m_hImageList = nullptr;
};
