// The CmdUI script object over a real menu item: what a DoUpdate handler
// reads and sets, and that an object the script keeps past its update pass
// changes nothing and answers defaults.
#include "scriptobjects/data/CXCmdUI.h"

#include "app/shared/CXAssociation.h"
#include "platform/base/utf.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/menus/menus.h"
#include "scriptobjects/ui/CXMenu.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include <gtest/gtest.h>

namespace {

// Drives a CXCmdUI from JScript against the second item of a real popup menu, during an update
// pass and after it. SetUp ties menu, CCmdUI and script object together; Eval runs one expression
// with the object as c and brings the result back as text through out.value. The menu, the object
// and the script engine live for the whole test, so each step starts from what the earlier ones
// left. EndPass ends the pass, and from then on the menu itself is compared too.
class CmdUIObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu_ = ::CreatePopupMenu();
        ::AppendMenu(menu_, MF_STRING, 20001, u"&First");
        ::AppendMenu(menu_, MF_STRING | MF_CHECKED, 20002, u"&Second\tCtrl+2");
        // ID and index must both name the second item, the one appended checked; the first
        // getCheck answer, true, comes from that flag.
        ui_.m_nID = 20002;
        ui_.m_nIndex = 1;
        ui_.m_pMenu = CMenu::FromHandle(menu_);
        VARIANT cookie;
        VariantInit(&cookie);
        V_VT(&cookie) = VT_I4;
        cookie.lVal = 7;
        object_ = new CXCmdUI(&ui_, u"", &cookie);
        out_ = new CXAssociation;
        run_.Add(u"c", object_->GetIDispatch(FALSE));
        run_.Add(u"out", out_->GetIDispatch(FALSE));
    }
    void TearDown() override
    {
        object_->GetIDispatch(FALSE)->Release();
        out_->GetIDispatch(FALSE)->Release();
        ::DestroyMenu(menu_);
    }
    // String() turns booleans and numbers into comparable text, and a comma expression lets one
    // step call a setter and then read back. A script failure comes back as "error: ...", so it
    // shows up in the comparison.
    std::string Eval(const std::u16string& code)
    {
        if (!run_.Run(u"out.value = String(" + code + u");"))
            return "error: " + vesk::Utf16ToUtf8(run_.errors.empty() ? u"" : run_.errors.back());
        return vesk::Utf16ToUtf8(script_values::TextOf(out_->Value()));
    }
    // Reads the flags from the menu directly, not through the script object.
    UINT State() const { return ::GetMenuState(menu_, 1, MF_BYPOSITION); }

    HMENU menu_ = nullptr;
    CCmdUI ui_;
    CXCmdUI* object_ = nullptr;
    CXAssociation* out_ = nullptr;
    script_values::ScriptRun run_{u"JScript"};
};

TEST_F(CmdUIObject, HandlerReadsAndSetsTheMenuItem)
{
    // The order matters: enable(false) comes before enable(true), so the second one has a change
    // to make.
    const struct {
        const char16_t* code;
        const char* answer;
    } steps[] = {
        {u"[c.type, c.commandID, c.index, c.cookie].join()", "CmdUI,20002,1,7"},
        {u"[c.getText(), c.getCheck(), c.getEnable()].join()", "&Second\tCtrl+2,true,true"},
        {u"(c.setCheck(0), c.getCheck())", "false"},
        {u"(c.enable(false), c.getEnable())", "false"},
        {u"(c.enable(true), c.getEnable())", "true"},
        {u"(c.setText('&Renamed\\tCtrl+R', ''), c.getText())", "&Renamed\tCtrl+R"},
        {u"(c.cookie = 'kept', c.cookie)", "kept"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(step.code));
        EXPECT_EQ(Eval(step.code), step.answer);
    }
    // Every setter marks the element as handled, so the default enable
    // does not overrule the script.
    EXPECT_TRUE(ui_.m_bEnableChanged);
}

TEST_F(CmdUIObject, KeptPastItsPassItChangesNothing)
{
    // Greys the item first, so that an enable(true) still reaching the menu after the pass would
    // show in State().
    ASSERT_EQ(Eval(u"(c.enable(false), c.getEnable())"), "false");
    CXCmdUI::EndPass(&ui_);
    // Taken after the disable and after EndPass, so it is the state the later setters must leave
    // alone.
    const UINT before = State();
    const struct {
        const char16_t* code;
        const char* answer;
    } steps[] = {
        {u"(c.enable(true), c.getEnable())", "false"},
        {u"(c.setCheck(1), c.getCheck())", "false"},
        {u"(c.setText('Gone', 'Ctrl+G'), c.getText())", ""},
        {u"[c.commandID, c.index].join()", "0,0"},
        // The cookie is the object's own.
        {u"c.cookie", "7"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(step.code));
        EXPECT_EQ(Eval(step.code), step.answer);
    }
    EXPECT_EQ(State(), before);
    // State() holds flags, not the label, so a setText that got through is caught only here.
    EXPECT_EQ(MenuItemText(menu_, 1), u"&Second\tCtrl+2");
}

} // namespace
