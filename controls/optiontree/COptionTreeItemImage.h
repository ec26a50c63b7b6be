// The option tree's image item: a choice among the images of a list, shown
// with its text; a click on the shown row opens the image picker pop-up.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"

#include <vector>

// With this option the chosen image's text follows it.
constexpr DWORD OTREE_IMAGE_SHOWTEXT = 0x40000;

class COptionTreeItemImage : public CWnd, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemImage)
public:
    COptionTreeItemImage();
    ~COptionTreeItemImage() override;

    // Makes the window and the image list; needs the owner tree (insert the
    // item first). The row grows to the image height + 20.
    BOOL CreateImageItem(DWORD options, int imageWidth, int imageHeight, int columns = 3);
    // Adds an image with its text; the index or -1.
    int AddIcon(HICON icon, const CString& text);
    int AddBitmap(CBitmap* bitmap, COLORREF mask, const CString& text);
    int GetSelection() const { return m_selected; }
    void SetSelection(int index) { m_selected = index; }
    int GetColumns() const { return m_columns; }
    void SetColumns(int columns) { m_columns = columns; }
    CImageList* GetImageList() { return &m_images; }
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void SetOption(DWORD options, BOOL set);
    // The text drawn beside the image.
    CString GetShownText() const;
    BOOL HasEditFocus() const { return m_hasFocus; }

    // --- COptionTreeItem
    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;
    void MoveEditWindow() override;
    void RefreshEditWindow() override;
    void StoreEditValue() override;
    void DestroyEditWindow() override;
    void HandleDeselected() override;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg LRESULT OnPicked(WPARAM, LPARAM index);
    DECLARE_MESSAGE_MAP()

private:
    void Place(UINT flags);
    void DrawImage(CDC* dc, const RECT& rect);

    BOOL m_hasFocus = FALSE;
    int m_columns = 3;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_selected = -1;
    CImageList m_images;
    DWORD m_options = 0;
    std::vector<CString> m_texts;
};
