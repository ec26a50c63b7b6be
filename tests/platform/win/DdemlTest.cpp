// The DDE client library without servers: a client does the whole
// execute sequence and frees what it made, while no conversation is ever
// established.
#include "platform/win/ddeml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Ddeml, AnExecuteFindsNoServerAndEveryHandleIsFreedWithItsInstance)
{
    DWORD instance = 0;
    ASSERT_EQ(DdeInitialize(&instance, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    ASSERT_NE(instance, 0u);
    DWORD again = instance;
    EXPECT_EQ(DdeInitialize(&again, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER)
        << "a used instance variable is refused";

    HSZ service = DdeCreateStringHandle(instance, u"Service", CP_WINUNICODE);
    HSZ topic = DdeCreateStringHandle(instance, u"System", CP_WINUNICODE);
    ASSERT_NE(service, nullptr);
    ASSERT_NE(topic, nullptr);
    EXPECT_NE(service, topic);
    char16_t text[4];
    EXPECT_EQ(DdeQueryString(instance, service, text, 4, CP_WINUNICODE), 3u) << "cut to fit with its zero";
    EXPECT_EQ(std::u16string(text), u"Ser");
    EXPECT_EQ(DdeQueryString(instance, service, nullptr, 0, CP_WINUNICODE), 7u);

    EXPECT_EQ(DdeConnect(instance, service, topic, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_ERROR) << "reading the error clears it";

    const std::u16string command = u"[open(\"a.txt\")]";
    auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char16_t*>(command.c_str()));
    const DWORD size = static_cast<DWORD>((command.size() + 1) * sizeof(char16_t));
    HDDEDATA data = DdeCreateDataHandle(instance, bytes, size, 0, nullptr, 0, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), size);
    std::u16string back(command.size() + 1, u'x');
    EXPECT_EQ(DdeGetData(data, reinterpret_cast<LPBYTE>(back.data()), size, 0), size);
    EXPECT_EQ(back, command + u'\0');
    DWORD result = 7;
    EXPECT_EQ(DdeClientTransaction(reinterpret_cast<LPBYTE>(data), 0xFFFFFFFF, nullptr, nullptr, 0, XTYP_EXECUTE,
                                   1000, &result),
              nullptr);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(DdeFreeDataHandle(data));
    EXPECT_FALSE(DdeFreeDataHandle(data)) << "freed twice";
    EXPECT_TRUE(DdeFreeStringHandle(instance, service));
    EXPECT_FALSE(DdeFreeStringHandle(instance, service));

    // The instance's end takes its remaining handles along.
    EXPECT_TRUE(DdeUninitialize(instance));
    EXPECT_EQ(DdeQueryString(instance, topic, nullptr, 0, CP_WINUNICODE), 0u);
    EXPECT_EQ(DdeCreateStringHandle(instance, u"late", CP_WINUNICODE), nullptr);
    EXPECT_FALSE(DdeUninitialize(instance));
}

} // namespace
