/*
 * Keeps one list of raw window pointers and sends a message to those whose window exists.
 */
#include "scriptobjects/ui/CSchemeFollowers.h"

#include "platform/mfc/CWnd.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<CWnd*>& Followers()
{
    static std::vector<CWnd*> followers;
    return followers;
}

} // namespace

void CSchemeFollowers::Add(CWnd* window)
{
    auto& all = Followers();
    // A window is listed once however often it is added, so one Remove is enough.
    if (window && std::find(all.begin(), all.end(), window) == all.end()) all.push_back(window);
}

void CSchemeFollowers::Remove(CWnd* window)
{
    auto& all = Followers();
    all.erase(std::remove(all.begin(), all.end(), window), all.end());
}

void CSchemeFollowers::Notify(UINT message)
{
    // A window may go while another repaints: each is looked up again.
    const std::vector<CWnd*> now = Followers();
    // The loop runs over a copy, since a handler that adds or removes windows would invalidate
    // iterators into the list itself.
    for (CWnd* window : now) {
        const auto& all = Followers();
        if (std::find(all.begin(), all.end(), window) == all.end()) continue;
        if (window->m_hWnd && ::IsWindow(window->m_hWnd)) window->SendMessage(message);
    }
}
