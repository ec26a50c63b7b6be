/*
 * Checks that tag type 0x900000 is given the name CaseGroup.
 */
#include "languages/tags/CLangTag.h"
#include <gtest/gtest.h>
TEST(TagModel, Names) { EXPECT_EQ(CString(TagTypeName(0x900000)), CString(u"CaseGroup")); }
