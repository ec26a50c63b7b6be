// The property tree over the program's own Property, List and Option
// objects: an edit stores the typed text into the property as the user's
// value at the editor's level, a drop-down row without choices gets a list of
// true and false options, properties find their siblings in the tree that
// shows them, and a value without a text form costs its row the text only.
#include "scriptobjects/data/CXPropertyBridge.h"

#include "scriptobjects/data/CXOption.h"
#include "scriptobjects/data/CXProperty.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "controls/CPropTreeItemCombo.h"
#include "controls/CPropTreeItemEdit.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/controls/PropTreeSample.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace dt = vesk::display::test;
using script_values::ScriptRun;

// A property over the value, which it copies; the value is cleared.
IDispatch* NewProperty(const char16_t* keypath, VARIANT value, DWORD options = 0)
{
    auto* property = new CXProperty(keypath, value, u"", u"", CXProperty::kTool, options, u"%s");
    VariantClear(&value);
    return property->GetIDispatch(FALSE);
}

CXProperty* PropertyOf(CPropTreeItem* item)
{
    return dynamic_cast<CXProperty*>(DispatchToObject(item->GetScriptObject()));
}

class PropertyBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = CPropTreeScriptBridge::Install(nullptr);
        CXPropertyBridge::InstallForProgram();
        ASSERT_TRUE(owner->CreateSample(340, 300));
        ASSERT_TRUE(tree->Create(CRect(10, 10, 310, 250), owner.get()));
        top = new CPropTreeItem;
        tree->InsertItem(top, nullptr);
        top->SetLabel(u"Tool");
        top->Expand(TRUE);
        top->SetScriptObject(NewProperty(u"tool", ptsample::Text(u"")));
        level = new CPropTreeItemEdit;
        tree->InsertItem(level, top);
        level->SetLabel(u"Level");
        level->SetScriptObject(NewProperty(u"tool\\build\\level", ptsample::Int(3), CXProperty::IS_INTEGER));
        debug = new CPropTreeItemCombo;
        tree->InsertItem(debug, top);
        debug->SetLabel(u"Debug");
        debug->SetScriptObject(NewProperty(u"tool\\build\\debug", ptsample::Bool(false), CXProperty::IS_BOOLEAN));
        ASSERT_TRUE(debug->CreateComboBox(nullptr, &generated, debug->GetScriptObject()));
        for (CPropTreeItem* item : {top, static_cast<CPropTreeItem*>(level), static_cast<CPropTreeItem*>(debug)})
            PropertyOf(item)->SetContext(tree.get());
        tree->UpdateView();
        dt::PumpUntilIdle();
        owner->Take();
    }
    void TearDown() override
    {
        if (owner->m_hWnd) owner->DestroyWindow();
        tree.reset();
        VariantClear(&generated);
        CPropTreeScriptBridge::Install(previous);
    }
    CPropTreeScriptBridge* previous = nullptr;
    std::unique_ptr<ptsample::Owner> owner = std::make_unique<ptsample::Owner>();
    std::unique_ptr<CPropTree> tree = std::make_unique<CPropTree>();
    CPropTreeItem* top = nullptr;
    CPropTreeItemEdit* level = nullptr;
    CPropTreeItemCombo* debug = nullptr;
    VARIANT generated{};
};

TEST_F(PropertyBridge, AnEditStoresTheTypedTextAsTheUsersValue)
{
    level->Activate();
    ASSERT_TRUE(level->m_hWnd);
    level->SetWindowText(u"12");
    level->CommitChanges();
    dt::PumpUntilIdle();
    EXPECT_EQ(owner->Take(), std::vector<std::string>{"CHANGED Level"});
    CXProperty* property = PropertyOf(level);
    VARIANT value = property->GetValue();
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 12);
    VariantClear(&value);
    EXPECT_TRUE(property->HasOption(CXProperty::USER_SET));
    EXPECT_EQ(level->GetValueText(), CString(u"12"));
    // The marker of a changed value comes from the same flags.
    EXPECT_NE(CPropTreeScriptBridge::Installed()->GetFlags(level->GetScriptObject()) & CPropTreeScriptBridge::kModified,
              0u);

    // The same text again stores nothing: the property stays the user's at its level.
    ScriptRun run(u"JScript");
    run.Add(u"p", level->GetScriptObject());
    ASSERT_TRUE(run.Run(u"p.owner = 3; p.removeOption(0x20);"));
    level->Activate();
    level->CommitChanges();
    EXPECT_FALSE(property->HasOption(CXProperty::USER_SET));
}

TEST_F(PropertyBridge, ADropDownWithoutChoicesOffersTrueAndFalseOptions)
{
    ASSERT_EQ(generated.vt, VT_DISPATCH);
    auto* list = dynamic_cast<CXList*>(DispatchToObject(generated.pdispVal));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    std::string options;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* option = dynamic_cast<CXOption*>(VariantToObject(*list->GetNext(pos), RUNTIME_CLASS(CXOption)));
        ASSERT_NE(option, nullptr);
        options += vesk::Utf16ToUtf8(option->Name().GetString()) + "=" +
                   (option->Value().vt == VT_BOOL && option->Value().boolVal ? "T" : "F") + ":" +
                   std::to_string(option->Flags()) + " ";
    }
    EXPECT_EQ(options, "true=T:4 false=F:4 ");
    EXPECT_EQ(debug->GetCurSel(), 1) << "the property's false is selected";
}

TEST_F(PropertyBridge, APropertyFindsTheOthersOfItsTree)
{
    ScriptRun run(u"JScript");
    run.Add(u"p", debug->GetScriptObject());
    EXPECT_TRUE(run.Run(u"if (p.getProperty('TOOL\\\\Build\\\\Level').value !== 3) throw 'by keypath';"
                        u"if (p.getProperty('\\\\build\\\\level').keypath != 'tool\\\\build\\\\level') throw 'relative';"
                        u"if (p.getProperty('tool\\\\none') !== undefined) throw 'a missing keypath';"))
        << (run.errors.empty() ? "" : vesk::Utf16ToUtf8(run.errors.back()));
    // Once the tree is gone nothing is found, and nothing is touched.
    CXProperty* property = PropertyOf(debug);
    property->GetIDispatch(FALSE)->AddRef();
    owner->DestroyWindow();
    tree.reset();
    VARIANT none = property->GetPropertyMember(u"tool\\build\\level");
    EXPECT_EQ(none.vt, VT_EMPTY);
    property->GetIDispatch(FALSE)->Release();
}

TEST_F(PropertyBridge, AValueWithoutATextFormCostsOnlyItsText)
{
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    VARIANT none;
    VariantInit(&none);
    object.pdispVal = (new CXOption(u"name", none, 0, u""))->GetIDispatch(FALSE);
    IDispatch* property = NewProperty(u"tool\\build\\list", object);
    EXPECT_EQ(CPropTreeScriptBridge::Installed()->FormatValue(property), CString());
    // An object that is no property has no flags, no value and stores nothing.
    IDispatch* other = (new CXList)->GetIDispatch(FALSE);
    EXPECT_EQ(CPropTreeScriptBridge::Installed()->GetFlags(other), 0u);
    VARIANT value = CPropTreeScriptBridge::Installed()->GetValue(other);
    EXPECT_EQ(value.vt, VT_EMPTY);
    other->Release();
    property->Release();
}

} // namespace
