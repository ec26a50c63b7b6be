// The browser engine loaded at run time: its functions, and those of the
// script engine and HTTP library it brings, are found in the library the
// program was built against.
#include "platform/html/WebKitLibrary.h"

#include <gtest/gtest.h>

namespace {

using vesk::html::WebKitLibrary;

TEST(WebKitLibrary, FunctionsComeFromTheEngineTheProgramWasBuiltFor)
{
    ASSERT_TRUE(WebKitLibrary::Load());
    ASSERT_TRUE(WebKitLibrary::Load()) << "a second load must find the first one";
    using Version = guint (*)();
    const auto major = reinterpret_cast<Version>(WebKitLibrary::Function("webkit_get_major_version"));
    const auto minor = reinterpret_cast<Version>(WebKitLibrary::Function("webkit_get_minor_version"));
    EXPECT_EQ(major(), guint(WEBKIT_MAJOR_VERSION));
    EXPECT_GE(minor(), guint(WEBKIT_MINOR_VERSION)) << "older than the headers the program was built with";
    // The script engine's and the HTTP library's functions are reached
    // through the engine's library too.
    for (const char* name : {"jsc_value_to_string", "soup_message_headers_new", "webkit_web_view_get_type"})
        EXPECT_NE(WebKitLibrary::Function(name), nullptr) << name;
    // A call site's lookup gives a working function: the type it names is
    // the engine's registered web view type.
    EXPECT_STREQ(g_type_name(webkit_web_view_get_type()), "WebKitWebView");
}

} // namespace
