// CToolBarCtrl: a toolbar window ("ToolbarWindow32") and its buttons.
#pragma once

#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/toolbar.h"

// Wraps a toolbar window one message at a time, keeping no state of its own: buttons, images and
// styles live in the control. After Create, the structure size has to be set before buttons are
// added. Some calls name a button by command id and others by zero-based position, and the two are
// not interchangeable; CommandToIndex converts an id to a position.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    CToolBarCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // This call and the state calls after it, up to GetState, find the button by command id. The
    // setters carry their new value in the low word of the second argument.
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bEnable, 0))); }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bCheck, 0))); }
    BOOL PressButton(int nID, BOOL bPress = TRUE) { return static_cast<BOOL>(SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bPress, 0))); }
    BOOL HideButton(int nID, BOOL bHide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(nID), MAKELPARAM(bHide, 0))); }
    BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE)
    {
        return static_cast<BOOL>(SendMessage(TB_INDETERMINATE, static_cast<WPARAM>(nID), MAKELPARAM(bIndeterminate, 0)));
    }
    BOOL IsButtonEnabled(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(nID))); }
    BOOL IsButtonChecked(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(nID))); }
    BOOL IsButtonPressed(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONPRESSED, static_cast<WPARAM>(nID))); }
    BOOL IsButtonHidden(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(nID))); }
    BOOL IsButtonIndeterminate(int nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONINDETERMINATE, static_cast<WPARAM>(nID))); }
    // Replaces the whole state, so nState has to include TBSTATE_ENABLED for the button to stay
    // usable; EnableButton and its neighbours change one bit and keep the rest.
    BOOL SetState(int nID, UINT nState) { return static_cast<BOOL>(SendMessage(TB_SETSTATE, static_cast<WPARAM>(nID), MAKELPARAM(nState, 0))); }
    // The TBSTATE_ bits, or -1 when no button has the id.
    int GetState(int nID) const { return static_cast<int>(SendMessage(TB_GETSTATE, static_cast<WPARAM>(nID))); }
    // Appends nNumButtons entries from the array, read with the structure size given to
    // SetButtonStructSize.
    BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons)
    {
        return static_cast<BOOL>(SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(lpButtons)));
    }
    // The new button goes in before the one now at nIndex, and the later positions move up by one.
    BOOL InsertButton(int nIndex, LPTBBUTTON lpButton)
    {
        return static_cast<BOOL>(SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
    }
    // Takes a position. The buttons after it move down by one, so a loop that deletes several
    // should run from the end or keep deleting the same position.
    BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex))); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const
    {
        return static_cast<BOOL>(SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
    }
    int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    // An unknown id gives -1 from the control, which comes out of the unsigned result as
    // 0xFFFFFFFF; a test for less than 0 would not catch it.
    UINT CommandToIndex(UINT nID) const { return static_cast<UINT>(SendMessage(TB_COMMANDTOINDEX, nID)); }
    // By position; GetRect answers the same question by command id.
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    BOOL GetRect(int nID, LPRECT lpRect) const { return static_cast<BOOL>(SendMessage(TB_GETRECT, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(lpRect))); }
    // The caller sets cbSize and dwMask first, and the mask chooses the fields to fill. nID is a
    // command id unless the mask has TBIF_BYINDEX, which makes it a position. The result is the
    // button's position, or -1 on failure.
    int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const
    {
        return static_cast<int>(SendMessage(TB_GETBUTTONINFO, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi)));
    }
    // Changes only the fields named in dwMask; nID is read as in GetButtonInfo.
    BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi)
    {
        return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nID), reinterpret_cast<LPARAM>(ptbbi)));
    }
    // Call with sizeof(TBBUTTON) before adding or inserting buttons, since the control uses it to
    // tell which layout the caller's structures have.
    void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(nSize)); }
    BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    // Meant to be called before bitmaps are added, as the control cuts them into images of this
    // size.
    BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    CSize GetButtonSize() const;
    int AddBitmap(int nNumButtons, UINT nBitmapID);
    int AddString(UINT nStringID);
    // lpszStrings holds one or more strings, each with its terminating null, and a further null
    // ends the list. The result is the index of the first new string.
    int AddStrings(LPCTSTR lpszStrings) { return static_cast<int>(SendMessage(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszStrings))); }
    void AutoSize() { SendMessage(TB_AUTOSIZE); }
    // The row count and bLarger share the first argument, low and high word. bLarger allows more
    // rows than asked for when the buttons cannot be split into exactly nRows; lpRect receives the
    // resulting bounds.
    void SetRows(int nRows, BOOL bLarger, LPRECT lpRect) { SendMessage(TB_SETROWS, MAKEWPARAM(nRows, bLarger), reinterpret_cast<LPARAM>(lpRect)); }
    int GetRows() const { return static_cast<int>(SendMessage(TB_GETROWS)); }
    // By position, as this is the call that changes the id itself.
    BOOL SetCmdID(int nIndex, UINT nID) { return static_cast<BOOL>(SendMessage(TB_SETCMDID, static_cast<WPARAM>(nIndex), nID)); }
    // A negative result means that the point is over a separator or outside the buttons.
    int HitTest(LPPOINT ppt) const { return static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(ppt))); }
    DWORD GetStyle() const { return static_cast<DWORD>(SendMessage(TB_GETSTYLE)); }
    void SetStyle(DWORD dwStyle) { SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(dwStyle)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
    // Replaces the whole set and returns the previous one; to add a single style, combine it with
    // GetExtendedStyle() first.
    DWORD SetExtendedStyle(DWORD dwExStyle) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(dwExStyle))); }
    int GetHotItem() const { return static_cast<int>(SendMessage(TB_GETHOTITEM)); }
    // Passing -1 leaves no button hot. The result is the previous hot position, or -1.
    int SetHotItem(int nHot) { return static_cast<int>(SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(nHot))); }
    BOOL SetIndent(int iIndent) { return static_cast<BOOL>(SendMessage(TB_SETINDENT, static_cast<WPARAM>(iIndent))); }
    BOOL GetMaxSize(LPSIZE pSize) const { return static_cast<BOOL>(SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(pSize))); }
    CWnd* GetToolTips() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS))); }
    void SetToolTips(CWnd* pTip) { SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(AfxHwndOf(pTip))); }
    // Changes which window receives the toolbar's notifications; the window's place in the parent
    // and child tree stays as it is.
    void SetOwner(CWnd* pWnd) { SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(AfxHwndOf(pWnd))); }
    CImageList* GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST))); }
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* SetDisabledImageList(CImageList* pImageList);
    CImageList* SetHotImageList(CImageList* pImageList);
};
