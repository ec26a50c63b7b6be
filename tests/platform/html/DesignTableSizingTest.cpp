// Table borders on an edited page in the real browser engine
// (VESK_TEST_DISPLAY): in design mode the pointer's moves over a table reach
// the host measured, the cursor it answers shows, a press where it showed a
// sizing cursor hands it the table's cells with their spans (where it
// showed the cell cursor the press selects the cell), the drag's
// line follows the host's place for it, and the release's attributes land
// on the cells; outside design mode the host hears nothing.
#include "tests/platform/html/EditedPageFixture.h"

#include "platform/com/ComPtr.h"
#include "platform/html/DesignTableSizing.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"

#include <vector>

namespace {

namespace dt = vesk::display::test;
using vesk::html::DesignTableSizing;

class DesignTableSizingUnderX : public vesk::html::test::EditedPageFixture {
protected:
    void SetUp() override
    {
        EditedPageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        DesignTableSizing::Host host;
        host.hover = [this](const DesignTableSizing::Hover& h) {
            hovers_.push_back(h);
            if (h.tagName != "TD") return DesignTableSizing::kCursorNone;
            return h.offset.x <= 2 ? DesignTableSizing::kCursorCell : DesignTableSizing::kCursorSizeWE;
        };
        host.press = [this](POINT p, bool, bool, const std::vector<std::vector<DesignTableSizing::Cell>>& rows) {
            pressed_ = p;
            rows_ = rows;
            return true;
        };
        host.drag = [this](POINT p) {
            ++drags_;
            return DesignTableSizing::Line{{p.x + 1, 0}, true};
        };
        host.release = [this](POINT p) {
            released_ = p;
            return std::vector<DesignTableSizing::Attribute>{{2, "width", 77}, {0, "height", 33}};
        };
        DesignTableSizing::Enable(*control_, host);
        ASSERT_TRUE(LoadPage(u"<html><body style=\"margin:0\">"
                             u"<table id=\"t\" cellspacing=\"3\" style=\"position:absolute;left:20px;top:10px\">"
                             u"<tr><td id=\"a\" rowspan=\"2\" width=\"50\">a</td><td id=\"b\" colspan=\"2\">b</td></tr>"
                             u"<tr><td id=\"c\">c</td><td id=\"d\">d</td></tr></table></body></html>"));
    }
    // Sends a mouse event of the given type to the element at (x, y) in the page.
    void Send(const char* type, int x, int y, int button = 0, int buttons = 0, bool ctrl = false)
    {
        const std::string script = std::string("(function(){var e=document.elementFromPoint(") + std::to_string(x) + "," +
                                   std::to_string(y) + ");e.dispatchEvent(new MouseEvent('" + type +
                                   "',{clientX:" + std::to_string(x) + ",clientY:" + std::to_string(y) +
                                   ",button:" + std::to_string(button) + ",buttons:" + std::to_string(buttons) +
                                   ",ctrlKey:" + (ctrl ? "true" : "false") + ",bubbles:true,cancelable:true}));return 'sent';})()";
        ASSERT_EQ(Eval(vesk::Utf8ToUtf16(script)), "sent");
    }
    std::string Cursor() { return Eval(u"document.documentElement.style.cursor"); }
    POINT LeftTop(const char* id)
    {
        const std::string at = Eval(u"(function(){var r=document.getElementById('" + vesk::Utf8ToUtf16(id) +
                                    u"').getBoundingClientRect();return Math.round(r.left)+' '+Math.round(r.top);})()");
        int x = -1, y = -1;
        std::sscanf(at.c_str(), "%d %d", &x, &y);
        return POINT{x, y};
    }
    bool Inverted(const char* id)
    {
        return Eval(u"getComputedStyle(document.getElementById('" + vesk::Utf8ToUtf16(id) + u"')).filter") == "invert(1)";
    }
    // A press at the cell's left edge once the cell cursor shows there.
    void SelectCell(const char* id, bool ctrl)
    {
        const POINT p = LeftTop(id);
        Send("mousemove", p.x + 1, p.y + 4);
        ASSERT_TRUE(dt::PumpUntil([&] { return Cursor() == "cell"; }, 3000)) << Cursor();
        Send("mousedown", p.x + 1, p.y + 4, 0, 1, ctrl);
        Send("mouseup", p.x + 1, p.y + 4, 0, 0, ctrl);
        EXPECT_TRUE(dt::PumpUntil([&] { return Inverted(id); }, 3000)) << id;
    }

    std::vector<DesignTableSizing::Hover> hovers_;
    std::vector<std::vector<DesignTableSizing::Cell>> rows_;
    POINT pressed_{-1, -1}, released_{-1, -1};
    int drags_ = 0;
};

TEST_F(DesignTableSizingUnderX, BorderDragsReachTheHostInDesignModeOnly)
{
    const std::string cell = Eval(u"(function(){var r=document.getElementById('c').getBoundingClientRect();"
                                  u"return Math.round(r.left)+' '+Math.round(r.top)+' '+Math.round(r.width);})()");
    int left = 0, top = 0, width = 0;
    ASSERT_EQ(std::sscanf(cell.c_str(), "%d %d %d", &left, &top, &width), 3) << cell;
    const int x = left + width - 2, y = top + 4;

    Send("mousemove", x, y);
    dt::PumpUntilIdle();
    EXPECT_TRUE(hovers_.empty()) << "outside design mode the host hears nothing";

    ASSERT_TRUE(control_->SetDesignMode(true));
    Send("mousemove", x, y);
    ASSERT_TRUE(dt::PumpUntil([&] { return Cursor() == "col-resize"; }, 3000)) << Cursor();
    ASSERT_FALSE(hovers_.empty());
    const DesignTableSizing::Hover& h = hovers_.back();
    EXPECT_EQ(h.tagName, "TD");
    EXPECT_EQ(h.offset.x, width - 2);
    EXPECT_EQ(h.offset.y, 4);
    EXPECT_EQ(h.point.x, x);
    EXPECT_EQ(h.width, width);
    EXPECT_EQ(h.cellSpacing, 3);
    ASSERT_GE(h.table.size(), 2u);
    EXPECT_EQ(h.table[0].tagName, "TABLE");
    EXPECT_EQ(h.table[0].offsetLeft, 20);
    EXPECT_EQ(h.table[0].offsetTop, 10);

    Send("mousedown", x, y, 0, 1);
    ASSERT_TRUE(dt::PumpUntil([&] { return pressed_.x == x; }, 3000));
    EXPECT_EQ(pressed_.y, y);
    // Each row's cells in order, spans as the page gives them.
    ASSERT_EQ(rows_.size(), 2u);
    ASSERT_EQ(rows_[0].size(), 2u);
    ASSERT_EQ(rows_[1].size(), 2u);
    EXPECT_EQ(rows_[0][0].rowSpan, 2);
    EXPECT_EQ(rows_[0][0].width, "50");
    EXPECT_EQ(rows_[0][1].colSpan, 2);
    EXPECT_EQ(rows_[0][1].width, "");
    EXPECT_EQ(rows_[1][0].chain.front().tagName, "TD");

    Send("mousemove", x + 6, y, 0, 1);
    ASSERT_TRUE(dt::PumpUntil([&] {
        return Eval(u"(function(){var d=document.documentElement.lastElementChild;"
                    u"return d.tagName==='DIV'?d.style.left:'';})()") == std::to_string(x + 7) + "px";
    }, 3000)) << "the line stands where the host put it";
    EXPECT_GT(drags_, 0);
    Send("mouseup", x + 6, y, 0, 0);
    ASSERT_TRUE(dt::PumpUntil([&] { return Eval(u"document.getElementById('c').getAttribute('width')") == "77"; }, 3000));
    EXPECT_EQ(released_.x, x + 6);
    EXPECT_EQ(Eval(u"document.getElementById('a').getAttribute('height')"), "33");
    EXPECT_EQ(Eval(u"document.documentElement.lastElementChild.tagName"), "BODY") << "the line is gone";
    // At a cell's left edge a press selects the cell and starts no drag;
    // with Ctrl held another cell joins it. Selected cells show inverted.
    pressed_ = {-1, -1};
    SelectCell("d", false);
    EXPECT_EQ(DesignTableSizing::SelectedCells(*control_), 1);
    SelectCell("c", true);
    EXPECT_TRUE(Inverted("d"));
    EXPECT_FALSE(Inverted("b"));
    EXPECT_EQ(DesignTableSizing::SelectedCells(*control_), 2);
    EXPECT_EQ(pressed_.x, -1);
    // Without Ctrl the earlier cells go.
    SelectCell("b", false);
    EXPECT_TRUE(dt::PumpUntil([&] { return !Inverted("c") && !Inverted("d"); }, 3000));
    SelectCell("d", true);
    ASSERT_EQ(DesignTableSizing::SelectedCells(*control_), 2);

    // The selected cells leave their rows; the record puts them back selected.
    const std::string before = Eval(u"document.body.innerHTML");
    const std::u16string record = DesignTableSizing::RemoveSelectedCells(*control_);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(Eval(u"String(!!document.getElementById('b')+','+!!document.getElementById('d'))"), "false,false");
    EXPECT_EQ(DesignTableSizing::SelectedCells(*control_), 0);
    EXPECT_TRUE(DesignTableSizing::RemoveSelectedCells(*control_).empty());
    ASSERT_TRUE(DesignTableSizing::RestoreCells(*control_, record));
    EXPECT_EQ(Eval(u"document.body.innerHTML"), before);
    EXPECT_EQ(DesignTableSizing::SelectedCells(*control_), 2);
    EXPECT_TRUE(dt::PumpUntil([&] { return Inverted("b") && Inverted("d"); }, 3000));
    EXPECT_FALSE(DesignTableSizing::RestoreCells(*control_, u"not a record"));
    // Nothing of the selection is in the page's HTML.
    EXPECT_EQ(Eval(u"document.documentElement.outerHTML").find("invert"), std::string::npos);
    // The layer's world keeps its names to itself.
    EXPECT_EQ(Eval(u"typeof window.__veskTableEnd"), "undefined");
}

// A host attached to the page (as a script's table designer is) sees the
// table's events before the control's own: where it shows a cursor, the
// press, the drag and the release are its; where it shows none, the own
// host's turn. The selected cells read as text and as a table of their
// rows, and detaching lets them go and gives the events back.
TEST_F(DesignTableSizingUnderX, AnAttachedHostSeesTheEventsFirstUntilDetached)
{
    ASSERT_TRUE(control_->SetDesignMode(true));
    CComVariant document;
    ASSERT_EQ(control_->Bridge()->CallPageFunction(u"__veskDocument", {}, &document, 5000),
              vesk::html::PageBridge::CallResult::Answered);
    ASSERT_EQ(document.vt, VT_DISPATCH);
    int hovers = 0;
    bool pressed = false;
    DesignTableSizing::Host host;
    host.hover = [&](const DesignTableSizing::Hover& h) {
        ++hovers;
        return h.tagName == "TD" && h.offset.x > 2 ? DesignTableSizing::kCursorSizeNS : DesignTableSizing::kCursorNone;
    };
    host.press = [&](POINT, bool, bool, const std::vector<std::vector<DesignTableSizing::Cell>>&) { return pressed = true; };
    host.drag = [](POINT p) { return DesignTableSizing::Line{p, false}; };
    host.release = [](POINT) { return std::vector<DesignTableSizing::Attribute>{{3, "height", 44}}; };
    EXPECT_FALSE(DesignTableSizing::Attach(nullptr, host));
    auto attachment = DesignTableSizing::Attach(document.pdispVal, host);
    ASSERT_TRUE(attachment);

    const POINT d = LeftTop("d");
    Send("mousemove", d.x + 8, d.y + 4);
    ASSERT_TRUE(dt::PumpUntil([&] { return Cursor() == "row-resize"; }, 3000)) << Cursor();
    EXPECT_TRUE(hovers_.empty()) << "the own host heard the move";
    Send("mousedown", d.x + 8, d.y + 4, 0, 1);
    ASSERT_TRUE(dt::PumpUntil([&] { return pressed; }, 3000));
    Send("mouseup", d.x + 8, d.y + 4, 0, 0);
    ASSERT_TRUE(dt::PumpUntil([&] { return Eval(u"document.getElementById('d').getAttribute('height')") == "44"; }, 3000));
    EXPECT_EQ(pressed_.x, -1) << "the own host took the press";

    // At the left edges the own host selects cells.
    SelectCell("c", false);
    SelectCell("d", true);
    DesignTableSizing::CellsContent content;
    ASSERT_TRUE(DesignTableSizing::SelectedCellsContent(*control_, &content));
    EXPECT_EQ(content.text, u"c\td");
    EXPECT_EQ(content.html, u"<table><tr><td id=\"c\">c</td><td id=\"d\" height=\"44\">d</td></tr></table>");
    SelectCell("a", true);
    ASSERT_TRUE(DesignTableSizing::SelectedCellsContent(*control_, &content));
    EXPECT_EQ(content.text, u"a\r\nc\td") << "cells in the page's order, a row's cells on a line";

    attachment->Detach();
    EXPECT_EQ(DesignTableSizing::SelectedCells(*control_), 0);
    EXPECT_FALSE(DesignTableSizing::SelectedCellsContent(*control_, &content));
    EXPECT_TRUE(dt::PumpUntil([&] { return !Inverted("c") && !Inverted("d"); }, 3000));
    const int heard = hovers;
    Send("mousemove", d.x + 9, d.y + 4);
    ASSERT_TRUE(dt::PumpUntil([&] { return Cursor() == "col-resize"; }, 3000)) << Cursor();
    EXPECT_EQ(hovers, heard);
}

} // namespace
