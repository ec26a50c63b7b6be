// What the hook and ruler tests share: an application object, a framework
// window that notes every message its own procedure gets, and hooks that
// note what passes them.
#pragma once

#include "framework/hooks/COXHookWnd.h"
#include "platform/display/HeadlessTest.h"
#include "platform/base/wstring.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hookstest {

// Who saw which message, in order.
struct Sighting {
    std::string who;
    UINT message;
    WPARAM wParam;
    bool operator==(const Sighting&) const = default;
};

inline std::vector<Sighting>& Trail()
{
    static std::vector<Sighting> trail;
    return trail;
}

// Sightings of one message, in order.
inline std::vector<std::string> WhoSaw(UINT message, WPARAM wParam = 0, bool anyWParam = true)
{
    std::vector<std::string> who;
    for (const Sighting& s : Trail())
        if (s.message == message && (anyWParam || s.wParam == wParam)) who.push_back(s.who);
    return who;
}

// A framework window whose own procedure notes its messages; `onMessage`
// runs first when set.
class CNotingWnd : public CWnd {
public:
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Trail().push_back({"window", message, wParam});
        if (onMessage) onMessage(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL Make(DWORD style, const CRect& rc, CWnd* parent = nullptr)
    {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))),
                        u"Hooked", style, rc, parent, 0);
    }
};

// A hook that notes what passes it and may keep one message to itself.
class CNotingHook : public COXHookWnd {
public:
    explicit CNotingHook(std::string name) : name_(std::move(name)) {}
    UINT swallow = 0;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Trail().push_back({name_, message, wParam});
        if (onMessage) onMessage(message, wParam, lParam);
        if (swallow && message == swallow) return 77;
        return COXHookWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string name_;
};

class HooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CWinApp>(u"HooksTest");
        Trail().clear();
    }
    void TearDown() override
    {
        vesk::display::test::PumpUntilIdle();
        CWnd::DeleteTempMap();
        Trail().clear();
    }
    std::unique_ptr<CWinApp> app;
};

} // namespace hookstest
