// The DocumentTemplate object against a live editor type behind a main
// window: the Velocity rule text and the one-way XML rules, read and set
// from the user-interface thread and from a worker, and the answers of an
// object whose type does not exist.
#include "scriptobjects/data/CXDocumentTemplate.h"

#include "app/shared/MainWndMessaging.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace dispatch_calls;

namespace {

// Serves the one request these members make of the main window.
class WorkFrame : public CFrameWnd {
public:
    LRESULT OnRun(WPARAM, LPARAM lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WorkFrame, CFrameWnd)
    ON_MESSAGE(UM_RUN_ON_UI_THREAD, OnRun)
END_MESSAGE_MAP()

class DocumentTemplateObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        frame = new WorkFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame;
        type = new CEditorMultiDocTemplate(u"Pages", u"");
        object = (new CXDocumentTemplate(type))->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        object->Release();
        delete type;
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        CoUninitialize();
    }
    // The value of a property read on a worker while this thread serves the main window.
    std::u16string ReadOnWorker(const char16_t* name)
    {
        std::u16string text;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            CoInitialize(nullptr);
            Outcome o = Call(object, name, {}, DISPATCH_PROPERTYGET);
            text = o.value.vt == VT_BOOL ? (o.Bool() ? u"true" : u"false") : o.Text();
            CoUninitialize();
            done = true;
        });
        vesk::display::test::PumpUntil([&] { return done.load(); }, 5000);
        worker.join();
        return text;
    }
    CFrameWnd* frame = nullptr;
    CEditorMultiDocTemplate* type = nullptr;
    IDispatch* object = nullptr;
};

TEST_F(DocumentTemplateObject, VelocityRulesTakeTextOrTheDefaultMark)
{
    EXPECT_EQ(ReadOnWorker(u"VelocityTagRules"), u"false");
    const struct {
        const char* name;
        std::function<VARIANT()> value;
        CString stored;
    } rows[] = {
        {"a text", [] { return Str(u"#$"); }, u"#$"},
        {"true", [] { return Bool(true); }, u"#"},
        {"an empty text", [] { return Str(u""); }, u"#"},
        {"a number that is not zero", [] { return Int(3); }, u"#"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Call(object, u"VelocityTagRules", {row.value()}, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(type->m_strVelocityTagRules, row.stored);
    }
    EXPECT_EQ(ReadOnWorker(u"VelocityTagRules"), u"#");
    // The XML rules only ever turn on.
    Call(object, u"XMLTagRules", {Bool(false)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(type->m_nXmlRules & 1, 1);
    EXPECT_EQ(ReadOnWorker(u"XMLTagRules"), u"true");
}

TEST_F(DocumentTemplateObject, AnObjectWithoutItsTypeAnswersItsDefaults)
{
    auto* lonely = new CXDocumentTemplate;
    lonely->m_strFileType = u".none";
    lonely->m_strFileTypeName = u"None";
    IDispatch* none = lonely->GetIDispatch(FALSE);
    Call(none, u"VelocityTagRules", {Str(u"#")}, DISPATCH_PROPERTYPUT);
    Outcome rules = Call(none, u"VelocityTagRules", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(rules.value.vt, VT_BOOL);
    EXPECT_FALSE(rules.Bool());
    EXPECT_EQ(Call(none, u"getFileType", {}).Text(), u".none");
    EXPECT_EQ(Call(none, u"getFileTypeName", {}).Text(), u"None");
    EXPECT_EQ(Call(none, u"type", {}, DISPATCH_PROPERTYGET).Text(), u"DocumentTemplate");
    none->Release();
}

} // namespace
