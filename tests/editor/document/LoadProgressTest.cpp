// A long load in the program as the user meets it: its progress in the main
// window's status bar, Escape stopping it, and a stopped or failed load
// leaving no document, frame or view behind while the documents open
// before it keep their text, in memory and on disk.
#include "app/documents/CExpressDocManager.h"
#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/document/CLoadProgress.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LinePools.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/utf.h"
#include "platform/win/keyboard.h"
#include "tests/app/AppInstallFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

int DocumentCount(CDocTemplate* tpl)
{
    int n = 0;
    for (POSITION pos = tpl->GetFirstDocPosition(); pos; tpl->GetNextDoc(pos)) ++n;
    return n;
}

int MdiChildren(HWND client)
{
    int n = 0;
    for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) ++n;
    return n;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// What the stand-in for the keyboard saw and decides.
struct Probe {
    int stopAt = 101; // the first percent at which the user presses Escape
    std::vector<int> percents;
    std::vector<std::string> statusTexts;
};
Probe* g_probe = nullptr;

class LoadProgressTest : public AppInstallFixture {
protected:
    void SetUp() override
    {
        InstallEditorViewClasses();
        RegisterOutputClasses();
        RegisterPadFrameClass();
        AppInstallFixture::SetUp();
        ASSERT_TRUE(app_->InitInstance());
        app_->DestroySplash();
        ASSERT_NE(app_->m_pJavaTemplate, nullptr);
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            boxes_.push_back(U8(text));
            return IDOK;
        });
        // Every step of a load looks at the windows and shows its progress.
        CLoadProgress::SetTimings(0, 0);
        CLoadProgress::SetCancelProbe([](int percent) {
            g_probe->percents.push_back(percent);
            auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
            if (frame) g_probe->statusTexts.push_back(U8(frame->StatusBar().GetPaneText(0)));
            return percent >= g_probe->stopAt;
        });
        g_probe = &probe_;
    }
    void TearDown() override
    {
        CLoadProgress::SetCancelProbe(nullptr);
        CLoadProgress::SetTimings(500, 40);
        SetLineRecordLimit(0);
        g_probe = nullptr;
        AppServices::SetMessageBoxHandler({});
        CloseApp();
        AppInstallFixture::TearDown();
    }
    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(app_->m_pMainWnd); }
    // About 3 MB of Java in 60,000 lines: read in several pieces and built
    // in several runs of lines, so that each half of the load has steps.
    std::u16string BigJava(const std::string& name)
    {
        std::string text;
        for (int i = 0; i < 60000; ++i)
            text += "    int field" + std::to_string(i) + " = compute(\"text of the line\", " + std::to_string(i) + ");\n";
        MakeFile(name, text);
        return P(name);
    }
    CSourceDoc* Open(const std::u16string& path)
    {
        return dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(CString(path.c_str()), TRUE, TRUE, 0));
    }
    long RecordsInUse() { return CountPooledLineData() - CountFreeLineData(); }

    Probe probe_;
    std::vector<std::string> boxes_;
};

} // namespace

TEST_F(LoadProgressTest, AStoppedOrFailedLoadLeavesNoDocumentFrameOrViewAndTheOtherDocumentsAsTheyWere)
{
    const std::u16string big = BigJava("work/Big.java");
    MakeFile("work/Other.java", "class Other {\n}\n");
    CSourceDoc* other = Open(P("work/Other.java"));
    ASSERT_NE(other, nullptr);
    // The user's unsaved edit must survive too.
    other->GetLine(0)->SetText(const_cast<LPTSTR>(u"class Edited {"), 14, 4, nullptr, FALSE);
    other->SetModifiedFlag(TRUE);
    CEditorMultiDocTemplate* java = app_->m_pJavaTemplate;
    HWND mdiClient = Frame()->m_hWndMDIClient;
    const long recordsBefore = RecordsInUse();

    struct Case {
        const char* what;
        int stopAt;     // percent at which Escape comes
        long recordCap; // records the memory holds, 0 for no limit
        bool cancelled;
        size_t boxes;
        int codePage = 65001;
    };
    const Case cases[] = {
        {"stopped while reading", 10, 0, true, 0},
        // A page decoded in one piece after the whole file is read.
        {"stopped while reading in a multi-byte page", 10, 0, true, 0, 932},
        {"stopped while building lines", 75, 0, true, 0},
        {"failing for memory while building lines", 101, recordsBefore + 20000, false, 1},
    };
    const int defaultCodePage = g_defaultCodePage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe_ = Probe();
        probe_.stopAt = c.stopAt;
        boxes_.clear();
        SetLineRecordLimit(c.recordCap);
        g_defaultCodePage = c.codePage;
        EXPECT_EQ(Open(big), nullptr);
        g_defaultCodePage = defaultCodePage;
        SetLineRecordLimit(0);
        EXPECT_EQ(CLoadProgress::LastLoadCancelled(), c.cancelled);
        EXPECT_EQ(boxes_.size(), c.boxes);
        EXPECT_EQ(DocumentCount(java), 1);
        EXPECT_EQ(MdiChildren(mdiClient), 1);
        EXPECT_EQ(EditorViewList().GetCount(), 1);
        // Every record of the half-built document went back to the pool.
        EXPECT_EQ(RecordsInUse(), recordsBefore);
        ASSERT_FALSE(probe_.percents.empty());
        if (c.cancelled) {
            EXPECT_GE(probe_.percents.back(), c.stopAt);
            EXPECT_NE(U8(Frame()->StatusBar().GetPaneText(0)).find("Big.java cancelled"), std::string::npos);
        }
        EXPECT_EQ(other->m_lines.GetLineCount(), 2);
        EXPECT_EQ(std::u16string(other->GetLine(0)->m_pText), u"class Edited {");
        EXPECT_TRUE(other->IsModified());
        EXPECT_EQ(ReadAll(N("work/Other.java")), "class Other {\n}\n");
    }
    // The same file opens in full when nobody stops it.
    probe_ = Probe();
    CSourceDoc* opened = Open(big);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(CLoadProgress::LastLoadCancelled());
    EXPECT_EQ(opened->m_lines.GetLineCount(), 60000);
    EXPECT_EQ(DocumentCount(java), 2);
}

TEST_F(LoadProgressTest, TheStatusBarCountsUpThroughBothHalvesAndIsClearedAfterwards)
{
    const std::u16string big = BigJava("work/Big.java");
    ASSERT_NE(Open(big), nullptr);
    ASSERT_GE(probe_.percents.size(), 4u);
    EXPECT_TRUE(std::is_sorted(probe_.percents.begin(), probe_.percents.end()));
    EXPECT_LT(probe_.percents.front(), 50);
    EXPECT_GE(probe_.percents.back(), 50);
    for (const std::string& text : probe_.statusTexts)
        EXPECT_EQ(text.rfind("Opening Big.java: ", 0), 0u) << text;
    EXPECT_NE(probe_.statusTexts.back().find("(Esc to cancel)"), std::string::npos);
    EXPECT_EQ(U8(Frame()->StatusBar().GetPaneText(0)), "");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LoadProgressTest, EscapeInTheQueueStopsALoadWhoseProgressShowsAndOnlyThen)
{
    CLoadProgress::SetCancelProbe(nullptr);
    const std::u16string big = BigJava("work/Big.java");
    // Before the progress shows, a key waits for the document.
    CLoadProgress::SetTimings(60000, 0);
    HWND main = Frame()->m_hWnd;
    ::PostMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);
    CSourceDoc* doc = Open(big);
    ASSERT_NE(doc, nullptr);
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, main, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    doc->OnCloseDocument();
    // Once it shows, Escape stops the load; other keys are dropped.
    CLoadProgress::SetTimings(0, 0);
    ::PostMessage(main, WM_KEYDOWN, 'A', 0);
    ::PostMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Open(big), nullptr);
    EXPECT_TRUE(CLoadProgress::LastLoadCancelled());
    EXPECT_FALSE(::PeekMessage(&msg, main, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(DocumentCount(app_->m_pJavaTemplate), 0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LoadProgressTest, AReloadStopsOnlyWhileReadingAndThenKeepsTheTextItHad)
{
    const std::u16string big = BigJava("work/Big.java");
    CSourceDoc* doc = Open(big);
    ASSERT_NE(doc, nullptr);
    const int lines = doc->m_lines.GetLineCount();
    // Stopped while reading: the document keeps its text.
    probe_ = Probe();
    probe_.stopAt = 0;
    EXPECT_FALSE(doc->OpenFile(CString(big.c_str()), true));
    EXPECT_EQ(doc->m_lines.GetLineCount(), lines);
    EXPECT_EQ(std::u16string(doc->GetLine(7)->m_pText).rfind(u"    int field7 = ", 0), 0u);
    // Escape after the text is decoded no longer stops it: the reload ends,
    // and nothing looks at the windows while its lines are replaced.
    probe_ = Probe();
    probe_.stopAt = 50;
    MakeFile("work/Big.java", "class Smaller {\n}\n" + ReadAll(N("work/Big.java")));
    EXPECT_TRUE(doc->OpenFile(CString(big.c_str()), true));
    EXPECT_EQ(doc->m_lines.GetLineCount(), lines + 2);
    EXPECT_EQ(std::u16string(doc->GetLine(0)->m_pText), u"class Smaller {");
    ASSERT_FALSE(probe_.percents.empty());
    EXPECT_LT(probe_.percents.back(), 50);
    EXPECT_EQ(probe_.statusTexts.size(), probe_.percents.size());
}
