// A typed object for a window a control owns (a list view's header, the
// edit of a label being edited): the program's own permanent object of
// that class when it has one, else a borrowed wrapper kept in `slot` by
// the control's object. A borrowed wrapper is never attached, so it
// neither receives the window's messages nor destroys it.
#pragma once

#include "platform/mfc/CWnd.h"

#include <memory>

template <class T>
T* AfxChildWrapper(HWND hWnd, std::unique_ptr<T>& slot)
{
    if (!hWnd) return nullptr;
    if (T* perm = dynamic_cast<T*>(CWnd::FromHandlePermanent(hWnd))) return perm;
    if (!slot) slot = std::make_unique<T>();
    slot->m_hWnd = hWnd;
    return slot.get();
}
