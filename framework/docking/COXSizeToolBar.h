// A sizeable docking bar holding a toolbar control: tooltips and status
// prompts from the commands' strings, command updating at idle time and
// the control's own customisation over a caller's list of command ids.
#pragma once

#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/COXToolBarCtrl.h"

class COXSizeToolBar : public COXSizeControlBar {
    DECLARE_DYNAMIC(COXSizeToolBar)
public:
    explicit COXSizeToolBar(DWORD dwSizeBarStyle = 0);
    ~COXSizeToolBar() override;

    // lpRect null: 0, 0, 192, 33.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCRECT lpRect = nullptr);
    // Adds the bitmap's images (its width over the image width) to the control.
    BOOL LoadToolBarBitmap(LPCTSTR lpszResourceName);
    // The button size and the image size, kept apart.
    BOOL SetSizes(CSize sizeButton, CSize sizeImage);
    // The commands customisation may offer, in image order (not copied).
    void SetButtonIds(const UINT* pIds, int nIds);
    // One button per id, 0 for a separator.
    BOOL AddButtons(const UINT* pIds, int nIds);
    // The index of the id among the button ids; -1 when it is none of them.
    int FindButtonId(UINT nID) const;
    COXToolBarCtrl& GetToolBarCtrl() { return m_toolBarCtrl; }

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags) override;

    static constexpr UINT kToolBarCtrlId = 99;

    COXToolBarCtrl m_toolBarCtrl;
    CSize m_sizeImage{16, 15};
    CSize m_sizeButton{23, 22};
    CBitmap m_bitmap;
    const UINT* m_pButtonIds = nullptr;
    int m_nButtonIds = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg BOOL OnNeedText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetButtonInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnQueryChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnNothing(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
