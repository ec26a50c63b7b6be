// A vertical stack of groups, each a flat header button with a title and a
// child window; at most one group is expanded and its window fills the room
// between its header and the headers below. A group's window is, unless the
// caller gives one, an icon list the bar makes and owns (COXSHBListCtrl).
// The owner is told of nearly every change through WM_NOTIFY and may refuse
// most of them.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/commctrl.h"

#include "controlpack/COXSHBDropTarget.h"
#include "controlpack/shortcutbar/COXSHBEdit.h"

#include <map>
#include <set>
#include <vector>

// Forward declarations are enough here because this header uses these types through pointers
// alone. A source file that calls into a list, an image list or a device context needs the full
// definition.
class CImageList;
class CDC;
class COXSHBListCtrl;

using HSHBGROUP = UINT_PTR;

// Group record masks.
constexpr DWORD SHB_GI_TEXT = 0x10000;
// Group masks run from 0x10000 up and the look masks below stop at 0x80, so the two sets share no
// bit and a mix-up shows in the value. Combine them with OR: image and order together are 0x20000
// | 0x100000 = 0x120000.
constexpr DWORD SHB_GI_IMAGE = 0x20000;
constexpr DWORD SHB_GI_EXPANDED_IMAGE = 0x40000;
constexpr DWORD SHB_GI_DATA = 0x80000;
constexpr DWORD SHB_GI_ORDER = 0x100000;
constexpr DWORD SHB_GI_VIEW = 0x200000;
// Selects pDescriptor as a whole. The record it points to has a mask of its own made of SHB_DM
// bits, so a single colour takes two marks: this bit in the group record and the colour's bit in
// the look record.
constexpr DWORD SHB_GI_DESCRIPTOR = 0x400000;
constexpr DWORD SHB_GI_CHILD_WINDOW = 0x800000;

// Look record masks.
constexpr DWORD SHB_DM_LIST_BACK_COLOR = 0x1;
constexpr DWORD SHB_DM_LIST_TEXT_COLOR = 0x2;
constexpr DWORD SHB_DM_HEADER_BACK_COLOR = 0x4;
constexpr DWORD SHB_DM_HEADER_TEXT_COLOR = 0x8;
constexpr DWORD SHB_DM_HEADER_TEXT_FORMAT = 0x10;
constexpr DWORD SHB_DM_LIST_FONT = 0x20;
constexpr DWORD SHB_DM_HEADER_FONT = 0x40;
constexpr DWORD SHB_DM_HEADER_HEIGHT = 0x80;

// Bar styles.
constexpr DWORD SHB_STYLE_NO_ITEM_DRAG = 0x1;
constexpr DWORD SHB_STYLE_NO_DROP = 0x2;
constexpr DWORD SHB_STYLE_EDIT_GROUPS = 0x4;
constexpr DWORD SHB_STYLE_EDIT_ITEMS = 0x8;
constexpr DWORD SHB_STYLE_INFO_TIPS = 0x10;
constexpr DWORD SHB_STYLE_NO_SCROLL = 0x20;
constexpr DWORD SHB_STYLE_BOLD_EXPANDED = 0x40;
constexpr DWORD SHB_STYLE_UNDERLINE_HOT_ITEM = 0x80;
constexpr DWORD SHB_STYLE_SHOW_SELECTION = 0x100;
constexpr DWORD SHB_STYLE_NO_HEADER_DRAG = 0x200;
constexpr DWORD SHB_STYLE_HEADER_DRAG_IMAGE = 0x400;
constexpr DWORD SHB_STYLE_ITEM_DRAG_IMAGE = 0x800;
constexpr DWORD SHB_STYLE_AUTO_SCROLL = 0x1000;
constexpr DWORD SHB_STYLE_ANIMATE_EXPAND = 0x2000;
constexpr DWORD SHB_STYLE_AUTO_EXPAND = 0x4000;
// Equals the OR of the fifteen styles above, 0x1 to 0x4000; a new style at 0x8000 would fall
// outside it until this value is widened. The preset below is also a sum: 0x20F = 0x200 + 0x8 +
// 0x4 + 0x2 + 0x1, which is no header drag, editing of items and of groups, no drop and no item
// drag.
constexpr DWORD SHB_STYLE_ALL = 0x7FFF;
// The style of a bar that subclasses an existing window.
constexpr DWORD SHB_STYLE_SUBCLASSED = 0x20F;

// Messages to the windows of the groups (wParam 0).
constexpr UINT SHB_MSG_CONTEXT_MENU_ITEMS = 1325;
// These numbers lie between WM_USER (1024) and 0x7FFF, the range a window class may use for its
// own purposes. A window that a caller supplies for a group must therefore not give 1325 to 1329
// another meaning.
constexpr UINT SHB_MSG_ATTACH_GROUP = 1326;
constexpr UINT SHB_MSG_GROUP_CHANGED = 1327;
constexpr UINT SHB_MSG_BAR_CHANGED = 1328;
constexpr UINT SHB_MSG_GROUP_REMOVED = 1329;
// The lists' own messages.
constexpr UINT SHB_MSG_CHECK_MOUSE = 1374;
constexpr UINT SHB_MSG_START_DRAG_DROP = 1375;

// Bits of SHB_MSG_BAR_CHANGED.
constexpr LPARAM SHB_BC_SCROLL_BUTTON_SIZE = 1;
// Single bits, so the receiver should test them with AND rather than compare for equality. The
// names follow the member fields, not the public setters: this one belongs to m_nScrollInterval,
// which GetScrollingDelay returns.
constexpr LPARAM SHB_BC_SCROLL_INTERVAL = 2;
constexpr LPARAM SHB_BC_FIRST_SCROLL_DELAY = 4;
constexpr LPARAM SHB_BC_GROUP_GAP = 8;
constexpr LPARAM SHB_BC_CHILD_MARGINS = 16;
constexpr LPARAM SHB_BC_BAR_STYLE = 32;
constexpr LPARAM SHB_BC_AUTO_EXPAND_DELAY = 64;

// Notifications of the bar.
constexpr UINT SHB_NOTIFY_DRAG_GROUP = 1124;
// The codes travel in NMHDR::code. They are small positive numbers, whereas the common controls
// count their codes down from zero as unsigned values, so a handler can switch on both kinds
// without a clash.
constexpr UINT SHB_NOTIFY_BEGIN_RENAME_GROUP = 1125;
constexpr UINT SHB_NOTIFY_REMOVE_GROUP = 1126;
constexpr UINT SHB_NOTIFY_END_RENAME_GROUP = 1127;
constexpr UINT SHB_NOTIFY_GET_TIP_TEXT = 1128;
constexpr UINT SHB_NOTIFY_GROUP_EXPANDED = 1129;
constexpr UINT SHB_NOTIFY_EXPAND_GROUP = 1130;
constexpr UINT SHB_NOTIFY_DRAW_HEADER = 1131;
constexpr UINT SHB_NOTIFY_MOVE_GROUP = 1132;
constexpr UINT SHB_NOTIFY_INSERT_GROUP = 1133;
constexpr UINT SHB_NOTIFY_CONTEXT_MENU = 1174;
// Notifications of the lists (sent through the bar).
constexpr UINT SHB_NOTIFY_BEGIN_DRAG_ITEM = 1144;
constexpr UINT SHB_NOTIFY_BEGIN_RENAME_ITEM = 1145;
constexpr UINT SHB_NOTIFY_DELETE_ALL_ITEMS = 1146;
constexpr UINT SHB_NOTIFY_DELETE_ITEM = 1147;
constexpr UINT SHB_NOTIFY_END_RENAME_ITEM = 1148;
constexpr UINT SHB_NOTIFY_GET_ITEM_TIP_TEXT = 1149;
constexpr UINT SHB_NOTIFY_INSERT_ITEM = 1150;
constexpr UINT SHB_NOTIFY_PRESS_ITEM = 1151;
constexpr UINT SHB_NOTIFY_SELECT_ITEM = 1152;
constexpr UINT SHB_NOTIFY_HOT_ITEM = 1153;
constexpr UINT SHB_NOTIFY_DRAW_ITEM = 1154;
constexpr UINT SHB_NOTIFY_GET_DROP_TARGET = 1155;
constexpr UINT SHB_NOTIFY_GET_DROP_SOURCE = 1156;
constexpr UINT SHB_NOTIFY_BEGIN_DRAG_DROP = 1157;
constexpr UINT SHB_NOTIFY_GET_DRAG_DATA = 1158;
constexpr UINT SHB_NOTIFY_DROP_DRAG_DATA = 1159;
constexpr UINT SHB_NOTIFY_END_DRAG_DROP = 1160;
constexpr UINT SHB_NOTIFY_DRAG_ENTER = 1175;
constexpr UINT SHB_NOTIFY_DRAG_LEAVE = 1176;
constexpr UINT SHB_NOTIFY_DRAG_OVER = 1177;
constexpr UINT SHB_NOTIFY_DROP = 1179;

// Context-menu commands.
constexpr UINT SHB_IDM_LARGE_ICONS = 1524;
// An owner that adds its own entries to the context menu needs ids other than these, since a
// WM_COMMAND from a menu carries nothing but the id to tell two entries apart.
constexpr UINT SHB_IDM_SMALL_ICONS = 1525;
constexpr UINT SHB_IDM_ADD_GROUP = 1526;
constexpr UINT SHB_IDM_REMOVE_GROUP = 1527;
constexpr UINT SHB_IDM_RENAME_GROUP = 1528;
constexpr UINT SHB_IDM_REMOVE_ITEM = 1624;
constexpr UINT SHB_IDM_RENAME_ITEM = 1625;

// Timer ids.
constexpr UINT_PTR SHB_TIMER_BAR = 2;

// The look of a group: colours, fonts and header height.
struct _tagSHB_DESCRIPTOR {
    COLORREF clrListBack;
    COLORREF clrListText;
    COLORREF clrHeaderBack;
    COLORREF clrHeaderText;
    UINT nHeaderTextFormat;
    LOGFONTW lfList;
    LOGFONTW lfHeader;
    int nHeaderHeight;
    // SHB_DM bits naming the fields that count. The mask is needed because no field value can
    // stand for "not set": a COLORREF of 0, for example, is plain black.
    DWORD nMask;
};
using SHB_DESCRIPTOR = _tagSHB_DESCRIPTOR;

// One group: to insert, change, read or search; the mask says which fields count.
struct _tagSHB_GROUPINFO {
    LPTSTR pszText;
    // Goes with pszText and has no mask bit of its own; SHB_GI_TEXT is the bit for the title.
    int nTextMax;
    int nImage;
    int nImageExpanded;
    LPARAM lParam;
    int nOrder;
    int nView;
    // A plain struct assignment copies this pointer and pszText, not what they point to, so two
    // records would then share one look and one title. Code that copies a record has to settle who
    // frees both.
    SHB_DESCRIPTOR* pDescriptor;
    HWND hwndChild;
    DWORD nMask;
    // Has no mask bit, so nMask cannot tell whether it was filled in. Zero the record before use,
    // or this holds whatever was in memory.
    BOOL bOwnsText;
};
using SHB_GROUPINFO = _tagSHB_GROUPINFO;

// What every notification of the bar and its lists carries.
struct NMSHORTCUTBAR {
    // Must stay the first member: WM_NOTIFY hands over an NMHDR pointer, and casting it to this
    // record works only while the header sits at offset 0.
    NMHDR hdr;
    HSHBGROUP hGroup;
    int nItem;
    LPARAM lParam;
};

// The tip text the owner writes.
struct SHBINFOTIP {
    LPTSTR lpszText;
    // Room for 79 characters and the closing zero, counted in TCHARs and not in bytes.
    TCHAR szText[80];
    HINSTANCE hinst;
};

// The record of SHB_NOTIFY_CONTEXT_MENU and SHB_MSG_CONTEXT_MENU_ITEMS.
struct SHBCONTEXTMENU {
    CMenu* pMenu;
    // The word class declares the bar's type on the spot, as its definition comes further down.
    class COXShortcutBar* pShortcutBar;
    HSHBGROUP hGroup;
    CPoint point;
};

// Colour helpers shared with the lists.
COLORREF SHBShiftColor(COLORREF clr, int delta);
COLORREF SHBInvertColor(COLORREF clr);
BOOL SHBColorsClose(COLORREF a, COLORREF b);

// A group is known by its handle, which keys m_groups (the record), m_lists (a list the bar made)
// and m_headerRects (the header's place). Seven more members can hold a handle: the drop target,
// expanded, edited, context, dragged, pressed and hovered group. Code that removes a group has to
// clear its handle from all of these, or a later lookup works with a group that is gone.
// Construction takes two steps: the constructor, then a window from Create or from subclassing.
class COXShortcutBar : public CWnd {
    // Lets MFC make a bar from its runtime class, which needs a constructor without arguments and
    // a matching IMPLEMENT_DYNCREATE in one source file.
    DECLARE_DYNCREATE(COXShortcutBar)
public:
    COXShortcutBar();
    ~COXShortcutBar() override;

    // Window styles and bar styles are separate arguments: WS_ bits go in dwStyle, SHB_STYLE bits
    // in dwBarStyle. The two sets overlap in nothing but type, so the compiler will not notice if
    // they are swapped.
    BOOL Create(CWnd* pParentWnd, const RECT& rect, DWORD dwStyle = WS_CHILD | WS_VISIBLE, UINT nID = 0xFFFF,
                DWORD dwBarStyle = 0, DWORD dwExStyle = 0);

    // --- Groups
    HSHBGROUP InsertGroup(const SHB_GROUPINFO* pInfo);
    HSHBGROUP AddGroup(LPCTSTR pszTitle);
    BOOL DeleteGroup(HSHBGROUP hGroup);
    BOOL DeleteAllGroups();
    HSHBGROUP ExpandGroup(HSHBGROUP hGroup);
    HSHBGROUP GetExpandedGroup() const { return m_hExpandedGroup; }
    BOOL SetGroupInfo(HSHBGROUP hGroup, const SHB_GROUPINFO* pInfo);
    BOOL GetGroupInfo(HSHBGROUP hGroup, SHB_GROUPINFO* pInfo, BOOL bAll = FALSE) const;
    HSHBGROUP FindGroup(const SHB_GROUPINFO* pInfo) const;
    HSHBGROUP FindGroupByOrder(int nOrder) const;
    HSHBGROUP FindGroupByData(LPARAM lParam) const;
    // The group whose whole title is the string.
    HSHBGROUP FindGroupByTitle(LPCTSTR pszTitle) const;
    BOOL SortGroups();
    virtual int CompareGroups(HSHBGROUP hGroup1, HSHBGROUP hGroup2) const;
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }

    CString GetGroupText(HSHBGROUP hGroup) const;
    BOOL SetGroupText(HSHBGROUP hGroup, LPCTSTR pszText);
    BOOL SetGroupText(HSHBGROUP hGroup, LPCTSTR pszText, int nLength);
    int GetGroupImage(HSHBGROUP hGroup) const;
    BOOL SetGroupImage(HSHBGROUP hGroup, int nImage);
    int GetGroupExpandedImage(HSHBGROUP hGroup) const;
    BOOL SetGroupExpandedImage(HSHBGROUP hGroup, int nImage);
    LPARAM GetGroupData(HSHBGROUP hGroup) const;
    BOOL SetGroupData(HSHBGROUP hGroup, LPARAM lParam);
    int GetGroupOrder(HSHBGROUP hGroup) const;
    BOOL SetGroupOrder(HSHBGROUP hGroup, int nOrder);
    int GetGroupView(HSHBGROUP hGroup) const;
    BOOL SetGroupView(HSHBGROUP hGroup, int nView);
    SHB_DESCRIPTOR* GetGroupDescriptor(HSHBGROUP hGroup) const;
    BOOL SetGroupDescriptor(HSHBGROUP hGroup, const SHB_DESCRIPTOR* pDescriptor);
    HWND GetGroupChildWindow(HSHBGROUP hGroup) const;
    BOOL SetGroupChildWindow(HSHBGROUP hGroup, HWND hwndChild);
    CWnd* GetGroupWindow(HSHBGROUP hGroup) const;
    COXSHBListCtrl* GetGroupList(HSHBGROUP hGroup) const;
    BOOL HasGroupList(HSHBGROUP hGroup) const;

    // --- Look of a group (group 0 sets every group)
    COLORREF GetListBackColor(HSHBGROUP hGroup) const;
    BOOL SetListBackColor(HSHBGROUP hGroup, COLORREF clr);
    COLORREF GetListTextColor(HSHBGROUP hGroup) const;
    BOOL SetListTextColor(HSHBGROUP hGroup, COLORREF clr);
    COLORREF GetHeaderBackColor(HSHBGROUP hGroup) const;
    BOOL SetHeaderBackColor(HSHBGROUP hGroup, COLORREF clr);
    COLORREF GetHeaderTextColor(HSHBGROUP hGroup) const;
    BOOL SetHeaderTextColor(HSHBGROUP hGroup, COLORREF clr);
    UINT GetHeaderTextFormat(HSHBGROUP hGroup) const;
    BOOL SetHeaderTextFormat(HSHBGROUP hGroup, UINT nFormat);
    int GetHeaderHeight(HSHBGROUP hGroup) const;
    BOOL SetHeaderHeight(HSHBGROUP hGroup, int nHeight);
    const LOGFONTW* GetListFont(HSHBGROUP hGroup) const;
    BOOL SetListFont(HSHBGROUP hGroup, const LOGFONTW* pFont);
    const LOGFONTW* GetHeaderFont(HSHBGROUP hGroup) const;
    BOOL SetHeaderFont(HSHBGROUP hGroup, const LOGFONTW* pFont);

    // --- The bar's lists
    CImageList* SetGroupListImageList(HSHBGROUP hGroup, CImageList* pImageList);
    CImageList* GetGroupListImageList(HSHBGROUP hGroup, int nImageList) const;
    BOOL GetGroupListItem(HSHBGROUP hGroup, LVITEM* pItem) const;
    int GetGroupListItemCount(HSHBGROUP hGroup) const;
    BOOL SetGroupListItem(HSHBGROUP hGroup, const LVITEM* pItem);
    int InsertGroupListItem(HSHBGROUP hGroup, const LVITEM* pItem);
    int InsertGroupListItem(HSHBGROUP hGroup, int nItem, LPCTSTR pszText, int nImage, LPARAM lParam);
    BOOL DeleteGroupListItem(HSHBGROUP hGroup, int nItem);
    COXSHBEdit* EditGroupListItem(HSHBGROUP hGroup, int nItem);
    BOOL SortGroupListItems(HSHBGROUP hGroup);
    BOOL ScrollExpandedList(CSize size);
    // Static because the list view's sort takes a plain function pointer and passes no object;
    // context can come in through lParamSort alone. A negative result puts the first item ahead, a
    // positive one behind, and 0 means equal.
    static int CALLBACK CompareListItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

    // One image of a list as bytes (the layer's image-list archive form of
    // a one-image list); empty for an unknown image.
    static std::vector<BYTE> SaveImageToBuffer(int nImage, CImageList* pImageList);
    // Adds the image of such bytes to the list (made at the image's size
    // when it has no handle yet); its new index, -1 for damaged bytes.
    static int LoadImageFromBuffer(const BYTE* pBuffer, CImageList* pImageList, size_t nLength);

    // --- Settings
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    BOOL SetBarStyle(DWORD dwBarStyle);
    CSize GetScrollButtonSize() const { return m_sizeScrollButton; }
    CSize SetScrollButtonSize(CSize size);
    // Returns m_nScrollInterval, 200 at the start; the separate first delay is read with
    // GetAutoScrollingDelay.
    UINT GetScrollingDelay() const { return m_nScrollInterval; }
    UINT SetScrollingDelay(UINT nDelay);
    // Returns m_nFirstScrollDelay, 400 at the start. Despite the name, it does not read the
    // SHB_STYLE_AUTO_SCROLL style.
    UINT GetAutoScrollingDelay() const { return m_nFirstScrollDelay; }
    UINT SetAutoScrollingDelay(UINT nDelay);
    int GetGroupMargin() const { return m_nGroupGap; }
    int SetGroupMargin(int nGap);
    // Returns a copy, so changing the result does not move the child window; pass the changed
    // margins to SetChildWndMargins.
    CRect GetChildWndMargins() const { return m_rectChildMargins; }
    CRect SetChildWndMargins(const CRect& rect);
    UINT GetAutoExpandDelay() const { return m_nAutoExpandDelay; }
    UINT SetAutoExpandDelay(UINT nDelay);
    CImageList* GetImageList() const { return m_pImageList; }
    CImageList* SetImageList(CImageList* pImageList);
    HSHBGROUP SetDragGroup(HSHBGROUP hGroup);
    HSHBGROUP GetDragGroup() const { return m_hDragGroup; }
    HSHBGROUP SetDropTargetGroup(HSHBGROUP hGroup);
    HSHBGROUP GetDropTargetGroup() const { return m_hDropTargetGroup; }
    HSHBGROUP GetHoverGroup() const { return m_hHoverGroup; }
    HSHBGROUP GetEditedGroup() const { return m_hEditedGroup; }
    UINT_PTR GetHoverTimer() const { return m_nHoverTimer; }
    UINT_PTR GetPressTimer() const { return m_nPressTimer; }

    // --- Window
    HSHBGROUP HitTest(CPoint point, int* pArea) const;
    BOOL GetHeaderRect(HSHBGROUP hGroup, LPRECT pRect) const;
    CRect GetChildArea() const { return m_rectChildArea; }
    void RedrawHeader(HSHBGROUP hGroup);
    COXSHBEdit* EditGroupHeader(HSHBGROUP hGroup);
    // Hands out the address of a member, so the caller must not delete it or keep it beyond the
    // bar's life. As there is one such control and one m_hEditedGroup, a single title can be
    // edited at a time.
    COXSHBEdit* GetTitleEdit() { return &m_edit; }
    CImageList* CreateDragImage(HSHBGROUP hGroup);
    void ShowChildWindow(HSHBGROUP hGroup);
    void HideGroupWindow(HSHBGROUP hGroup);
    LRESULT SendNotify(NMSHORTCUTBAR* pNotify);
    // Builds the context menu for the screen point into `menu`; what is
    // shown is the same as on WM_CONTEXTMENU. FALSE when the owner took it.
    BOOL BuildContextMenu(CPoint ptScreen, CMenu& menu);

    virtual void DrawHeader(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void FillBackground(CDC* pDC);
    // GetChildArea returns m_rectChildArea as it stands and computes nothing, so an override has
    // to leave that field up to date.
    virtual void CalculateLayout();
    virtual LRESULT OnDragOverHeader(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragLeaveHeader(WPARAM wParam, LPARAM lParam);

    // MFC calls this while the mouse moves, once tool tips are enabled. By its convention -1 means
    // no tool at the point, and a changed result makes it switch to another tip, so neighbouring
    // headers need different values.
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;

    // The frames of the last expansion slide: the child area after each step.
    const std::vector<CRect>& GetSlideFrames() const { return m_slideFrames; }

protected:
    virtual BOOL CreateEditControl();
    virtual BOOL CreateGroupListCtrl(HSHBGROUP hGroup);
    // Increments first, so the groups get 1, 2, 3 and so on, while 0 stays free to mean "no group"
    // or, in the look setters, every group. The counter does not step back after a deletion, so an
    // old handle does not come to name a newer group. An override has to keep handles nonzero and
    // distinct.
    virtual HSHBGROUP NewGroupHandle() { return static_cast<HSHBGROUP>(++m_nHandleCounter); }
    virtual BOOL CompareGroupInfo(const SHB_GROUPINFO* pSearch, const SHB_GROUPINFO* pStored) const;
    virtual COleDropTarget* GetDropTarget();

    // MFC calls this both for a window being created and for an existing one being subclassed, so
    // the call alone does not show which case applies.
    void PreSubclassWindow() override;
    // The class declares no message map, so messages reach the On... members below by way of this
    // override. A new handler needs its own dispatch here; declaring it is not enough.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // MFC calls this to run a command and also to query one: with CN_UPDATE_COMMAND_UI, or with
    // pHandlerInfo not null, it is just asking, and the command must not be carried out.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL ValidateGroupInfo(const SHB_GROUPINFO* pInfo) const;
    enum class CopyMode { Clear, Merge, Read };
    BOOL CopyGroupInfo(SHB_GROUPINFO* pTarget, const SHB_GROUPINFO* pSource, CopyMode mode);
    static void CopyDescriptor(SHB_DESCRIPTOR* pTarget, const SHB_DESCRIPTOR* pSource);
    BOOL IsChildWindowValid(HWND hwnd) const;
    // Gives a writable record even from a const method, because constness covers the map and not
    // the records its pointers lead to. Changes made this way are not caught by the compiler in
    // the const getters.
    SHB_GROUPINFO* Lookup(HSHBGROUP hGroup) const;
    void FreeGroupRecord(SHB_GROUPINFO* pInfo);
    void ShiftHeadersBelow(int nLine, int nDistance);
    void SendBarChanged(LPARAM bit);
    BOOL ApplyToGroups(HSHBGROUP hGroup, const SHB_GROUPINFO& info);
    BOOL ApplyDescriptor(HSHBGROUP hGroup, const SHB_DESCRIPTOR& look);
    const SHB_DESCRIPTOR* LookOf(HSHBGROUP hGroup, DWORD bit) const;
    void StopHoverTimer();
    void Finish();

    // Hides the CWnd handler of the same name instead of overriding it, since that one is not
    // virtual; the same goes for the mouse and timer handlers below.
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnContextMenu(CPoint point);
    void OnCommandId(UINT nID);
    LRESULT OnEditDone(NMHDR* pHdr);
    LRESULT OnNeedTipText(NMHDR* pHdr);
    void DrawDropMarker(CDC* pDC, CRect rect, COLORREF clrBack, HSHBGROUP hGroup);

    CImageList* m_pImageList = nullptr;
    HSHBGROUP m_hDropTargetGroup = 0;
    HSHBGROUP m_hExpandedGroup = 0;
    HSHBGROUP m_hEditedGroup = 0;
    HSHBGROUP m_hContextGroup = 0;
    HSHBGROUP m_hDragGroup = 0;
    DWORD m_dwBarStyle = 0;
    COXSHBEdit m_edit;
    // Holds raw pointers, so erasing an entry does not free its record. Iteration follows the
    // handles, not nOrder: if group 1 has order 1 and group 2 has order 0, the map still yields
    // group 1 first.
    std::map<HSHBGROUP, SHB_GROUPINFO*> m_groups;
    std::set<SHB_DESCRIPTOR*> m_descriptors;
    // A group with a window from the caller has no list of the bar's own, so look up with find:
    // operator[] on a missing handle would insert a null pointer.
    std::map<HSHBGROUP, COXSHBListCtrl*> m_lists;
    std::map<HSHBGROUP, CRect> m_headerRects;
    CRect m_rectChildArea;
    int m_nGroupGap = 0;
    // Four insets, not a rectangle: with 5 on each side Width() is 5 - 5 = 0, so an emptiness test
    // would wrongly report that there are no margins.
    CRect m_rectChildMargins{5, 5, 5, 5};
    CSize m_sizeScrollButton{16, 16};
    UINT m_nScrollInterval = 200;
    UINT m_nFirstScrollDelay = 400;
    UINT m_nAutoExpandDelay = 800;
    COXSHBDropTarget m_dropTarget;
    int m_nHandleCounter = 0;
    CFont m_font;
    CImageList* m_pDragImage = nullptr;
    CPoint m_ptDragHotSpot{0, 0};
    // Zero can stand for "no timer" because SetTimer returns a nonzero id on success. KillTimer
    // does not remove a WM_TIMER already queued, so a tick may still arrive after the timer has
    // been stopped.
    UINT_PTR m_nPressTimer = 0;
    HSHBGROUP m_hPressedGroup = 0;
    UINT_PTR m_nHoverTimer = 0;
    HSHBGROUP m_hHoverGroup = 0;
    BOOL m_bCreating = FALSE;
    std::vector<CRect> m_slideFrames;
};
