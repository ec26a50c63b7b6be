// The DDE client library without servers: a client does the whole
// execute sequence and frees what it made, while no conversation is ever
// established; and the DDE messages' parameters, packed or plain.
#include "platform/win/ddeml.h"
#include "platform/base/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>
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

namespace {

// The messages that carry two values pack them into a block the receiver
// frees; the others carry their one value as the parameter itself, so
// unpacking gives it back as the high value and freeing touches nothing.
TEST(DdeParameters, PackedAndPlainMessagesRoundTripAsTheirKindRequires)
{
    struct Case {
        UINT msg;
        bool packed;
    };
    const Case cases[] = {{WM_DDE_ACK, true},      {WM_DDE_ADVISE, true},     {WM_DDE_DATA, true},
                          {WM_DDE_POKE, true},     {WM_DDE_EXECUTE, false},   {WM_DDE_REQUEST, false},
                          {WM_DDE_UNADVISE, false}, {WM_DDE_TERMINATE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        const UINT_PTR lo = c.packed ? 0x8000 : 0;
        const UINT_PTR hi = 0x12345678;
        const LPARAM packed = PackDDElParam(c.msg, lo, hi);
        ASSERT_NE(packed, 0);
        if (c.packed) {
            EXPECT_NE(static_cast<UINT_PTR>(packed), hi) << "two values cannot travel in one parameter";
        } else {
            EXPECT_EQ(static_cast<UINT_PTR>(packed), hi);
        }
        UINT_PTR gotLo = 99, gotHi = 99;
        ASSERT_TRUE(UnpackDDElParam(c.msg, packed, &gotLo, &gotHi));
        EXPECT_EQ(gotLo, lo);
        EXPECT_EQ(gotHi, hi);
        EXPECT_TRUE(FreeDDElParam(c.msg, packed));
    }
    // A block too small for two values is no pack: refused, outputs cleared.
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 3);
    UINT_PTR lo = 7, hi = 7;
    EXPECT_FALSE(UnpackDDElParam(WM_DDE_ACK, reinterpret_cast<LPARAM>(small), &lo, &hi));
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0u);
    GlobalFree(small);
}

// The server's half of an execute: the command block comes back to the
// client inside the acknowledgement, which the client unpacks and frees
// (the leak checker sees any block left over).
TEST(DdeParameters, AnExecuteIsAnsweredWithItsOwnCommandBlockInAPositiveAck)
{
    const std::u16string command = u"[open(\"a.txt\")]";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (command.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(block), command.c_str(), (command.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    const LPARAM execute = PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block));

    UINT_PTR unused = 1, handle = 0;
    ASSERT_TRUE(UnpackDDElParam(WM_DDE_EXECUTE, execute, &unused, &handle));
    EXPECT_EQ(unused, 0u);
    EXPECT_EQ(reinterpret_cast<HGLOBAL>(handle), block);
    const LPARAM ack = ReuseDDElParam(execute, WM_DDE_EXECUTE, WM_DDE_ACK, DDE_FACK, handle);

    UINT_PTR status = 0, returned = 0;
    ASSERT_TRUE(UnpackDDElParam(WM_DDE_ACK, ack, &status, &returned));
    EXPECT_EQ(status, DDE_FACK);
    EXPECT_EQ(reinterpret_cast<HGLOBAL>(returned), block);
    EXPECT_TRUE(FreeDDElParam(WM_DDE_ACK, ack));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(block))), command) << "the text is untouched";
    GlobalUnlock(block);
    GlobalFree(block);
}

} // namespace
