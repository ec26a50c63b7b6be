// The older document members of a page in the real browser engine
// (VESK_TEST_DISPLAY), reached as program code reaches them: the "a"
// elements by name or id and their place in the page, the window's scroll,
// the selection's type, and text ranges that find text (whole words, case,
// hidden text left out, blocks kept apart), select it, scroll to it and come
// back to a bookmark. The page's own scripts do not see these members.
#include "platform/html/PageDocument.h"
#include "tests/platform/html/EditedPageFixture.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <fstream>
#include <string>

namespace {

namespace dt = vesk::display::test;
using vesk::html::PageDocument;
using TextRange = vesk::html::PageDocument::TextRange;
using namespace dispatch_calls;

// A page of the test's own file, shown as any page is (its scripts run).
class PageDocumentUnderX : public vesk::html::test::EditedPageFixture {
protected:
    bool Show(const std::string& body)
    {
        const auto path = dir_ / "page.html";
        std::ofstream(path) << "<!DOCTYPE html><html><head><title>t</title></head><body style=\"margin:0\">" << body
                            << "</body></html>";
        const int before = events_.count;
        control_->Navigate2(vesk::Utf8ToUtf16(path.string()));
        return dt::PumpUntil([&] { return events_.count > before; }, 15000);
    }
    // Where the selection stands: the body's text before it, and its text.
    std::string Where()
    {
        return Eval(u"(function(){var s=getSelection();if(!s.rangeCount)return 'none';var r=s.getRangeAt(0),"
                    u"q=document.createRange();q.setStart(document.body,0);q.setEnd(r.startContainer,r.startOffset);"
                    u"return q.toString().length+':'+r.toString();})()");
    }
};

// The anchor of a name is found among the "a" elements only, by name or id;
// its place counts the offset parents it stands in and their borders.
TEST_F(PageDocumentUnderX, AnchorsByNameAndTheirPlaceInThePage)
{
    ASSERT_TRUE(Show("<div style=\"height:900px\"></div><h2 id=\"heading\">Heading</h2>"
                     "<div style=\"position:relative;top:50px;border-top:7px solid red;padding-top:13px\">"
                     "<a name=\"named\">n</a><a id=\"ided\">i</a></div><div style=\"height:3000px\"></div>"));
    PageDocument document(*control_, 5000);
    ASSERT_TRUE(document);
    struct Case {
        const char16_t* name;
        const char* placeScript; // empty: no such "a" element
    };
    const Case cases[] = {
        {u"named", "document.getElementsByName('named')[0]"},
        {u"ided", "document.getElementById('ided')"},
        {u"heading", ""}, // an element, but no "a" element
        {u"nope", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.name));
        const CComPtr<IDispatch> anchor = document.TagItem(u"a", c.name);
        if (!*c.placeScript) {
            EXPECT_EQ(anchor, nullptr);
            continue;
        }
        ASSERT_NE(anchor, nullptr);
        long top = -1;
        ASSERT_TRUE(PageDocument::PageTop(anchor, &top));
        const std::string expected = Eval(vesk::Utf8ToUtf16(
            std::string("String(Math.round(") + c.placeScript + ".getBoundingClientRect().top+scrollY))"));
        EXPECT_EQ(std::to_string(top), expected);
        EXPECT_GT(top, 900 + 50 + 7 + 13 - 1);
        ASSERT_TRUE(document.ScrollTo(0, top));
        EXPECT_EQ(Eval(u"String(scrollY)"), std::to_string(top));
    }
    // The collection itself: its length, and an item by index.
    const Outcome all = Call(document.GetDispatch(), u"all", {}, DISPATCH_PROPERTYGET);
    const Outcome anchors = Call(all.Object(), u"tags", {Str(u"A")}, DISPATCH_METHOD);
    EXPECT_EQ(Call(anchors.Object(), u"length", {}, DISPATCH_PROPERTYGET).Long(), 2);
    const Outcome second = Call(anchors.Object(), u"item", {Int(1)}, DISPATCH_METHOD);
    EXPECT_EQ(Call(second.Object(), u"id", {}, DISPATCH_PROPERTYGET).Text(), u"ided");
    // The page's own scripts meet the engine's document as it is.
    EXPECT_EQ(Eval(u"typeof document.selection+' '+typeof document.parentWindow+' '+"
                   u"typeof document.body.createTextRange"),
              "undefined undefined undefined");
}

// Find next and previous as the views go: from the bookmark of the last
// match on (or back), from the page's start (or end) without one.
TEST_F(PageDocumentUnderX, TextRangesFindSelectAndComeBackToTheirBookmarks)
{
    // "cat" split over a bold element, inside "concatenate", in capitals,
    // hidden, in a script, and in a block right after "big".
    ASSERT_TRUE(Show("<p>A cat and a c<b>at</b>.</p><p>To concatenate a CAT.</p>"
                     "<p style=\"display:none\">cat</p><script>var cat = 1;</script>"
                     "<div>big</div><div>cat</div><div style=\"height:3000px\"></div><p>far cat</p>"
                     "<div style=\"height:3000px\"></div>"));
    PageDocument document(*control_, 5000);
    ASSERT_TRUE(document);
    EXPECT_EQ(document.SelectionType(), u"None");
    std::u16string bookmark;
    const auto find = [&](bool forward, long flags) {
        TextRange range = document.CreateBodyRange();
        if (!range) return false;
        if (!bookmark.empty() && range.MoveToBookmark(bookmark)) range.Collapse(!forward);
        else range.Collapse(forward);
        if (!range.FindText(u"cat", forward ? 10000000 : -10000000, flags)) return false;
        EXPECT_TRUE(range.Select());
        EXPECT_TRUE(range.ScrollIntoView(true));
        bookmark = range.GetBookmark();
        return true;
    };
    struct Step {
        bool fresh; // the bookmark forgotten first
        bool forward;
        long flags;
        const char* where; // empty: no match
    };
    const long whole = TextRange::WholeWord, matchCase = TextRange::MatchCase;
    // Offsets in the body's text as the page has it, hidden and script text included.
    const Step steps[] = {
        {true, true, 0, "2:cat"},
        {false, true, 0, "12:cat"},     // split over the bold element
        {false, true, 0, "22:cat"},     // inside "concatenate"
        {false, true, 0, "33:CAT"},
        {false, true, 0, "55:cat"},     // hidden and script text passed over
        {false, true, 0, "62:cat"},     // far down the page
        {false, true, 0, ""},           // no wrapping past the end
        {false, false, 0, "55:cat"},    // back from the last match
        {true, false, matchCase, "62:cat"},
        {false, false, matchCase, "55:cat"},
        {false, false, matchCase, "22:cat"},
        {true, true, whole | matchCase, "2:cat"},
        {false, true, whole, "12:cat"},
        {false, true, whole, "33:CAT"},
        {false, true, whole, "55:cat"}, // its own block: a whole word after "big"
        {true, false, whole, "62:cat"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("expecting ") + (*s.where ? s.where : "no match") + " from " +
                     vesk::Utf16ToUtf8(bookmark));
        if (s.fresh) bookmark.clear();
        const std::string before = Where();
        EXPECT_EQ(find(s.forward, s.flags), *s.where != 0);
        EXPECT_EQ(Where(), *s.where ? s.where : before);
    }
    EXPECT_EQ(document.SelectionType(), u"Text");
    // The match far down the page stands at the top of the view.
    EXPECT_EQ(Eval(u"(function(){var r=getSelection().getRangeAt(0).getBoundingClientRect();"
                   u"return String(Math.abs(Math.round(r.top))<=1&&scrollY>2000);})()"),
              "true");
    // The selection's range is the selected text.
    const Outcome selection = Call(document.GetDispatch(), u"selection", {}, DISPATCH_PROPERTYGET);
    const Outcome range = Call(selection.Object(), u"createRange", {}, DISPATCH_METHOD);
    EXPECT_EQ(TextRange(range.Object()).Text(), u"cat");
    // Texts that are no bookmarks leave a range where it was.
    TextRange other = document.CreateBodyRange();
    for (const char16_t* bad : {u"", u"12,14", u"\x01" u"bookmark:9,2", u"\x01" u"bookmark:1,999999"})
        EXPECT_FALSE(other.MoveToBookmark(bad)) << vesk::Utf16ToUtf8(bad);
    EXPECT_EQ(other.Text().substr(0, 5), u"A cat");
    EXPECT_FALSE(other.FindText(u"", 100, 0));
}

} // namespace
