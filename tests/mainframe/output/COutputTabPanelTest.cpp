// The output panel in the started main window: its five tabs, tabs made by
// name (and names refused), the routing of output and clearing between the
// tabs, the writer's line count, and the tab files written at close.
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputDoc.h"
#include "mainframe/output/COutputEditTabPanel.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/utf.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/afxres.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength())); }

class OutputTabPanelTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        // What the start wrote is not these tests' business.
        if (g_pOutputWriter) g_pOutputWriter->Clear();
    }
    COutputTabPanel& Panel() { return Frame()->m_wndOutputPanel; }
    COutputEdit* Page(int i) { return dynamic_cast<COutputEdit*>(Panel().Container().GetPageWnd(i)); }
    COutputEdit* Results() { return g_pOutputWriter ? g_pOutputWriter->GetEditor() : nullptr; }
    LRESULT Ask(UINT message, const char16_t* name)
    {
        return Panel().SendMessage(message, 0, reinterpret_cast<LPARAM>(name));
    }
    static std::string PathOf(CWnd* editor)
    {
        auto* view = dynamic_cast<CView*>(editor);
        return view && view->GetDocument() ? U8(view->GetDocument()->GetPathName()) : std::string();
    }
    std::string Data(const std::string& rel) { return U8(g_dataPath) + rel; }
};

TEST_F(OutputTabPanelTest, TheSevenFixedTabsHaveTheirTitlesIdsAndFiles)
{
    ASSERT_NE(Frame(), nullptr);
    ASSERT_FALSE(g_dataPath.IsEmpty());
    struct Tab {
        const char* title;
        int id;
    } tabs[] = {{"Results", 1}, {"Build", 2}, {"Debug", 3}, {"Find In Files 1", 4}, {"Find In Files 2", 5},
                 {"Find In Files 3", 6}, {"Find In Files 4", 7}};
    ASSERT_EQ(Panel().Container().GetPageCount(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(tabs[i].title);
        EXPECT_EQ(U8(Panel().Container().GetPageTitle(i)), tabs[i].title);
        ASSERT_NE(Page(i), nullptr);
        EXPECT_EQ(Page(i)->GetDlgCtrlID(), tabs[i].id);
        EXPECT_EQ(PathOf(Page(i)), Data(std::string("/Output/") + tabs[i].title + ".output"));
        auto* doc = dynamic_cast<COutputTabDoc*>(Page(i)->GetDocument());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->IsNote(), 0);
    }
    EXPECT_EQ(Panel().Container().GetActivePageIndex(), 0);
    EXPECT_EQ(Results(), Page(0));
    EXPECT_TRUE(std::filesystem::is_directory(Data("/Notes")));
    EXPECT_EQ((Panel().m_dwSizeBarStyle & 0x388), 0x188u);
    EXPECT_EQ(Panel().GetStyle() & 0x52000000u, 0x52000000u);
    // Docked in the bottom dock bar, which gives a docked bar all its borders.
    EXPECT_EQ(Panel().GetBarStyle() & 0xFF00u, 0x8F00u);
    // The row of tabs is wide enough for all seven, not the container's
    // narrower default that leaves most of them to be scrolled to.
    const CRect last = Panel().Container().GetTabRect(6);
    EXPECT_GT(last.right, 200);
    EXPECT_GE(Panel().Container().GetTabButtonsAreaWidth(), last.right);
}

TEST_F(OutputTabPanelTest, TabsAreFoundByNameInOneNameSpaceAndMadeOnFirstRequest)
{
    ASSERT_NE(Frame(), nullptr);
    Panel().Container().SetActivePageIndex(2);
    EXPECT_EQ(Ask(UM_GET_OUTPUT_TAB, u"$ACTIVE"), reinterpret_cast<LRESULT>(Page(2)));
    EXPECT_EQ(Ask(UM_GET_OUTPUT_TAB, u"$active"), reinterpret_cast<LRESULT>(Page(2)));
    EXPECT_EQ(Ask(UM_GET_OUTPUT_TAB, u"results"), reinterpret_cast<LRESULT>(Page(0)));
    // A note request for an output tab's name gives that output tab.
    EXPECT_EQ(Ask(UM_GET_NOTE_TAB, u"Build"), reinterpret_cast<LRESULT>(Page(1)));
    EXPECT_EQ(Panel().Container().GetPageCount(), 7);

    // A new name: an eighth page at the end with id 8, not made active.
    const LRESULT mine = Ask(UM_GET_OUTPUT_TAB, u"Mine");
    ASSERT_NE(mine, 0);
    ASSERT_EQ(Panel().Container().GetPageCount(), 8);
    EXPECT_EQ(mine, reinterpret_cast<LRESULT>(Page(7)));
    EXPECT_EQ(U8(Panel().Container().GetPageTitle(7)), "Mine");
    EXPECT_EQ(Page(7)->GetDlgCtrlID(), 8);
    EXPECT_EQ(PathOf(Page(7)), Data("/Output/Mine.output"));
    EXPECT_EQ(Panel().Container().GetActivePageIndex(), 2);
    EXPECT_EQ(Ask(UM_GET_NOTE_TAB, u"MINE"), mine);

    const LRESULT jot = Ask(UM_GET_NOTE_TAB, u"Jot");
    ASSERT_NE(jot, 0);
    EXPECT_EQ(PathOf(Page(8)), Data("/Notes/Jot.output"));
    EXPECT_EQ(dynamic_cast<COutputDoc*>(Page(8)->GetDocument())->IsNote(), 1);
    EXPECT_EQ(Page(8)->GetDlgCtrlID(), 9);
    CString name;
    Panel().GetActiveTabName(name);
    EXPECT_EQ(U8(name), "Debug");
}

TEST_F(OutputTabPanelTest, NamesThatWouldLeaveTheirFolderAreRefused)
{
    ASSERT_NE(Frame(), nullptr);
    const char16_t* bad[] = {nullptr, u"", u"..", u"a..b", u"../../x", u"..\\..\\x", u"a/b", u"a\\b",
                             u"c:", u"C:\\x", u"tab\tname", u"line\nend", u"\x7f"};
    for (UINT message : {UM_GET_OUTPUT_TAB, UM_GET_NOTE_TAB})
        for (const char16_t* name : bad) {
            SCOPED_TRACE(name ? vesk::Utf16ToUtf8(name) : std::string("(null)"));
            EXPECT_EQ(Ask(message, name), 0);
            EXPECT_EQ(Panel().Container().GetPageCount(), 7);
        }
    // Nothing was made outside the data folder's two tab folders.
    EXPECT_FALSE(std::filesystem::exists(Data("/x.output")));
    EXPECT_TRUE(COutputTabPanel::IsValidTabName(u"Find In Files 3"));
    EXPECT_TRUE(COutputTabPanel::IsValidTabName(u"a.b"));
}

TEST_F(OutputTabPanelTest, TheWritersLineCountFollowsItsWritesAndItsClearing)
{
    ASSERT_NE(Frame(), nullptr);
    HWND main = Frame()->m_hWnd;
    WriteOutput(u"one", -1);
    WriteOutput(u"two", -1);
    WriteOutput(u"three", -1);
    WriteOutput(u"typed", 0);
    EXPECT_EQ(::SendMessage(main, UM_GET_LINE_COUNT, 0, 0), 3);
    ClearOutput(nullptr, 0);
    EXPECT_EQ(::SendMessage(main, UM_GET_LINE_COUNT, 0, 0), 0);
    EXPECT_EQ(U8(Frame()->OutputText()), "");
    // A source editor's count is its document's lines.
    Results()->AppendText(u"a\r\nb\r\nc", -1);
    EXPECT_EQ(::SendMessage(main, UM_GET_LINE_COUNT, 0, reinterpret_cast<LPARAM>(Results())), 3);
}

TEST_F(OutputTabPanelTest, OutputGoesToItsTargetTheDefaultEditorsAndResults)
{
    ASSERT_NE(Frame(), nullptr);
    COutputEdit* build = Page(1);
    COutputEdit* debug = Page(2);
    // A mirrored target: the text in both the target and Results.
    build->m_bMirror = 1;
    WriteOutput(u"mirrored", -2, build);
    build->m_bMirror = 0;
    WriteOutput(u"only build", -2, build);
    EXPECT_EQ(U8(build->GetText()), "mirrored\r\nonly build\r\n");
    EXPECT_EQ(U8(Results()->GetText()), "mirrored\r\n");

    // Two Default editors take untargeted output, and Results after them.
    COutputEdit::Defaults() = {build, debug};
    WriteOutput(u"everywhere", -2);
    COutputEdit::Defaults().clear();
    EXPECT_EQ(U8(build->GetText()), "mirrored\r\nonly build\r\neverywhere\r\n");
    EXPECT_EQ(U8(debug->GetText()), "everywhere\r\n");
    EXPECT_EQ(U8(Results()->GetText()), "mirrored\r\neverywhere\r\n");

    // A target out of sight echoes its first line in the status bar.
    WriteOutput(u"first part\r\nsecond part", -1, debug);
    EXPECT_EQ(U8(Frame()->StatusBar().GetPaneText(CMainFrame::kPaneMessage)), "first part");
}

TEST_F(OutputTabPanelTest, PostedPiecesJoinOnlyWithTheirOwnTargetUpToALineEnd)
{
    ASSERT_NE(Frame(), nullptr);
    COutputEdit* build = Page(1);
    EXPECT_TRUE(PostOutputText(u"two", -1));
    EXPECT_TRUE(PostOutputText(u" words", -1));
    EXPECT_TRUE(PostOutputText(u"\r\n", -1));
    EXPECT_TRUE(PostOutputText(u"for build", -1, build));
    EXPECT_TRUE(PostOutputText(u"after", -1));
    dt::PumpUntilIdle();
    EXPECT_EQ(U8(Results()->GetText()), "two words\r\nafter");
    EXPECT_EQ(U8(build->GetText()), "for build");
    // Joined appends count once per join: two writes reached Results.
    EXPECT_EQ(g_pOutputWriter->GetWriteCount(), 2);
}

TEST_F(OutputTabPanelTest, ShowingATabWithoutTheFocusFlagLeavesTheFocusWhereItWas)
{
    ASSERT_NE(Frame(), nullptr);
    Page(0)->SetFocus();
    ASSERT_EQ(::GetFocus(), Page(0)->m_hWnd);
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(Page(3)));
    EXPECT_EQ(Panel().Container().GetActivePageIndex(), 3);
    EXPECT_TRUE(Panel().IsActiveTab(Page(3)));
    EXPECT_TRUE(::IsWindowVisible(Page(3)->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(Page(0)->m_hWnd));
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 1, reinterpret_cast<LPARAM>(Page(3)));
    EXPECT_EQ(::GetFocus(), Page(3)->m_hWnd);
    // An unknown pointer is never touched.
    int local = 0;
    EXPECT_EQ(Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 1, reinterpret_cast<LPARAM>(&local)), 0);
}

TEST_F(OutputTabPanelTest, ClosingWritesNoteTabsAndOutputTabsWithAFileThroughATemporaryFile)
{
    ASSERT_NE(Frame(), nullptr);
    // "Build" keeps its text (its file exists); "Debug" does not.
    auto* buildDoc = dynamic_cast<COutputDoc*>(Page(1)->GetDocument());
    buildDoc->OnCmdMsg(COutputDoc::kCmdAutoSave, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(std::filesystem::exists(Data("/Output/Build.output")));
    Page(1)->AppendText(u"kept build line", -2);
    Page(2)->AppendText(u"lost debug line", -2);
    auto* note = reinterpret_cast<COutputEdit*>(Ask(UM_GET_NOTE_TAB, u"Jot"));
    ASSERT_NE(note, nullptr);
    note->AppendText(u"my note", -1);
    // A note tab whose temporary file cannot be made keeps its old file.
    MakeFile(Data("/Notes/Old.output").substr(N("").size() + 1), "old text");
    std::filesystem::create_directories(Data("/Notes/Old.output.tmp"));
    auto* old = reinterpret_cast<COutputEdit*>(Ask(UM_GET_NOTE_TAB, u"Old"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(U8(old->GetText()), "old text");
    old->AppendText(u" and more", -1);

    Panel().CloseAllTabs();
    EXPECT_EQ(Panel().Container().GetPageCount(), 0);
    EXPECT_EQ(g_pOutputWriter, nullptr);
    EXPECT_EQ(Read(Data("/Output/Build.output").substr(N("").size() + 1)).find("kept build line"), 0u);
    EXPECT_FALSE(std::filesystem::exists(Data("/Output/Debug.output")));
    EXPECT_EQ(Read(Data("/Notes/Jot.output").substr(N("").size() + 1)).find("my note"), 0u);
    EXPECT_EQ(Read(Data("/Notes/Old.output").substr(N("").size() + 1)), "old text");

    // Asked for again (as at the next start), each tab reads what was kept.
    auto* again = reinterpret_cast<COutputEdit*>(Ask(UM_GET_NOTE_TAB, u"Jot"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(U8(again->GetText()), "my note");
    auto* build = reinterpret_cast<COutputEdit*>(Ask(UM_GET_OUTPUT_TAB, u"Build"));
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(U8(build->GetText()).find("kept build line"), 0u);
    auto* debug = reinterpret_cast<COutputEdit*>(Ask(UM_GET_OUTPUT_TAB, u"Debug"));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(U8(debug->GetText()), "");
}

TEST_F(OutputTabPanelTest, AnUnwritableNotesFolderCostsTheNoteButNothingElse)
{
    ASSERT_NE(Frame(), nullptr);
    // "Notes" is a file: no note can be written into it.
    std::filesystem::remove_all(Data("/Notes"));
    MakeFile(Data("/Notes").substr(N("").size() + 1), "not a folder");
    auto* note = reinterpret_cast<COutputEdit*>(Ask(UM_GET_NOTE_TAB, u"Jot"));
    ASSERT_NE(note, nullptr);
    note->AppendText(u"lost", -1);
    Panel().CloseAllTabs();
    EXPECT_EQ(Read(Data("/Notes").substr(N("").size() + 1)), "not a folder");
    ASSERT_FALSE(g_logPath.IsEmpty());
    std::ifstream in(U8(g_logPath), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("could not be written"), std::string::npos) << log;
}

TEST_F(OutputTabPanelTest, ATabThatHadItsOwnWindowGetsItBackOnceTheMainWindowExists)
{
    ASSERT_NE(Frame(), nullptr);
    // Before the main window: the editor is queued, not yet sent the command.
    HWND main = Frame()->m_hWnd;
    CWnd* const saved = g_pMainFrame;
    g_pMainFrame = nullptr;
    AfxGetApp()->WriteProfileString(u"Output", u"Again.output", u"anything");
    auto* again = reinterpret_cast<COutputEdit*>(Ask(UM_GET_OUTPUT_TAB, u"Again"));
    g_pMainFrame = saved;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Panel().m_pendingNewWindows.GetCount(), 1);
    dt::PumpUntilIdle();
    EXPECT_EQ(Frame()->MDIGetActive(), nullptr);
    PostNewWindowCommands();
    EXPECT_EQ(Panel().m_pendingNewWindows.GetCount(), 0);
    dt::PumpUntilIdle();
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), again->GetDocument());
    // The close keeps the key for the window that is still open.
    Panel().CloseAllTabs();
    EXPECT_EQ(U8(AfxGetApp()->GetProfileString(u"Output", u"Again.output", u"")), Data("/Output/Again.output"));
    (void)main;
}

TEST_F(OutputTabPanelTest, ClearingATargetIsUndoableAndAHiddenPanelEchoesItsOutput)
{
    ASSERT_NE(Frame(), nullptr);
    COutputEdit* build = Page(1);
    build->AppendText(u"one\r\ntwo", -1);
    build->SetClickHandlerScript(u"handler.script");
    ClearOutput(build, 0);
    EXPECT_EQ(U8(build->GetText()), "");
    EXPECT_EQ(U8(build->GetClickHandlerScript()), "");
    ASSERT_NE(build->GetUndoTop(), nullptr);
    build->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(U8(build->GetText()), "one\r\ntwo");
    // The active tab's clearing leaves no undo step.
    Results()->AppendText(u"text", -1);
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(Results()));
    Frame()->SendMessage(WM_COMMAND, CMainFrame::kCmdClearOutput, 0);
    EXPECT_EQ(U8(Results()->GetText()), "");
    EXPECT_EQ(Results()->GetUndoTop(), nullptr);

    // With the panel hidden every line shows in the status bar, cut at its
    // first line end.
    EXPECT_EQ(Frame()->SendMessage(UM_SHOW_OUTPUT_PANEL, 0, 0), 0);
    EXPECT_FALSE(Frame()->IsOutputPanelVisible());
    WriteOutput(u"hidden first\r\nhidden second", -1);
    EXPECT_EQ(U8(Frame()->StatusBar().GetPaneText(CMainFrame::kPaneMessage)), "hidden first");
    EXPECT_EQ(Frame()->SendMessage(UM_SHOW_OUTPUT_PANEL, 0, 1), 1);
}

TEST_F(OutputTabPanelTest, TabFilesThatCannotBeShownAreLeftAsTheyAre)
{
    ASSERT_NE(Frame(), nullptr);
    const std::string rel = Data("/Notes/Huge.output").substr(N("").size() + 1);
    // 50 MB: refused, and not written over at close.
    {
        std::string big(50u * 1024 * 1024, 'x');
        MakeFile(rel, big);
    }
    auto* huge = reinterpret_cast<COutputEdit*>(Ask(UM_GET_NOTE_TAB, u"Huge"));
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(U8(huge->GetText()), "");
    // Binary bytes load without harm.
    MakeFile(Data("/Output/Bin.output").substr(N("").size() + 1), std::string("\0\x01\xff\xfe\x80zz\r\n\0", 10));
    EXPECT_NE(Ask(UM_GET_OUTPUT_TAB, u"Bin"), 0);
    Panel().CloseAllTabs();
    EXPECT_EQ(std::filesystem::file_size(N(rel)), 50u * 1024 * 1024);
}

TEST_F(OutputTabPanelTest, ADocumentViewWithoutAWindowDoesNotHoldUpTheClose)
{
    ASSERT_NE(Frame(), nullptr);
    auto* doc = dynamic_cast<COutputTabDoc*>(Page(4)->GetDocument());
    ASSERT_NE(doc, nullptr);
    auto* stray = new COutputEdit;
    doc->AddView(stray);
    Panel().CloseAllTabs();
    EXPECT_EQ(stray->GetDocument(), nullptr);
    delete stray;
}

} // namespace

namespace {

TEST_F(OutputTabPanelTest, PanelEditorsOfferNeitherFileNorOutputCommandsAndAutoSaveFollowsTheFile)
{
    ASSERT_NE(Frame(), nullptr);
    auto state = [](CCmdTarget* target, UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    };
    for (UINT id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, COutputEdit::kCmdOutputCopy,
                    COutputEdit::kCmdOutputDefault, COutputEdit::kCmdOutputMirror}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(state(Page(0), id).m_bEnabled);
    }
    // Auto Save: on an output tab it makes and removes the file, its check
    // mark following; on a note tab it is disabled.
    auto* debug = dynamic_cast<COutputDoc*>(Page(2)->GetDocument());
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(state(debug, COutputDoc::kCmdAutoSave).m_bEnabled);
    EXPECT_EQ(state(debug, COutputDoc::kCmdAutoSave).m_nCheck, 0);
    debug->OnCmdMsg(COutputDoc::kCmdAutoSave, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(std::filesystem::exists(Data("/Output/Debug.output")));
    EXPECT_EQ(state(debug, COutputDoc::kCmdAutoSave).m_nCheck, 1);
    debug->OnCmdMsg(COutputDoc::kCmdAutoSave, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(std::filesystem::exists(Data("/Output/Debug.output")));
    auto* note = reinterpret_cast<COutputEdit*>(Ask(UM_GET_NOTE_TAB, u"Jot"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(state(note->GetDocument(), COutputDoc::kCmdAutoSave).m_bEnabled);
}

} // namespace

namespace {

// Enter in Results with the output type's line processor answering
// `answer` (none: no script): the text afterwards.
std::string TextAfterEnter(COutputEdit* results, const char* answer)
{
    auto* type = dynamic_cast<CEditorMultiDocTemplate*>(results->GetDocument()->GetDocTemplate());
    if (!type || type->m_strHandlerFolder.IsEmpty()) return "no output type";
    const std::string script = U8(type->m_strHandlerFolder) + "/onProcessLine.script";
    std::filesystem::create_directories(std::filesystem::path(script).parent_path());
    if (answer)
        std::ofstream(script, std::ios::binary)
            << "!!script\nfunction OnEvent(editor) { return " << answer << "; }\n!!/script\n";
    results->ClearText();
    results->AppendText(u"ab", -1);
    results->SetFocus();
    results->SetCaretLineChar(0, 2, false);
    results->SendMessage(WM_CHAR, 13, 1);
    dt::PumpUntilIdle();
    return U8(results->GetText());
}

// Each case in an application of its own: the script host keeps a script
// it has read for the rest of its life.
TEST_F(OutputTabPanelTest, EnterIsTakenByALineProcessorThatAnswersTrue)
{
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(TextAfterEnter(Results(), "true"), "ab");
}

TEST_F(OutputTabPanelTest, EnterBreaksTheLineWhenTheLineProcessorAnswersFalseOrIsMissing)
{
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(TextAfterEnter(Results(), nullptr), "ab\r\n");
    EXPECT_EQ(TextAfterEnter(Results(), "false"), "ab\r\n");
}

} // namespace

namespace {

TEST_F(OutputTabPanelTest, PanelEditorsShowNoLineNumbersWhileDocumentsDo)
{
    ASSERT_NE(Frame(), nullptr);
    const int saved = g_bShowLineNumbers;
    g_bShowLineNumbers = 1;
    for (int i = 0; i < 150; ++i) Results()->AppendText(u"line", -2);
    Results()->UpdateMarginWidth();
    EXPECT_EQ(Results()->GetMargin(), 10);
    EXPECT_EQ(g_bShowLineNumbers, 1);
    // Painting leaves the preference as it was.
    Results()->RedrawWindow();
    EXPECT_EQ(g_bShowLineNumbers, 1);
    g_bShowLineNumbers = saved;
}

} // namespace
