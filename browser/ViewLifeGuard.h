// Keeps a view alive while one of its handlers runs. Handlers that call a page
// pump messages while they wait, the view's own close among them; a view
// deleted there would be used again when the handler goes on. The view runs
// its command and window handlers through Run, and its PostNcDestroy asks
// DeferDelete first: the view is then deleted when the last handler returns.
#pragma once

#include "platform/base/CObject.h"

#include <utility>

class ViewLifeGuard {
public:
    template <class Handler>
    auto Run(CObject* view, Handler&& handler)
    {
        ++m_nRunning;
        auto result = std::forward<Handler>(handler)();
        // Nothing of the view is touched after it is deleted.
        if (--m_nRunning == 0 && m_bDeletePending) delete view;
        return result;
    }
    // True when a handler runs: the view is deleted when it returns.
    bool DeferDelete()
    {
        if (m_nRunning == 0) return false;
        m_bDeletePending = true;
        return true;
    }

private:
    int m_nRunning = 0;
    bool m_bDeletePending = false;
};
