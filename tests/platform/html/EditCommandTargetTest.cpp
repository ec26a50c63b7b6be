// The editing commands of an edited page by their ids in the real browser
// engine (VESK_TEST_DISPLAY): their status follows the page and its
// selection, a disabled or unknown command is refused, and an enabled one
// acts on the page.
#include "tests/platform/html/EditedPageFixture.h"

#include "platform/html/EditCommandTarget.h"
#include "platform/html/PageSelection.h"

namespace {

namespace dt = vesk::display::test;
using vesk::html::EditCommandTarget;

class EditCommandTargetUnderX : public vesk::html::test::EditedPageFixture {};

TEST_F(EditCommandTargetUnderX, StatusFollowsThePageAndTheSelectionAndExecActs)
{
    ASSERT_TRUE(LoadPage(u"<html><body><p id=\"p\">one two three</p></body></html>"));
    EditCommandTarget target(*control_);
    vesk::html::PageSelection selection(*control_);
    constexpr unsigned S = EditCommandTarget::Supported, E = EditCommandTarget::Enabled;
    struct Step {
        const char* state;
        bool designMode, selectTwo;
        unsigned selectAll, copy, paste, del;
    } steps[] = {
        {"shown, nothing selected", false, false, S | E, S, S, S},
        {"shown, a word selected", false, true, S | E, S | E, S, S},
        {"edited, nothing selected", true, false, S | E, S, S | E, S},
        {"edited, a word selected", true, true, S | E, S | E, S | E, S | E},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.state);
        ASSERT_TRUE(control_->SetDesignMode(s.designMode));
        Eval(u"getSelection().removeAllRanges()");
        if (s.selectTwo) ASSERT_TRUE(selection.Find(u"two", true, 0, false));
        EXPECT_EQ(target.QueryStatus(EditCommandTarget::SelectAll), s.selectAll);
        EXPECT_EQ(target.QueryStatus(EditCommandTarget::Copy), s.copy);
        EXPECT_EQ(target.QueryStatus(EditCommandTarget::Paste), s.paste);
        EXPECT_EQ(target.QueryStatus(EditCommandTarget::Delete), s.del);
    }
    EXPECT_EQ(target.QueryStatus(2394), 0u);
    EXPECT_EQ(target.Exec(2394), EditCommandTarget::kNotSupported);

    // Delete takes the selected word away; without a selection it is refused.
    ASSERT_EQ(target.Exec(EditCommandTarget::Delete), 0);
    // (The engine keeps the two spaces apart with a no-break space.)
    const auto text = [&] { return Eval(u"document.getElementById('p').textContent.replace(/\\s+/g,' ')"); };
    EXPECT_TRUE(dt::PumpUntil([&] { return text() == "one three"; }, 3000)) << text();
    EXPECT_EQ(target.Exec(EditCommandTarget::Delete), EditCommandTarget::kDisabled);
    // Select all selects the page's text.
    ASSERT_EQ(target.Exec(EditCommandTarget::SelectAll), 0);
    EXPECT_TRUE(dt::PumpUntil([&] { return Eval(u"String(getSelection()).replace(/\\s+/g,' ')") == "one three"; }, 3000));
}

} // namespace
