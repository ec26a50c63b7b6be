// Class names and signatures, both ways.
#include "java/jdwp/CJPDAClass.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion of JVM type signatures to class names and back. Arrays and an incomplete
// "L" come back unchanged, and the inner-class '$' is kept.
TEST(CJPDAClass, SignaturesAndNames)
{
    const struct {
        const char* signature;
        const char* name;
    } cases[] = {
        {"Ljava/lang/String;", "java.lang.String"},
        {"LMain;", "Main"},
        {"Lpkg/Outer$Inner;", "pkg.Outer$Inner"},
        {"[I", "[I"},
        {"[Ljava/lang/String;", "[Ljava/lang/String;"},
        {"L", "L"},
    };
    for (const auto& k : cases) EXPECT_EQ(SignatureToClassName(k.signature), k.name) << k.signature;
    EXPECT_EQ(ClassNameToSignature("java.util.Date"), "Ljava/util/Date;");
    EXPECT_EQ(ClassNameToSignature("Main"), "LMain;");
    // A text that already is a signature is not wrapped a second time.
    EXPECT_EQ(ClassNameToSignature("Ljava/util/Date;"), "Ljava/util/Date;");
}

} // namespace
