// Method signatures as the frame list shows them.
#include "java/jdwp/CJPDAFrame.h"

#include <gtest/gtest.h>

namespace {

// Runs FormatMethodSignature over a table of JVM signatures: parameters come out comma-separated
// in brackets with the return type behind them, left off for V. A signature cut short gives the
// text read so far, and an empty one gives empty text.
TEST(CJPDAFrame, MethodSignatureAsText)
{
    const struct {
        const char* signature;
        const char* text;
    } cases[] = {
        {"(ILjava/lang/String;)V", "(int, java.lang.String)"},
        {"([Ljava/lang/String;)V", "(java.lang.String[])"},
        {"([I)J", "(int[])long"},
        {"()V", "()"},
        {"()Ljava/util/Date;", "()java.util.Date"},
        {"(BCDFJSZ)Z", "(byte, char, double, float, long, short, boolean)boolean"},
        {"([[DLpkg/Outer$Inner;)[Ljava/lang/Object;", "(double[][], pkg.Outer$Inner)java.lang.Object[]"},
        {"(Ljava/lang/String", "(java.lang.String"},
        {"", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(FormatMethodSignature(k.signature), k.text) << k.signature;
}

} // namespace
