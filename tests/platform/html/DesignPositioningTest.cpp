// Two-dimensional positioning on an edited page in the real browser engine
// (VESK_TEST_DISPLAY): a left-button drag on an absolutely positioned element
// (or inside one) moves it in design mode only, the drop asks the host to
// snap the element's rectangle, and the element takes the snapped place;
// the page's own scripts see none of the layer's script.
#include "tests/platform/html/EditedPageFixture.h"

#include "platform/html/DesignPositioning.h"

#include <vector>

namespace {

namespace dt = vesk::display::test;
using vesk::html::DesignPositioning;

class DesignPositioningUnderX : public vesk::html::test::EditedPageFixture {
protected:
    void SetUp() override
    {
        EditedPageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        DesignPositioning::Enable(*control_, [this](RECT& rect, int handle) {
            asked_.push_back({rect.left, rect.top, rect.right, rect.bottom, handle});
            rect.left = rect.left / 10 * 10;
            rect.top = rect.top / 10 * 10;
        });
        ASSERT_TRUE(LoadPage(u"<html><body style=\"margin:0\">"
                             u"<div id=\"box\" style=\"position:absolute;left:100px;top:50px;width:60px;height:30px\">"
                             u"<span id=\"inner\">in</span></div>"
                             u"<p id=\"flow\" style=\"margin-top:200px\">text</p></body></html>"));
    }
    // Presses the left button on the element's middle, moves by (dx, dy) in
    // two steps and lets go, as the page's own events.
    void Drag(const char16_t* id, int dx, int dy)
    {
        const std::u16string script =
            std::u16string(u"(function(){var e=document.getElementById('") + id +
            u"'),r=e.getBoundingClientRect(),x=r.left+r.width/2,y=r.top+r.height/2;"
            u"function send(t,cx,cy){(t==='mousedown'?e:document).dispatchEvent(new MouseEvent(t,"
            u"{clientX:cx,clientY:cy,button:0,bubbles:true,cancelable:true}));}"
            u"send('mousedown',x,y);send('mousemove',x+" +
            std::u16string(vesk::Utf8ToUtf16(std::to_string(dx / 2))) + u",y+" +
            std::u16string(vesk::Utf8ToUtf16(std::to_string(dy / 2))) + u");send('mouseup',x+" +
            std::u16string(vesk::Utf8ToUtf16(std::to_string(dx))) + u",y+" +
            std::u16string(vesk::Utf8ToUtf16(std::to_string(dy))) + u");return 'sent';})()";
        ASSERT_EQ(Eval(script), "sent");
    }
    std::string Place(const char16_t* id)
    {
        return Eval(std::u16string(u"(function(){var s=document.getElementById('") + id +
                    u"').style;return s.left+' '+s.top;})()");
    }

    struct Asked {
        long left, top, right, bottom;
        int handle;
        bool operator==(const Asked&) const = default;
    };
    std::vector<Asked> asked_;
};

TEST_F(DesignPositioningUnderX, ADraggedPositionedElementTakesTheSnappedPlaceInDesignModeOnly)
{
    // Not in design mode: the page is shown, nothing moves.
    Drag(u"box", 37, 24);
    EXPECT_EQ(Place(u"box"), "100px 50px");

    ASSERT_TRUE(control_->SetDesignMode(true));
    struct Case {
        const char16_t* grip; // where the drag starts
        int dx, dy;
        const char* place;    // where the box ends
        Asked asked;          // the rectangle the host was asked to snap
    } cases[] = {
        {u"box", 37, 24, "130px 70px", {137, 74, 197, 104, 0}},
        {u"inner", -15, 3, "110px 70px", {115, 73, 175, 103, 0}}, // a drag inside it moves the box
    };
    for (const Case& c : cases) {
        asked_.clear();
        Drag(c.grip, c.dx, c.dy);
        EXPECT_TRUE(dt::PumpUntil([&] { return Place(u"box") == c.place; }, 3000)) << Place(u"box");
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0], c.asked);
    }
    // Text in the flow is not dragged.
    asked_.clear();
    Drag(u"flow", 30, 30);
    dt::PumpUntilIdle();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(Place(u"flow"), " ");
    // The layer's world keeps its names to itself; the page's HTML has only the new place.
    EXPECT_EQ(Eval(u"typeof window.__veskPlace"), "undefined");
    std::u16string html;
    ASSERT_TRUE(control_->GetDocumentHTML(&html));
    EXPECT_NE(html.find(u"left: 110px; top: 70px;"), std::u16string::npos) << vesk::Utf16ToUtf8(html);
}

} // namespace
