// Asks a control site's security manager for an action's policy, as the
// browser does, and checks tables of such questions.
#pragma once

#include "platform/base/utf.h"
#include "platform/com/urlmon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

struct SiteAnswer {
    HRESULT result;
    DWORD policy; // kUnwritten when nothing was written
    static constexpr DWORD kUnwritten = 0xDEADBEEF;
};

inline SiteAnswer AskSite(IInternetSecurityManager* site, const char16_t* url, DWORD action, DWORD size = 4)
{
    BYTE buffer[4];
    const DWORD unwritten = SiteAnswer::kUnwritten;
    std::memcpy(buffer, &unwritten, sizeof buffer);
    const HRESULT result = site->ProcessUrlAction(url, action, buffer, size, nullptr, 0, PUAF_DEFAULT, 0);
    DWORD policy = 0;
    std::memcpy(&policy, buffer, sizeof policy);
    return {result, policy};
}

// One question (an address, an action, the policy buffer's size) and the
// answer it must get.
struct SiteCase {
    const char16_t* url;
    DWORD action;
    DWORD size;
    HRESULT result;
    DWORD policy;
};

inline void ExpectSiteAnswers(IInternetSecurityManager* site, std::initializer_list<SiteCase> cases)
{
    for (const SiteCase& c : cases) {
        const SiteAnswer answer = AskSite(site, c.url, c.action, c.size);
        const std::string what = vesk::Utf16ToUtf8(c.url) + " action " + std::to_string(c.action) + " size " +
                                 std::to_string(c.size);
        EXPECT_EQ(answer.result, c.result) << what;
        EXPECT_EQ(answer.policy, c.policy) << what;
    }
}
