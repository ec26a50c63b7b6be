// The type names the VM debugger panel shows for objects and arrays.
#include "java/CMSJDebugObjectValue.h"

#include <gtest/gtest.h>

namespace {

TEST(CMSJDebugObjectValueTest, SignaturesReadAsTypeNames)
{
    const struct {
        const char* signature;
        const char16_t* name;
    } cases[] = {
        {"Lpkg/sub/Point;", u"pkg.sub.Point"}, {"LMain;", u"Main"},          {"I", u"int"},
        {"[I", u"int[]"},                      {"[[Z", u"boolean[][]"},      {"[Ljava/lang/String;", u"java.lang.String[]"},
        {"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(CMSJDebugObjectValue::TypeName(c.signature), c.name) << c.signature;
}

} // namespace
