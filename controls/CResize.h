// Keeps the controls of a resizable dialog in place as it is resized: each
// registered control moves its edges by shares of the size change, a size
// grip sits in the bottom-right corner, the tracking size is limited, and
// the dialog's placement is saved and restored through the settings.
//
// In OnInitDialog: SetUp, then Add for each control, then LoadPlacement;
// forward WM_SIZE to Resize and WM_GETMINMAXINFO to OnGetMinMaxInfo.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/winuser.h"

#include <memory>
#include <vector>

class CWnd;

class CResize {
public:
    enum Flags : UINT {
        noGrip = 0x01,
        fixedWidth = 0x02,
        fixedHeight = 0x04,
        noMinimumTrack = 0x08,
        noClipChildren = 0x10,
        opaqueGroupBoxes = 0x20,
    };
    static constexpr int kGripId = 0x7fff;

    explicit CResize(CWnd* pWnd);
    virtual ~CResize();
    CResize(const CResize&) = delete;
    CResize& operator=(const CResize&) = delete;

    // A control with its move factors: the shares of the width change (left,
    // right) and of the height change (top, bottom) its edges follow. A
    // registered id gets the factors added.
    void Add(int id, float left, float top, float right, float bottom);
    void SetUp();
    void Resize();
    void OnGetMinMaxInfo(MINMAXINFO* info) const;
    // The 44-byte placement record under the section's "WindowPlacement".
    void LoadPlacement(LPCTSTR section);
    void SavePlacement(LPCTSTR section);

    UINT m_nFlags = 0;
    SIZE m_szMinTrack{0, 0};
    SIZE m_szMaxTrack{0, 0};

    // One moved control: its window object (made just for it and owned when
    // the control had none), the four move factors and its rectangle in the
    // dialog's client coordinates.
    class CItem {
    public:
        CItem(const RECT& rc, float left, float top, float right, float bottom, CWnd* pWnd, BOOL bOwnsWnd);
        ~CItem();
        CItem(const CItem&) = delete;
        CItem& operator=(const CItem&) = delete;
        // Moves by the change; false when the window system refused.
        bool Move(HDWP& batch, int dx, int dy);

        CWnd* m_pWnd;
        float m_fLeft, m_fTop, m_fRight, m_fBottom;
        float m_rc[4];
        BOOL m_bOwnsWnd;
    };
    // Whether any of the four factors of the two items differ.
    static bool FactorsDiffer(const CItem& a, const CItem& b);

private:
    CWnd* m_pWnd;
    std::vector<std::unique_ptr<CItem>> m_items;
    RECT m_rcLast{0, 0, 0, 0};
    HWND m_hGrip = nullptr;
    HBITMAP m_hGripBitmap = nullptr;
};
