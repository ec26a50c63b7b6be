/*
 * Builds and runs the list inside a popup: ShowFor creates the window, turns script values into
 * rows, works out a size and hands the list and its event sink to CPopup. From then on the sink
 * answers keys, characters and clicks, working on the list's typed prefix and selected row. When
 * the popup closes with result 0, OnClose copies the selected row's value into a request and posts
 * it to the main frame. Constructor and destructor maintain one shared vector of lists, so
 * creating or deleting a list also changes which other list is visible.
 */
#include "languages/views/popup/CPopupListBox.h"

#include "languages/views/popup/CPopup.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXPoint.h"
#include "app/shared/CXToken.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/CAutoCompletePopup.h" // UM_POPUP_SHOW, UM_POPUP_HIDE
#include "editor/view/EditorMessages.h"     // UM_EDITOR_DEFER_CHARS
#include "languages/java/JavaTreeClassData.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/CXEditor.h"

#include "platform/base/wstring.h"
#include "platform/gdi/dc.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cwctype>

namespace {

std::vector<CPopupListBox*>& Lists()
{
    static std::vector<CPopupListBox*> lists;
    return lists;
}

// The member images of the class view: 16 pixels wide, white is clear.
constexpr UINT kMemberImages = 166;

// An empty prefix matches every text, so a search with nothing typed finds row 0.
bool StartsWithNoCase(const CString& text, const CString& prefix)
{
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// The text a row shows for a value; empty leaves the value out.
CString RowText(const VARIANT& value, int& image)
{
    image = -1;
    if (CObject* object = VariantToObject(value, RUNTIME_CLASS(CXToken))) {
        auto* token = static_cast<CXToken*>(object);
        // The attributes come back as a VARIANT of our own, which has to be cleared once the
        // number is read.
        VARIANT attributes = token->GetAttributes();
        image = CPopupListBox::TokenImage(token->m_strTokenType, VariantToInt(attributes, 0));
        VariantClear(&attributes);
        return token->m_strString;
    }
    // Only the key is shown for an association; the row still stores the whole association, and
    // that is what a pick reports.
    if (CObject* object = VariantToObject(value, RUNTIME_CLASS(CXAssociation)))
        return CString(StringFromVariant(static_cast<CXAssociation*>(object)->Key(), u"").c_str());
    return CString(StringFromVariant(value, u"").c_str());
}

// Scripts reach popup lists through the Host, which finds them by name.
const bool kRegistered = (RegisterHostTarget(u"PopupList"), true);

} // namespace

IMPLEMENT_DYNAMIC(CPopupListBox, CListCtrl)

BEGIN_MESSAGE_MAP(CPopupListBox, CListCtrl)
    ON_WM_CREATE()
    ON_MESSAGE(UM_POPUP_SHOW, OnPopupShow)
    ON_MESSAGE(UM_POPUP_HIDE, OnPopupHide)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

const std::vector<CPopupListBox*>& CPopupListBox::OpenLists() { return Lists(); }

CPopupListBox::CPopupListBox(LPCTSTR notifyScript, IDispatch* owner, LPCTSTR typedPrefix)
    : m_xPopupCtrlEvent(*this, notifyScript, owner), m_strTypedPrefix(typedPrefix ? typedPrefix : u"")
{
    // The previous list is hidden before this one is appended, while back() still names it. A list
    // without a window is skipped.
    auto& lists = Lists();
    if (!lists.empty() && lists.back()->GetSafeHwnd()) lists.back()->SendMessage(UM_POPUP_HIDE);
    lists.push_back(this);
}

CPopupListBox::~CPopupListBox()
{
    for (VARIANT* value : m_values) {
        VariantClear(value);
        delete value;
    }
    m_values.clear();
    // The window goes before the image list, because the control draws with those images for as
    // long as it exists.
    if (GetSafeHwnd()) DestroyWindow();
    delete m_pImageList;
    m_pImageList = nullptr;
    // Lists may close out of order (a window that owned one went): this one
    // leaves, wherever it stands, and the newest one left shows.
    auto& lists = Lists();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
    if (!lists.empty() && lists.back()->GetSafeHwnd()) lists.back()->SendMessage(UM_POPUP_SHOW);
}

// Only the low byte of the attributes counts, and bit 4 is tested before bit 16. For a field with
// attributes 36 (32 + 4), the base is 6 and b5 is 1, giving image 7; a method with 16 gives 16 + 0
// = 16.
int CPopupListBox::TokenImage(const CString& tokenType, long attributes)
{
    const int f = static_cast<int>(attributes & 0xFF);
    const int b5 = (f >> 5) & 1;
    if (tokenType.CompareNoCase(u"field") == 0) return ((f & 4) ? 6 : (f & 16) ? 10 : 8) + b5;
    if (tokenType.CompareNoCase(u"method") == 0) return ((f & 4) ? 12 : (f & 16) ? 16 : 14) + b5;
    if (tokenType.CompareNoCase(u"constructor") == 0) return JavaTreeClassData::GetMemberImageIndex(f);
    if (tokenType.CompareNoCase(u"super") == 0 || tokenType.CompareNoCase(u"class") == 0)
        return JavaTreeClassData::GetDeclarationImageIndex(f);
    if (tokenType.CompareNoCase(u"package") == 0) return 0;
    return -1;
}

int CPopupListBox::AddValue(LPCTSTR text, int image, const VARIANT& value)
{
    if (!GetSafeHwnd()) return -1;
    const int row = InsertItem(GetItemCount(), text, image);
    if (row < 0) return -1;
    // The row's item data and m_values hold the same pointer: GetValue reads it through the row,
    // while the vector owns it and frees it in the destructor. Inserting at the row's index keeps
    // the vector in row order.
    auto* copy = new VARIANT;
    VariantInit(copy);
    VariantCopy(copy, const_cast<VARIANT*>(&value));
    m_values.insert(m_values.begin() + std::min<size_t>(static_cast<size_t>(row), m_values.size()), copy);
    SetItemData(row, reinterpret_cast<DWORD_PTR>(copy));
    return row;
}

const VARIANT* CPopupListBox::GetValue(int item) const
{
    if (!GetSafeHwnd() || item < 0 || item >= GetItemCount()) return nullptr;
    return reinterpret_cast<const VARIANT*>(GetItemData(item));
}

int CPopupListBox::GetSelectedIndex() const { return GetSafeHwnd() ? GetNextItem(-1, LVNI_SELECTED) : -1; }

void CPopupListBox::SelectIndex(int item)
{
    if (!GetSafeHwnd() || item < 0 || item >= GetItemCount()) return;
    SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(item);
    EnsureVisible(item, FALSE);
}

int CPopupListBox::FindPrefix(const CString& prefix) const
{
    const int count = GetSafeHwnd() ? GetItemCount() : 0;
    for (int i = 0; i < count; ++i)
        if (StartsWithNoCase(GetItemText(i, 0), prefix)) return i;
    return -1;
}

void CPopupListBox::SetOwnedImageList(CImageList* images)
{
    // Passing the current list again must do nothing, or the delete below would free the images in
    // use. Otherwise the control gets the new list before the old one is freed.
    if (images == m_pImageList) return;
    if (GetSafeHwnd()) SetImageList(images, LVSIL_SMALL);
    delete m_pImageList;
    m_pImageList = images;
}

// Each failure after construction deletes the list, whose destructor takes it out of the shared
// vector and brings the previous popup list back.
CPopupListBox* CPopupListBox::ShowFor(const Request& request)
{
    if (!request.items || request.items->GetCount() < 1) return nullptr;

    auto* list = new CPopupListBox(request.notifyScript, request.owner, request.typedPrefix);
    int maxWidth = 1200;
    int maxHeight = 1200;
    int visibleHeight = 200;
    bool sizesItself = true;
    CSize size(100, 200);
    // Two positive numbers fix the size. A negative number is only an upper limit: (-300, -150)
    // lets the list size itself up to 300 by 150. With (300, 0) neither rule applies and the
    // defaults stay.
    if (request.size) {
        const long x = request.size->m_x;
        const long y = request.size->m_y;
        if (x >= 1 && y >= 1) {
            size = CSize(x, y);
            visibleHeight = y;
            sizesItself = false;
        }
        if (x < 0) maxWidth = -x;
        if (y < 0) maxHeight = -y;
    }
    const DWORD style = WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER;
    if (!list->Create(style, CRect(CPoint(0, 0), size), request.parent, 1)) {
        delete list;
        return nullptr;
    }
    list->InsertColumn(0, u"", LVCFMT_LEFT, size.cx);

    // A bitmap file named by a script has no images for the list yet: the
    // member images stand in for it.
    UINT bitmap = kMemberImages;
    if (request.images && V_VT(request.images) != VT_BSTR)
        bitmap = static_cast<UINT>(OptionalIntParam(*request.images, static_cast<LONG>(kMemberImages)));
    auto* images = new CImageList;
    if (images->Create(bitmap, 16, 0, RGB(255, 255, 255)))
        list->SetOwnedImageList(images);
    else
        delete images;

    int widest = 0;
    POSITION at = request.items->GetHeadPosition();
    while (at) {
        const VARIANT* value = request.items->GetNext(at);
        // Null values, and values without text, get no row, so a row index can differ from the
        // position in request.items.
        if (!value) continue;
        int image = -1;
        const CString text = RowText(*value, image);
        if (text.IsEmpty()) continue;
        if (list->AddValue(text, image, *value) < 0) continue;
        widest = std::max(widest, list->GetStringWidth(text));
    }
    const int rows = list->GetItemCount();
    if (rows < 1) {
        delete list;
        return nullptr;
    }

    if (sizesItself) {
        CRect icon;
        list->GetItemRect(0, &icon, LVIR_ICON);
        // At least 1, since the height is divided by this below.
        const int rowHeight = std::max(1, static_cast<int>(icon.Height()));
        // Twice the icon holds the label's own margins; rows without
        // images still need those.
        int width = widest + std::max(2 * static_cast<int>(icon.Width()), 12);
        list->SetColumnWidth(0, width);
        int height = 0;
        // Whole rows plus a quarter row are shown. With 17-pixel rows, 20 rows need 340, more than
        // 200, so the height is 17 * 11 + 4 = 191 and room for a vertical scroll bar is added; 5
        // rows give 85 + 4 = 89.
        if (visibleHeight < rows * rowHeight) {
            height = rowHeight * (visibleHeight / rowHeight) + rowHeight / 4;
            width += ::GetSystemMetrics(SM_CXVSCROLL);
        } else {
            height = rows * rowHeight + rowHeight / 4;
        }
        if (maxWidth < width) height += ::GetSystemMetrics(SM_CYHSCROLL);
        // The border the popup gives the list comes on top.
        width += 2 * ::GetSystemMetrics(SM_CXBORDER);
        height += 2 * ::GetSystemMetrics(SM_CYBORDER);
        // The limits are applied last, so they include the scroll bars and borders.
        size = CSize(std::min(width, maxWidth), std::min(height, maxHeight));
        list->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (request.size) {
            request.size->m_x = size.cx;
            request.size->m_y = size.cy;
        }
    } else {
        size.cy = visibleHeight;
    }

    // A row is selected from the start, so Enter can choose at once: the first one matching the
    // typed prefix, else row 0, which exists because rows is at least 1.
    int first = list->FindPrefix(list->m_strTypedPrefix);
    list->SelectIndex(first >= 0 ? first : 0);

    auto* popup = static_cast<CPopup*>(RUNTIME_CLASS(CPopup)->CreateObject());
    if (!CPopup::ShowAt(list, list->GetSink(), popup, CRect(request.at, size))) {
        delete list;
        return nullptr;
    }
    return list;
}

int CPopupListBox::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CListCtrl::OnCreate(lpcs) == -1) return -1;
    // The font must be in place before ShowFor measures texts and rows. It is a stock object, so
    // nobody deletes it.
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), FALSE);
    return 0;
}

LRESULT CPopupListBox::OnPopupShow(WPARAM, LPARAM)
{
    ShowWindow(SW_SHOW);
    SetFocus();
    return 0;
}

LRESULT CPopupListBox::OnPopupHide(WPARAM, LPARAM)
{
    ShowWindow(SW_HIDE);
    return 0;
}

// Default passes the message on to the control's own window procedure, past the handlers of the
// base classes.
void CPopupListBox::OnLButtonDown(UINT, CPoint) { Default(); }

void CPopupListBox::OnLButtonUp(UINT, CPoint) { Default(); }

// --- The event sink ---------------------------------------------------------------

CPopupListBox::XPopupCtrlEvent::XPopupCtrlEvent(CPopupListBox& list, LPCTSTR notifyScript, IDispatch* owner)
    : m_strNotifyScript(notifyScript ? notifyScript : u""), m_pOwner(owner), m_list(list)
{
    if (m_pOwner) m_pOwner->AddRef();
}

CPopupListBox::XPopupCtrlEvent::~XPopupCtrlEvent()
{
    if (m_pOwner) m_pOwner->Release();
    m_pOwner = nullptr;
}

BOOL CPopupListBox::XPopupCtrlEvent::OnInit()
{
    // The border added here is the one ShowFor allowed for in the size; SWP_FRAMECHANGED makes the
    // window recalculate its frame.
    m_list.ModifyStyle(LVS_EDITLABELS, WS_BORDER, SWP_FRAMECHANGED);
    return TRUE;
}

void CPopupListBox::XPopupCtrlEvent::OnShow() { m_list.SetFocus(); }

void CPopupListBox::XPopupCtrlEvent::SelectPrefixMatch()
{
    const int match = m_list.FindPrefix(m_list.m_strTypedPrefix);
    if (match >= 0 && match != m_list.GetSelectedIndex()) m_list.SelectIndex(match);
}

// Movement keys only compute a target row, which is applied at the end. Keys not listed return -1,
// leaving them unhandled so that their characters can reach OnChar.
int CPopupListBox::XPopupCtrlEvent::OnKeyDown(UINT key, UINT, UINT)
{
    const int count = m_list.GetItemCount();
    const int last = count - 1;
    const int current = m_list.GetSelectedIndex();
    int target = current;
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        // Nothing typed: nothing to take back.
        if (m_list.m_strTypedPrefix.IsEmpty()) return kHandled;
        // Shortening the prefix may move the selection up: with rows "add" and "addAll", going
        // from "adda" back to "add" selects "add" again.
        m_list.m_strTypedPrefix = m_list.m_strTypedPrefix.Left(m_list.m_strTypedPrefix.GetLength() - 1);
        SelectPrefixMatch();
        target = m_list.GetSelectedIndex();
        break;
    case VK_TAB:
    case VK_RETURN:
    case VK_INSERT: return kChoose;
    case VK_ESCAPE: return kCancel;
    // Paging moves five rows and stops at the ends: with ten rows, Page Down from row 7 gives
    // min(12, 9) = 9, and Page Up from row 3 gives 0.
    case VK_PRIOR: target = current < 6 ? 0 : current - 5; break;
    case VK_NEXT: target = current < 0 ? std::min(5, last) : std::min(current + 5, last); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    case VK_UP: target = std::max(current - 1, 0); break;
    case VK_DOWN: target = current < 0 ? 0 : std::min(current + 1, last); break;
    case VK_LEFT:
        if (m_list.GetScrollPos(SB_HORZ) > 0) m_list.Scroll(CSize(-10, 0));
        return kHandled;
    case VK_RIGHT: m_list.Scroll(CSize(10, 0)); return kHandled;
    default: return -1;
    }
    if (target >= 0 && target != current) m_list.SelectIndex(target);
    else if (target >= 0) m_list.EnsureVisible(target, FALSE);
    return kHandled;
}

int CPopupListBox::XPopupCtrlEvent::OnChar(UINT ch, UINT, UINT)
{
    // Tested first because "(" is also punctuation and would otherwise be added to the prefix.
    if (ch == u'(') return kChoose;
    const auto c = static_cast<wint_t>(ch);
    // Control characters such as backspace fail these tests and never enter the prefix; backspace
    // is dealt with in OnKeyDown.
    if (std::iswalnum(c) || ch == u' ' || std::iswpunct(c)) {
        m_list.m_strTypedPrefix += static_cast<TCHAR>(ch);
        const int match = m_list.FindPrefix(m_list.m_strTypedPrefix);
        if (match < 0) {
            // Nothing starts so: the character is not taken.
            m_list.m_strTypedPrefix = m_list.m_strTypedPrefix.Left(m_list.m_strTypedPrefix.GetLength() - 1);
        } else if (match != m_list.GetSelectedIndex()) {
            m_list.SelectIndex(match);
        }
    }
    const int selected = m_list.GetSelectedIndex();
    if (selected >= 0) m_list.EnsureVisible(selected, FALSE);
    return kHandled;
}

int CPopupListBox::XPopupCtrlEvent::OnLButtonDown(UINT, int x, int y)
{
    const int item = m_list.HitTest(CPoint(x, y));
    if (item >= 0) m_list.SelectIndex(item);
    return kHandled;
}

// Releasing over a row closes the popup with a choice, but the row reported is the selected one,
// normally set by the button press.
int CPopupListBox::XPopupCtrlEvent::OnLButtonUp(UINT, int x, int y)
{
    return m_list.HitTest(CPoint(x, y)) >= 0 ? kChoose : kNotHandled;
}

void CPopupListBox::XPopupCtrlEvent::OnClose(int result)
{
    const int selected = m_list.GetSelectedIndex();
    if (result != 0 || selected < 0) return;
    // Set before the checks below, so GetChosenIndex tells the pick even if no script is posted.
    // After a cancel it stays -1.
    m_nChosen = selected;
    const VARIANT* value = m_list.GetValue(selected);
    // Nothing is posted while the program closes, and then no editor may be
    // left holding back its typing for a script that never runs.
    if (!value || g_bShuttingDown || !GetMainFrameWindow()) return;
    auto* call = new WindowScriptRequest;
    call->scriptPath = m_strNotifyScript;
    if (m_pOwner) {
        V_VT(&call->first) = VT_DISPATCH;
        V_DISPATCH(&call->first) = m_pOwner;
        // The request needs its own reference, as the sink releases its one when the list is
        // destroyed, possibly before the posted script runs.
        m_pOwner->AddRef();
        if (auto* editor = dynamic_cast<CXEditor*>(CCmdTarget::FromIDispatch(m_pOwner))) {
            if (HWND window = editor->Window(); window && ::IsWindow(window)) {
                ::SendMessage(window, UM_EDITOR_DEFER_CHARS, 0, 1);
                call->window = window;
            }
        }
    }
    VariantCopy(&call->second, const_cast<VARIANT*>(value));
    // Kept aside because the record may no longer exist once the post has been tried.
    const HWND held = call->window;
    // A post that cannot be made frees the record; the editor types again.
    if (!PostToMainFrame(UM_RUN_SCRIPT_FOR_WINDOW, 0, reinterpret_cast<LPARAM>(call)) && held && ::IsWindow(held))
        ::SendMessage(held, UM_EDITOR_DEFER_CHARS, 0, 0);
}
