// The browser wrapper's references: whichever ends first, the script's last
// reference or the browser, the browser object is released exactly once,
// the sink never reaches a wrapper that has gone, and webBrowserApp answers
// the browser while the wrapper holds it and empty afterwards.
#include "html/IEWrapper.h"

#include "controls/CSinkDWebBrowserEvents.h"
#include "controls/ControlServices.h"
#include "html/CWebBrowserApplication.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const IID kOtherEvents = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// A browser object that counts its final releases, with the connection
// points it is given.
class FakeBrowser : public DispatchObject {
public:
    enum class Points { None, OtherOnly, Events };
    explicit FakeBrowser(Points points, int* deleted) : m_points(GetUnknown()), m_kind(points), m_deleted(deleted)
    {
        if (points == Points::OtherOnly) m_points.Add(kOtherEvents);
        if (points == Points::Events) m_events = &m_points.Add(DIID_DWebBrowserEvents);
    }
    ConnectionPoint* m_events = nullptr;

protected:
    ~FakeBrowser() override { ++*m_deleted; }
    HRESULT QueryExtraInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IConnectionPointContainer && m_kind != Points::None) {
            *ppv = static_cast<IConnectionPointContainer*>(&m_points);
            AddRef();
            return S_OK;
        }
        return DispatchObject::QueryExtraInterface(riid, ppv);
    }

private:
    ConnectionPointContainer m_points;
    Points m_kind;
    int* m_deleted;
};

// The references an object holds besides the one the caller is about to count with.
ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

class IEWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        saved_ = TheControlServices();
    }
    void TearDown() override
    {
        TheControlServices() = saved_;
        CoUninitialize();
    }
    ControlServices saved_;
};

TEST_F(IEWrapperTest, WhicheverEndsFirstTheBrowserIsReleasedOnce)
{
    using P = FakeBrowser::Points;
    struct Case {
        const char* what;
        P points;
        bool keepCookie;
        bool browserEndsFirst;
    };
    const Case cases[] = {
        {"no connection points, the script lets go", P::None, true, false},
        {"no DWebBrowserEvents point", P::OtherOnly, true, false},
        {"events point, the script lets go first", P::Events, true, false},
        {"events point, no cookie recorded", P::Events, false, false},
        {"events point, the browser ends first", P::Events, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int deleted = 0;
        auto* browser = new FakeBrowser(c.points, &deleted);
        browser->AddRef(); // the test's own look at it
        IEWrapper* wrapper = IEWrapper::Wrap(browser); // takes the first reference
        ASSERT_NE(wrapper, nullptr);
        const bool advised = c.points == P::Events;
        EXPECT_EQ(wrapper->m_pSink != nullptr, advised);
        EXPECT_EQ(wrapper->m_dwAdviseCookie != 0, advised);
        if (advised) EXPECT_EQ(browser->m_events->SinkCount(), 1u);
        if (!c.keepCookie) wrapper->m_dwAdviseCookie = 0;
        EXPECT_EQ(References(browser->GetUnknown()), 2u) << "the wrapper's and the test's";

        // Read twice: the same object, each time with a reference of its own.
        VARIANT first = wrapper->GetWebBrowserApp();
        VARIANT second = wrapper->GetWebBrowserApp();
        ASSERT_EQ(V_VT(&first), VT_DISPATCH);
        ASSERT_EQ(V_VT(&second), VT_DISPATCH);
        EXPECT_EQ(V_DISPATCH(&first), V_DISPATCH(&second));
        EXPECT_EQ(References(browser->GetUnknown()), 4u);
        VariantClear(&first);
        VariantClear(&second);

        if (c.browserEndsFirst) {
            browser->m_events->UnadviseAll();
            EXPECT_EQ(References(browser->GetUnknown()), 1u) << "the wrapper let go when the sink went";
            VARIANT gone = wrapper->GetWebBrowserApp();
            EXPECT_EQ(V_VT(&gone), VT_EMPTY);
        }
        wrapper->ExternalRelease();
        EXPECT_EQ(References(browser->GetUnknown()), 1u) << "released once by the wrapper, never twice";
        if (advised && c.keepCookie) EXPECT_EQ(browser->m_events->SinkCount(), 0u) << "the sink is detached";
        EXPECT_EQ(deleted, 0);
        browser->Release(); // a sink left advised goes with the browser, telling no wrapper
        EXPECT_EQ(deleted, 1);
    }
}

TEST_F(IEWrapperTest, ScriptsReadTheBrowserThroughTheWrapperAndCannotAssignIt)
{
    int deleted = 0;
    auto* browser = new FakeBrowser(FakeBrowser::Points::Events, &deleted);
    IEWrapper* wrapper = IEWrapper::Wrap(browser);
    IDispatch* dispatch = wrapper->GetIDispatch(FALSE);

    // The wrapper answers its own interface.
    IUnknown* own = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IEWrapper, reinterpret_cast<void**>(&own)), S_OK);
    own->Release();

    LPOLESTR name = const_cast<LPOLESTR>(u"webBrowserApp");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(V_VT(&result), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(&result), static_cast<IDispatch*>(browser));

    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS assign{&result, &put, 1, 1};
    EXCEPINFO excep{};
    EXPECT_TRUE(FAILED(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &assign, nullptr, &excep, nullptr)));
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    VariantClear(&result);
    wrapper->ExternalRelease();
    EXPECT_EQ(deleted, 1);
}

// A script's thread lets go of its wrapper while the browser's thread shuts
// the browser down: whichever wins, the browser is released once and neither
// end reaches the other after it has gone (the sanitized build reports it).
TEST_F(IEWrapperTest, AScriptAndTheBrowserLettingGoAtOnceReleaseTheBrowserOnce)
{
    for (int round = 0; round < 300; ++round) {
        int deleted = 0;
        auto* browser = new FakeBrowser(FakeBrowser::Points::Events, &deleted);
        browser->AddRef(); // the test's own look at it
        IEWrapper* wrapper = IEWrapper::Wrap(browser);
        ASSERT_NE(wrapper->m_pSink, nullptr);
        std::atomic<int> ready{0};
        auto together = [&ready] {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
        };
        std::thread script([&] {
            together();
            VARIANT app = wrapper->GetWebBrowserApp();
            VariantClear(&app);
            wrapper->ExternalRelease();
        });
        std::thread shutdown([&] {
            together();
            browser->m_events->UnadviseAll();
        });
        script.join();
        shutdown.join();
        ASSERT_EQ(References(browser->GetUnknown()), 1u) << "round " << round;
        ASSERT_EQ(browser->m_events->SinkCount(), 0u) << "round " << round;
        browser->Release();
        ASSERT_EQ(deleted, 1) << "round " << round;
    }
}

} // namespace
