// The editor child frame in the started program: its close box goes through
// the main window's close-view request once, and again after a refused
// close; its window tab caption and title follow the document.
#include "app/shared/AppServices.h"
#include "app/shell/AppSettings.h"
#include "framework/FrameworkMessageIds.h"
#include "mainframe/frames/ChildFrameCaptions.h"
#include "platform/base/utf.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/afxres.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

class PadFrameTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        oldHandler_ = AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT type) {
            asked_.push_back(vesk::Utf16ToUtf8(text));
            return answer_ ? answer_ : AppServices::DefaultButton(type);
        });
        AppServices::SetMessageBoxHandler([](const CString& text, UINT type) { return AfxMessageBox(text, type); });
        savedLength_ = g_mdiTabAbbreviationLength;
        savedTypes_ = g_bIncludeFileTypesInShortTitles;
    }
    void TearDown() override
    {
        g_mdiTabAbbreviationLength = savedLength_;
        g_bIncludeFileTypesInShortTitles = savedTypes_;
        AfxSetMessageBoxHandler(oldHandler_);
        AppServices::SetMessageBoxHandler({});
        StartedMainFrameFixture::TearDown();
    }

    CDocument* Open(const std::string& name)
    {
        MakeFile("work/" + name, "some text\n");
        return app_->OpenDocumentFileEx(P("work/" + name).c_str(), TRUE, TRUE, 0);
    }
    static CPadFrame* FrameOf(CDocument* doc, int nth = 0)
    {
        int n = 0;
        for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
            CView* view = doc->GetNextView(pos);
            if (auto* frame = dynamic_cast<CPadFrame*>(view->GetParentFrame()); frame && n++ == nth) return frame;
        }
        return nullptr;
    }
    static std::string TabCaption(CWnd* frame)
    {
        auto* caption = reinterpret_cast<const CString*>(frame->SendMessage(UM_FRAME_GET_TAB_TEXT));
        return caption ? U8(*caption) : "(none)";
    }
    static std::string Title(CWnd* frame)
    {
        CString text;
        frame->GetWindowText(text);
        return U8(text);
    }

    int answer_ = 0;
    std::vector<std::string> asked_;
    AfxMessageBoxHandler oldHandler_;
    int savedLength_ = -1, savedTypes_ = 0;
};

} // namespace

TEST_F(PadFrameTest, TheCloseBoxAsksOnceAndWorksAgainAfterARefusedClose)
{
    CDocument* doc = Open("unsaved.txt");
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(TRUE);
    CPadFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    const HWND hFrame = frame->m_hWnd;

    // Two clicks before the main window answers: one request, one question.
    answer_ = IDCANCEL;
    ::SendMessage(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::SendMessage(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(frame->IsClosePosted());
    dt::PumpUntilIdle();
    EXPECT_EQ(asked_.size(), 1u);
    ASSERT_TRUE(::IsWindow(hFrame)) << "a cancelled close keeps the frame";
    EXPECT_FALSE(frame->IsClosePosted());

    // The refused close gave the close box back: it asks again, and closes.
    answer_ = IDNO;
    ::SendMessage(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(dt::PumpUntil([&] { return !::IsWindow(hFrame); }, 10000));
    EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(PadFrameTest, TheTabCaptionAndTitleFollowTheDocumentAndItsWindows)
{
    g_mdiTabAbbreviationLength = 30;
    g_bIncludeFileTypesInShortTitles = 1;
    CDocument* doc = Open("averyveryverylongfilename_0123456789.txt");
    ASSERT_NE(doc, nullptr);
    CPadFrame* first = FrameOf(doc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TabCaption(first), "averyveryverylongfil..456789.txt");
    const std::string title = U8(doc->GetTitle());

    doc->SetModifiedFlag(TRUE);
    doc->UpdateFrameCounts();
    EXPECT_EQ(TabCaption(first), "averyveryverylongfil..56789.txt*");
    // The title is the document's own (its shortened path) with one "*",
    // also when the document's title carries its own.
    ASSERT_NE(title.find("averyveryverylongfilename_0123456789.txt"), std::string::npos);
    EXPECT_EQ(Title(first), title + "*");

    // A second window on the same document carries its number, the first none.
    first->MDIActivate();
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
    dt::PumpUntilIdle();
    CPadFrame* second = FrameOf(doc, 1);
    ASSERT_NE(second, nullptr);
    doc->UpdateFrameCounts();
    EXPECT_EQ(TabCaption(second), "averyveryverylongfil..89.txt(2)*");
    EXPECT_EQ(Title(second), title + "(2)*");
    EXPECT_EQ(Title(first), title + "*");

    // Without the switch the extension goes; without a length nothing is cut.
    g_bIncludeFileTypesInShortTitles = 0;
    g_mdiTabAbbreviationLength = -1;
    EXPECT_EQ(TabCaption(first), "averyveryverylongfilename_0123456789*");
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
}
