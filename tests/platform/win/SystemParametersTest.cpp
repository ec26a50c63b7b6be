// Font smoothing as the system parameters report it: smoothing is on, and
// its kind is the grey-scale one the text is drawn with, so a program that
// switches its own drawing on ClearType keeps to what the screen shows.
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemParameters, FontSmoothingIsOnAndOfTheGreyScaleKind)
{
    BOOL smoothing = FALSE;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
    EXPECT_TRUE(smoothing);
    UINT type = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0));
    EXPECT_EQ(type, FE_FONTSMOOTHINGSTANDARD);

    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfo(SPI_GETFONTSMOOTHINGTYPE, 0, nullptr, 0)) << "nowhere to put the answer";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
