// Paste, the special pastes and drag and drop in a source editor view:
// text from the clipboard keeps the outline shape copied with it, blocks
// that lie about their sizes are refused or clamped, and dropped text
// lands where the marker stood.
#include "tests/editor/view/SourceEditFixture.h"

#include "tests/editor/commands/HtmlClip.h"

#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/ClipboardBlocks.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/LanguageEditViews.h"
#include "platform/base/globalmem.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxole.h"
#include "platform/win/shellapi.h"
#include "platform/win/winuser.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace test = vesk::display::test;

namespace {

// Only ASCII comes through unchanged; every other UTF-16 unit becomes one '?', which is enough for
// comparing the texts used here.
std::string U8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Returns a movable block that the caller hands on to the clipboard or a data source, which then
// owns it.
HGLOBAL Block(const void* bytes, size_t size)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    // An empty vector may give a null data pointer, so nothing is copied for size 0.
    if (size) std::memcpy(::GlobalLock(block), bytes, size);
    ::GlobalUnlock(block);
    return block;
}

// A "ZV_LineState" block: the byte count, then (visible, depth change) pairs.
std::vector<uint8_t> LineState(const std::vector<int16_t>& values, int32_t count)
{
    // The count is written as given and need not match the values, which lets a test build a block
    // with a false size. Four values always make 4 + 4 * 2 = 12 bytes.
    std::vector<uint8_t> block(4 + values.size() * 2);
    std::memcpy(block.data(), &count, 4);
    if (!values.empty()) std::memcpy(block.data() + 4, values.data(), values.size() * 2);
    return block;
}
// The honest form: the count is the number of bytes after the count field, so {1, 0, 1, 1} is
// stored with a count of 8.
std::vector<uint8_t> LineState(const std::vector<int16_t>& values)
{
    return LineState(values, static_cast<int32_t>(values.size() * 2));
}

// Each test fills the clipboard with chosen formats, pastes through the view's own handlers, and
// then checks the text, the outline parents, the selection and the name of the undo step.
// Positions are document lines and characters, both counted from 0.
class PasteTest : public SourceEditFixture {
protected:
    CSourceEdit* Show(const std::string& text)
    {
        if (!ShowFile("Paste.txt", text, RUNTIME_CLASS(CSourceEdit))) return nullptr;
        return view_;
    }
    // Replaces the clipboard's contents by these formats (each a block of
    // exactly its bytes).
    void SetClipboard(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& formats)
    {
        // The clipboard must be open and emptied before data is set. A failed open ends only this
        // helper, and the test goes on with the old contents.
        ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
        ::EmptyClipboard();
        // After a successful call the system owns the block, so it is not freed here.
        for (const auto& [format, bytes] : formats) ::SetClipboardData(format, Block(bytes.data(), bytes.size()));
        ::CloseClipboard();
    }
    // With `zero` the closing zero that c_str() guarantees is included: "abc" gives 8 bytes with
    // it and 6 without.
    static std::vector<uint8_t> Wide(const std::u16string& text, bool zero = true)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
        return std::vector<uint8_t>(p, p + (text.size() + (zero ? 1 : 0)) * 2);
    }
    static std::vector<uint8_t> Bytes(const std::string& text, bool zero = true)
    {
        return std::vector<uint8_t>(text.begin(), text.end() + (zero ? 1 : 0));
    }
    // The document's lines joined by "\n".
    std::string Text() const { return DocumentText(); }
    // The line number of a line's outline parent, -1 for a top-level line.
    int ParentOf(int line) const
    {
        // A line number that has no line also gives -1, so a result of -1 alone does not prove
        // that the line exists.
        const CLineData* data = view_->GetLineData(line);
        const CLineData* parent = data ? static_cast<CLineData*>(data->m_pParent) : nullptr;
        return parent ? parent->m_nLineNumber : -1;
    }
    static std::string Line(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }
    std::string Sel() const
    {
        const TextPosition a = view_->GetSelectionStart(), b = view_->GetSelectionEnd();
        return std::to_string(a.line) + ":" + std::to_string(a.character) + "-" + std::to_string(b.line) + ":" +
               std::to_string(b.character);
    }
    std::string UndoText() const
    {
        CSourceEditCommand* top = view_->GetUndoTop();
        return top ? U8(top->GetUndoText()) : "<none>";
    }
    void Select(TextPosition from, TextPosition to) { view_->SetSelection(from, to); }
};

TEST_F(PasteTest, PastedLinesTakeTheCopiedNestingAndUndoBringsBackTheSelectedLines)
{
    ASSERT_NE(Show("top\nold one\nold two\nend"), nullptr);
    // "p" with the child "q" under it, then back to the top level.
    SetClipboard({{CF_UNICODETEXT, Wide(u"p\nq\n")}, {LineStateClipboardFormat(), LineState({1, 0, 1, 1})}});
    // The selection covers both old lines and their line breaks, so "end" keeps a line of its own
    // after the paste.
    Select({1, 0}, {3, 0});
    view_->OnEditPaste();
    EXPECT_EQ(Text(), "top\np\nq\nend");
    EXPECT_EQ(ParentOf(2), 1);
    EXPECT_EQ(ParentOf(3), -1);
    EXPECT_FALSE(view_->HasSelection());
    EXPECT_EQ(Line(view_->GetCaretLinePosition()), "3:0");
    EXPECT_EQ(UndoText(), "&Undo Paste");

    view_->OnEditUndo();
    EXPECT_EQ(Text(), "top\nold one\nold two\nend");
    // Undo brings back the selection as well as the text, so the replaced lines are selected
    // again.
    EXPECT_EQ(Sel(), "1:0-3:0");
    view_->OnEditRedo();
    EXPECT_EQ(Text(), "top\np\nq\nend");
    EXPECT_EQ(ParentOf(2), 1);
}

// Pasting over a parent and its child and undoing must link the child under
// its parent again and keep the lines after them (re-applying the parent's
// fold state once cost the following line its row); the pasted child under
// a line that had no children shows.
TEST_F(PasteTest, UndoOfAPasteOverAParentLinksItsChildBackAndKeepsTheLinesAfter)
{
    ASSERT_NE(Show("top\nold one\nold two\nend"), nullptr);
    SetClipboard({{CF_UNICODETEXT, Wide(u"p\nq\n")}, {LineStateClipboardFormat(), LineState({1, 0, 1, 1})}});
    Select({1, 0}, {3, 0});
    view_->OnEditPaste();
    EXPECT_EQ(view_->FindRow(2), 2) << "the pasted child is shown";
    // This clipboard has text but no outline block, so "flat" replaces the parent and its child
    // without any nesting of its own.
    SetClipboard({{CF_UNICODETEXT, Wide(u"flat\n")}});
    Select({1, 0}, {3, 0});
    view_->OnEditPaste();
    EXPECT_EQ(Text(), "top\nflat\nend");
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "top\np\nq\nend");
    EXPECT_EQ(ParentOf(2), 1);
    EXPECT_EQ(Sel(), "1:0-3:0");
}

// A line that gets its first child from a paste shows or folds it as the
// copied parent did; a line outside the pasted text always shows it.
TEST_F(PasteTest, PastedChildrenShowAsTheyWereCopied)
{
    // There is one pair for each pasted line. A rowOfX of -1 means that "x" is hidden under a
    // folded parent and has no row.
    struct Case {
        const char* name;
        std::vector<int16_t> pairs;
        TextPosition at;
        std::string text;
        int parentOfX;
        int rowOfX;
    };
    // In the second case the flag 0 of "p" folds it, so its child "x" has no row. In the third the
    // only pair asks for one level deeper, which puts "x" under "top", the line before the paste.
    const Case cases[] = {
        {"under the line pasted into", {1, 0, 1, 1}, {0, 0}, "p\nx\ntop\nparent\nkid", 0, 1},
        {"under the line pasted into, folded as copied", {0, 0, 1, 1}, {0, 0}, "p\nx\ntop\nparent\nkid", 0, -1},
        {"under the line before a parent", {1, 1}, {1, 0}, "top\nx\nparent\nkid", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseFrame();
        ASSERT_NE(Show("top\nparent\nkid"), nullptr);
        // The flag is set before the line gets its child, so that "kid" is shown; otherwise it
        // would be folded away and the rows would start out different.
        view_->GetLineData(1)->m_nChildrenVisible = 1;
        doc_->m_lines.DemoteLines(1, 2);
        doc_->UpdateAllViews(nullptr);
        // Two values describe one line, so four values need a text of two lines.
        const std::u16string text = c.pairs.size() == 4 ? u"p\nx\n" : u"x\n";
        SetClipboard({{CF_UNICODETEXT, Wide(text)}, {LineStateClipboardFormat(), LineState(c.pairs)}});
        Select(c.at, c.at);
        view_->OnEditPaste();
        EXPECT_EQ(Text(), c.text);
        // The pasted "x" is line 1.
        EXPECT_EQ(ParentOf(1), c.parentOfX);
        EXPECT_EQ(view_->FindRow(1), c.rowOfX);
        EXPECT_TRUE(doc_->m_lines.CheckConsistency());
    }
}

TEST_F(PasteTest, CopiedLinesPastedElsewhereKeepTheirNesting)
{
    ASSERT_NE(Show("a\n b\nc\nd"), nullptr);
    // Puts " b" under "a" without setting the flag of "a", which is why the copied block below
    // holds 0 for its visible children.
    doc_->m_lines.DemoteLines(0, 1);
    doc_->UpdateAllViews(nullptr);
    ASSERT_EQ(ParentOf(1), 0);
    // The program registers the format at start-up.
    g_lineStateClipboardFormat = LineStateClipboardFormat();
    Select({0, 0}, {2, 0});
    view_->OnEditCopy();
    ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
    // The handle still belongs to the clipboard, so its bytes are copied out and it is only
    // unlocked. If the format is absent, the vector stays empty and the comparison fails without
    // reading a null pointer.
    HANDLE block = ::GetClipboardData(LineStateClipboardFormat());
    std::vector<uint8_t> bytes;
    if (block) {
        const auto* p = static_cast<const uint8_t*>(::GlobalLock(block));
        bytes.assign(p, p + ::GlobalSize(block));
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    // The byte count, then (children visible, depth change) of "a" and " b".
    EXPECT_EQ(bytes, (std::vector<uint8_t>{8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    Select({3, 1}, {3, 1});
    view_->OnEditPaste();
    EXPECT_EQ(Text(), "a\n b\nc\nda\n b\n");
    EXPECT_EQ(ParentOf(4), 3);
    EXPECT_EQ(ParentOf(5), -1);
}

// A refused outline block costs only the nesting: the text is still pasted, with its lines at the
// top level.
TEST_F(PasteTest, AnOutlineBlockIsTakenOnlyWhenItsSizeIsItsCountAndFour)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        int parentOfSecond;
    };
    // Cuts the 12 bytes down to 3, fewer than the count field itself needs.
    std::vector<uint8_t> tooShort = LineState({1, 0, 1, 1});
    tooShort.resize(3);
    // Only the first case satisfies size = count + 4, with 12 = 8 + 4. A count of 10 would need 14
    // bytes, 1000 would need 1004, and -8 gives a negative size.
    const Case cases[] = {
        {"matching", LineState({1, 0, 1, 1}), 0},
        {"12 bytes whose count says 10", LineState({1, 0, 1, 1}, 10), -1},
        {"count larger than the block", LineState({1, 0, 1, 1}, 1000), -1},
        {"negative count", LineState({1, 0, 1, 1}, -8), -1},
        {"shorter than its count field", tooShort, -1},
        {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseFrame();
        ASSERT_NE(Show("end"), nullptr);
        SetClipboard({{CF_UNICODETEXT, Wide(u"x\ny\n")}, {LineStateClipboardFormat(), c.block}});
        view_->OnEditPaste();
        EXPECT_EQ(Text(), "x\ny\nend");
        EXPECT_EQ(ParentOf(1), c.parentOfSecond);
    }
}

TEST_F(PasteTest, UnicodeTextWithoutItsZeroIsPastedUpToTheBlockEnd)
{
    ASSERT_NE(Show("[]"), nullptr);
    // The block is exactly 6 bytes with no closing zero, so the end of the text has to come from
    // the block's size. The caret then stands at 1 + 3 = 4.
    SetClipboard({{CF_UNICODETEXT, Wide(u"abc", false)}});
    Select({0, 1}, {0, 1});
    view_->OnEditPaste();
    EXPECT_EQ(Text(), "[abc]");
    EXPECT_EQ(Sel(), "0:4-0:4");
    // Nothing on the clipboard: the paste inserts nothing and its undo
    // leaves the caret where it was.
    SetClipboard({});
    view_->OnEditPaste();
    EXPECT_EQ(Text(), "[abc]");
    // This takes back the empty paste and not the one before it; otherwise the text would return
    // to "[]".
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "[abc]");
    EXPECT_EQ(Sel(), "0:4-0:4");
}

TEST_F(PasteTest, HtmlFragmentPasteAndItsRepeatAsAPlainPaste)
{
    ASSERT_NE(Show("<body>\n</body>"), nullptr);
    // The bytes C2 A0 are a no-break space in UTF-8, which the paste must write as "&nbsp;". The
    // three arguments are the markup before the fragment, the fragment itself and the markup after
    // it.
    const std::string html = HtmlClip("<html><body>", "a\xC2\xA0<b>b</b>", "</body></html>");
    // The plain text is offered as well, so the check also shows that the HTML format is the one
    // used.
    SetClipboard({{HtmlClipboardFormat(), Bytes(html)}, {CF_UNICODETEXT, Wide(u"plain")}});
    Select({1, 0}, {1, 0});
    view_->OnPasteHtmlFragment();
    EXPECT_EQ(Text(), "<body>\na&nbsp;<b>b</b></body>");
    EXPECT_EQ(UndoText(), "&Undo HTML Paste");

    // The repeat pastes the converted text again, as a plain paste, without
    // reading the clipboard.
    SetClipboard({{CF_UNICODETEXT, Wide(u"other")}});
    view_->OnEditRepeat();
    EXPECT_EQ(Text(), "<body>\na&nbsp;<b>b</b>a&nbsp;<b>b</b></body>");
    EXPECT_EQ(UndoText(), "&Undo Paste");

    // The whole document.
    SetClipboard({{HtmlClipboardFormat(), Bytes(html)}});
    // The selection is "<body>" with its line break, so the pasted document replaces that and runs
    // straight on into the old second line.
    Select({0, 0}, {1, 0});
    view_->OnPasteHtmlDocument();
    EXPECT_EQ(Text(), "<html><body>a&nbsp;<b>b</b></body></html>a&nbsp;<b>b</b>a&nbsp;<b>b</b></body>");
}

TEST_F(PasteTest, PasteIndentReindentsThePastedLinesAsOneUndoStep)
{
    struct Case {
        const char* name;
        int autoIndent;
        const char* expected;
    } cases[] = {
        {"smart indentation", 2, "class A {\n\tvoid f() {\n\t\tint x;\n\t}\n}"},
        {"no smart indentation: a paste only", 1, "class A {\nvoid f() {\nint x;\n}\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The template is a local that the document is attached to, so the frame is closed at the
        // end of the loop body, before the template is destroyed.
        CEditorMultiDocTemplate javaType(0, RUNTIME_CLASS(CSourceDoc), nullptr, RUNTIME_CLASS(CJavaSourceEdit), u"Java",
                                         u"Java", u"Java", u".java", TRUE, nullptr);
        ASSERT_NE(ShowFile("T.java", "class A {\n}", RUNTIME_CLASS(CJavaSourceEdit)), nullptr);
        javaType.AddDocument(doc_);
        EditorTabSettings settings;
        settings[EditorTabSettings::autoIndentOption] = c.autoIndent;
        view_->SetTabSettings(settings);
        SetClipboard({{CF_UNICODETEXT, Wide(u"void f() {\nint x;\n}\n")}});
        Select({1, 0}, {1, 0});
        view_->OnPasteIndent();
        EXPECT_EQ(Text(), c.expected);
        ASSERT_NE(view_->GetUndoTop(), nullptr);
        // The step is a group under the same name even when no indentation follows the paste, and
        // it is the only entry in the undo list, so one undo brings back the original text.
        EXPECT_TRUE(view_->GetUndoTop()->IsGroup());
        EXPECT_EQ(UndoText(), "&Undo Paste Indent");
        EXPECT_EQ(view_->GetUndoTop()->m_pNext, nullptr) << "one step";
        view_->OnEditUndo();
        EXPECT_EQ(Text(), "class A {\n}");
        CloseFrame();
    }
}

TEST_F(PasteTest, NewWindowOpensASecondViewOnTheDocumentOrSaysItFailed)
{
    // The run without a frame class makes the new window fail, which has to end in a message and
    // not disturb the existing view.
    for (CRuntimeClass* frameClass : {RUNTIME_CLASS(CFrameWnd), static_cast<CRuntimeClass*>(nullptr)}) {
        SCOPED_TRACE(frameClass ? "a frame class" : "no frame class");
        boxes.clear();
        CEditorMultiDocTemplate type(0, RUNTIME_CLASS(CSourceDoc), frameClass, RUNTIME_CLASS(CSourceEdit), u"Text",
                                     u"Text", u"Text", u".txt", TRUE, nullptr);
        ASSERT_NE(Show("shared text"), nullptr);
        type.AddDocument(doc_);
        view_->OnWindowNew();
        std::vector<CView*> views;
        // GetNextView moves the position on and makes it null after the last view, which ends the
        // loop.
        for (POSITION pos = doc_->GetFirstViewPosition(); pos;) views.push_back(doc_->GetNextView(pos));
        if (frameClass) {
            ASSERT_EQ(views.size(), 2u);
            CView* second = views[0] == view_ ? views[1] : views[0];
            EXPECT_TRUE(second->IsKindOf(RUNTIME_CLASS(CSourceEdit)));
            EXPECT_NE(second->GetParentFrame(), view_->GetParentFrame());
            EXPECT_TRUE(second->GetParentFrame()->IsWindowVisible());
            EXPECT_TRUE(boxes.empty());
            // The second frame is closed here and its pending messages are handled, so that only
            // the first view is left for the checks after the branch.
            second->GetParentFrame()->DestroyWindow();
            test::PumpUntilIdle();
        } else {
            EXPECT_EQ(views.size(), 1u);
            EXPECT_TRUE(SawBoxContaining(u"Failed to create empty document."));
        }
        // The document outlived the attempt and still has this view.
        POSITION pos = doc_->GetFirstViewPosition();
        // The call also advances the position, so the null check after it proves that there is no
        // further view.
        EXPECT_EQ(pos ? doc_->GetNextView(pos) : nullptr, view_);
        EXPECT_EQ(pos, nullptr);
        CloseFrame();
    }
}

// --- Dropping ------------------------------------------------------------------------------

class DropTest : public PasteTest {
protected:
    // Drags data over the view to (row, character) and drops it there.
    BOOL DropAt(COleDataSource& source, TextPosition at, DWORD keys, DROPEFFECT* shown)
    {
        COleDataObject data;
        // FALSE leaves the interface with the source, which must therefore outlive this data
        // object.
        data.Attach(source.GetInterface(), FALSE);
        CPoint point = view_->PositionToPoint(at);
        // Moves the point from the top edge of the row to its middle, so that rounding cannot
        // place it on the row above.
        point.y += view_->GetLineHeight() / 2;
        *shown = view_->OnDragEnter(&data, keys, point);
        EXPECT_TRUE(view_->IsDropMarkerShown());
        const DROPEFFECT effect = view_->OnDragOver(&data, keys, point);
        // The calls come in the order OLE makes them, and a drop is tried only if the last
        // drag-over allowed an effect. The marker is expected on entry even for data that is
        // refused.
        return effect != DROPEFFECT_NONE && view_->OnDrop(&data, effect, point);
    }
};

TEST_F(DropTest, TextFromOutsideIsInsertedAtTheMarkerAndSelected)
{
    struct Case {
        const char* name;
        UINT format;
        std::vector<uint8_t> bytes;
        DWORD keys;
        DROPEFFECT shown;
    };
    // Without a key the drag shows a move and with Ctrl a copy, but both insert the same text.
    // "second " is 7 characters and "new " is 4, so the selection runs from 1:7 to 1:11.
    const Case cases[] = {
        {"unicode, moved", CF_UNICODETEXT, Wide(u"new "), 0, DROPEFFECT_MOVE},
        {"unicode without its zero, copied", CF_UNICODETEXT, Wide(u"new ", false), MK_CONTROL, DROPEFFECT_COPY},
        {"8-bit text", CF_TEXT, Bytes("new "), 0, DROPEFFECT_MOVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseFrame();
        ASSERT_NE(Show("first\nsecond line"), nullptr);
        COleDataSource source;
        // The data source takes over the block, so the test does not free it.
        source.CacheGlobalData(static_cast<CLIPFORMAT>(c.format), Block(c.bytes.data(), c.bytes.size()));
        DROPEFFECT shown = 0;
        EXPECT_TRUE(DropAt(source, {1, 7}, c.keys, &shown));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Text(), "first\nsecond new line");
        EXPECT_EQ(Sel(), "1:7-1:11");
        EXPECT_FALSE(view_->IsDropMarkerShown());
        EXPECT_EQ(UndoText(), "&Undo Replace");
        view_->OnEditUndo();
        EXPECT_EQ(Text(), "first\nsecond line");
    }
}

TEST_F(DropTest, TheMarkerFollowsTheDragAndComesBackAfterItLeft)
{
    ASSERT_NE(Show("first\nsecond"), nullptr);
    COleDataSource source;
    const std::vector<uint8_t> text = Wide(u"x");
    source.CacheGlobalData(CF_UNICODETEXT, Block(text.data(), text.size()));
    COleDataObject data;
    data.Attach(source.GetInterface(), FALSE);
    CPoint point = view_->PositionToPoint({1, 3});
    point.y += view_->GetLineHeight() / 2;
    EXPECT_EQ(view_->OnDragEnter(&data, 0, point), DROPEFFECT_MOVE);
    EXPECT_TRUE(view_->IsDropMarkerShown());
    EXPECT_EQ(view_->GetDropPosition().line, 1);
    EXPECT_EQ(view_->GetDropPosition().character, 3);
    view_->OnDragLeave();
    EXPECT_FALSE(view_->IsDropMarkerShown());
    // The drag comes back to the very point it left, so the marker must be drawn again although
    // its position has not changed.
    EXPECT_EQ(view_->OnDragEnter(&data, MK_CONTROL, point), DROPEFFECT_COPY);
    EXPECT_TRUE(view_->IsDropMarkerShown()) << "back at the same place";
    view_->OnDragLeave();
    EXPECT_EQ(Text(), "first\nsecond");
}

// Records the files the program is asked to open.
class COpenRecorder : public CWinApp {
public:
    // The CWinApp constructor makes this object the current application, so it has to exist before
    // the files are dropped.
    COpenRecorder() : CWinApp(u"DropTest") {}
    CDocument* OpenDocumentFile(LPCTSTR name) override
    {
        // Returning null means that no document opened. The second file must be asked for all the
        // same.
        opened.push_back(U8(name));
        return nullptr;
    }
    std::vector<std::string> opened;
};

TEST_F(DropTest, DroppedFilesOpenInTheOrderOfTheList)
{
    COpenRecorder app;
    ASSERT_NE(Show("text"), nullptr);
    COleDataSource source;
    // A drop list is a global memory block, so its handle can be cached like any other block.
    HDROP files = vesk::MakeDropFiles({u"/x/one.txt", u"/x/two.txt"}, POINT{0, 0}, true);
    source.CacheGlobalData(CF_HDROP, reinterpret_cast<HGLOBAL>(files));
    DROPEFFECT shown = 0;
    EXPECT_TRUE(DropAt(source, {0, 2}, 0, &shown));
    EXPECT_EQ(app.opened, (std::vector<std::string>{"/x/one.txt", "/x/two.txt"}));
    EXPECT_EQ(Text(), "text");
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
}

TEST_F(DropTest, DataWithoutTextOrFilesIsRefused)
{
    ASSERT_NE(Show("first"), nullptr);
    COleDataSource source;
    const char bytes[] = "x";
    // HTML is the only format offered, and a drop takes neither text nor files from it, so the
    // document and the undo list must stay untouched.
    source.CacheGlobalData(static_cast<CLIPFORMAT>(HtmlClipboardFormat()), Block(bytes, sizeof bytes));
    DROPEFFECT shown = 0;
    EXPECT_FALSE(DropAt(source, {0, 2}, 0, &shown));
    EXPECT_EQ(Text(), "first");
    EXPECT_EQ(view_->GetUndoTop(), nullptr);
}

// Drags of the view's own selection, played by timer steps inside the
// drag's modal loop.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
// A timer callback cannot carry captured state, so the steps are reached through the globals.
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // The index is advanced before the step runs, so a timer message handled inside a step goes on
    // to the next one and does not repeat it. Ticks after the last step do nothing.
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class DragTest : public PasteTest {
protected:
    CPoint Mid(TextPosition at)
    {
        CPoint p = view_->PositionToPoint(at);
        p.y += view_->GetLineHeight() / 2;
        return p;
    }
    // Presses at `from` and plays the drag to `to`, with Ctrl held when asked.
    void Drag(CPoint from, CPoint to, bool ctrl)
    {
        // The first move goes 30 pixels away from the press, far enough to count as a drag and not
        // a click. The pointer then settles on the target before the button is released there.
        std::vector<std::function<void()>> steps{
            [&] { test::MouseMove(view_->m_hWnd, CPoint(from.x + 30, from.y)); },
            [&] { test::MouseMove(view_->m_hWnd, to); },
            [&] { test::MouseMove(view_->m_hWnd, CPoint(to.x + 1, to.y)); },
            [&] { test::MouseMove(view_->m_hWnd, to); },
            [&] { test::MouseUp(view_->m_hWnd, to); },
        };
        // The global points at a local vector whose steps refer to this call's arguments, so the
        // timer is stopped and the pointer cleared before the function returns.
        g_steps = &steps;
        g_next = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        // Ctrl goes down before the press and stays down until the last step has run, so that the
        // drop itself still sees it.
        if (ctrl) test::KeyDown(VK_CONTROL);
        // The press may enter the drag's own message loop, so the steps and the timer must already
        // be in place to feed that loop.
        test::MouseDown(view_->m_hWnd, from);
        // The wait is limited to 3000 ms, so a drag that never starts fails the test's checks and
        // does not hang it.
        test::PumpUntil([&] { return g_next == steps.size(); }, 3000);
        if (ctrl) test::KeyUp(VK_CONTROL);
        ::KillTimer(nullptr, timer);
        g_steps = nullptr;
        test::PumpUntilIdle();
    }
};

TEST_F(DragTest, TheSelectionMovesOrCopiesWithinTheViewButNotOntoItself)
{
    ASSERT_NE(Show("alpha beta gamma"), nullptr);
    Select({0, 6}, {0, 11}); // "beta "
    // The drop position 16 counts the text before the move. Once the 5 characters of "beta " are
    // gone from in front of it, the insertion point is 16 - 5 = 11, and the selection ends at 16.
    Drag(Mid({0, 7}), Mid({0, 16}), false);
    EXPECT_EQ(Text(), "alpha gammabeta ");
    EXPECT_EQ(Sel(), "0:11-0:16") << "the moved text ends selected";
    EXPECT_EQ(UndoText(), "&Undo Move");
    view_->OnEditUndo();
    EXPECT_EQ(Text(), "alpha beta gamma");
    EXPECT_EQ(Sel(), "0:6-0:11");

    // Onto itself: nothing changes and the click leaves the caret there.
    Drag(Mid({0, 7}), Mid({0, 9}), false);
    EXPECT_EQ(Text(), "alpha beta gamma");
    EXPECT_EQ(UndoText(), "<none>");

    // With Ctrl a copy goes in at the drop position.
    Select({0, 6}, {0, 11});
    // A copy removes nothing, so the drop position needs no correction and the new text is
    // selected from 0:0 to 0:5.
    Drag(Mid({0, 7}), Mid({0, 0}), true);
    EXPECT_EQ(Text(), "beta alpha beta gamma");
    EXPECT_EQ(Sel(), "0:0-0:5");
}

} // namespace
