// The selection of an edited page in the real browser engine
// (VESK_TEST_DISPLAY): its type, searching the body's text forwards and
// backwards with the find options (no wrapping, text split over elements),
// and replacing the selected text as an edit the engine's history undoes.
#include "tests/platform/html/EditedPageFixture.h"

#include "platform/html/PageSelection.h"

namespace {

namespace dt = vesk::display::test;
using vesk::html::PageSelection;

class PageSelectionUnderX : public vesk::html::test::EditedPageFixture {
protected:
    void SetUp() override
    {
        EditedPageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The words the searches go through; "cat" is split over a bold
        // element once, stands inside a word once ("concatenate") and in
        // capitals once.
        ASSERT_TRUE(LoadPage(u"<html><head><script>document.title='RAN'</script></head><body>"
                             u"<p>A cat and a c<b>at</b>.</p><p>To concatenate a CAT.</p></body></html>"));
    }
    // The text from the body's start to the selection's start, and the
    // selection's text: where a match was found.
    std::string Where()
    {
        return Eval(u"(function(){var r=getSelection().getRangeAt(0),q=document.createRange();"
                    u"q.setStart(document.body,0);q.setEnd(r.startContainer,r.startOffset);"
                    u"return q.toString().length+':'+r.toString();})()");
    }
};

TEST_F(PageSelectionUnderX, FindsForwardsAndBackwardsWithTheFindOptions)
{
    PageSelection selection(*control_);
    EXPECT_EQ(selection.GetType(), PageSelection::Type::None);
    // Body text: "A cat and a cat." then "To concatenate a CAT." (offsets 0 and 16).
    struct Step {
        bool forward;
        unsigned flags;
        bool fromSelection;
        const char* where; // empty: no match (the selection stays)
    };
    const Step steps[] = {
        {true, 0, false, "2:cat"},
        {true, 0, true, "12:cat"}, // split over the bold element
        {true, 0, true, "22:cat"}, // inside "concatenate"
        {true, 0, true, "33:CAT"},
        {true, 0, true, ""},        // no wrapping past the end
        {false, 0, true, "22:cat"}, // backwards from the last match
        {true, PageSelection::MatchCase, false, "2:cat"},
        {false, PageSelection::MatchCase, false, "22:cat"},
        {true, PageSelection::WholeWord, true, "33:CAT"},
        {false, PageSelection::WholeWord | PageSelection::MatchCase, true, "12:cat"},
        {false, PageSelection::WholeWord, true, "2:cat"},
        {false, 0, true, ""}, // nothing before the first
    };
    std::string last;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("expecting ") + (*s.where ? s.where : "no match") + " after " + last);
        EXPECT_EQ(selection.Find(u"cat", s.forward, s.flags, s.fromSelection), *s.where != 0);
        const std::string now = Where();
        EXPECT_EQ(now, *s.where ? s.where : last);
        last = now;
    }
    EXPECT_EQ(selection.GetType(), PageSelection::Type::Text);
    EXPECT_EQ(selection.GetText(), u"cat");
    EXPECT_FALSE(selection.Find(u"", true, 0));
    EXPECT_FALSE(selection.Find(u"dog", true, 0, false));
}

TEST_F(PageSelectionUnderX, ReplacesTheSelectedTextOnlyInAnEditablePage)
{
    PageSelection selection(*control_);
    ASSERT_TRUE(selection.Find(u"concatenate", true, 0, false));
    // Not editable yet: the page is shown, not changed.
    EXPECT_FALSE(selection.ReplaceText(u"join"));
    ASSERT_TRUE(control_->SetDesignMode(true));
    ASSERT_TRUE(selection.Find(u"concatenate", true, 0, false));
    EXPECT_TRUE(selection.ReplaceText(u"jo\"in\\"));
    std::u16string html;
    ASSERT_TRUE(control_->GetDocumentHTML(&html));
    EXPECT_NE(html.find(u"<p>To jo\"in\\ a CAT.</p>"), std::u16string::npos) << vesk::Utf16ToUtf8(html);
    EXPECT_EQ(selection.GetType(), PageSelection::Type::Caret);
    EXPECT_FALSE(selection.ReplaceText(u"x")) << "nothing is selected";
    // The engine's history takes the replacement back.
    ASSERT_TRUE(control_->ExecEditingCommand("Undo"));
    ASSERT_TRUE(dt::PumpUntil(
        [&] { return control_->GetDocumentHTML(&html) && html.find(u"concatenate") != std::u16string::npos; }, 3000))
        << vesk::Utf16ToUtf8(html);
    // The page's script never ran.
    EXPECT_EQ(control_->Title(), u"");
}

} // namespace
