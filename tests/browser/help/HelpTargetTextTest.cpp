// Labels and locations of help targets: label references, the book prefix,
// the anchor forms of a location and help paths that are not defined.
#include "browser/help/HelpTargetText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

help::TargetSource Source(std::u16string book = {}, std::u16string helpPath = u"/help/docs/")
{
    static const std::vector<std::u16string> labels = {u"zero", u"one", u"two", u"three", u"four", u"five", u"six", u"seven"};
    static const std::vector<std::u16string> files = {u"a.html", u"b.html", u"c.html", u"d.html"};
    help::TargetSource source;
    source.title = u"Java API";
    source.book = std::move(book);
    if (!helpPath.empty() && (helpPath.back() == u'/')) helpPath.pop_back();
    source.helpPath = helpPath;
    source.label = [](long i, std::u16string& text) {
        if (i < 0 || i >= long(labels.size())) return false;
        text = labels[i];
        return true;
    };
    source.file = [](long i, std::u16string& text) {
        if (i < 0 || i >= long(files.size())) return false;
        text = files[i];
        return true;
    };
    return source;
}

TEST(HelpTargetTextTest, LabelsFillInReferencesAndTheBook)
{
    struct Case {
        std::u16string book, text, label;
    } cases[] = {
        {u"", u"plain", u"plain"},
        {u"Java", u"before \u00012\u0002 after", u"Java: before two after"},
        {u"", u"\u00010\u0002", u"zero"},          // "0" is a number
        {u"", u"x\u00019\u0002y", u"xy"},          // outside "Labels"
        {u"", u"x\u0001a\u0002y", u"xy"},          // not a number
        {u"", u"x\u0001\u0002y", u"xy"},           // no digits
        {u"", u"x\u00012 and more", u"x2 and more"}, // no closing mark: the rest is copied
        {u"B", u"\u00011\u0002\u00013\u0002", u"B: onethree"},
    };
    for (const Case& c : cases) EXPECT_EQ(help::BuildTargetLabel(Source(c.book), c.text), c.label);
}

TEST(HelpTargetTextTest, LocationsFollowTheAnchorForms)
{
    struct Case {
        std::variant<long, std::u16string> second;
        bool built;
        std::u16string location;
    } cases[] = {
        {1L, true, u"/help/docs/b.html#Label"},                  // a file number: the label is the anchor
        {std::u16string(u"3#\u00017"), true, u"/help/docs/d.html#seven"},
        {std::u16string(u"3#\u0001x"), true, u"/help/docs/d.html"}, // a label number that is none
        {std::u16string(u"2#\u0002ignored"), true, u"/help/docs/c.html"},
        {std::u16string(u"0#\u0003top"), true, u"/help/docs/a.html#top"},
        {std::u16string(u"3#\u0004word"), true, u"/help/docs/d.html# word"},
        {std::u16string(u"2#zzz"), true, u"/help/docs/c.html"},
        {std::u16string(u"2"), true, u"/help/docs/c.html"},
        {9L, false, u""},                                        // no such file
        {std::u16string(u"9#\u0003top"), false, u""},
    };
    for (const Case& c : cases) {
        std::u16string location;
        EXPECT_EQ(help::BuildTargetLocation(Source(), c.second, u"Label", location), c.built);
        if (c.built) EXPECT_EQ(location, c.location);
    }
}

TEST(HelpTargetTextTest, UndefinedHelpPathSaysSo)
{
    std::u16string location;
    ASSERT_TRUE(help::BuildTargetLocation(Source({}, u"undefined"), 1L, u"Label", location));
    EXPECT_EQ(location, u"Help path for Java API is undefined");
    // An item whose file is missing builds no target even then.
    EXPECT_FALSE(help::BuildTargetLocation(Source({}, u"undefined"), 7L, u"Label", location));
}

} // namespace
