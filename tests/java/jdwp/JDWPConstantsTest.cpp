/*
 * Checks that known JDWP error codes give their names and others give "Unknown error" with the
 * signed decimal number. Neighbouring codes probe the edges of the gaps: 65 has a name, 66 and 98
 * have none, 99 has one.
 */
#include "java/jdwp/JDWPConstants.h"

#include <gtest/gtest.h>

TEST(JDWPErrorName, KnownCodesByNameOthersUnknown)
{
    struct Case {
        int code;
        const char16_t* name;
    } cases[] = {
        {0, u"NONE"},
        {10, u"INVALID_THREAD"},
        {41, u"NOT_FOUND"},
        {65, u"INVALID_TYPESTATE"},
        {66, u"Unknown error 66"},
        {98, u"Unknown error 98"},
        {99, u"NOT_IMPLEMENTED"},
        {101, u"ABSENT_INFORMATION"},
        {115, u"UNATTACHED_THREAD"},
        {501, u"Unknown error 501"},
        {505, u"Unknown error 505"},
        {512, u"INVALID_COUNT"},
        {-1, u"Unknown error -1"},
    };
    for (const Case& c : cases) EXPECT_EQ(JDWPErrorName(c.code), CString(c.name)) << c.code;
}
