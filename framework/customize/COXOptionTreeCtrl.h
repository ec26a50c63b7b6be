// A tree of options: check boxes and radio buttons drawn as item images,
// under heading items that carry pictures of their own. Each option has an
// id chosen by the caller, who sets and reads options by id; every change is
// told to the parent with an OTN_OPTIONCHANGED notification. A run of radio
// buttons among siblings is one choice. A click on an option's picture or
// label, or the space bar on the caret item, changes it unless it is
// disabled. On a dark background the tree shows high-contrast pictures.
#pragma once

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CTreeCtrl.h"

#include <map>

// Sent to the parent (WM_NOTIFY) after an option changed.
constexpr UINT OTN_OPTIONCHANGED = static_cast<UINT>(-489);

struct NMOPTIONTREE {
    NMHDR hdr;
    HTREEITEM hItem;
    UINT uID; // 0 for an item without an id
    int nOldCheck;
    int nNewCheck;
};

class COXOptionTreeCtrl : public CTreeCtrl {
    DECLARE_DYNAMIC(COXOptionTreeCtrl)
public:
    // The pictures of options, the first four of both image lists.
    enum { kCheckClear = 0, kCheckTicked = 1, kRadioClear = 2, kRadioSelected = 3, kNoImage = 255 };

    COXOptionTreeCtrl();
    ~COXOptionTreeCtrl() override;

    // Makes the image lists that are missing from their bitmaps and shows
    // the one for the background; FALSE when a bitmap cannot be loaded.
    virtual BOOL Initialize();

    // Adds a heading picture (and its high-contrast form, or the same one);
    // its index, or -1.
    int AddImage(LPCTSTR lpszBitmap, LPCTSTR lpszHighContrastBitmap = nullptr);
    HTREEITEM InsertGroupItem(HTREEITEM hParent, LPCTSTR lpszText, int nImage, int nSelectedImage);
    // Each of these answers null, changing nothing, for an id already used.
    HTREEITEM InsertCheckBoxItem(UINT nID, LPCTSTR lpszText, HTREEITEM hParent = TVI_ROOT, int nCheck = 0,
                                 HTREEITEM hInsertAfter = TVI_LAST, BOOL bDisabled = FALSE);
    HTREEITEM InsertRadioButtonItem(UINT nID, LPCTSTR lpszText, HTREEITEM hParent = TVI_ROOT);
    HTREEITEM InsertOptionItem(LPTVINSERTSTRUCT lpInsertStruct, UINT nID, BOOL bDisabled = FALSE);

    HTREEITEM GetItemFromID(UINT nID) const;
    UINT GetIDFromItem(HTREEITEM hItem) const;

    // 0 or 1 for an option, -1 for anything else.
    int GetCheck(HTREEITEM hItem) const;
    int GetCheckByID(UINT nID) const { return GetCheck(GetItemFromID(nID)); }
    void SetCheck(int nCheck, HTREEITEM hItem);
    BOOL SelectOption(UINT nID);
    // The id of the selected radio button from the first id's item through
    // its next siblings up to the last id's item; 0 with none.
    UINT GetSelectedRadioButton(UINT nFirstID, UINT nLastID) const;

    void SetOptionDisabled(UINT nID, BOOL bDisabled);
    void SetItemDisabled(HTREEITEM hItem, BOOL bDisabled);
    BOOL IsItemDisabled(HTREEITEM hItem) const;

    void DeleteAllOptions();

    // One integer entry per option, named by its id, in the profile section
    // "<name>_<sub-name>"; loading leaves options without an entry alone.
    BOOL SaveState(LPCTSTR lpszName, LPCTSTR lpszSubName);
    BOOL LoadState(LPCTSTR lpszName, LPCTSTR lpszSubName);

    BOOL IsHighContrast() const { return m_bHighContrast; }
    void ToggleItem(HTREEITEM hItem);

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int ImageOf(HTREEITEM hItem) const;
    static bool IsOptionImage(int nImage) { return nImage >= kCheckClear && nImage <= kRadioSelected; }
    static bool IsRadioImage(int nImage) { return nImage == kRadioClear || nImage == kRadioSelected; }
    void SetCheckBox(HTREEITEM hItem, int nCheck);
    void SetRadioButton(HTREEITEM hItem, int nCheck);
    void NotifyOptionChanged(HTREEITEM hItem, int nOldCheck, int nNewCheck);
    void UpdateHighContrast();
    // The option under the point when a click there counts; null otherwise.
    HTREEITEM HitTestOption(CPoint point) const;
    HTREEITEM RecordOption(HTREEITEM hItem, UINT nID, BOOL bDisabled);

    CImageList m_imageList;
    CImageList m_imageListHighContrast;
    BOOL m_bHighContrast = FALSE;
    std::map<UINT, HTREEITEM> m_mapOptions;
    std::map<HTREEITEM, BOOL> m_mapDisabled;
};
