/*
 * Edits an address in a control that stays hidden until the row is activated; otherwise the row
 * draws the address as text read from that same control, which holds the only copy. The control's
 * four field edits are subclassed and report back to it when they lose the focus or want the next
 * field. m_hasFocus marks a running edit and stays set while the focus moves among control and
 * fields. FinishEdit is called when the focus goes to another window inside the tree, or on
 * deselection if it went elsewhere.
 */
#include "controls/optiontree/COptionTreeItemIPAddress.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(COptionTreeItemIPAddress, CIPAddressCtrl)

BEGIN_MESSAGE_MAP(COptionTreeItemIPAddress, CIPAddressCtrl)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_MESSAGE(OTREEIP_KILLFOCUS, OnFieldKillFocus)
    ON_MESSAGE(OTREEIP_NEXTFIELD, OnNextField)
END_MESSAGE_MAP()

COptionTreeItemIPAddress::COptionTreeItemIPAddress()
{
    SetKind(kIPAddress);
}

COptionTreeItemIPAddress::~COptionTreeItemIPAddress()
{
    // The window must go while m_fields still exists, because OnDestroy detaches the fields from
    // it; members are gone by the time a base destructor runs.
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemIPAddress::CreateIPAddressItem(DWORD extraStyles)
{
    COptionTree* owner = GetOwnerTree();
    if (!owner || m_hWnd) return FALSE;
    const BOOL created = CIPAddressCtrl::Create(WS_CHILD | WS_VISIBLE | extraStyles, m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    // Each field edits the byte of its place, the first leftmost, whatever
    // order the control lists its children in.
    std::vector<HWND> fields;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) fields.push_back(child);
    std::sort(fields.begin(), fields.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        ::GetWindowRect(a, &ra);
        ::GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    // At most four are taken, and reports go to this control, whose message map handles
    // OTREEIP_KILLFOCUS and OTREEIP_NEXTFIELD.
    for (size_t i = 0; i < fields.size() && i < 4; ++i) {
        m_fields[i].SubclassWindow(fields[i]);
        m_fields[i].SetReportWindow(m_hWnd);
    }
    Place(SWP_NOACTIVATE);
    ShowWindow(SW_HIDE);
    return created;
}

COptionTreeIPAddressEdit* COptionTreeItemIPAddress::GetField(int index)
{
    // Null for an index outside 0 to 3 and for a field that has no window, as before creation.
    if (index < 0 || index > 3 || !m_fields[index].m_hWnd) return nullptr;
    return &m_fields[index];
}

CString COptionTreeItemIPAddress::GetAddressText() const
{
    // Without a control the bytes stay zero, so the text is four zeros with dots.
    BYTE b[4] = {};
    if (m_hWnd) GetAddress(b[0], b[1], b[2], b[3]);
    const std::string text = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
    return CString(std::u16string(text.begin(), text.end()).c_str());
}

int COptionTreeItemIPAddress::FieldWidth() const
{
    // The 25 pixels are five gaps of 5, one before each field and one after the last. A value 125
    // wide gives fields of 25; one 20 wide would give a negative width and is held at 1.
    return std::max(1, static_cast<int>(m_valueRect.right - m_valueRect.left - 25) / 4);
}

void COptionTreeItemIPAddress::Place(UINT flags)
{
    const RECT& r = m_valueRect;
    // The control is sized first because it arranges its fields itself when resized; placing them
    // earlier would be undone.
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | flags);
    // The fields after the control's own layout: w wide at 5, w + 10,
    // 2w + 15 and 3w + 20, as high as the row's value.
    const int w = FieldWidth();
    for (int i = 0; i < 4; ++i)
        if (m_fields[i].m_hWnd)
            m_fields[i].SetWindowPos(nullptr, 5 + i * (w + 5), 0, w, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int COptionTreeItemIPAddress::FieldIndex(HWND window) const
{
    // A null handle must not match, since fields without a window have a null handle too.
    for (int i = 0; i < 4; ++i)
        if (window && m_fields[i].m_hWnd == window) return i;
    return -1;
}

bool COptionTreeItemIPAddress::EndsEdit(HWND next) const
{
    COptionTree* owner = GetOwnerTree();
    // A null window means the focus left for another program or for nowhere, and the edit then
    // stays open. So it does when the tree's own window takes the focus, because IsChild is true
    // only for descendants.
    if (!owner || !next || next == m_hWnd || FieldIndex(next) >= 0) return false;
    return ::IsChild(owner->m_hWnd, next) == TRUE;
}

void COptionTreeItemIPAddress::DrawValueArea(CDC* dc, const RECT* value)
{
    // During an edit the control covers the area and paints itself.
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    // The hidden control follows the row too, so it already has its place when shown.
    Place(SWP_NOACTIVATE);
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const bool grey = IsItemReadOnly() || !GetOwnerTree()->IsWindowEnabled();
    const COLORREF oldText = dc->SetTextColor(::GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area = *value;
    dc->DrawText(GetAddressText(), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemIPAddress::ShowEditWindow()
{
    if (!m_hWnd) return;
    Place(SWP_SHOWWINDOW);
    // Taking the focus is what starts the edit: OnSetFocus sets m_hasFocus, and the control then
    // passes the focus to a field.
    SetFocus();
}

void COptionTreeItemIPAddress::MoveEditWindow()
{
    if (!m_hWnd) return;
    Place(SWP_NOACTIVATE);
    // Scrolling or resizing must not reveal a control that is not being edited.
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemIPAddress::RefreshEditWindow()
{
    if (m_hWnd) Place(SWP_NOACTIVATE);
}

void COptionTreeItemIPAddress::StoreEditValue()
{
    // Nothing is copied, because the address stays in the control and GetAddressText reads it
    // there.
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemIPAddress::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemIPAddress::HandleDeselected()
{
    // An edit the focus left for a window outside the tree ends here.
    const HWND focus = ::GetFocus();
    if (m_hasFocus && focus != m_hWnd && FieldIndex(focus) < 0) {
        // Cleared before FinishEdit, so that drawing or moving the row during that call already
        // sees the edit as over.
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemIPAddress::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    // The control hands the focus on to one of its fields.
    Default();
}

void COptionTreeItemIPAddress::OnKillFocus(CWnd* next)
{
    // Also reached when the control gives the focus to its own field; EndsEdit is false then and
    // the edit goes on.
    if (EndsEdit(next ? next->m_hWnd : nullptr)) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}

void COptionTreeItemIPAddress::OnDestroy()
{
    // WM_DESTROY reaches the parent while its children still exist, so the fields can get their
    // own window procedures back before they are destroyed.
    for (COptionTreeIPAddressEdit& field : m_fields)
        if (field.m_hWnd) field.UnsubclassWindow();
    Default();
}

BOOL COptionTreeItemIPAddress::OnEraseBkgnd(CDC*)
{
    // Reported as erased, since OnPaint fills the background in memory and copies the finished
    // picture.
    return TRUE;
}

void COptionTreeItemIPAddress::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap picture;
    // At least one pixel each way, so an empty client area still gets a bitmap to select.
    picture.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
    CBitmap* oldBitmap = memory.SelectObject(&picture);
    memory.FillRect(&client, CBrush::FromHandle(::GetSysColorBrush(COLOR_WINDOW)));
    CFont* oldFont = memory.SelectObject(COptionTree::GetBoldFont());
    memory.SetTextColor(ValueTextColor());
    memory.SetBkMode(TRANSPARENT);
    // A dot between each two fields, centred in its own width.
    const int w = FieldWidth();
    const CSize dot = memory.GetTextExtent(u".", 1);
    for (int k = 1; k <= 3; ++k) {
        // Dot k starts at the right edge of the field before it. With fields 25 wide the dots
        // begin at 30, 60 and 90, and the next fields at 35, 65 and 95.
        CRect place(k * (w + 5), 0, k * (w + 5) + dot.cx, client.bottom);
        memory.DrawText(u".", 1, &place, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(oldFont);
    memory.SelectObject(oldBitmap);
}

LRESULT COptionTreeItemIPAddress::OnFieldKillFocus(WPARAM next, LPARAM)
{
    // The field passes the window that takes the focus. Another field or the control is no end, so
    // stepping through the address does not commit it.
    if (EndsEdit(reinterpret_cast<HWND>(next))) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    return 0;
}

LRESULT COptionTreeItemIPAddress::OnNextField(WPARAM field, LPARAM)
{
    const int i = FieldIndex(reinterpret_cast<HWND>(field));
    // The last field has no successor, and an unknown window gives -1; both are ignored.
    if (i >= 0 && i < 3) {
        m_fields[i + 1].SetFocus();
        // The whole content is selected, so typing replaces the old number.
        m_fields[i + 1].SetSel(0, -1);
    }
    return 0;
}
