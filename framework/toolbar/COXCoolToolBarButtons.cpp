// Custom window button types: registered once per process and addressed by
// their index in the order of registration; a bar makes a custom button of
// a type by inserting a placeholder separator and giving the button the
// type's window (or the object's copy for this bar when the window already
// stands elsewhere).
#include "framework/toolbar/COXCoolToolBar.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl_common.h"
#include "platform/win/commctrl/datetimepick.h"
#include "platform/base/wintime.h"
#include "platform/win/commctrl/toolbar.h"

#include <map>
#include <vector>

namespace {

// Lives until the process ends; the objects it points to are their owners'.
struct CustomButtonTypes {
    // Descriptors are keyed by control id, while order turns a type index into that id.
    // AddCustomButtonType fills both together and nothing here removes an entry, so an index
    // handed out stays valid until the process ends.
    std::map<UINT, OXCUSTOMBUTTONDESCRIPTOR> byId;
    std::vector<UINT> order;
};

CustomButtonTypes& Types()
{
    // Built on the first call, so types can be registered even from the constructors of other
    // files' global objects.
    static CustomButtonTypes types;
    return types;
}

// Has to pass before byId is indexed through order: a negative or too large index would read
// outside the vector.
bool ValidType(int nType) { return nType >= 0 && static_cast<size_t>(nType) < Types().order.size(); }

} // namespace

int COXCoolToolBar::AddCustomButtonType(COXCustomTBButtonTemplate* pObject, UINT nID, int nWidth, int nHeight,
                                        int nFlags, int nImage)
{
    CustomButtonTypes& types = Types();
    // A control id can be registered once; a second attempt gets -1 and leaves the first
    // descriptor as it was. Otherwise the new index is returned, so the third type registered gets
    // 2.
    if (types.byId.count(nID)) return -1;
    OXCUSTOMBUTTONDESCRIPTOR d;
    d.m_pCBTemplate = pObject;
    d.m_nID = nID;
    d.m_nWidth = nWidth;
    d.m_nHeight = nHeight;
    d.m_nFlags = nFlags;
    d.m_nImage = nImage;
    types.byId[nID] = d;
    types.order.push_back(nID);
    return static_cast<int>(types.order.size()) - 1;
}

int COXCoolToolBar::FindCustomButtonType(UINT nID)
{
    const std::vector<UINT>& order = Types().order;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == nID) return static_cast<int>(i);
    return -1;
}

int COXCoolToolBar::FindCustomButtonType(const CWnd* pWnd)
{
    // The window is matched by its control id, not by its object, so a bar's own copy finds its
    // type too, provided it has the same id.
    if (!pWnd || !pWnd->m_hWnd || !::IsWindow(pWnd->m_hWnd)) return -1;
    return FindCustomButtonType(static_cast<UINT>(pWnd->GetDlgCtrlID()));
}

int COXCoolToolBar::GetCustomButtonTypeCount() { return static_cast<int>(Types().order.size()); }

const OXCUSTOMBUTTONDESCRIPTOR* COXCoolToolBar::GetCustomButtonType(int nType)
{
    if (!ValidType(nType)) return nullptr;
    // The pointer stays good while more types are added, because std::map doesn't move its
    // elements. UpdateCustomButtonType changes the record behind it.
    return &Types().byId[Types().order[static_cast<size_t>(nType)]];
}

BOOL COXCoolToolBar::CreateCustomButtonWindow(int nType, OXCUSTOMBUTTONDESCRIPTOR& descriptor, DWORD dwStyle,
                                              DWORD dwExtra, LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
{
    if (!ValidType(nType)) return FALSE;
    OXCUSTOMBUTTONDESCRIPTOR& type = Types().byId[Types().order[static_cast<size_t>(nType)]];
    COXCustomTBButtonTemplate* object = type.m_pCBTemplate;
    if (!object) return FALSE;
    // Whether the registered object has a live window decides who serves this bar. Without one the
    // object creates its window here and the bar uses the object itself; with one the bar needs a
    // copy.
    CWnd* window = object->GetButtonWindow();
    if (!window || !::IsWindow(window->m_hWnd)) {
        if (!object->CreateButtonWindow(type.m_nID, this, dwStyle, dwExtra, lpszClassName, lpszWindowName))
            return FALSE;
        CopyCustomButtonDescriptor(descriptor, type);
        return TRUE;
    }
    // The window stands on a bar already: this bar gets a copy of its own.
    CopyCustomButtonDescriptor(descriptor, type);
    // CopyForBar receives only the bar, so the style, class name and text passed in count only
    // when the object creates its first window. On failure the descriptor is already filled in but
    // has no object, and the caller must drop it.
    descriptor.m_pCBTemplate = object->CopyForBar(this);
    return descriptor.m_pCBTemplate != nullptr;
}

BOOL COXCoolToolBar::InsertCustomButton(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra, LPCTSTR lpszClassName,
                                        LPCTSTR lpszWindowName)
{
    // An index equal to GetCount() is accepted and appends the button.
    if (!m_hWnd || nIndex < 0 || nIndex > GetCount() || !ValidType(nType)) return FALSE;
    // What the insertion shifts, to put back exactly when the window fails.
    const std::map<int, OXCUSTOMBUTTONDESCRIPTOR> savedButtons = m_mapCustomButtons;
    const int savedCustomized = m_nCustomizedButton;
    const int savedDerived = m_nDerivedItem;

    TBBUTTON placeholder{};
    placeholder.iBitmap = -1;
    placeholder.fsStyle = TBSTYLE_SEP;
    placeholder.iString = -1;
    const BOOL lock = m_bLayoutLock;
    // Holds back redraws while the placeholder has no window yet. The earlier value is put back
    // afterwards, not FALSE, so a lock taken by a caller survives.
    m_bLayoutLock = TRUE;
    // Sent as a message so that the bar's own handler shifts the records kept by index: with a
    // custom button at 3, inserting at 2 moves its entry to 4.
    const BOOL inserted =
        SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&placeholder)) != 0;
    m_bLayoutLock = lock;
    if (!inserted) return FALSE;

    OXCUSTOMBUTTONDESCRIPTOR descriptor;
    if (!CreateCustomButtonWindow(nType, descriptor, dwStyle, dwExtra, lpszClassName, lpszWindowName)) {
        // The control's own delete, so that no separator beside the
        // placeholder goes with it: the bar is left as it was.
        DefWindowProc(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex), 0);
        // The direct delete bypasses the bar's bookkeeping, so the shifted records are replaced by
        // the saved ones; the entry moved from 3 to 4 is at 3 again.
        m_mapCustomButtons = savedButtons;
        m_nCustomizedButton = savedCustomized;
        m_nDerivedItem = savedDerived;
        return FALSE;
    }
    // The placeholder must already stand at nIndex. The layout is recalculated only now, when the
    // button has its descriptor and window.
    SetCustomButton(nIndex, descriptor);
    RedrawToolBar(TRUE, TRUE);
    return TRUE;
}

BOOL COXCoolToolBar::UpdateCustomButtonType(int nType, const OXCUSTOMBUTTONDESCRIPTOR& descriptor)
{
    if (!ValidType(nType)) return FALSE;
    OXCUSTOMBUTTONDESCRIPTOR& type = Types().byId[Types().order[static_cast<size_t>(nType)]];
    // Only size, docking flags and image change; the registered object and control id stay.
    CopyCustomButtonSettings(descriptor, type);

    // Updates the first button with this id on a bar and then stops. A bar without such a button
    // is not redrawn.
    auto update = [&descriptor](COXCoolToolBar* bar) {
        for (auto& [index, d] : bar->m_mapCustomButtons) {
            if (d.m_nID != descriptor.m_nID) continue;
            CopyCustomButtonSettings(descriptor, d);
            bar->RedrawToolBar(TRUE, TRUE);
            break;
        }
    };
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
        // The bars are collected first, so the frame's list is not being walked while the redraws
        // recalculate layouts.
        std::vector<COXCoolToolBar*> bars;
        for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
            // The list hands out untyped pointers, so each is cast to CControlBar before
            // dynamic_cast can test for the derived class.
            auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
            auto* cool = bar ? dynamic_cast<COXCoolToolBar*>(bar) : nullptr;
            // This bar is left out here and updated last, so it gets exactly one update, even when
            // the main window is no frame or doesn't list it.
            if (cool && cool != this && cool->m_hWnd) bars.push_back(cool);
        }
        for (COXCoolToolBar* bar : bars) update(bar);
    }
    update(this);
    return TRUE;
}

int COXCoolToolBar::FindCustomButtonByControl(UINT nID) const
{
    // Compares the id of the live window rather than the stored m_nID, and passes over entries
    // without a window. The result is a button index on this bar, not a type index.
    for (const auto& [index, d] : m_mapCustomButtons) {
        const CWnd* window = d.m_pCBTemplate ? d.m_pCBTemplate->GetButtonWindow() : nullptr;
        if (window && ::IsWindow(window->m_hWnd) && static_cast<UINT>(window->GetDlgCtrlID()) == nID) return index;
    }
    return -1;
}

BOOL COXCoolToolBar::IsCustomButtonControl(UINT nID) const { return FindCustomButtonByControl(nID) != -1; }

// --- Common controls as custom buttons --------------------------------------------------

BOOL COXCoolToolBar::InsertComboBox(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra)
{
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"ComboBox", u"");
}

BOOL COXCoolToolBar::InsertEditBox(int nIndex, int nType, LPCTSTR lpszText, DWORD dwStyle, DWORD dwExtra)
{
    // A NULL text becomes an empty one, so the object is not handed a NULL window name.
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"Edit", lpszText ? lpszText : u"");
}

BOOL COXCoolToolBar::InsertRichEdit(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra)
{
    // This class is registered by the rich edit library, which has to be loaded by the time the
    // window is created.
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"RICHEDIT", u"");
}

BOOL COXCoolToolBar::InsertStaticText(int nIndex, int nType, LPCTSTR lpszText, DWORD dwStyle, DWORD dwExtra)
{
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"Static", lpszText ? lpszText : u"");
}

BOOL COXCoolToolBar::InsertHotKey(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra)
{
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"msctls_hotkey32", u"");
}

BOOL COXCoolToolBar::InsertButtonControl(int nIndex, int nType, LPCTSTR lpszText, DWORD dwStyle, DWORD dwExtra)
{
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"Button", lpszText ? lpszText : u"");
}

BOOL COXCoolToolBar::InsertProgressBar(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra)
{
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"msctls_progress32", u"");
}

BOOL COXCoolToolBar::InsertSlider(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra)
{
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"msctls_trackbar32", u"");
}

BOOL COXCoolToolBar::InsertDateTimePicker(int nIndex, int nType, const SYSTEMTIME* pTime, DWORD dwStyle,
                                          DWORD dwExtra)
{
    // Registers the date picker's window class, which must exist before the insertion creates the
    // window.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"SysDateTimePick32", u"")) return FALSE;
    // Declared outside the block because pTime may point to it until the message below has been
    // sent.
    SYSTEMTIME now{};
    if (!pTime) {
        ::GetLocalTime(&now);
        pTime = &now;
    }
    // The time is set through the window found at nIndex, which may be this bar's copy rather than
    // the type's registered object.
    if (CWnd* picker = GetCustomButtonWindow(nIndex))
        picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(pTime));
    return TRUE;
}

BOOL COXCoolToolBar::InsertIPAddress(int nIndex, int nType, DWORD dwStyle, DWORD dwExtra)
{
    // The address control's class also needs registering before its window can be created.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&icc);
    return InsertCustomButton(nIndex, nType, dwStyle, dwExtra, u"SysIPAddress32", u"");
}
