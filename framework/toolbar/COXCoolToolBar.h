// The program's toolbar: the layer's toolbar made flat with a gripper of its
// own, text labels taken from the commands' strings, drop-down arrows, button
// widths and text colours, real child windows standing on placeholder
// separators, its own row layout, idle-time command updates that touch only
// buttons whose state changed, and a right click that runs the tool bars'
// event script.
//
// Buttons, images and texts live in the toolbar control; the bar keeps a few
// things of its own keyed by button index (custom buttons, the customised
// button, an item index for derived bars) and keeps them in step whenever
// the control inserts (TB_INSERTBUTTONA only), deletes or moves a button.
#pragma once

#include "controlpack/COXSHBDropSource.h"
#include "controlpack/COXSHBDropTarget.h"
#include "platform/mfc/CToolBar.h"

#include <map>
#include <vector>

class CArchive;
class COXCoolToolBar;
struct TBBUTTON;

// The object behind one custom window button (a combo box on the bar...).
// The bar never owns it.
class COXCustomTBButtonTemplate {
public:
    virtual ~COXCustomTBButtonTemplate() = default;
    virtual CWnd* GetButtonWindow() const = 0;
    virtual BOOL CreateButtonWindow(UINT nID, COXCoolToolBar* pBar, DWORD dwStyle, DWORD dwExtra,
                                    LPCTSTR lpszClassName, LPCTSTR lpszWindowName) = 0;
    virtual COXCustomTBButtonTemplate* CopyForBar(COXCoolToolBar* pBar) = 0;
    virtual void OnButtonRemoved() {}
    virtual void SetButtonCustomizeMode(BOOL) {}
    virtual BOOL IsAutoDelete() const { return FALSE; }
    virtual void SaveButtonSettings(CArchive&) {}
    virtual void LoadButtonSettings(CArchive&) {}
};

// One custom window button of a bar.
struct _tagOXCUSTOMBUTTONDESCRIPTOR {
    COXCustomTBButtonTemplate* m_pCBTemplate = nullptr;
    UINT m_nID = 0;
    int m_nWidth = -1;
    int m_nHeight = -1;  // 0 or less: the item's height
    int m_nFlags = 7;    // 1 docked vertically, 2 docked horizontally, 4 floating
    int m_nImage = -1;   // the ordinary button shown instead of the window
};
using OXCUSTOMBUTTONDESCRIPTOR = _tagOXCUSTOMBUTTONDESCRIPTOR;

// Copies all six fields (nothing when both are the same record).
void CopyCustomButtonDescriptor(OXCUSTOMBUTTONDESCRIPTOR& dest, const OXCUSTOMBUTTONDESCRIPTOR& src);
// Width, height, docking flags and image from src into dest when both have
// the same control id; FALSE (nothing copied) otherwise.
BOOL CopyCustomButtonSettings(const OXCUSTOMBUTTONDESCRIPTOR& src, OXCUSTOMBUTTONDESCRIPTOR& dest);
// Width, height, docking flags and image as four 32-bit values; the archive
// exception when the archive goes the other way.
void ReadCustomButtonSettings(CArchive& ar, OXCUSTOMBUTTONDESCRIPTOR& descriptor);
void WriteCustomButtonSettings(const OXCUSTOMBUTTONDESCRIPTOR& descriptor, CArchive& ar);

// Sent to the bar to place its custom windows again after the frame moved it.
constexpr UINT UM_COOLTOOLBAR_RECALC = 34353;
// WM_NOTIFY codes of the bar: custom draw passed on to the frame, customise steps.
constexpr UINT OXCTBN_CUSTOMDRAW = 32918;
constexpr UINT OXCTBN_CUSTOMIZECMD = 32919;
// The customised button changed.
constexpr UINT ID_OXCUSTTB_SELCHANGED = 32968;

// Custom draw passed on to the frame: clear bContinue to take the step over
// (the bar then answers with nResult).
struct NMCTBCUSTOMDRAW {
    NMHDR hdr;
    void* pCustomDraw;  // the toolbar's NMTBCUSTOMDRAW
    LRESULT nResult;
    BOOL bContinue;
};

// A customise step told to the notify window.
struct NMCTBCUSTOMIZE {
    NMHDR hdr;
    UINT nCustomizeEventID;
    LPARAM lParam;
};

class COXCoolToolBar : public CToolBar {
    DECLARE_DYNAMIC(COXCoolToolBar)
public:
    COXCoolToolBar();
    ~COXCoolToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);

    // --- Bar helpers
    BOOL IsCustomButton(int nIndex) const;
    CWnd* GetCustomButtonWindow(int nIndex) const;
    BOOL IsFlat() const;
    BOOL SetButtonsWidth(int nMin, int nMax);
    void UpdateButtonSizes();
    // The descriptor of a custom button, or NULL.
    OXCUSTOMBUTTONDESCRIPTOR* GetCustomButton(int nIndex);
    // Makes the button at nIndex (a placeholder separator) a custom button.
    void SetCustomButton(int nIndex, const OXCUSTOMBUTTONDESCRIPTOR& descriptor);
    int GetCustomButtonCount() const { return static_cast<int>(m_mapCustomButtons.size()); }

    // --- Texts and look
    // 0: the command's string up to its first line feed; 1: after it;
    // 2: its main-window menu item's text; 3: leave texts alone; 4 and
    // anything else: no texts.
    void SetButtonTextType(int nType);
    int GetButtonTextType() const { return m_nTextType; }
    void SetDropDownArrows(BOOL bOn);
    BOOL GetDropDownArrows() const;
    void SetGripper(BOOL bOn) { m_bGripper = bOn; }
    BOOL IsGripper() const { return m_bGripper; }
    void SetDefaultTextColor(COLORREF c) { m_clrDefaultText = c; }
    void SetHotTextColor(COLORREF c) { m_clrHotText = c; }
    COLORREF GetDefaultTextColor() const { return m_clrDefaultText; }
    COLORREF GetHotTextColor() const { return m_clrHotText; }
    int CalcDropDownArrowWidth() const;
    CString GetButtonTooltip(int nIndex) const;

    // --- Customised button
    int SetCustomizedButton(int nIndex);
    int GetCustomizedButton() const { return m_nCustomizedButton; }
    LRESULT SendCustomizeNotify(UINT nCommand, LPARAM lParam = 0);
    void SetNotifyWindow(HWND hWnd) { m_hWndNotify = hWnd; }
    CString GetRememberedText(UINT nID) const;

    // --- Buttons and redraw
    void PositionCustomButton(int nIndex);
    void RepositionCustomButtons(int nFirst, int nLast);
    void RedrawToolBar(BOOL bRecalcLayout = TRUE, BOOL bRecalcNonClient = TRUE);
    void RedrawButton(int nIndex);
    BOOL MoveButton(int nFrom, int nTo);
    virtual void DeleteButton(int nIndex);

    // Customise mode
    // bAdvanced: whether the bar takes part in advanced customisation;
    // otherwise whether the control itself is adjustable (CCS_ADJUSTABLE).
    virtual BOOL IsCustomizable(BOOL bAdvanced) const;
    // The customisation popup for the button at nIndex at screen (x, y);
    // FALSE when no popup could be made.
    virtual BOOL BuildContextMenu(int nIndex, int x, int y);
    // The embedded drop source with its owner set to the bar, and the drop
    // target the bar registers for itself when it is created.
    virtual COXSHBDropSource* GetDropSource();
    virtual COXSHBDropTarget* GetDropTarget();
    // A drag over the bar (the drop target's events): 0 means not handled;
    // the plain bar takes no dropped commands.
    virtual LRESULT OnDragEnter(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragOver(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDragLeave(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDrop(WPARAM wParam, LPARAM lParam);
    // Puts the bar into customise mode (a click selects a button, the right
    // button offers the customisation popup) or back; hWndNotify receives
    // the customise steps (none: the parent).
    void SetCustomizeMode(BOOL bCustomize, HWND hWndNotify = nullptr);
    BOOL IsInCustomizeMode() const { return m_bCustomizeMode; }
    // The commands the control's own customise dialog offers (none: an
    // empty list); giving a list allows advanced customisation.
    void SetCustomizableButtons(const int* pIDs, int nCount);
    void SetAdvancedCustomizable(BOOL bAdvanced);
    // The index of a command in the customisable list, or -1.
    int FindCustomizableButton(int nID) const;
    // Customise mode

    // State
    // The bar's look, buttons and custom window buttons kept in the profile:
    // options in the section "<section>_<name>" (with bProperties), the
    // buttons and the custom buttons' places under "<name>_..." entries of
    // the section, the control's own button set in the registry, and once per
    // process the settings of every registered custom-button type.
    virtual BOOL SaveState(LPCTSTR lpszSection, LPCTSTR lpszName, BOOL bProperties = TRUE);
    // Reads everything first and applies nothing when any of it is damaged
    // (FALSE, the bar as it was); FALSE too, with the options applied, when
    // a customisable bar's application keeps no registry key.
    virtual BOOL LoadState(LPCTSTR lpszSection, LPCTSTR lpszName, BOOL bProperties = TRUE);
    // The types' settings are written by the first save and read by the
    // first load of the process only.
    static BOOL s_bCustomTypesSaved;
    static BOOL s_bCustomTypesLoaded;
    // State end

    // Custom button types
    // Types registered once per process, addressed by their index in the
    // order of registration; the same type may stand on several bars, each
    // with its own window (the object's copy for that bar).
    static int AddCustomButtonType(COXCustomTBButtonTemplate* pObject, UINT nID, int nWidth = -1, int nHeight = -1,
                                   int nFlags = 7, int nImage = -1);
    static int FindCustomButtonType(UINT nID);
    static int FindCustomButtonType(const CWnd* pWnd);
    static int GetCustomButtonTypeCount();
    // The registered descriptor of a type, or NULL.
    static const OXCUSTOMBUTTONDESCRIPTOR* GetCustomButtonType(int nType);
    BOOL CreateCustomButtonWindow(int nType, OXCUSTOMBUTTONDESCRIPTOR& descriptor, DWORD dwStyle, DWORD dwExtra,
                                  LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
    BOOL InsertCustomButton(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra, LPCTSTR lpszClassName,
                            LPCTSTR lpszWindowName);
    BOOL UpdateCustomButtonType(int nType, const OXCUSTOMBUTTONDESCRIPTOR& descriptor);
    int FindCustomButtonByControl(UINT nID) const;
    BOOL IsCustomButtonControl(UINT nID) const;
    BOOL InsertComboBox(int nIndex, int nType, DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    BOOL InsertEditBox(int nIndex, int nType, LPCTSTR lpszText = u"", DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                       DWORD dwExtra = 0);
    BOOL InsertRichEdit(int nIndex, int nType, DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    BOOL InsertStaticText(int nIndex, int nType, LPCTSTR lpszText = u"", DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                          DWORD dwExtra = 0);
    BOOL InsertHotKey(int nIndex, int nType, DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    BOOL InsertButtonControl(int nIndex, int nType, LPCTSTR lpszText = u"", DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                             DWORD dwExtra = 0);
    BOOL InsertProgressBar(int nIndex, int nType, DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    BOOL InsertSlider(int nIndex, int nType, DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    // The picker then shows pTime (the current time when NULL).
    BOOL InsertDateTimePicker(int nIndex, int nType, const SYSTEMTIME* pTime = nullptr,
                              DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    BOOL InsertIPAddress(int nIndex, int nType, DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExtra = 0);
    // Custom button types end

    // --- Layout
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual CSize CalcLayout(DWORD dwMode, int nLength = -1);
    virtual CSize CalcSize(TBBUTTON* pData, int nCount);
    virtual int WrapToolBar(TBBUTTON* pData, int nCount, int nWidth);
    virtual void SizeToolBar(TBBUTTON* pData, int nCount, int nLength, BOOL bVert = FALSE);
    virtual void CalcButtonArea(CRect& rect, BOOL bHorz) const;

    // --- Drawing
    virtual void DrawGripperBars(CDC* pDC, CRect& rect);
    virtual void DrawSeparatorLine(CDC* pDC, const CRect& rect);
    virtual void DrawBarIcon(CDC* pDC, CRect& rect);
    virtual void DrawDragRect(CDC* pDC, const CRect& rect);
    virtual void GetExtraBorders(CRect& rect, DWORD dwOrientation) const;
    virtual void DrawExtraNonClient(CDC* pDC, const CRect& rect);
    virtual void RefreshCustomButtons(int nFloating);
    virtual void MarkForRelayout(DWORD dwSide);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The layout lock: while held, redraws asked for by the bookkeeping wait.
    BOOL m_bLayoutLock = FALSE;
    // An item index of derived bars, kept in step on insert and delete.
    int m_nDerivedItem = -1;

    // Menu bar: the menu bar works on the bar's icon, customise state and
    // drop-down arrow fields directly.
    friend class COXMenuBar;

protected:
    BOOL IsHorizontal() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
    BOOL HasDockContext() const { return m_pDockContext != nullptr; }
    // The control's own record, with its enabled bit as the control keeps it.
    BOOL GetControlButton(int nIndex, TBBUTTON* pButton) const;
    void ReplaceButton(int nIndex, const TBBUTTON& button);

    LRESULT OnInsertButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnMoveButton(WPARAM wParam, LPARAM lParam);
    void OnCoolNcCalcSize(NCCALCSIZE_PARAMS* lpncsp);
    void OnCoolNcPaint();
    BOOL OnCoolCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    int m_nDropDownArrowWidth = 0;
    int m_nTextType = 3;
    BOOL m_bCool = FALSE;
    BOOL m_bGripper = TRUE;
    BOOL m_bSeparator = TRUE;
    BOOL m_bDropDownArrow = FALSE;
    int m_nIndent = 0;
    int m_nMinButtonWidth = -1;
    int m_nMaxButtonWidth = -1;
    COLORREF m_clrDefaultText;
    COLORREF m_clrHotText;
    int m_nLastFloating = 3;
    DWORD m_dwLastDockSide = static_cast<DWORD>(-1);
    HICON m_hIcon = nullptr;
    CRect m_rectIcon;
    int m_nCustomizedButton = -1;
    BOOL m_bCustomizeMode = FALSE;
    HWND m_hWndNotify = nullptr;
    std::map<UINT, CString> m_mapRememberedText;
    std::map<int, OXCUSTOMBUTTONDESCRIPTOR> m_mapCustomButtons;
    BOOL m_bFrameRelayout = FALSE;
    BOOL m_bErasing = FALSE;
    DWORD m_dwPending = 0;
    // Set while the dock bar asks for the docked size, which it then uses.
    BOOL m_bCommitDocked = FALSE;

    // Customise mode
protected:
    // Handles the messages customise mode changes (mouse, the popup's
    // commands, the control's own customise notifications, the drop
    // target's events); FALSE leaves the message to the normal handling.
    BOOL OnCustomizeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    BOOL OnCustomizeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCustomizeCommand(UINT nID);
    // The item under a client point, or the one nearest to it; *pOnButton
    // tells whether the point is on a button (not a separator). -1: none.
    int CustomizeHitTest(CPoint point, BOOL* pOnButton) const;
    void SelectForCustomize(CPoint point);
    BOOL m_bAdvancedCustomizable = FALSE;
    COXSHBDropSource m_dropSource;
    COXSHBDropTarget m_dropTarget;
    BOOL m_bDragging = FALSE;
    std::vector<int> m_arrCustomizableIDs;
    BOOL m_bHaveCustomizableIDs = FALSE;
    // Customise mode
};
