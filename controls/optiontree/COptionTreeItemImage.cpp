/*
 * Lets the user pick one image out of a list as the value of a row. The chosen index, m_selected,
 * is painted by DrawImage from two places: DrawValueArea draws it into the list's paint while the
 * row is idle, and OnPaint draws it in the item's own window while m_hasFocus is set. Releasing
 * the mouse button in that window opens the picker, whose answer comes back to OnPicked and is
 * committed with FinishEdit. CreateImageItem has to succeed before images can be added.
 */
#include "controls/optiontree/COptionTreeItemImage.h"

#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeImagePopUp.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemImage, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeItemImage, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(OTREEIMG_SELECTED, OnPicked)
END_MESSAGE_MAP()

COptionTreeItemImage::COptionTreeItemImage()
{
    SetKind(kImage);
}

COptionTreeItemImage::~COptionTreeItemImage()
{
    // Destroyed here, while this class's handlers and members still exist; the CWnd base
    // destructor runs after they are gone.
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemImage::CreateImageItem(DWORD options, int imageWidth, int imageHeight, int columns)
{
    COptionTree* owner = GetOwnerTree();
    // A second call is refused too: the window and the image list are made once.
    if (!owner || m_hWnd) return FALSE;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    const BOOL created = CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                      m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    m_options = options;
    m_imageWidth = imageWidth;
    m_imageHeight = imageHeight;
    m_columns = columns;
    m_images.Create(imageWidth, imageHeight, ILC_COLOR24 | ILC_MASK, 1, 100);
    // The 20 extra pixels match the offset of 10 in DrawImage: a 32-pixel image gives a 52-pixel
    // row with 10 pixels above and below.
    SetHeight(imageHeight + 20);
    Place(SWP_NOACTIVATE);
    // Created visible, then hidden: the window shows only while the row is edited.
    ShowWindow(SW_HIDE);
    return created;
}

int COptionTreeItemImage::AddIcon(HICON icon, const CString& text)
{
    // No image list exists before CreateImageItem, so adding earlier yields -1.
    if (!m_images.GetSafeHandle()) return -1;
    const int index = m_images.Add(icon);
    // The text is kept only when the image went in, so a failed add leaves no text without an
    // image.
    if (index >= 0) m_texts.push_back(text);
    return index;
}

int COptionTreeItemImage::AddBitmap(CBitmap* bitmap, COLORREF mask, const CString& text)
{
    if (!m_images.GetSafeHandle()) return -1;
    const int index = m_images.Add(bitmap, mask);
    if (index >= 0) m_texts.push_back(text);
    return index;
}

void COptionTreeItemImage::SetOption(DWORD options, BOOL set)
{
    if (set == 1) m_options |= options;
    else m_options &= ~options;
}

CString COptionTreeItemImage::GetShownText() const
{
    const int count = m_images.GetSafeHandle() ? m_images.GetImageCount() : 0;
    // SetSelection stores any index unchecked, so the range is tested here. Nothing chosen gives
    // the fixed message; a valid image with the text option off gives an empty string.
    if (m_selected < 0 || m_selected >= count) return CString(u"No selection made.");
    if (!(m_options & OTREE_IMAGE_SHOWTEXT) || m_selected >= static_cast<int>(m_texts.size())) return CString();
    return m_texts[static_cast<size_t>(m_selected)];
}

void COptionTreeItemImage::Place(UINT flags)
{
    const RECT& r = m_valueRect;
    // Moves the window onto the row's current value area, which shifts with scrolling and column
    // changes. The callers' flags decide whether it is also shown or activated.
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | flags);
}

void COptionTreeItemImage::DrawImage(CDC* dc, const RECT& rect)
{
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int count = m_images.GetSafeHandle() ? m_images.GetImageCount() : 0;
    CRect text = rect;
    if (m_selected >= 0 && m_selected < count) {
        // Read-only or disabled rows show the image as it is; the text goes grey.
        m_images.Draw(dc, m_selected, CPoint(rect.left + 1, rect.top + 10), ILD_NORMAL);
        // With rect.left at 200 and images 32 wide, the image starts at 201 and the text at 200 +
        // 1 + 32 + 5 = 238. Without a valid selection the message starts at 201.
        text.left = rect.left + 1 + m_imageWidth + 5;
    } else {
        text.left = rect.left + 1;
    }
    dc->DrawText(GetShownText(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemImage::DrawValueArea(CDC* dc, const RECT* value)
{
    // While the item has the focus its own window covers the area and OnPaint draws the value.
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    Place(SWP_NOACTIVATE);
    DrawImage(dc, *value);
}

BOOL COptionTreeItemImage::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void COptionTreeItemImage::OnPaint()
{
    CPaintDC paint(this);
    // The CPaintDC above has to be made even when nothing is drawn: it validates the window, and
    // without that WM_PAINT would keep coming.
    if (!m_hasFocus) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, GetBackgroundColor());
    DrawImage(&dc, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before both are destroyed, since GDI does not delete a selected
    // bitmap.
    dc.SelectObject(oldBitmap);
}

void COptionTreeItemImage::ShowEditWindow()
{
    if (!m_hWnd) return;
    Place(SWP_SHOWWINDOW);
    // The focus arrives in OnSetFocus, which sets m_hasFocus and so hands the drawing over to
    // OnPaint.
    SetFocus();
}

void COptionTreeItemImage::MoveEditWindow()
{
    if (!m_hWnd) return;
    Place(SWP_NOACTIVATE);
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemImage::RefreshEditWindow()
{
    if (m_hWnd) Place(SWP_NOACTIVATE);
}

void COptionTreeItemImage::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemImage::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemImage::HandleDeselected()
{
    // The flag can outlast the real focus, because OnKillFocus leaves it set when the picker takes
    // over. Such an edit is ended here, and the IsActivated test keeps an edit that is already
    // finished from being committed again.
    if (m_hasFocus && ::GetFocus() != m_hWnd) {
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemImage::OnLButtonUp(UINT, CPoint)
{
    // Screen coordinates, passed on as the pop-up's position. The pop-up also gets a pointer to
    // this item's image list, so the list has to outlive it.
    POINT at;
    ::GetCursorPos(&at);
    // The pop-up takes the focus before this window hides (see the colour
    // row); it deletes itself when its window is gone.
    new COptionTreeImagePopUp(m_columns, &m_images, GetOwnerTree(), m_texts, m_selected, this, at.x, at.y,
                              m_imageWidth, m_imageHeight);
    ShowWindow(SW_HIDE);
    if (COptionTree* owner = GetOwnerTree()) owner->UpdateView();
}

LRESULT COptionTreeItemImage::OnPicked(WPARAM, LPARAM index)
{
    // The pick is the value: it is committed (once per activation; the
    // pop-up reports again as it closes).
    m_selected = static_cast<int>(index);
    ShowWindow(SW_HIDE);
    // Cleared before FinishEdit, so that whatever it triggers already sees the edit as over.
    m_hasFocus = FALSE;
    FinishEdit();
    COptionTree* owner = GetOwnerTree();
    if (owner && owner->m_hWnd) {
        owner->UpdateView();
        const HWND focus = ::GetFocus();
        // The focus goes to the list only if no window inside the tree has it, so keys keep
        // working after a pick without taking the focus from another row's editor.
        if (!focus || !::IsChild(owner->m_hWnd, focus)) owner->GetListWindow()->SetFocus();
    }
    return 0;
}

void COptionTreeItemImage::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Default();
}

void COptionTreeItemImage::OnKillFocus(CWnd* next)
{
    // Any window taking the focus ends the edit, except the picker this row
    // opened: its pick is what gets committed.
    const bool toPicker = next && dynamic_cast<COptionTreeImagePopUp*>(CWnd::FromHandlePermanent(next->m_hWnd));
    if (!toPicker) {
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}
