// The image picker pop-up: the images of a list in a grid with a tooltip
// each; the image under the pointer is highlighted, a click or Enter picks
// one and reports it to the window that opened it, a click outside or
// Escape closes it. It deletes itself once its window is gone.
#pragma once

#include "platform/mfc/CToolTipCtrl.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CImageList;
class COptionTree;

// To the window that opened the pop-up: lParam the selected index (-1 none).
constexpr UINT OTREEIMG_SELECTED = 2025;

class COptionTreeImagePopUp : public CWnd {
    DECLARE_DYNAMIC(COptionTreeImagePopUp)
public:
    static constexpr int kMargin = 10;

    // Texts beyond the given ones are empty.
    COptionTreeImagePopUp(int columns, CImageList* images, COptionTree* owner, const std::vector<CString>& texts,
                          int selected, CWnd* notify, int x, int y, int cellWidth, int cellHeight);
    ~COptionTreeImagePopUp() override;

    BOOL Create(int x, int y);
    int GetSelected() const { return m_selected; }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    const std::vector<CRect>& GetCells() const { return m_cells; }
    const std::vector<CString>& GetTexts() const { return m_texts; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    int ImageCount() const;
    void Report();
    void Close();

    CToolTipCtrl m_tips;
    std::vector<CString> m_texts;
    std::vector<CRect> m_cells;
    CPoint m_pointer{-1, -1};
    COptionTree* m_owner = nullptr;
    CImageList* m_images = nullptr;
    HWND m_notify = nullptr;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_columns = 3;
    int m_rows = 0;
    int m_selected = -1;
    bool m_closing = false;
};
