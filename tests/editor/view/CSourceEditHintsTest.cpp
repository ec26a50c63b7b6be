// Two views of one document: what one view's change does to the other (its
// top text stays, also when folded away), and the preview page that calls
// its script only when the document it follows changed.
#include "tests/editor/view/SourceEditFixture.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/CSourceEditUpdate.h"
#include "editor/view/EditorMessages.h"

#include "app/shared/EventScripts.h"
#include "scripting/HostScriptData.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"

#include <array>
#include <filesystem>
#include <memory>

namespace test = vesk::display::test;

namespace {

std::string Text(CLineData* line)
{
    if (!line) return "<none>";
    std::string out;
    for (int i = 0; i < line->m_nLength; ++i) out.push_back(static_cast<char>(line->m_pText[i]));
    return out;
}

// Records the hints a view receives.
class CHintRecorder : public CSourceEdit {
    DECLARE_DYNCREATE(CHintRecorder)
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override
    {
        senders.push_back(sender);
        if (auto* update = dynamic_cast<CSourceEditUpdate*>(object))
            ranges.push_back({update->m_nStartRow, update->m_nStartChar, update->m_nEndRow, update->m_nEndChar});
        CSourceEdit::OnUpdate(sender, hint, object);
    }
    std::vector<CView*> senders;
    std::vector<std::array<int, 4>> ranges;
};
IMPLEMENT_DYNCREATE(CHintRecorder, CSourceEdit)

class SourceEditHintsTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        if (second_ && ::IsWindow(second_->m_hWnd)) second_->DestroyWindow();
        test::PumpUntilIdle();
        SourceEditFixture::TearDown();
    }
    // A thousand lines "line 0".. shown in a first view (scrolled to
    // `firstTop` while alone) and a second one.
    bool ShowTwoViews(int firstTop = 0)
    {
        std::string text;
        for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
        if (!ShowFile("Two.txt", text, RUNTIME_CLASS(CSourceEdit))) return false;
        view_->ScrollByLines(firstTop, 0);
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CHintRecorder);
        ctx.m_pCurrentDoc = doc_;
        second_ = new CFrameWnd;
        if (!second_->Create(nullptr, u"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(620, 0, 1220, 400), nullptr,
                             nullptr, 0, &ctx))
            return false;
        second_->InitialUpdateFrame(nullptr, TRUE);
        other_ = dynamic_cast<CHintRecorder*>(second_->GetActiveView());
        test::PumpUntilIdle();
        return other_ != nullptr;
    }
    std::string TopText() const { return Text(other_->GetRowData(other_->GetTopRow())); }
    // The first view deletes whole document lines, as the editing commands do.
    void DeleteInFirstView(int first, int last)
    {
        std::unique_ptr<CLinesPromotedList> removed(view_->DeleteText(true, {first, 0}, {last + 1, 0}));
        test::PumpUntilIdle();
    }

    CFrameWnd* second_ = nullptr;
    CHintRecorder* other_ = nullptr;
};

// What a preview script saw: it reaches this as new ActiveXObject("VeskTest.PreviewTrail").
class PreviewTrail : public DispatchObject {
public:
    PreviewTrail()
    {
        Table().Method(u"Add", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [this](DispCall& c) {
            calls.push_back(vesk::Utf16ToUtf8(std::u16string(c.Arg(0).bstrVal, SysStringLen(c.Arg(0).bstrVal))));
        });
    }
    std::vector<std::string> calls;
};

constexpr CLSID kPreviewTrailClsid = {0x5a1b2c3d, 0x0002, 0x4e5f, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x88}};

// A preview page: a view of its own document in a second frame, following
// the fixture's document.
class SourceEditPreviewTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        CoInitialize(nullptr);
        g_bScriptingShutDown = 0;
        trail_ = new PreviewTrail;
        ASSERT_EQ(S_OK, ComRegisterClass(
                            kPreviewTrailClsid, u"VeskTest.PreviewTrail",
                            [this](IUnknown*, REFIID riid, void** ppv) { return trail_->QueryInterface(riid, ppv); },
                            &cookie_));
    }
    void TearDown() override
    {
        if (previewFrame_ && ::IsWindow(previewFrame_->m_hWnd)) previewFrame_->DestroyWindow();
        test::PumpUntilIdle();
        SourceEditFixture::TearDown();
        ReleaseThreadScripts();
        ComRevokeClass(cookie_);
        trail_->Release();
        CoUninitialize();
    }
    CSourceEdit* ShowPreviewPage(const char* text)
    {
        auto* doc = new CSourceDoc;
        doc->OnNewDocument();
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CSourceEdit);
        ctx.m_pCurrentDoc = doc;
        previewFrame_ = new CFrameWnd;
        if (!previewFrame_->Create(nullptr, u"preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(620, 0, 1020, 300),
                                   nullptr, nullptr, 0, &ctx))
            return nullptr;
        previewFrame_->InitialUpdateFrame(nullptr, TRUE);
        preview_ = dynamic_cast<CSourceEdit*>(previewFrame_->GetActiveView());
        if (preview_ && text) {
            const CString line(text);
            doc->GetLine(0)->InsertText(line.GetLength(), line, 0, 4, nullptr, FALSE);
        }
        test::PumpUntilIdle();
        return preview_;
    }
    CSourceDoc* PreviewDoc() const { return dynamic_cast<CSourceDoc*>(preview_->GetDocument()); }
    void Refresh() { preview_->SendMessage(UM_EDITOR_UPDATE_PREVIEW); }

    PreviewTrail* trail_ = nullptr;
    DWORD cookie_ = 0;
    CFrameWnd* previewFrame_ = nullptr;
    CSourceEdit* preview_ = nullptr;
};

} // namespace

TEST_F(SourceEditHintsTest, AnotherViewsDeletionsKeepTheTopText)
{
    ASSERT_TRUE(ShowTwoViews());
    other_->ScrollByLines(500 - other_->GetTopRow(), 0);
    ASSERT_EQ(TopText(), "line 500");
    doc_->SetModifiedFlag(FALSE);

    struct Case {
        const char* name;
        int first, last;
        int topRow;
        const char* topText;
    };
    const Case cases[] = {
        {"ten lines above the top", 10, 19, 490, "line 500"},
        {"lines below the top change nothing", 700, 799, 490, "line 500"},
        {"the line just above the top", 489, 489, 489, "line 500"},
        // Document line 496 holds "line 507" now.
        {"the top line goes: the first line after it", 485, 495, 485, "line 507"},
        {"and stays the top after that", 0, 0, 484, "line 507"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other_->senders.clear();
        other_->ranges.clear();
        DeleteInFirstView(c.first, c.last);
        EXPECT_EQ(TopText(), c.topText);
        EXPECT_EQ(other_->GetTopRow(), c.topRow);
        // The hint names the sender and the changed row; the sender keeps its place.
        ASSERT_EQ(other_->senders.size(), 1u);
        EXPECT_EQ(other_->senders[0], view_);
        ASSERT_EQ(other_->ranges.size(), 1u);
        EXPECT_EQ(other_->ranges[0], (std::array<int, 4>{c.first, 0, c.first, 0}));
        EXPECT_EQ(view_->GetTopRow(), 0);
    }
    EXPECT_TRUE(doc_->IsModified());
    // The view's marker stands on its top line; it goes with the view, so
    // that no marker of a closed view is kept with the file's bookmarks.
    const CString marker = other_->GetTopLineMarker();
    EXPECT_EQ(doc_->GetBookmarkLine(marker), 484);
    second_->DestroyWindow();
    second_ = nullptr;
    test::PumpUntilIdle();
    EXPECT_EQ(doc_->GetBookmarkLine(marker), -1);
}

TEST_F(SourceEditHintsTest, ATopLineFoldedAwayShowsItsNearestVisibleAncestor)
{
    ASSERT_TRUE(ShowTwoViews());
    other_->ScrollByLines(500 - other_->GetTopRow(), 0);
    ASSERT_EQ(TopText(), "line 500");
    // Lines 495-505 fold under 494; line 500 has no row any more. Its
    // parent's row is shown, not whatever row 500 now holds.
    doc_->m_lines.DemoteLines(494, 505);
    doc_->m_lines.FoldRow(494);
    view_->NotifyViewsOfRow(494, false);
    test::PumpUntilIdle();
    EXPECT_EQ(other_->GetTopRow(), 494);
    EXPECT_EQ(TopText(), "line 494");
    EXPECT_FALSE(doc_->IsModified());
    // A view scrolled past the end of a shortened text shows its last row.
    other_->ScrollByLines(980 - other_->GetTopRow(), 0);
    DeleteInFirstView(100, 995);
    EXPECT_LE(other_->GetTopRow(), other_->GetLastRow());
    EXPECT_EQ(TopText(), Text(doc_->GetRowLine(other_->GetTopRow())));
}

TEST_F(SourceEditHintsTest, AViewScrolledBeforeASecondOneOpenedKeepsItsPlace)
{
    ASSERT_TRUE(ShowTwoViews(300));
    ASSERT_EQ(Text(view_->GetRowData(view_->GetTopRow())), "line 300");
    std::unique_ptr<CLinesPromotedList> removed(other_->DeleteText(true, {10, 0}, {20, 0}));
    test::PumpUntilIdle();
    EXPECT_EQ(view_->GetTopRow(), 290);
    EXPECT_EQ(Text(view_->GetRowData(view_->GetTopRow())), "line 300");
}

TEST_F(SourceEditHintsTest, RepaintingRowsReachesOnlyTheOtherViews)
{
    ASSERT_TRUE(ShowTwoViews());
    ::ValidateRect(view_->m_hWnd, nullptr);
    ::ValidateRect(other_->m_hWnd, nullptr);
    view_->RepaintRowsInOtherViews(3, 4);
    RECT own{}, other{};
    EXPECT_FALSE(::GetUpdateRect(view_->m_hWnd, &own, FALSE));
    ASSERT_TRUE(::GetUpdateRect(other_->m_hWnd, &other, FALSE));
    // Rows 3 and 4, nothing above or below them.
    const int lh = other_->GetLineHeight();
    EXPECT_EQ(other.top, other_->GetTopMargin() + 3 * lh);
    EXPECT_EQ(other.bottom, other_->GetTopMargin() + 5 * lh);
}

TEST_F(SourceEditPreviewTest, TheScriptRunsOnlyWhenTheFollowedTextChanged)
{
    ASSERT_NE(ShowFile("Source.txt", "alpha\nbeta\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    ASSERT_NE(ShowPreviewPage(nullptr), nullptr);
    WriteBytes(Path("show.script"), "!!script\nvar Trail = new ActiveXObject(\"VeskTest.PreviewTrail\");\n"
                                    "function OnPreview(page, source) { Trail.Add(typeof page + ' ' + typeof source); "
                                    "}\n!!/script\n");
    preview_->SetPreviewInfo(u"Preview", WidePath("show.script"), false, doc_, u"");
    EXPECT_TRUE(PreviewDoc()->IsReadOnly());
    EXPECT_EQ(PreviewDoc()->m_pLinkedDocument, doc_);
    EXPECT_EQ(preview_->GetPreviewChecksum(), -1);

    Refresh();
    ASSERT_EQ(trail_->calls, (std::vector<std::string>{"object object"}));
    EXPECT_EQ(preview_->GetPreviewChecksum(), static_cast<int64_t>(doc_->ComputeContentCrc()));
    // Unchanged: no second call, however often the page is shown.
    Refresh();
    Refresh();
    EXPECT_EQ(trail_->calls.size(), 1u);
    // A changed source, and a page that forgot its checksum, call it again.
    doc_->GetLine(1)->DeleteRange(0, 1, nullptr, FALSE);
    Refresh();
    EXPECT_EQ(trail_->calls.size(), 2u);
    preview_->ForgetPreviewChecksum();
    Refresh();
    EXPECT_EQ(trail_->calls.size(), 3u);
}

TEST_F(SourceEditPreviewTest, APreviewFileIsMadeBesideTheSourceThenReadAndSavedWithIt)
{
    ASSERT_NE(ShowFile("Page.txt", "source\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    doc_->SetPathName(WidePath("Page.txt"), FALSE);
    ASSERT_NE(ShowPreviewPage("made here"), nullptr);
    preview_->SetPreviewInfo(u"Preview", u"", true, doc_, u"html");
    EXPECT_FALSE(PreviewDoc()->IsReadOnly());

    // No file yet: the page's text is saved beside the source under its name.
    Refresh();
    ASSERT_TRUE(std::filesystem::exists(Path("Page.html")));
    EXPECT_EQ(ReadBytes(Path("Page.html")).rfind("made here", 0), 0u);
    EXPECT_EQ(PreviewDoc()->GetPathName(), WidePath("Page.html"));

    // A new page over an existing file reads it.
    WriteBytes(Path("Page.html"), "from disk\n");
    previewFrame_->DestroyWindow();
    test::PumpUntilIdle();
    ASSERT_NE(ShowPreviewPage("new page"), nullptr);
    preview_->SetPreviewInfo(u"Preview", u"", true, doc_, u".html");
    Refresh();
    EXPECT_EQ(Text(PreviewDoc()->GetLine(0)), "from disk");

    // Saving: a page counts as modified with the source it follows; nothing
    // is written while that is unmodified.
    WriteBytes(Path("Page.html"), "outside\n");
    PreviewDoc()->GetLine(0)->DeleteRange(0, 5, nullptr, FALSE);
    preview_->SendMessage(UM_EDITOR_SAVE_PREVIEW);
    EXPECT_EQ(ReadBytes(Path("Page.html")), "outside\n");
    // (Dated before the page was read, so that the save below is not asked
    // about a change made outside.)
    std::filesystem::last_write_time(Path("Page.html"),
                                     std::filesystem::last_write_time(Path("Page.html")) - std::chrono::hours(3));
    doc_->SetModifiedFlag(TRUE);
    preview_->SendMessage(UM_EDITOR_SAVE_PREVIEW);
    EXPECT_EQ(ReadBytes(Path("Page.html")).rfind("disk", 0), 0u) << ReadBytes(Path("Page.html"));
}
