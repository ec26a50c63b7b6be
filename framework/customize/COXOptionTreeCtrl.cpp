/*
 * Keeps each option's state in its item's picture: GetCheck reads the picture index back, so there
 * is no second flag to hold in step. Two maps, from id to item and from item to disabled, are
 * filled by RecordOption and lose their entries when the tree reports a deleted item. User input
 * passes the disabled test and reaches ToggleItem, while callers use SetCheck; both end in
 * SetCheckBox or SetRadioButton, which change the picture and notify the parent. Initialize must
 * have made the image lists before AddImage can work.
 */
#include "framework/customize/COXOptionTreeCtrl.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"

IMPLEMENT_DYNAMIC(COXOptionTreeCtrl, CTreeCtrl)

namespace {

const COLORREF kTransparent = RGB(192, 192, 192);
constexpr int kImageSize = 16;
const char16_t kImages[] = u"OXOPTIONTREE_IMAGELIST";
const char16_t kHighContrastImages[] = u"OXOPTIONTREE_HIGHCONTRAST_IMAGELIST";

// Backgrounds darker than this (red + green + blue) take the high-contrast pictures.
constexpr int kDarkSum = 300;

// A list that exists is kept, so Initialize can run again without losing the pictures AddImage has
// added since.
bool MakeList(CImageList& list, LPCTSTR bitmap)
{
    if (list.GetSafeHandle()) return true;
    HIMAGELIST h = ImageList_LoadBitmap(AfxGetResourceHandle(), bitmap, kImageSize, 0, kTransparent);
    return h && list.Attach(h);
}

} // namespace

COXOptionTreeCtrl::COXOptionTreeCtrl() = default;
COXOptionTreeCtrl::~COXOptionTreeCtrl() = default;

BOOL COXOptionTreeCtrl::Initialize()
{
    if (!MakeList(m_imageList, kImages) || !MakeList(m_imageListHighContrast, kHighContrastImages)) return FALSE;
    UpdateHighContrast();
    return TRUE;
}

void COXOptionTreeCtrl::PreSubclassWindow()
{
    CTreeCtrl::PreSubclassWindow();
    // A dialog's control is subclassed once made. One being created is set
    // up again at WM_CREATE, once the tree answers.
    if (::IsWindow(m_hWnd)) Initialize();
}

int COXOptionTreeCtrl::AddImage(LPCTSTR lpszBitmap, LPCTSTR lpszHighContrastBitmap)
{
    // Both lists are needed: UpdateHighContrast swaps one for the other under the same items, so
    // an index has to name the same heading in each.
    if (!m_imageList.GetSafeHandle() || !m_imageListHighContrast.GetSafeHandle()) return -1;
    CBitmap bitmap;
    if (!bitmap.Attach(::LoadBitmap(AfxGetResourceHandle(), lpszBitmap))) return -1;
    const int index = m_imageList.Add(&bitmap, kTransparent);
    if (index < 0) return -1;
    CBitmap contrast;
    if (lpszHighContrastBitmap && contrast.Attach(::LoadBitmap(AfxGetResourceHandle(), lpszHighContrastBitmap)))
        m_imageListHighContrast.Add(&contrast, kTransparent);
    else
        m_imageListHighContrast.Add(&bitmap, kTransparent);
    return index;
}

// The pictures should lie outside 0 to 3: those mark options, and a heading wearing one would
// toggle on a click.
HTREEITEM COXOptionTreeCtrl::InsertGroupItem(HTREEITEM hParent, LPCTSTR lpszText, int nImage, int nSelectedImage)
{
    TVINSERTSTRUCT tvis{};
    tvis.hParent = hParent;
    tvis.hInsertAfter = TVI_LAST;
    tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
    tvis.item.pszText = const_cast<LPTSTR>(lpszText);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = TVIS_EXPANDED | TVIS_BOLD;
    tvis.item.stateMask = TVIS_EXPANDED | TVIS_BOLD;
    tvis.item.cChildren = 1;
    return InsertItem(&tvis);
}

// The id must be unused, as the callers check first; the assignment would otherwise move it to the
// new item. A failed insertion passes null through and leaves both maps as they were.
HTREEITEM COXOptionTreeCtrl::RecordOption(HTREEITEM hItem, UINT nID, BOOL bDisabled)
{
    if (!hItem) return nullptr;
    m_mapOptions[nID] = hItem;
    m_mapDisabled[hItem] = bDisabled;
    return hItem;
}

HTREEITEM COXOptionTreeCtrl::InsertCheckBoxItem(UINT nID, LPCTSTR lpszText, HTREEITEM hParent, int nCheck,
                                                HTREEITEM hInsertAfter, BOOL bDisabled)
{
    if (GetItemFromID(nID)) return nullptr;
    const int image = nCheck == 1 ? kCheckTicked : kCheckClear;
    return RecordOption(InsertItem(lpszText, image, image, hParent, hInsertAfter), nID, bDisabled);
}

HTREEITEM COXOptionTreeCtrl::InsertRadioButtonItem(UINT nID, LPCTSTR lpszText, HTREEITEM hParent)
{
    if (GetItemFromID(nID)) return nullptr;
    return RecordOption(InsertItem(lpszText, kRadioClear, kRadioClear, hParent, TVI_LAST), nID, FALSE);
}

HTREEITEM COXOptionTreeCtrl::InsertOptionItem(LPTVINSERTSTRUCT lpInsertStruct, UINT nID, BOOL bDisabled)
{
    if (!lpInsertStruct || GetItemFromID(nID)) return nullptr;
    return RecordOption(InsertItem(lpInsertStruct), nID, bDisabled);
}

HTREEITEM COXOptionTreeCtrl::GetItemFromID(UINT nID) const
{
    auto it = m_mapOptions.find(nID);
    return it == m_mapOptions.end() ? nullptr : it->second;
}

UINT COXOptionTreeCtrl::GetIDFromItem(HTREEITEM hItem) const
{
    for (const auto& [id, item] : m_mapOptions)
        if (item == hItem) return id;
    return 0;
}

int COXOptionTreeCtrl::ImageOf(HTREEITEM hItem) const
{
    int image = -1, selected = -1;
    if (!hItem || !GetItemImage(hItem, image, selected)) return -1;
    return image;
}

int COXOptionTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    switch (ImageOf(hItem)) {
    case kCheckClear:
    case kRadioClear: return 0;
    case kCheckTicked:
    case kRadioSelected: return 1;
    default: return -1;
    }
}

// Does nothing when the state already matches, which spares the parent a notification. The
// disabled flag is not looked at: it holds back the user, not the program.
void COXOptionTreeCtrl::SetCheck(int nCheck, HTREEITEM hItem)
{
    if (!hItem || GetCheck(hItem) == nCheck) return;
    const int image = ImageOf(hItem);
    if (image == kCheckClear || image == kCheckTicked) SetCheckBox(hItem, nCheck);
    else if (IsRadioImage(image)) SetRadioButton(hItem, nCheck);
}

BOOL COXOptionTreeCtrl::SelectOption(UINT nID)
{
    HTREEITEM item = GetItemFromID(nID);
    if (!item) return FALSE;
    SetCheck(1, item);
    return TRUE;
}

void COXOptionTreeCtrl::SetCheckBox(HTREEITEM hItem, int nCheck)
{
    const int old = GetCheck(hItem);
    // A state other than 0 or 1 gives picture 255, which is no option picture: GetCheck then
    // answers -1 and further SetCheck calls leave the item alone.
    const int image = nCheck == 0 ? kCheckClear : nCheck == 1 ? kCheckTicked : kNoImage;
    SetItemImage(hItem, image, image);
    NotifyOptionChanged(hItem, old, nCheck);
}

// With neighbours A, B and C and B selected, choosing C walks back to B, clears it (the parent
// hears 1 to 0), then selects C (0 to 1). The inner call passes 0 and so skips the walk, which
// keeps the recursion one level deep.
void COXOptionTreeCtrl::SetRadioButton(HTREEITEM hItem, int nCheck)
{
    const int old = GetCheck(hItem);
    const int image = nCheck == 0 ? kRadioClear : nCheck == 1 ? kRadioSelected : kNoImage;
    if (nCheck == 1) {
        // The neighbours up to an item of another kind are the same choice.
        for (HTREEITEM s = GetPrevSiblingItem(hItem); s && IsRadioImage(ImageOf(s)); s = GetPrevSiblingItem(s))
            if (ImageOf(s) == kRadioSelected) SetRadioButton(s, 0);
        for (HTREEITEM s = GetNextSiblingItem(hItem); s && IsRadioImage(ImageOf(s)); s = GetNextSiblingItem(s))
            if (ImageOf(s) == kRadioSelected) SetRadioButton(s, 0);
    }
    SetItemImage(hItem, image, image);
    NotifyOptionChanged(hItem, old, nCheck);
}

void COXOptionTreeCtrl::NotifyOptionChanged(HTREEITEM hItem, int nOldCheck, int nNewCheck)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    NMOPTIONTREE nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    nm.hdr.code = OTN_OPTIONCHANGED;
    nm.hItem = hItem;
    nm.uID = GetIDFromItem(hItem);
    nm.nOldCheck = nOldCheck;
    nm.nNewCheck = nNewCheck;
    ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

UINT COXOptionTreeCtrl::GetSelectedRadioButton(UINT nFirstID, UINT nLastID) const
{
    HTREEITEM last = GetItemFromID(nLastID);
    // The last item is tested before the walk stops, so both ends belong to the range. With an
    // unknown last id the walk can run on to the final sibling; with an unknown first id it does
    // not start.
    for (HTREEITEM item = GetItemFromID(nFirstID); item; item = GetNextSiblingItem(item)) {
        const int image = ImageOf(item);
        if (image != kCheckClear && image != kRadioClear) return GetIDFromItem(item);
        if (item == last) break;
    }
    return 0;
}

void COXOptionTreeCtrl::SetOptionDisabled(UINT nID, BOOL bDisabled) { SetItemDisabled(GetItemFromID(nID), bDisabled); }

void COXOptionTreeCtrl::SetItemDisabled(HTREEITEM hItem, BOOL bDisabled)
{
    if (hItem && IsOptionImage(ImageOf(hItem))) m_mapDisabled[hItem] = bDisabled;
}

BOOL COXOptionTreeCtrl::IsItemDisabled(HTREEITEM hItem) const
{
    auto it = m_mapDisabled.find(hItem);
    return it != m_mapDisabled.end() && it->second;
}

void COXOptionTreeCtrl::DeleteAllOptions()
{
    // The maps are emptied first, so the deletion notices that follow find nothing to look up.
    // TVI_ROOT stands for the whole tree, headings included.
    m_mapOptions.clear();
    m_mapDisabled.clear();
    DeleteItem(TVI_ROOT);
}

BOOL COXOptionTreeCtrl::SaveState(LPCTSTR lpszName, LPCTSTR lpszSubName)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    CString section, entry;
    section.Format(u"%s_%s", lpszName, lpszSubName);
    for (const auto& [id, item] : m_mapOptions) {
        entry.Format(u"%d", static_cast<int>(id));
        app->WriteProfileInt(section, entry, GetCheck(item));
    }
    return TRUE;
}

BOOL COXOptionTreeCtrl::LoadState(LPCTSTR lpszName, LPCTSTR lpszSubName)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    CString section, entry;
    section.Format(u"%s_%s", lpszName, lpszSubName);
    const auto options = m_mapOptions; // a notification may change the options
    for (const auto& [id, item] : options) {
        entry.Format(u"%d", static_cast<int>(id));
        const int value = static_cast<int>(app->GetProfileInt(section, entry, -1));
        // Goes in id order through SetCheck. With radio buttons 1 to 3, 3 selected now and 2
        // stored as selected: 1 already matches its 0, 2 is set and clears 3, and 3 then matches
        // its 0.
        if (value != -1) SetCheck(value, item);
    }
    return TRUE;
}

// Callers test the disabled flag beforehand. A selected radio button has no branch here, so
// clicking it again cannot leave the choice empty.
void COXOptionTreeCtrl::ToggleItem(HTREEITEM hItem)
{
    UpdateWindow();
    const int image = ImageOf(hItem);
    if (image == kCheckClear || image == kCheckTicked) SetCheckBox(hItem, image == kCheckClear ? 1 : 0);
    else if (image == kRadioClear) SetRadioButton(hItem, 1);
    // The whole row is painted again: leaving its text out (as only the
    // picture changed) kept the old picture on screen here.
}

HTREEITEM COXOptionTreeCtrl::HitTestOption(CPoint point) const
{
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    if (!item || !(flags & (TVHT_ONITEMICON | TVHT_ONITEMSTATEICON | TVHT_ONITEMLABEL))) return nullptr;
    if (!IsOptionImage(ImageOf(item))) return nullptr;
    // Where labels can be edited, a click on the text is left to the tree; the picture still
    // toggles.
    if ((flags & TVHT_ONITEMLABEL) && (GetStyle() & TVS_EDITLABELS)) return nullptr;
    return item;
}

void COXOptionTreeCtrl::UpdateHighContrast()
{
    if (!::IsWindow(m_hWnd)) return;
    COLORREF back = static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR));
    if (back == static_cast<COLORREF>(-1)) back = ::GetSysColor(COLOR_WINDOW);
    // The limit itself is not dark: RGB(100, 100, 99) adds up to 299 and takes the high-contrast
    // list, RGB(100, 100, 100) makes 300 and takes the normal one.
    m_bHighContrast = GetRValue(back) + GetGValue(back) + GetBValue(back) < kDarkSum;
    CImageList& list = m_bHighContrast ? m_imageListHighContrast : m_imageList;
    if (list.GetSafeHandle()) SetImageList(&list, TVSIL_NORMAL);
}

LRESULT COXOptionTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
        if (result == -1 || !Initialize()) return -1;
        return result;
    }
    case WM_LBUTTONDOWN: {
        // A click that toggles never reaches the tree's own handling, so focus and selection are
        // set by hand below. Clicks on disabled options and headings fall through to the tree.
        HTREEITEM item = HitTestOption(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (!item || IsItemDisabled(item)) break;
        if (::GetFocus() != m_hWnd) SetFocus();
        ToggleItem(item);
        SelectItem(item);
        return 0;
    }
    case WM_CHAR:
        // The key press has already been dealt with in OnChildNotify; the character is kept from
        // the tree's incremental search.
        if (wParam == VK_SPACE) return 0;
        break;
    case TVM_SETBKCOLOR:
    case WM_SETTINGCHANGE: {
        const LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
        // Comes after the tree's own handling, so that the colour read back is the new one.
        UpdateHighContrast();
        return result;
    }
    default: break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL COXOptionTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TVN_KEYDOWN && reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey == VK_SPACE) {
            HTREEITEM caret = GetSelectedItem();
            if (caret && IsOptionImage(ImageOf(caret)) && !IsItemDisabled(caret)) ToggleItem(caret);
        } else if (hdr->code == TVN_DELETEITEM) {
            // The tree may give a freed handle to a later item, which would inherit the old id and
            // disabled flag if they stayed in the maps.
            HTREEITEM gone = reinterpret_cast<NMTREEVIEW*>(lParam)->itemOld.hItem;
            m_mapDisabled.erase(gone);
            for (auto it = m_mapOptions.begin(); it != m_mapOptions.end();)
                it = it->second == gone ? m_mapOptions.erase(it) : std::next(it);
        }
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
