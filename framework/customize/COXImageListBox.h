// An owner-drawn, multi-column list box that shows the images of an image
// list it owns, one item per image, so that the user can pick an image.
// Item i shows image i; each item's data is its image's index.
#pragma once

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CListBox.h"

class COXImageListBox : public CListBox {
    DECLARE_DYNAMIC(COXImageListBox)
public:
    COXImageListBox(int nImageWidth, int nImageHeight);
    ~COXImageListBox() override;

    // Replaces the images by a copy of pImageList's; the number of images,
    // 0 for none.
    int SetImageList(CImageList* pImageList);
    // Appends pImageList's images; the index of the first new image, or -1
    // when either list is empty or the image sizes differ.
    int AppendImageList(CImageList* pImageList);
    int AddBitmap(CBitmap* pBitmap, CBitmap* pMask);
    int AddMaskedBitmap(CBitmap* pBitmap, COLORREF clrMask);
    int AddIcon(HICON hIcon);
    BOOL ReplaceBitmap(int nIndex, CBitmap* pBitmap, CBitmap* pMask);
    BOOL ReplaceIcon(int nIndex, HICON hIcon);
    BOOL GetImageInfo(int nIndex, IMAGEINFO* pImageInfo) const;
    // An icon made from the image (the caller destroys it), or null.
    HICON GetIcon(int nIndex);
    HICON GetSelectedIcon();
    // Loads every icon of lpszFileName (null: the program's own file).
    BOOL LoadIconsFromFile(LPCTSTR lpszFileName = nullptr, BOOL bSmallIcons = TRUE);

    CImageList* GetImageList() { return &m_imageList; }

    virtual COLORREF GetBackgroundColor() const { return m_clrBackground; }
    virtual COLORREF GetHighlightColor() const { return m_clrHighlight; }
    // Sets the item height and column width from the image size.
    virtual BOOL InitListBox();

    void SetBackgroundColor(COLORREF clr, BOOL bRedraw = TRUE);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CImageList m_imageList;
    int m_nOrigWidth;
    int m_nOrigHeight;
    COLORREF m_clrBackground;
    COLORREF m_clrHighlight;
    // Between PreCreateWindow and WM_CREATE: set up at WM_CREATE instead.
    BOOL m_bCreating = FALSE;
};
