// Helpers of the project trees' checks: waiting for workers while their
// messages are served, and reading a tree's labels.
#pragma once

#include "platform/base/utf.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/win/winuser.h"

#include <chrono>
#include <functional>
#include <string>

namespace treechecks {

inline std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Dispatches this thread's messages until `done` or the limit.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    return true;
}

// The labels of an item's children (of the roots without an item), in
// order, joined by `separator`.
inline std::string Children(CTreeCtrl& tree, HTREEITEM parent, const char* separator = " ")
{
    std::string out;
    for (HTREEITEM c = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c))
        out += (out.empty() ? "" : separator) + U8(tree.GetItemText(c));
    return out;
}

// The child of an item with the label, or null.
inline HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, const std::string& label)
{
    for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c))
        if (U8(tree.GetItemText(c)) == label) return c;
    return nullptr;
}

} // namespace treechecks
