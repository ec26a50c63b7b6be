// The image and label of a file item by its type.
#include "projects/views/ItemImages.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

TEST(ItemImageForFileName, ImageAndLabelByType)
{
    struct Case {
        const char16_t* name;
        int image;
        const char16_t* label;
    } const cases[] = {
        {u"x.js", 3, u"x"},
        {u"x.JS", 4, u"x.JS"}, // the script list is searched as written
        {u"a.s", 3, u"a"},     // ".s" lies inside the script list
        {u"x.jpg", 7, u"x.jpg"},
        {u"x.TXT", 2, u"x"}, // single extensions ignore case
        {u"notes.insert", 2, u"notes"},
        {u"Run.dscript", 19, u"Run"},
        {u"page.html", 5, u"page"},
        {u"site.URL", 6, u"site"},
        {u"x.data", 4, u"x"},
        {u"doc.pdoc", 8, u"doc"},
        {u"Main.java", 4, u"Main.java"},
        {u"Makefile", 4, u"Makefile"},
        {u"/tools/sub/x.script", 3, u"x"},
        {u"C:\\tools\\y.pl", 3, u"y"},
    };
    for (const auto& c : cases) {
        CString label;
        EXPECT_EQ(ItemImageForFileName(c.name, label), c.image) << vesk::Utf16ToUtf8(c.name);
        EXPECT_EQ(label, CString(c.label)) << vesk::Utf16ToUtf8(c.name);
    }
}

TEST(ItemImageForFileName, AnyLengthWorks)
{
    const std::u16string longName = std::u16string(5000, u'n') + u".txt";
    CString label;
    EXPECT_EQ(ItemImageForFileName(longName.c_str(), label), 2);
    EXPECT_EQ(label.GetLength(), 5000);
    EXPECT_EQ(ItemImageForFileName(nullptr, label), 4);
    EXPECT_TRUE(label.IsEmpty());
}
