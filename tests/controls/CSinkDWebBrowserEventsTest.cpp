// The browser event sink: it answers the browser's event interface, takes
// every event without a member to run, and when the browser lets go of it
// tells its wrapper exactly once.
#include "controls/CSinkDWebBrowserEvents.h"

#include "controls/ControlServices.h"
#include "platform/com/oaidl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Released {
    static inline std::vector<IEWrapper*> wrappers;
    static void Release(IEWrapper* wrapper) { wrappers.push_back(wrapper); }
};

IEWrapper* Wrapper() { return reinterpret_cast<IEWrapper*>(static_cast<uintptr_t>(0x5000)); }

class SinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = TheControlServices();
        TheControlServices().releaseBrowserWrapper = &Released::Release;
        Released::wrappers.clear();
    }
    void TearDown() override { TheControlServices() = saved_; }
    ControlServices saved_;
};

TEST_F(SinkTest, TheBrowsersLastReleaseTellsTheWrapperOnce)
{
    auto* sink = new CSinkDWebBrowserEvents;
    IDispatch* self = sink->GetIDispatch(FALSE);
    ASSERT_NE(self, nullptr);

    // The browser's advise asks for its event interface and keeps it.
    IDispatch* events = nullptr;
    ASSERT_EQ(self->QueryInterface(DIID_DWebBrowserEvents, reinterpret_cast<void**>(&events)), S_OK);
    ASSERT_NE(events, nullptr);
    IUnknown* other = nullptr;
    const IID unknownEvents = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
    EXPECT_EQ(self->QueryInterface(unknownEvents, reinterpret_cast<void**>(&other)), E_NOINTERFACE);

    // Any event (here the status text change) finds no member to run.
    DISPPARAMS none{};
    events->Invoke(102, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Released::wrappers.empty());

    // The host hands it the wrapper and drops its own reference.
    sink->m_pWrapper = Wrapper();
    self->Release();
    EXPECT_TRUE(Released::wrappers.empty()) << "the browser still holds it";
    events->Release();
    EXPECT_EQ(Released::wrappers, std::vector<IEWrapper*>{Wrapper()});
}

TEST_F(SinkTest, ASinkNeverHandedAWrapperTellsNobody)
{
    auto* sink = new CSinkDWebBrowserEvents;
    sink->GetIDispatch(FALSE)->Release();
    EXPECT_TRUE(Released::wrappers.empty());
}

} // namespace
