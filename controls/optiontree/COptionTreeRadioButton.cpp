/*
 * Turns a click on an unchecked radio button into a change of its whole group. The clicked button
 * checks and repaints itself first, then walks the children of its item's parent and clears the
 * other radio buttons, and last has the owning tree repaint. The checked flag sits in each button,
 * so this walk is what keeps a single choice.
 */
#include "controls/optiontree/COptionTreeRadioButton.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeRadioButton, COptionTreeCheckButton)

BEGIN_MESSAGE_MAP(COptionTreeRadioButton, COptionTreeCheckButton)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COptionTreeRadioButton::COptionTreeRadioButton()
{
    m_frameStyle = DFCS_BUTTONRADIO;
}

void COptionTreeRadioButton::OnLButtonUp(UINT, CPoint point)
{
    // Only an unchecked button reacts; a checked one stays as it is.
    if (!::PtInRect(&m_checkRect, point) || m_checked) return;
    // Without an item or a parent there is no group to walk, and the button only checks itself.
    auto* self = dynamic_cast<COptionTreeItem*>(this);
    COptionTreeItem* parent = self ? self->GetParentItem() : nullptr;
    m_checked = TRUE;
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
    if (parent) {
        for (COptionTreeItem* sibling = parent->GetFirstChild(); sibling; sibling = sibling->GetNextSibling()) {
            if (sibling == self || sibling->GetKind() != COptionTreeItem::kRadio) continue;
            if (auto* button = dynamic_cast<COptionTreeRadioButton*>(sibling)) {
                button->m_checked = FALSE;
                // A sibling without a window still loses its check; just the repaint is skipped.
                if (button->m_hWnd) {
                    button->InvalidateRect(nullptr, FALSE);
                    button->UpdateWindow();
                }
            }
        }
    }
    if (m_owner && m_owner->m_hWnd) m_owner->InvalidateRect(nullptr, TRUE);
}
