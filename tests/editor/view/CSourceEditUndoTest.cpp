// The undo model of the editor view: the two stacks, the document's modified
// flag against the saved text, edit batches and their groups, histories of
// two views of one document, Repeat, the menu texts, selection steps, the
// macro text, and Copy and Select All.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/MacroLines.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CSelectCommand.h"
#include "editor/commands/SavedText.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "platform/base/globalmem.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxwin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace test = vesk::display::test;

namespace {

std::vector<std::string> g_log;

// Inserts its text at a fixed place; Undo takes it out again. Every call is
// logged with the command's name.
class FakeInsert : public CSourceEditCommand {
public:
    FakeInsert(std::string name, TextPosition at, std::u16string text, bool repeatable = true)
        : m_name(std::move(name)), m_at(at), m_text(std::move(text)), m_repeatable(repeatable)
    {
    }
    ~FakeInsert() override { g_log.push_back("delete " + m_name); }
    bool CanRepeat(CSourceEdit*) override { return m_repeatable; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return new FakeInsert(m_name + "'", m_at, m_text); }
    LPCTSTR GetUndoText() override { return u"&Undo Fake"; }
    LPCTSTR GetRedoText() override { return u"&Redo Fake"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Fake"; }
    int Execute(CSourceEdit* view) override
    {
        g_log.push_back("execute " + m_name);
        m_end = view->InsertText(m_text.c_str(), nullptr, nullptr, true, m_at);
        return 1;
    }
    void Undo(CSourceEdit* view) override
    {
        g_log.push_back("undo " + m_name);
        delete view->DeleteText(true, m_at, m_end);
    }
    void Redo(CSourceEdit* view) override
    {
        g_log.push_back("redo " + m_name);
        m_end = view->InsertText(m_text.c_str(), nullptr, nullptr, true, m_at);
    }

private:
    std::string m_name;
    TextPosition m_at;
    TextPosition m_end;
    std::u16string m_text;
    bool m_repeatable;
};

class UndoTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        g_log.clear();
    }
    void TearDown() override
    {
        if (frame2_ && ::IsWindow(frame2_->m_hWnd)) frame2_->DestroyWindow();
        CloseFrame();
        g_bIncludeSelectionsInUndo = false;
        SetMacroRecorder({});
        SetMacroTextHooks(nullptr, nullptr);
        SourceEditFixture::TearDown();
    }
    CSourceEdit* Show(const std::string& text) { return ShowFile("Undo.txt", text, RUNTIME_CLASS(CSourceEdit)); }
    // A second view of the document, in a frame of its own.
    CSourceEdit* SecondView()
    {
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CSourceEdit);
        ctx.m_pCurrentDoc = doc_;
        frame2_ = new CFrameWnd;
        if (!frame2_->Create(nullptr, u"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr,
                             nullptr, 0, &ctx))
            return nullptr;
        frame2_->InitialUpdateFrame(nullptr, TRUE);
        test::PumpUntilIdle();
        return dynamic_cast<CSourceEdit*>(frame2_->GetActiveView());
    }
    // "abc" in two views; the first has done "1" and "2" and undone "2".
    // The second view, or null.
    CSourceEdit* TwoViewsWithHistory()
    {
        if (!Show("abc")) return nullptr;
        CSourceEdit* second = SecondView();
        if (!second) return nullptr;
        Edit("a", {0, 0}, u"1");
        Edit("b", {0, 0}, u"2");
        view_->OnEditUndo();
        return second;
    }
    // Pushes a new command (clearing redo) and executes it, as the editing
    // commands do.
    FakeInsert* Edit(const std::string& name, TextPosition at, std::u16string text, CSourceEdit* view = nullptr,
                     bool repeatable = true)
    {
        view = view ? view : view_;
        auto* command = new FakeInsert(name, at, std::move(text), repeatable);
        view->PushEditCommand(command, true);
        command->Execute(view);
        return command;
    }
    std::string Text() const { return DocumentText(); }
    bool Modified() const { return doc_->IsModified() != FALSE; }
    int UndoDepth(CSourceEdit* view) const
    {
        int n = 0;
        for (CSourceEditCommand* c = view->GetUndoTop(); c; c = c->m_pNext) ++n;
        return n;
    }
    int RedoDepth(CSourceEdit* view) const
    {
        int n = 0;
        for (CSourceEditCommand* c = view->GetRedoTop(); c; c = c->m_pNext) ++n;
        return n;
    }

    CFrameWnd* frame2_ = nullptr;
};

// A menu with one item, for the update handlers.
struct MenuItem {
    explicit MenuItem(UINT id, LPCTSTR text)
    {
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, id, text);
        ui.m_nID = id;
        ui.m_nIndex = 0;
        ui.m_nIndexMax = 1;
        ui.m_pMenu = &menu;
    }
    CString Text() const
    {
        CString text;
        menu.GetMenuString(0, text, MF_BYPOSITION);
        return text;
    }
    bool Enabled() const { return !(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED); }
    CMenu menu;
    CCmdUI ui;
};

} // namespace

TEST_F(UndoTest, TheModifiedFlagSaysWhetherTheTextIsTheOneLoadedOrSaved)
{
    ASSERT_NE(Show("abc"), nullptr);
    const std::string path = Path("Undo.txt");
    struct Step {
        const char* action;
        const char* text;
        bool modified;
    };
    const Step steps[] = {
        {"edit x", "xabc", true},
        {"undo", "abc", false},
        {"redo", "xabc", true},
        {"undo", "abc", false},
        {"edit 1", "1abc", true},
        {"save", "1abc", false},
        {"edit 2", "21abc", true},
        {"undo", "1abc", false},
        // Undoing past the save leaves a text that differs from the file.
        {"undo", "abc", true},
        {"redo", "1abc", false},
        {"redo", "21abc", true},
        {"undo", "1abc", false},
        {"undo", "abc", true},
        // A new edit drops the undone steps: the saved text is out of reach.
        {"edit 3", "3abc", true},
        {"undo", "abc", true},
        {"save", "abc", false},
        {"redo", "3abc", true},
        {"undo", "abc", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " -> " + s.text);
        const std::string action = s.action;
        if (action == "undo") view_->OnEditUndo();
        else if (action == "redo") view_->OnEditRedo();
        else if (action == "save") ASSERT_TRUE(doc_->OnSaveDocument(WidePath("Undo.txt")));
        else Edit(action, {0, 0}, std::u16string(1, char16_t(action.back())));
        EXPECT_EQ(Text(), s.text);
        EXPECT_EQ(Modified(), s.modified);
    }
    EXPECT_EQ(ReadBytes(path), "abc");
}

TEST_F(UndoTest, TypingGoesOnAfterASaveAsAStepOfItsOwn)
{
    ASSERT_NE(Show("abc"), nullptr);
    FakeInsert* typing = Edit("t", {0, 0}, u"x");
    // The typing command stays open for the next character.
    view_->SetOpenTyping(reinterpret_cast<CTypingCommand*>(typing));
    ASSERT_TRUE(doc_->OnSaveDocument(WidePath("Undo.txt")));
    EXPECT_EQ(view_->GetOpenTyping(), nullptr);
    Edit("u", {0, 1}, u"y");
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "xabc");
    EXPECT_FALSE(Modified());
}

TEST_F(UndoTest, ABatchIsOneStepNamedByItsDescription)
{
    ASSERT_NE(Show("abc"), nullptr);
    // A batch that changes nothing makes no group.
    BeginEditBatch();
    EndEditBatch();
    EXPECT_EQ(view_->GetUndoTop(), nullptr);

    BeginEditBatch();
    Edit("a", {0, 0}, u"1");
    BeginEditBatch(); // nested: only the outer end closes the group
    Edit("b", {0, 1}, u"2");
    EndEditBatch();
    ASSERT_NE(view_->GetOpenGroup(), nullptr);
    Edit("c", {0, 2}, u"3");
    view_->SendMessage(UM_EDITOR_ADD_UNDO_COMMAND, reinterpret_cast<WPARAM>(u"Reformat"), 0);
    EndEditBatch();
    EXPECT_EQ(view_->GetOpenGroup(), nullptr);
    EXPECT_EQ(Text(), "123abc");
    ASSERT_EQ(UndoDepth(view_), 1);
    EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Reformat"));
    EXPECT_EQ(CString(view_->GetUndoTop()->GetRedoText()), CString(u"&Redo Reformat"));

    g_log.clear();
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(g_log, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
    g_log.clear();
    view_->OnEditRedo();
    EXPECT_EQ(Text(), "123abc");
    EXPECT_EQ(g_log, (std::vector<std::string>{"redo a", "redo b", "redo c"}));

    // A batch that names nothing is a "Group"; the next edit outside starts a new step.
    BeginEditBatch();
    Edit("d", {0, 0}, u"4");
    EndEditBatch();
    EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Group"));
    Edit("e", {0, 0}, u"5");
    EXPECT_EQ(UndoDepth(view_), 3);
}

TEST_F(UndoTest, UndoInsideAnOpenBatchClosesItsGroupFirst)
{
    ASSERT_NE(Show("abc"), nullptr);
    Edit("z", {0, 0}, u"0");
    BeginEditBatch();
    Edit("a", {0, 0}, u"1");
    view_->OnEditUndo();
    EXPECT_EQ(view_->GetOpenGroup(), nullptr);
    EXPECT_EQ(RedoDepth(view_), 1);
    // The next edit of the batch makes a group of its own and drops the
    // undone one, which it must not have joined.
    Edit("b", {0, 0}, u"2");
    EXPECT_EQ(RedoDepth(view_), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "delete a"), 1);
    EndEditBatch();
    EXPECT_EQ(UndoDepth(view_), 2);
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "0abc");
}

TEST_F(UndoTest, AnEditThroughOneViewClearsTheOtherViewsHistory)
{
    CSourceEdit* second = TwoViewsWithHistory();
    ASSERT_NE(second, nullptr);
    g_bIncludeSelectionsInUndo = true;
    view_->BeginSelectCommand();
    ASSERT_NE(view_->GetPendingSelect(), nullptr);
    ASSERT_EQ(UndoDepth(view_), 1);
    ASSERT_EQ(RedoDepth(view_), 1);

    Edit("c", {0, 3}, u"3", second);
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
    EXPECT_EQ(view_->GetRedoTop(), nullptr);
    EXPECT_EQ(view_->GetPendingSelect(), nullptr);
    EXPECT_EQ(UndoDepth(second), 1);
    EXPECT_EQ(Text(), "1ab3c");

    // The saved text follows the history that can reach it.
    ASSERT_TRUE(doc_->OnSaveDocument(WidePath("Undo.txt")));
    Edit("d", {0, 0}, u"4");
    EXPECT_EQ(second->GetUndoTop(), nullptr);
    view_->OnEditUndo();
    EXPECT_FALSE(Modified());
    Edit("e", {0, 0}, u"5", second);
    second->OnEditUndo();
    EXPECT_FALSE(Modified());
    second->OnEditUndo();
    EXPECT_EQ(Text(), "1ab3c");
    EXPECT_FALSE(Modified());
}

TEST_F(UndoTest, MenuItemsShowTheStepsAndKeepTheirShortcuts)
{
    ASSERT_NE(Show("abc"), nullptr);
    MenuItem undo(ID_EDIT_UNDO, u"&Undo\tCtrl+Z");
    MenuItem redo(ID_EDIT_REDO, u"&Redo\tCtrl+Y");
    MenuItem repeat(ID_EDIT_REPEAT, u"Repeat\tCtrl+R");
    view_->OnUpdateEditUndo(&undo.ui);
    view_->OnUpdateEditRedo(&redo.ui);
    view_->OnUpdateEditRepeat(&repeat.ui);
    EXPECT_FALSE(undo.Enabled());
    EXPECT_EQ(undo.Text(), CString(u"&Undo\tCtrl+Z"));
    EXPECT_FALSE(redo.Enabled());
    EXPECT_FALSE(repeat.Enabled());

    Edit("a", {0, 0}, u"1");
    view_->OnUpdateEditUndo(&undo.ui);
    view_->OnUpdateEditRepeat(&repeat.ui);
    EXPECT_TRUE(undo.Enabled());
    EXPECT_EQ(undo.Text(), CString(u"&Undo Fake\tCtrl+Z"));
    EXPECT_TRUE(repeat.Enabled());
    EXPECT_EQ(repeat.Text(), CString(u"&Repeat Fake\tCtrl+R"));
    view_->OnEditUndo();
    view_->OnUpdateEditRedo(&redo.ui);
    EXPECT_TRUE(redo.Enabled());
    EXPECT_EQ(redo.Text(), CString(u"&Redo Fake\tCtrl+Y"));

    // A step that cannot be repeated, and a document not enabled for editing.
    Edit("b", {0, 0}, u"2", nullptr, false);
    view_->OnUpdateEditRepeat(&repeat.ui);
    EXPECT_FALSE(repeat.Enabled());
    view_->OnEditRepeat();
    EXPECT_EQ(Text(), "2abc");
    doc_->SetEditable(FALSE);
    view_->OnUpdateEditUndo(&undo.ui);
    EXPECT_FALSE(undo.Enabled());
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "2abc");
}

TEST_F(UndoTest, RepeatDoesTheLastStepAgainAsANewStep)
{
    ASSERT_NE(Show("abc"), nullptr);
    Edit("a", {0, 1}, u"x");
    view_->OnEditRepeat();
    EXPECT_EQ(Text(), "axxbc");
    EXPECT_EQ(UndoDepth(view_), 2);
    // Redo with nothing undone repeats too.
    view_->OnEditRedo();
    EXPECT_EQ(Text(), "axxxbc");
    view_->OnEditUndo();
    view_->OnEditUndo();
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "abc");
    EXPECT_FALSE(Modified());
}

TEST_F(UndoTest, SelectionChangesAreStepsOnlyWhenTheyChangeSomething)
{
    ASSERT_NE(Show("abc\ndef"), nullptr);
    view_->SetSelectionRows({0, 1}, {0, 2});
    // Off by default: nothing is recorded.
    view_->BeginSelectCommand();
    EXPECT_EQ(view_->GetPendingSelect(), nullptr);

    g_bIncludeSelectionsInUndo = true;
    view_->BeginSelectCommand();
    view_->FlushSelectCommand();
    EXPECT_EQ(view_->GetUndoTop(), nullptr);

    view_->BeginSelectCommand();
    view_->SetSelectionRows({1, 0}, {1, 3});
    view_->FlushSelectCommand();
    ASSERT_NE(view_->GetUndoTop(), nullptr);
    EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Select"));
    view_->OnEditUndo();
    EXPECT_EQ(view_->GetSelectionStart().line, 0);
    EXPECT_EQ(view_->GetSelectionStart().character, 1);
    EXPECT_EQ(view_->GetSelectionEnd().character, 2);
    view_->OnEditRedo();
    EXPECT_EQ(view_->GetSelectionStart().line, 1);
    EXPECT_EQ(view_->GetSelectionEnd().character, 3);
}

TEST_F(UndoTest, UndoTakesTheStepsLinesOutOfTheRecordedMacro)
{
    ASSERT_NE(Show("abc"), nullptr);
    std::u16string macro = u"\tStart();\n";
    bool recording = true;
    SetMacroRecorder({[&] { return recording; }, [&](const CString& line) { macro += line.GetString(); }});
    SetMacroTextHooks([&] { return static_cast<int>(macro.size()); }, [&](int n) { macro.resize(n); });
    Edit("a", {0, 0}, u"1");
    macro += u"\tTyped();\n";
    view_->OnEditSelectAll();
    EXPECT_EQ(macro, u"\tStart();\n\tTyped();\n\tEditSelectAll();\n");
    // Redo and Repeat wait until the recording ends.
    MenuItem redo(ID_EDIT_REDO, u"&Redo\tCtrl+Y");
    view_->OnEditUndo();
    EXPECT_EQ(macro, u"\tStart();\n");
    view_->OnUpdateEditRedo(&redo.ui);
    EXPECT_FALSE(redo.Enabled());
    view_->OnEditRedo();
    EXPECT_EQ(Text(), "abc");
    // Paused: nothing is added, undo still cuts back.
    recording = false;
    view_->OnEditSelectAll();
    EXPECT_EQ(macro, u"\tStart();\n");
}

TEST_F(UndoTest, CopyPutsTheTextAndTheOutlineOfItsLinesOnTheClipboard)
{
    if (!g_lineStateClipboardFormat) g_lineStateClipboardFormat = ::RegisterClipboardFormat(u"ZV_LineState");
    struct Case {
        const char* name;
        const char* text;
        bool foldedParent; // line 0 holds line 1, folded
        TextPosition from, to; // rows; from (0, 0) to the end when both are equal
        std::u16string copied;
        std::vector<SHORT> pairs; // none: no outline block
    };
    const Case cases[] = {
        {"select all", "one\ntwo\nthree", false, {0, 0}, {0, 0}, u"one\r\ntwo\r\nthree", {0, 0, 0, 0}},
        {"within a row", "one\ntwo", false, {0, 1}, {0, 3}, u"ne", {1, 0}},
        {"from inside a line", "one\ntwo", false, {0, 1}, {1, 0}, u"ne\r\n", {1, 0}},
        {"a fold and what it hides", "p\nc\nq", true, {0, 0}, {1, 1}, u"p\r\nc\r\nq", {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Show(c.text), nullptr);
        if (c.foldedParent) {
            doc_->GetLine(0)->m_nChildrenVisible = 1;
            doc_->m_lines.DemoteLines(0, 1);
            doc_->m_lines.FoldRow(0);
        }
        if (TextPosIsEqual(c.from, c.to)) view_->OnEditSelectAll();
        else view_->SetSelectionRows(c.from, c.to);
        view_->OnEditCopy();
        ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
        std::u16string copied;
        if (HANDLE text = ::GetClipboardData(CF_UNICODETEXT)) {
            copied = static_cast<const char16_t*>(::GlobalLock(text));
            ::GlobalUnlock(text);
        }
        std::vector<BYTE> block;
        if (HANDLE data = ::GetClipboardData(g_lineStateClipboardFormat)) {
            const auto* bytes = static_cast<const BYTE*>(::GlobalLock(data));
            block.assign(bytes, bytes + ::GlobalSize(data));
            ::GlobalUnlock(data);
        }
        ::CloseClipboard();
        EXPECT_EQ(copied, c.copied);
        // A 32-bit byte count, then the pairs' 16-bit values.
        std::vector<BYTE> expected(4 + 2 * c.pairs.size());
        const int32_t count = static_cast<int32_t>(2 * c.pairs.size());
        std::memcpy(expected.data(), &count, 4);
        if (!c.pairs.empty()) std::memcpy(expected.data() + 4, c.pairs.data(), 2 * c.pairs.size());
        EXPECT_EQ(block, expected);
        EXPECT_FALSE(doc_->IsModified());
        // Without a selection Copy does nothing, also when a key asks for it.
        view_->SetCaretLineChar(0, 1, false);
        view_->OnEditCopy();
        ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
        HANDLE kept = ::GetClipboardData(CF_UNICODETEXT);
        EXPECT_EQ(kept ? std::u16string(static_cast<const char16_t*>(::GlobalLock(kept))) : u"", c.copied);
        if (kept) ::GlobalUnlock(kept);
        ::CloseClipboard();
        CloseFrame();
    }
}

TEST_F(UndoTest, AReloadForgetsEveryViewsHistory)
{
    CSourceEdit* second = TwoViewsWithHistory();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Modified());
    WriteBytes(Path("Undo.txt"), "new text");
    ASSERT_TRUE(doc_->ReloadFromDisk(WidePath("Undo.txt")));
    doc_->SetModifiedFlag(FALSE);
    EXPECT_EQ(Text(), "new text");
    for (CSourceEdit* view : {view_, second}) {
        EXPECT_EQ(view->GetUndoTop(), nullptr);
        EXPECT_EQ(view->GetRedoTop(), nullptr);
    }
    // The reloaded text is the saved one: an edit and its undo come back to it.
    Edit("c", {0, 0}, u"3", second);
    EXPECT_TRUE(Modified());
    second->OnEditUndo();
    EXPECT_EQ(Text(), "new text");
    EXPECT_FALSE(Modified());
}

// What an undo step keeps of a small deletion is about its size: a Replace
// All of 100,000 hits keeps 100,000 of them (each had kept 2 KB of shapes).
TEST_F(UndoTest, AStepKeepsOnlyTheShapeOfTheLinesItTook)
{
    ASSERT_TRUE(Show("one two three\nfour\nfive"));
    SavedText word;
    word.Take(view_, {0, 4}, {0, 8}, false);
    SavedText lines;
    lines.Take(view_, {0, 4}, {2, 0}, false);
    EXPECT_EQ(Text(), "one five");
    for (const SavedText* saved : {&word, &lines}) {
        EXPECT_LE(saved->outline.m_nCapacity, std::max(saved->outline.m_nCount, 1));
        EXPECT_LE(saved->shape.m_nCapacity, std::max(saved->shape.m_nCount, 1));
    }
    // Both come back as they were.
    lines.Restore(view_, {0, 4}, false);
    word.Restore(view_, {0, 4}, false);
    EXPECT_EQ(Text(), "one two three\nfour\nfive");
}
