// The security answers a view's control site gives the browser: one table of
// actions for the addresses the view's rule covers, the browser's own rule
// (INET_E_DEFAULT_ACTION) for everything else.
#include "browser/ControlSiteSecurity.h"

#include "tests/browser/SiteSecurityAsk.h"

#include <gtest/gtest.h>


namespace {

// A site whose rule covers the addresses that begin with "file:".
ControlSiteSecurity* FileSite(HRESULT shortBuffer)
{
    return ControlSiteSecurity::Create([](const CString& url) { return url.Left(5) == u"file:"; }, shortBuffer);
}

TEST(ControlSiteSecurity, CoveredAddressesGetTheTableOthersTheBrowsersRule)
{
    ControlSiteSecurity* site = FileSite(S_FALSE);
    constexpr DWORD kNone = SiteAnswer::kUnwritten;
    ExpectSiteAnswers(site, {
        {u"file:///p.html", 0x1200, 4, S_OK, URLPOLICY_ALLOW},  // running objects
        {u"file:///p.html", 0x13FF, 4, S_OK, URLPOLICY_ALLOW},
        {u"file:///p.html", 0x1400, 4, S_OK, URLPOLICY_ALLOW},  // scripting
        {u"file:///p.html", 0x1406, 4, S_OK, URLPOLICY_ALLOW},
        {u"file:///p.html", 0x15FF, 4, S_OK, URLPOLICY_ALLOW},
        {u"file:///p.html", 0x1605, 4, S_OK, URLPOLICY_JAVA_LOW}, // Java in pages
        {u"file:///p.html", 0x1C00, 4, S_OK, URLPOLICY_JAVA_LOW},
        {u"file:///p.html", 0x1CFF, 4, S_OK, URLPOLICY_JAVA_LOW},
        {u"file:///p.html", 0x1A00, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"file:///p.html", 0x1600, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"file:///p.html", 0x11FF, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"file:///p.html", 0x1D00, 4, INET_E_DEFAULT_ACTION, kNone},
        // A buffer too small for the policy: the site's own answer, nothing written.
        {u"file:///p.html", 0x1400, 3, S_FALSE, kNone},
        {u"file:///p.html", 0x1400, 0, S_FALSE, kNone},
        // An unknown action stays the browser's whatever the buffer.
        {u"file:///p.html", 0x1A00, 3, INET_E_DEFAULT_ACTION, kNone},
        {u"http://example.org/", 0x1400, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"http://example.org/", 0x1605, 3, INET_E_DEFAULT_ACTION, kNone},
    });
    // No address at all is nobody's.
    BYTE policy[4] = {};
    EXPECT_EQ(site->ProcessUrlAction(nullptr, 0x1400, policy, 4, nullptr, 0, 0, 0), INET_E_DEFAULT_ACTION);
    site->Release();

    // Another site answers a short buffer with the browser's rule.
    ControlSiteSecurity* other = FileSite(INET_E_DEFAULT_ACTION);
    EXPECT_EQ(AskSite(other, u"file:///p.html", 0x1406, 3).result, INET_E_DEFAULT_ACTION);
    EXPECT_EQ(AskSite(other, u"file:///p.html", 0x1406).policy, URLPOLICY_ALLOW);
    // Once its view has gone every address is the browser's.
    other->Detach();
    EXPECT_EQ(AskSite(other, u"file:///p.html", 0x1406).result, INET_E_DEFAULT_ACTION);
    other->Release();
}

// The browser finds the manager through the site's service provider; every
// other member leaves the decision to the browser.
TEST(ControlSiteSecurity, TheServiceProviderHandsOutOnlyTheSecurityManager)
{
    ControlSiteSecurity* site = FileSite(S_FALSE);
    IServiceProvider* services = site;
    void* found = nullptr;
    ASSERT_EQ(services->QueryService(SID_SInternetSecurityManager, IID_IInternetSecurityManager, &found), S_OK);
    ASSERT_NE(found, nullptr);
    auto* manager = static_cast<IInternetSecurityManager*>(found);
    EXPECT_EQ(AskSite(manager, u"file:///p.html", 0x1400).result, S_OK);
    manager->Release();

    const GUID other = {0x3050F6A0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
    struct Case {
        const GUID* service;
        const IID* riid;
    };
    for (const Case& c : {Case{&other, &other}, Case{&SID_SInternetSecurityManager, &IID_IDispatch},
                          Case{&other, &IID_IInternetSecurityManager}}) {
        found = reinterpret_cast<void*>(1);
        EXPECT_EQ(services->QueryService(*c.service, *c.riid, &found), E_NOINTERFACE);
        EXPECT_EQ(found, nullptr);
    }

    IInternetSecurityManager* self = site;
    DWORD zone = 7, size = 4;
    BYTE id[4] = {};
    EXPECT_EQ(self->SetSecuritySite(nullptr), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(self->GetSecuritySite(nullptr), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(self->MapUrlToZone(u"file:///p.html", &zone, 0), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(zone, 7u);
    EXPECT_EQ(self->GetSecurityId(u"file:///p.html", id, &size, 0), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(self->QueryCustomPolicy(u"file:///p.html", other, nullptr, nullptr, nullptr, 0, 0), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(self->SetZoneMapping(0, u"*", 0), INET_E_DEFAULT_ACTION);
    EXPECT_EQ(self->GetZoneMappings(0, nullptr, 0), INET_E_DEFAULT_ACTION);
    site->Release();
}

} // namespace
