#include "platform/html/ElementBehaviors.h"

#include <gtest/gtest.h>

namespace {

using vesk::html::ElementBehaviors;

// The page's measure of an element, and answers of any other form refused
// (a place that could be more than a selector of element names and indexes).
TEST(ElementBehaviorsTest, BoxesAreReadFromThePagesAnswerAndOthersRefused)
{
    const auto box = ElementBehaviors::ParseBox(u"static 300 120 2 3 :root>body:nth-child(2)>div:nth-child(3)");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->position, "static");
    EXPECT_EQ(box->width, 300);
    EXPECT_EQ(box->height, 120);
    EXPECT_EQ(box->borderLeft, 2);
    EXPECT_EQ(box->borderTop, 3);
    EXPECT_EQ(box->place, ":root>body:nth-child(2)>div:nth-child(3)");
    for (const char16_t* bad : {u"", u"static 300 120 0 0", u"static 300 120 0 0 :root extra", u"static x 1 0 0 :root",
                                u"static -1 1 0 0 :root", u"static 1 1 0 0 body", u"static 1 1 0 0 :root>a{color:red}",
                                u"static 1 1 0 0 :root>p[title]"})
        EXPECT_FALSE(ElementBehaviors::ParseBox(bad)) << std::u16string(bad).size();
}

// The picture lies in a box generated before the content (below it) or
// after it (above it), over the element's border box; an element that is
// not positioned becomes the box's frame, a positioned one keeps its scheme.
TEST(ElementBehaviorsTest, ThePictureSheetPlacesThePictureOverTheBorderBox)
{
    ElementBehaviors::Box box{"static", 300, 120, 2, 3, ":root>body:nth-child(2)"};
    const std::string below = ElementBehaviors::PictureSheet(box, 4, "<svg a='#'/>");
    EXPECT_NE(below.find(":root>body:nth-child(2){isolation:isolate !important;position:relative !important;}"),
              std::string::npos)
        << below;
    EXPECT_NE(below.find(":root>body:nth-child(2)::before{"), std::string::npos);
    for (const char* part : {"left:-2px", "top:-3px", "width:300px", "height:120px", "z-index:-1",
                             "url(\"data:image/svg+xml,%3Csvg a='%23'/%3E\")", "pointer-events:none"})
        EXPECT_NE(below.find(part), std::string::npos) << part;
    box.position = "absolute";
    const std::string above = ElementBehaviors::PictureSheet(box, 7, "<svg/>");
    EXPECT_NE(above.find("::after{"), std::string::npos);
    EXPECT_NE(above.find("z-index:2147483647"), std::string::npos);
    EXPECT_EQ(above.find("position:relative"), std::string::npos);
}

} // namespace
