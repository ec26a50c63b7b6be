// The ProgramCounter object in the started program: one execution arrow per
// counter, moved within a file and between files, taken away by `remove`
// and by the last release, and a clear refusal for a non-editor.
#include "java/process/CXProgramCounter.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/utf.h"
#include "tests/mainframe/DocumentMarks.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dt = vesk::display::test;
using namespace dispatch_calls;

namespace {

class ProgramCounterTest : public StartedMainFrameFixture {
protected:
    void TearDown() override
    {
        for (IDispatch* editor : editors_) editor->Release();
        CloseApp();
        StartedMainFrameFixture::TearDown();
    }
    CSourceDoc* Open(const std::string& name)
    {
        std::string text;
        for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
        MakeFile("work/" + name, text);
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(Path(name), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    CString Path(const std::string& name) { return P("work/" + name).c_str(); }
    IDispatch* EditorOf(CSourceDoc* doc)
    {
        POSITION pos = doc->GetFirstViewPosition();
        auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(pos));
        IDispatch* editor = nullptr;
        ::SendMessage(view->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor));
        if (editor) editors_.push_back(editor);
        return editor;
    }
    static std::vector<int> Arrows(CSourceDoc* doc) { return LinesMarkedAs(doc, CBookmark::kExecutionLine); }
    static bool MoveTo(IDispatch* pc, IDispatch* editor, long line) { return Call(pc, u"moveTo", {Obj(editor), Int(line)}).Bool(); }
    static long LineIndex(IDispatch* pc) { return Call(pc, u"lineIndex").Long(); }

    std::vector<IDispatch*> editors_;
};

TEST_F(ProgramCounterTest, OneArrowFollowsTheCounterAcrossFilesAndGoesWithIt)
{
    CSourceDoc* first = Open("First.java");
    CSourceDoc* second = Open("Second.java");
    ASSERT_TRUE(first && second);
    IDispatch* firstEditor = EditorOf(first);
    IDispatch* secondEditor = EditorOf(second);
    ASSERT_TRUE(firstEditor && secondEditor);

    auto* counter = new CXProgramCounter;
    IDispatch* pc = counter;
    EXPECT_EQ(LineIndex(pc), -1);
    EXPECT_TRUE(MoveTo(pc, firstEditor, 4));
    EXPECT_EQ(Arrows(first), std::vector<int>{4});
    EXPECT_EQ(LineIndex(pc), 4);
    // The mark's name: seconds and the program's counter in hex.
    EXPECT_GT(counter->MarkName().GetLength(), 8);
    EXPECT_TRUE(MoveTo(pc, firstEditor, 5));
    EXPECT_EQ(Arrows(first), std::vector<int>{5}) << "the arrow moves, no second one";
    EXPECT_FALSE(MoveTo(pc, firstEditor, 5)) << "already there";
    EXPECT_EQ(Arrows(first), std::vector<int>{5});
    // A line the document does not have marks nothing and leaves no arrow.
    EXPECT_FALSE(MoveTo(pc, firstEditor, 500));
    EXPECT_EQ(Arrows(first), std::vector<int>{});
    EXPECT_EQ(LineIndex(pc), -1);
    EXPECT_TRUE(MoveTo(pc, firstEditor, 7));
    EXPECT_TRUE(MoveTo(pc, secondEditor, 7)) << "the same line of another file is a move";
    EXPECT_EQ(Arrows(first), std::vector<int>{});
    EXPECT_EQ(Arrows(second), std::vector<int>{7});
    EXPECT_EQ(counter->Path(), Path("Second.java"));

    // The Editor object of the mark's file comes back.
    EXPECT_EQ(Call(pc, u"getEditor").Object(), secondEditor);

    Call(pc, u"remove");
    EXPECT_EQ(Arrows(second), std::vector<int>{});
    EXPECT_EQ(LineIndex(pc), -1);
    EXPECT_EQ(Call(pc, u"getEditor").value.vt, VT_EMPTY);

    // The last release takes the arrow away.
    EXPECT_TRUE(MoveTo(pc, firstEditor, 2));
    EXPECT_EQ(Arrows(first), std::vector<int>{2});
    pc->Release();
    EXPECT_EQ(Arrows(first), std::vector<int>{});
    EXPECT_EQ(Arrows(second), std::vector<int>{});
}

// Anything but an Editor object is refused with the member's exception; a
// missing line is refused too; nothing is marked.
TEST_F(ProgramCounterTest, MoveToRefusesWhatIsNoEditor)
{
    CSourceDoc* doc = Open("Only.java");
    ASSERT_TRUE(doc);
    auto* counter = new CXProgramCounter;
    auto* other = new CXProgramCounter;
    std::vector<VARIANT> notEditors;
    notEditors.push_back(Str(u"Only.java"));
    notEditors.push_back(Obj(other));
    for (VARIANT& arg : notEditors) {
        const Outcome out = Call(counter, u"moveTo", {arg, Int(1)});
        EXPECT_EQ(out.code, 1000);
        EXPECT_EQ(out.error, u"Invalid parameter 1 in call to ProgramCounter.moveTo. Expected Editor object.");
    }
    VARIANT missing;
    VariantInit(&missing);
    V_VT(&missing) = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_TRUE(FAILED(Call(counter, u"moveTo", {Obj(EditorOf(doc)), missing}).hr));
    EXPECT_EQ(Arrows(doc), std::vector<int>{});
    other->Release();
    counter->Release();
}

} // namespace
