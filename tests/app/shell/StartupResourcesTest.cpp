// The start-up resources: the code-page list of the file prompts and the
// application's events.
#include "app/shared/CodePages.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartupResources.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Copies the list in order to UTF-8 strings, so that whole lists can be compared at once and a
// failure prints readable text.
std::vector<std::string> Items(const CStringList& list)
{
    std::vector<std::string> out;
    // GetNext returns the current item and moves pos on. pos is null after the last item, and from
    // the start for an empty list.
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(U8(list.GetNext(pos)));
    return out;
}

} // namespace

TEST(CodePageList, SortsByNumberKeepingEqualNumbersInOrder)
{
    // The input separates sorting by number from sorting by text: as text, "1252" would come
    // before "437" and "874" would be last. The two 1252 entries show that equal numbers keep
    // their order.
    CStringList list;
    for (const char16_t* s : {u"65002 (UTF-8 with BOM)", u"874 - Thai", u"1252 (Latin 1)", u"437 (US)",
                              u"1252 (second)", u"65001 (UTF-8)"})
        list.AddTail(CString(s));
    SortCodePageList(list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"437 (US)", "874 - Thai", "1252 (Latin 1)", "1252 (second)",
                                                     "65001 (UTF-8)", "65002 (UTF-8 with BOM)"}));
    // Without parentheses the whole entry is the description. With them it runs from the first '('
    // to the last ')', so the inner pair around Eastern survives. An unclosed '(' again gives the
    // whole entry.
    EXPECT_EQ(U8(CodePageDescription(CString(u"874 - Thai"))), "874 - Thai");
    EXPECT_EQ(U8(CodePageDescription(CString(u"1250 (Central (Eastern) Europe)"))), "Central (Eastern) Europe");
    EXPECT_EQ(U8(CodePageDescription(CString(u"1 (unclosed"))), "1 (unclosed");
}

TEST(StartupResources, TheListEndsWithTheProgramsOwnCodePagesOnce)
{
    // The default code page is a global that InitResources changes. It is set to 0 here to stand
    // for "no setting" and put back at the end for the tests that follow.
    const int saved = g_defaultCodePage;
    g_defaultCodePage = 0;
    InitResources();
    const std::vector<std::string> items = Items(g_codePageList);
    // This must stop the test on a short list, because size() - 3 further down is unsigned and
    // would wrap round.
    ASSERT_GE(items.size(), 5u);
    int previous = -1;
    for (const std::string& item : items) {
        // atoi stops at the first character that is not a digit, so "65002 (UTF-8 with BOM)" gives
        // 65002.
        const int number = std::atoi(item.c_str());
        EXPECT_LE(previous, number) << item;
        previous = number;
    }
    for (const char* own : {"65002 (UTF-8 with BOM)", "65003 (Unicode UTF-16 Little-Endian no BOM)",
                            "65004 (Unicode UTF-16 Big-Endian no BOM)"})
        EXPECT_EQ(std::count(items.begin(), items.end(), std::string(own)), 1) << own;
    // With the list in ascending order, finding 65002 third from the end leaves just two entries
    // after it.
    EXPECT_EQ(std::atoi(items[items.size() - 3].c_str()), 65002);
    CString description;
    ASSERT_TRUE(g_codePageDescriptions.Lookup(65002, description));
    EXPECT_EQ(U8(description), "UTF-8 with BOM");
    // Without a setting the default becomes the system's code page.
    EXPECT_NE(g_defaultCodePage, 0);

    // Two auto-reset events and two manual-reset ones, unsignalled.
    for (HANDLE h : {g_appEvents.waitEvent, g_appEvents.requestEvent, g_appEvents.busyEvent,
                     g_appEvents.smartKeyCancel}) {
        ASSERT_NE(h, nullptr);
        // A wait of 0 milliseconds only polls: a timeout means the event is not signalled. This
        // has to come before SetEvent.
        EXPECT_EQ(::WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        ::SetEvent(h);
    }
    // A successful wait on an auto-reset event also clears it, so the second poll times out.
    EXPECT_EQ(::WaitForSingleObject(g_appEvents.waitEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(g_appEvents.waitEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(::WaitForSingleObject(g_appEvents.requestEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(g_appEvents.requestEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    for (HANDLE h : {g_appEvents.busyEvent, g_appEvents.smartKeyCancel}) {
        // A manual-reset event stays signalled after a wait, so both polls succeed.
        EXPECT_EQ(::WaitForSingleObject(h, 0), WAIT_OBJECT_0);
        EXPECT_EQ(::WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    }
    g_appEvents.Close();
    g_defaultCodePage = saved;
}
