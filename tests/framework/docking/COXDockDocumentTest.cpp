// The docking document: one question for a document in several frames,
// frames numbered by their views, and under a size-dock main frame the
// document's own close of every frame and its own File/Close.
#include "tests/framework/docking/DockChildFixture.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxres.h"

using namespace dockchild;
namespace ht = vesk::display::test;

namespace {

// Each TEST_P here runs twice, because the bool parameter goes straight to Start: once under the
// plain main frame (false) and once under the size-dock one (true).
class DockDocumentTest : public DockChildFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { Start(GetParam()); }
};

// Fixed to Start(true), for behaviour that is checked only under the size-dock main frame.
class SizeDockDocumentTest : public DockChildFixture {
protected:
    void SetUp() override { Start(true); }
};

// Turns the parameter into the test name's suffix, so a failure shows which main frame it ran
// under.
std::string MainKind(const ::testing::TestParamInfo<bool>& info) { return info.param ? "SizeDockMain" : "PlainMain"; }

} // namespace

TEST_P(DockDocumentTest, ADocumentInTwoFramesIsAskedAboutOnce)
{
    // The file starts as "old" and the document's text becomes "new", so the file on disk shows
    // later whether a save took place.
    CLineDoc* doc = OpenFile("two.txt", "old");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(NewFrameFor(doc), nullptr);
    auto frames = FramesOf(doc);
    ASSERT_EQ(frames.size(), 2u);
    doc->m_text = u"new";
    doc->SetModifiedFlag();

    // One answer is queued for the whole test, and the recorded texts are checked after each
    // close: none after the first frame, one after the second.
    PromptAnswers answers({IDYES});
    // The first frame goes without a question: the document stays in the other.
    EXPECT_TRUE(doc->CanCloseFrame(frames[0]));
    frames[0]->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_EQ(CLineDoc::s_live, 1);
    // The last one asks, saves and takes the document along.
    frames[1]->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_NE(answers.texts[0].find(u"two.txt"), std::u16string::npos);
    EXPECT_EQ(CLineDoc::s_live, 0);
    EXPECT_EQ(FileText("two.txt"), "new");
}

TEST_P(DockDocumentTest, CanCloseFrameClearsTheModifiedFlagOnceAnswered)
{
    const struct {
        const char* name;
        int answer;
        BOOL result;
        BOOL modifiedAfter;
        const char* onDisk;
    } cases[] = {
        {"Yes saves", IDYES, TRUE, FALSE, "new"},
        {"No forgets the changes", IDNO, TRUE, FALSE, "old"},
        {"Cancel keeps them", IDCANCEL, FALSE, TRUE, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a file holding "old" again, even after the Yes case has written
        // "new" to the same name.
        CLineDoc* doc = OpenFile("f.txt", "old");
        ASSERT_NE(doc, nullptr);
        doc->m_text = u"new";
        doc->SetModifiedFlag();
        PromptAnswers answers({c.answer});
        EXPECT_EQ(doc->CanCloseFrame(FramesOf(doc)[0]), c.result);
        EXPECT_EQ(answers.texts.size(), 1u);
        EXPECT_EQ(doc->IsModified(), c.modifiedAfter);
        EXPECT_EQ(FileText("f.txt"), c.onDisk);
        // CanCloseFrame only gives an answer and leaves the frame open, so the case closes the
        // document itself. After Cancel the flag is still set and is cleared first. No document
        // may be left when the next case opens the same name.
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
        ASSERT_EQ(CLineDoc::s_live, 0);
    }
}

TEST_P(DockDocumentTest, UpdateFrameCountsNumbersOnlyFramesWithVisibleViews)
{
    CLineDoc* doc = OpenFile("g.txt", "x");
    ASSERT_NE(doc, nullptr);
    CLineChild* second = NewFrameFor(doc);
    CLineChild* third = NewFrameFor(doc);
    ASSERT_TRUE(second && third);
    CLineChild* first = FramesOf(doc)[0];
    // Numbers follow the order in which the frames were made, starting at 1.
    EXPECT_EQ((std::vector<int>{first->m_nWindow, second->m_nWindow, third->m_nWindow}), (std::vector<int>{1, 2, 3}));
    // A frame whose view is hidden drops out of the count.
    second->GetActiveView()->ShowWindow(SW_HIDE);
    doc->UpdateFrameCounts();
    EXPECT_EQ(first->m_nWindow, 1);
    // With the second view hidden, the third frame moves up from 3 to 2, and its title follows.
    EXPECT_EQ(third->m_nWindow, 2);
    EXPECT_EQ(Title(third), "g.txt:2");
    third->GetActiveView()->ShowWindow(SW_HIDE);
    doc->UpdateFrameCounts();
    // A single visible view needs no number: the count goes back to 0 and the title loses its
    // ":1".
    EXPECT_EQ(first->m_nWindow, 0);
    EXPECT_EQ(Title(first), "g.txt");
}

INSTANTIATE_TEST_SUITE_P(BothMainFrames, DockDocumentTest, ::testing::Bool(), MainKind);

TEST_F(SizeDockDocumentTest, ClosingTheDocumentDestroysEveryFrameAndDeletesIt)
{
    CLineDoc* doc = OpenFile("h.txt", "x");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(NewFrameFor(doc), nullptr);
    auto frames = FramesOf(doc);
    ASSERT_EQ(frames.size(), 2u);
    // The window handles are copied now because the frame objects are gone after the close, while
    // IsWindow can still be asked about a handle.
    const HWND h0 = frames[0]->m_hWnd, h1 = frames[1]->m_hWnd;
    // These counters are static and outlive a single document, so they are reset after opening to
    // count only what the close does.
    CLineDoc::s_deleteContents = 0;
    CLineDoc::s_preClosed.clear();
    doc->OnCloseDocument();
    ht::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(h0));
    EXPECT_FALSE(::IsWindow(h1));
    EXPECT_EQ(CLineDoc::s_live, 0);
    EXPECT_EQ(CLineDoc::s_deleteContents, 1);
    // One pre-close entry for each of the two frames, though the contents are deleted just once.
    EXPECT_EQ(CLineDoc::s_preClosed.size(), 2u);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
}

TEST_F(SizeDockDocumentTest, AKeptDocumentOutlivesItsFramesAndClosesAgain)
{
    CLineDoc* doc = OpenFile("k.txt", "x");
    ASSERT_NE(doc, nullptr);
    // Without auto-delete, closing destroys the frame but leaves the document object alive, with
    // an empty view list.
    doc->m_bAutoDelete = FALSE;
    const HWND frame = FramesOf(doc)[0]->m_hWnd;
    doc->OnCloseDocument();
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(CLineDoc::s_live, 1);
    EXPECT_TRUE(doc->m_viewList.IsEmpty());
    // Not left "closing": a later close runs again and deletes it.
    doc->m_bAutoDelete = TRUE;
    // The first close may already have counted, so the second is measured against the value just
    // before it.
    const int before = CLineDoc::s_deleteContents;
    doc->OnCloseDocument();
    EXPECT_EQ(CLineDoc::s_deleteContents, before + 1);
    EXPECT_EQ(CLineDoc::s_live, 0);
}

TEST_F(SizeDockDocumentTest, FileCloseIsTheDocumentsOwnCommand)
{
    const struct {
        const char* name;
        int answer;
        bool closed;
        const char* onDisk;
    } cases[] = {
        {"Yes saves and closes both frames", IDYES, true, "new"},
        {"No closes both frames unsaved", IDNO, true, "old"},
        {"Cancel keeps everything", IDCANCEL, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLineDoc* doc = OpenFile("m.txt", "old");
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(NewFrameFor(doc), nullptr);
        doc->m_text = u"new";
        doc->SetModifiedFlag();
        auto frames = FramesOf(doc);
        ASSERT_EQ(frames.size(), 2u);
        // Kept as a handle, since the Yes and No cases destroy the frame before it is checked.
        const HWND first = frames[0]->m_hWnd;
        {
            PromptAnswers answers({c.answer});
            // From the menu: the main frame routes it through the active view to the document.
            main->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
            ht::PumpUntilIdle();
            EXPECT_EQ(answers.texts.size(), 1u);
        }
        EXPECT_EQ(CLineDoc::s_live == 0, c.closed);
        EXPECT_EQ(::IsWindow(first) != FALSE, !c.closed);
        EXPECT_EQ(FileText("m.txt"), c.onDisk);
        // Only the Cancel case gets here with a live document. After Yes or No, doc points to a
        // deleted object, so s_live has to be tested before doc is used.
        if (CLineDoc::s_live) {
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
        ASSERT_EQ(CLineDoc::s_live, 0);
    }
}
