// The "ContainerView" a parse script fills: items reach the outline
// receiver with the view's parent, the line made 1-based (or not, for the
// special form) and image 3 unless the script says otherwise.
#include "scriptobjects/data/CXContainerView.h"

#include "tests/scriptobjects/data/DispatchCalls.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/base/utf.h"
#include "scriptobjects/data/OutlineItemReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dispatch_calls::Call;
using dispatch_calls::Int;
using dispatch_calls::Outcome;
using dispatch_calls::Str;

namespace {

// One recorded call to the receiver. The defaulted comparison covers all five fields, so a single
// EXPECT_EQ checks the parent, line, image and both texts together.
struct AddedItem {
    long parent, line, image;
    std::string label, suffix;
    bool operator==(const AddedItem&) const = default;
};

class FakeReceiver : public OutlineItemReceiver {
public:
    // The result is 1000 plus the number of calls so far, counted after the push, so the first
    // call answers 1001. The running value lets a test see that the script gets the receiver's own
    // result and not a constant.
    long AddOutlineItem(long parent, long line, long image, const CString& label, const CString& suffix) override
    {
        added.push_back({parent, line, image, vesk::Utf16ToUtf8(label.View()), vesk::Utf16ToUtf8(suffix.View())});
        return 1000 + static_cast<long>(added.size());
    }
    std::vector<AddedItem> added;
};

// COM Automation marks an omitted optional argument as VT_ERROR with DISP_E_PARAMNOTFOUND. Passing
// it differs from a shorter argument list, and both must lead to the defaults.
VARIANT Missing()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

TEST(ContainerViewTest, ItemsGoToTheReceiverUnderTheParent)
{
    FakeReceiver receiver;
    auto* view = new CXContainerView(&receiver, 77, CString(u"/src/a.java"));
    // FALSE asks for the interface without another reference, so the Release at the end of the
    // test gives back the one from new and the view needs no delete.
    IDispatch* d = view->GetIDispatch(FALSE);
    struct Case {
        const char* what;
        const char16_t* member;
        std::vector<VARIANT> args;
        AddedItem expected;
    };
    std::vector<Case> cases;
    cases.push_back({"label and line only", u"addItem", {Str(u"main"), Int(4)}, {77, 5, 3, "main", ""}});
    cases.push_back({"missing parent and image", u"addItem", {Str(u"m"), Int(0), Missing(), Missing()}, {77, 1, 3, "m", ""}});
    cases.push_back({"a parent and an image", u"addItem", {Str(u"f"), Int(9), Int(1001), Int(6)}, {1001, 10, 6, "f", ""}});
    cases.push_back({"numbers given as text", u"addItem", {Str(u"g"), Int(1), Str(u"12"), Str(u"2")}, {12, 2, 2, "g", ""}});
    cases.push_back({"the special form keeps the line", u"addItemSpecial", {Str(u"s"), Int(4)}, {77, 4, 3, "s", ""}});
    // Raised before each comparison, so the first case expects 1001; the cases must run in order
    // against this one receiver.
    long expectedResult = 1000;
    for (Case& c : cases) {
        Outcome out = Call(d, c.member, std::move(c.args));
        ASSERT_EQ(out.hr, S_OK) << c.what;
        EXPECT_EQ(out.value.vt, VT_I4) << c.what;
        EXPECT_EQ(out.Long(), ++expectedResult) << c.what;
        ASSERT_FALSE(receiver.added.empty());
        EXPECT_EQ(receiver.added.back(), c.expected) << c.what;
    }
    // A further call with the same values would still leave back() equal, so the total is checked
    // too.
    EXPECT_EQ(receiver.added.size(), cases.size());
    d->Release();
}

TEST(ContainerViewTest, WithoutReceiverOrParentNothingIsAdded)
{
    FakeReceiver receiver;
    // Each view lacks one of the two things an item needs: the first has parent 5 but no receiver,
    // the second has a receiver but parent 0. Both answer empty where a successful add answers
    // VT_I4.
    CXContainerView* views[] = {new CXContainerView(nullptr, 5, CString(u"a")),
                                new CXContainerView(&receiver, 0, CString(u"a"))};
    for (CXContainerView* view : views) {
        IDispatch* d = view->GetIDispatch(FALSE);
        EXPECT_EQ(Call(d, u"addItem", {Str(u"x"), Int(1)}).value.vt, VT_EMPTY);
        EXPECT_EQ(Call(d, u"addItemSpecial", {Str(u"x"), Int(1)}).value.vt, VT_EMPTY);
        d->Release();
    }
    EXPECT_TRUE(receiver.added.empty());
}

TEST(ContainerViewTest, TheOtherMembersAnswerTheirFixedValues)
{
    FakeReceiver receiver;
    IDispatch* d = (new CXContainerView(&receiver, 3, CString(u"/src/b.xml")))->GetIDispatch(FALSE);
    EXPECT_EQ(Call(d, u"type").Text(), u"ContainerView");
    EXPECT_EQ(Call(d, u"getPath").Text(), u"/src/b.xml");
    EXPECT_EQ(Call(d, u"getLabel").Text(), u"");
    EXPECT_EQ(Call(d, u"getEditorLineNumber").Long(), 0);
    for (const char16_t* member : {u"getParentItem", u"getNextItem", u"getFirstChildItem", u"getLastItem"})
        EXPECT_EQ(Call(d, member).value.vt, VT_EMPTY) << vesk::Utf16ToUtf8(member);
    // No main window to open the file in: no editor, and no error.
    ASSERT_EQ(GetMainFrameWindow(), nullptr);
    Outcome editor = Call(d, u"getEditor");
    EXPECT_EQ(editor.hr, S_OK);
    EXPECT_EQ(editor.value.vt, VT_EMPTY);
    EXPECT_TRUE(receiver.added.empty());
    d->Release();
}

} // namespace
