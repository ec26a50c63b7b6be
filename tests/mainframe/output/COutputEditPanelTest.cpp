// The output panel's editors in the started main window: the text's margin,
// the cursor over each part, the focus registering the editor for the
// program's commands, the output type's context menu, and the output
// document's save road (the Default-list shortcut and the save dialog's
// proposal); the main window's read-only message and encoding menu.
#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shell/AppSettings.h"
#include "platform/gdi/printing.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/templates/CTemplateCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/MarginGlyphs.h"
#include "editor/view/CEditorsView.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputDoc.h"
#include "mainframe/output/COutputEditTabPanel.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/utf.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocManager.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commdlg/commdlg.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength())); }

// Opened in binary so that line ends are compared as they are stored. A file that cannot be opened
// gives an empty string, so callers also have to check for content.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The save dialog as the document asks for it: what it was offered, and the
// name it answers (none: cancelled).
class RecordingPrompt : public CDocManager {
public:
    // Everything offered is recorded before the answer is decided, so a cancelled dialog can be
    // examined as well. On FALSE the caller's file name stays unchanged.
    BOOL DoPromptFileName(CString& fileName, UINT title, DWORD flags, BOOL open, CDocTemplate*) override
    {
        ++prompts;
        proposed = fileName;
        lastTitle = title;
        lastFlags = flags;
        if (open || answer.IsEmpty()) return FALSE;
        fileName = answer;
        return TRUE;
    }
    // Empty stands for a cancelled dialog; a test sets a path here to accept it.
    CString answer;
    // The name as it was when the dialog was asked for, before an answer overwrites it.
    CString proposed;
    UINT lastTitle = 0;
    DWORD lastFlags = 0;
    int prompts = 0;
};

// Runs each test against the started main window, with message boxes answered by code and their
// texts kept, so no test waits for a user.
class OutputEditPanelTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        // A fatal failure in the base class only returns from its own function, so this one has to
        // stop too before it touches the program's objects.
        if (HasFatalFailure()) return;
        if (g_pOutputWriter) g_pOutputWriter->Clear();
        // Each message box is answered with No and its text recorded; a test that expects no
        // question checks that the list is still empty.
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            boxes.push_back(U8(text));
            return IDNO;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so it is removed before the fixture ends.
        AppServices::SetMessageBoxHandler({});
        // The Default list is shared by all output editors and would otherwise carry a mark set in
        // one test into the next.
        COutputEdit::Defaults().clear();
        StartedMainFrameFixture::TearDown();
    }
    COutputTabPanel& Panel() { return Frame()->m_wndOutputPanel; }
    // Gives null when the page is not an output editor, which is why the tests assert the result
    // before using it.
    COutputEdit* Page(int i) { return dynamic_cast<COutputEdit*>(Panel().Container().GetPageWnd(i)); }
    COutputEdit* Results() { return g_pOutputWriter ? g_pOutputWriter->GetEditor() : nullptr; }
    // A document opened in an editor window of its own.
    CSourceDoc* Open(const std::string& rel, const std::string& text)
    {
        // The file has to exist before it is opened. The messages that opening leaves behind are
        // then handled, so that the window is settled when the test goes on.
        MakeFile(rel, text);
        auto* doc = dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P(rel).c_str(), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
        return doc;
    }
    static CView* FirstView(CDocument* doc)
    {
        // Accepts a null document and then returns null, so callers can pass on an unchecked
        // result.
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        return pos ? doc->GetNextView(pos) : nullptr;
    }
    // The tests call this before they open a menu: the key must already be waiting, because the
    // menu does not return until something is chosen.
    static void Press(UINT vk) { dt::Press(vk); }
    std::vector<std::string> boxes;
};

TEST_F(OutputEditPanelTest, TheTextStartsTenPixelsInAndTheCursorFollowsThePartUnderThePointer)
{
    COutputEdit* results = Results();
    ASSERT_NE(results, nullptr);
    // The tab is brought to the front first, so that the positions used below belong to a shown
    // window.
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 1, reinterpret_cast<LPARAM>(results));
    dt::PumpUntilIdle();
    results->AppendText(u"some output", 1);
    results->UpdateMarginWidth();
    EXPECT_EQ(results->GetMargin(), COutputEditPanel::kLeftMargin);
    // The text has to begin exactly where the margin ends, so both values are checked and not just
    // the margin's width.
    EXPECT_EQ(results->GetColumnZeroX(), 10);
    // A document editor keeps its margin column.
    CSourceDoc* doc = Open("work/a.txt", "text\n");
    ASSERT_NE(doc, nullptr);
    auto* editor = dynamic_cast<CSourceEdit*>(FirstView(doc));
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->GetMargin(), 22);

    HCURSOR marginCursor = LoadEditorCursor(IDC_MARGIN);
    // The expected cursor follows the same fallback: the arrow when the editor's own margin cursor
    // cannot be loaded.
    if (!marginCursor) marginCursor = ::LoadCursor(nullptr, IDC_ARROW);
    CRect client;
    results->GetClientRect(&client);
    // The same point over the text gives three different cursors depending on the hit code. The
    // point decides only inside the client area, where x = 10 still counts as margin.
    const struct {
        const char* what;
        POINT at; // client coordinates
        UINT hit;
        HCURSOR expected;
    } cases[] = {
        {"on the left margin", {4, 6}, HTCLIENT, marginCursor},
        {"at the margin's edge", {10, 6}, HTCLIENT, marginCursor},
        {"over the text", {60, 6}, HTCLIENT, ::LoadCursor(nullptr, IDC_IBEAM)},
        {"on a scroll bar", {60, 6}, HTVSCROLL, ::LoadCursor(nullptr, IDC_ARROW)},
        {"on the border", {60, 6}, HTBORDER, ::LoadCursor(nullptr, IDC_ARROW)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        POINT screen = c.at;
        // The message carries no position, so the real pointer is moved to the point, and that
        // takes screen coordinates.
        results->ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SetCursor(nullptr);
        // The low word holds the hit code and the high word the mouse message. TRUE means the
        // editor has set the cursor itself. The cursor was cleared just before, so one left by the
        // previous row cannot pass.
        EXPECT_TRUE(results->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(results->m_hWnd),
                                         MAKELPARAM(c.hit, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), c.expected);
    }
}

TEST_F(OutputEditPanelTest, TheFocusShowsTheCaretRightOfTheMargin)
{
    COutputEdit* results = Page(0);
    ASSERT_NE(results, nullptr);
    // An open document is needed so that there is an active document whose commands the panel
    // could take away.
    CSourceDoc* doc = Open("work/d.txt", "text\n");
    ASSERT_NE(doc, nullptr);
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 1, reinterpret_cast<LPARAM>(results));
    results->SetFocus();
    dt::PumpUntilIdle();
    ASSERT_EQ(::GetFocus(), results->m_hWnd);
    // Starts outside the window, so that a call that fills in nothing fails the check below.
    POINT caret{-1, -1};
    EXPECT_TRUE(::GetCaretPos(&caret));
    EXPECT_GE(caret.x, COutputEditPanel::kLeftMargin);
    // The file commands stay with the active document: the panel is not
    // offered the documents' commands.
    EXPECT_EQ(g_pAuxiliaryCommandTarget, nullptr);
}

// The panel editor with the focus is offered what the active document and
// its view leave, at the end of the program's routing: File/Save stays the
// document's (the panel would disable it), while a command only output
// editors know reaches the panel until the focus goes back to the document.
TEST_F(OutputEditPanelTest, TheFocusedPanelEditorGetsOnlyTheCommandsTheActiveDocumentLeaves)
{
    COutputEdit* results = Page(0);
    ASSERT_NE(results, nullptr);
    CSourceDoc* doc = Open("work/d.txt", "text\n");
    ASSERT_NE(doc, nullptr);
    // Only a modified document has something to save; the flag makes an enabled File/Save the
    // document's own answer.
    doc->SetModifiedFlag(TRUE);
    CView* view = FirstView(doc);
    ASSERT_NE(view, nullptr);
    // Two results, because a command can be handled and still be disabled, as the output copy
    // command below is.
    struct Routed {
        BOOL handled;
        BOOL enabled;
    };
    auto route = [&](UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        // Sent to the frame and not to the panel, so the whole routing order is under test. An
        // update request only asks for the command's state and does not run it.
        const BOOL handled = Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return Routed{handled, ui.m_bEnabled};
    };
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 1, reinterpret_cast<LPARAM>(results));
    results->SetFocus();
    dt::PumpUntilIdle();
    ASSERT_EQ(::GetFocus(), results->m_hWnd);
    EXPECT_EQ(g_pFocusedPanelView, results);

    // The document comes first in the routing. If the panel were asked before it, the command
    // would come back handled but disabled.
    const Routed save = route(ID_FILE_SAVE);
    EXPECT_TRUE(save.handled);
    EXPECT_TRUE(save.enabled) << "the focused panel took File/Save from the modified document";
    const Routed outputCopy = route(COutputEdit::kCmdOutputCopy);
    EXPECT_TRUE(outputCopy.handled) << "the focused panel was not offered what the document left";
    EXPECT_FALSE(outputCopy.enabled);

    view->SetFocus();
    dt::PumpUntilIdle();
    // Giving the focus back has to clear the registration; otherwise the output command would
    // still be handled while the user works in the document.
    EXPECT_EQ(g_pFocusedPanelView, nullptr);
    EXPECT_FALSE(route(COutputEdit::kCmdOutputCopy).handled);
    // A click registers the panel editor again.
    dt::MouseDown(results->m_hWnd, POINT{40, 5});
    dt::MouseUp(results->m_hWnd, POINT{40, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(g_pFocusedPanelView, results);
    // Asked again after the click, because the click is a second way of registering the panel and
    // must not change who answers File/Save.
    EXPECT_TRUE(route(ID_FILE_SAVE).enabled);
    view->SetFocus();
    dt::PumpUntilIdle();
}

TEST_F(OutputEditPanelTest, PanelEditorsOfferSaveCopyAsButNoMailWithoutAMailLibrary)
{
    COutputEdit* results = Results();
    ASSERT_NE(results, nullptr);
    auto state = [&](UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        // Asks the editor directly, without the frame, so that no other command target can supply
        // the answer.
        results->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.m_bEnabled;
    };
    EXPECT_TRUE(state(57611)) << "Save Copy As";
    EXPECT_EQ(state(ID_EDITOR_SEND_MAIL), COutputEditPanel::MailAvailable()) << "Send Mail";
    EXPECT_FALSE(COutputEditPanel::MailAvailable()) << "no mail library here";
}

TEST_F(OutputEditPanelTest, TheOutputTypesScriptCommandsReachThePanelEditorsTemplate)
{
    COutputEdit* results = Results();
    ASSERT_NE(results, nullptr);
    // The commands belong to the document type, so the test needs the template behind the tab's
    // document and not the editor itself.
    auto* type = dynamic_cast<CUserMultiDocTemplate*>(results->GetDocument()->GetDocTemplate());
    ASSERT_NE(type, nullptr) << "a tab's document belongs to the output type";
    std::vector<std::string> ran;
    TemplateCommandHost host;
    // Takes the place of running the script: it notes the path and reports success.
    host.runDoCommand = [&](const CString& path, UINT, const CString&) {
        ran.push_back(U8(path));
        return true;
    };
    SetTemplateCommandHost(host);
    auto* command = new CTemplateCommand;
    command->m_strName = u"Panel Command";
    command->m_strPath = u"/tools/panel.script";
    ASSERT_TRUE(type->RegisterCommand(command));
    // Read only after registering, and expected to lie in the range from 25000 up; the editor is
    // then sent exactly this id.
    const UINT id = command->m_nID;
    EXPECT_GE(id, 25000u);
    EXPECT_TRUE(results->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(ran, std::vector<std::string>{"/tools/panel.script"});
    // An id of the range that no command has is not taken.
    EXPECT_FALSE(results->OnCmdMsg(28999, CN_COMMAND, nullptr, nullptr));
    // The refused id must not have run anything, so the list still has its one entry.
    EXPECT_EQ(ran.size(), 1u);
    command->Release();
    // The host's callback refers to the local list of paths and must be gone before the list is.
    SetTemplateCommandHost({});
}

TEST_F(OutputEditPanelTest, TheContextMenuShowsTheOutputItemsAndRunsTheChosenOneOnThisEditor)
{
    COutputEdit* build = Page(1);
    ASSERT_NE(build, nullptr);
    auto* doc = dynamic_cast<COutputDoc*>(build->GetDocument());
    ASSERT_NE(doc, nullptr);
    const std::filesystem::path file = U8(doc->GetPathName());
    // Removes a file an earlier run may have left, so that the first round below starts without
    // one. Removing a file that is not there is no error.
    std::filesystem::remove(file);
    Panel().SendMessage(UM_SHOW_OUTPUT_TAB, 1, reinterpret_cast<LPARAM>(build));
    build->SetFocus();
    dt::PumpUntilIdle();

    // The menu as it is loaded: the items in order.
    COutputEdit::RegisterContextMenu();
    HMENU bar = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(COutputEdit::kContextMenuResource));
    ASSERT_NE(bar, nullptr);
    HMENU menu = ::GetSubMenu(bar, 0);
    // A zero stands for a separator; the other values are command ids in the order the menu must
    // show them.
    const UINT ids[] = {40316, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, COutputDoc::kCmdAutoSave,
                        COutputDoc::kCmdOutputHelp};
    // Must be an assertion: the loop below uses the menu's own count to index the list of ids.
    ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(std::size(ids)));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        SCOPED_TRACE(i);
        if (ids[i] == 0) EXPECT_TRUE(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR);
        else EXPECT_EQ(::GetMenuItemID(menu, i), ids[i]);
    }
    ::DestroyMenu(bar);

    // Up twice from nothing chosen: Auto Save; it makes the tab's file.
    // Then again: the file goes.
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "on" : "off");
        // From nothing chosen, Up goes to the last item, the help at position 7, and the second Up
        // to Auto Save at position 6. The keys are queued first because the menu keeps control
        // until Return ends it.
        Press(VK_UP);
        Press(VK_UP);
        Press(VK_RETURN);
        POINT at{40, 8};
        build->ClientToScreen(&at);
        // A context menu message carries its position in screen coordinates, hence the conversion
        // before it.
        build->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(build->m_hWnd), MAKELPARAM(at.x, at.y));
        dt::PumpUntilIdle();
        EXPECT_EQ(std::filesystem::exists(file), exists);
    }
}

TEST_F(OutputEditPanelTest, AnOutputDocumentOfADefaultEditorGoesStraightToTheSaveDialog)
{
    CSourceDoc* opened = Open("work/log.output", "first\r\n");
    // Opening the file must yield an output document, which has its own way of saving; a plain
    // source document would make the rest meaningless.
    auto* doc = dynamic_cast<COutputDoc*>(opened);
    ASSERT_NE(doc, nullptr);
    auto* edit = dynamic_cast<COutputEdit*>(FirstView(doc));
    ASSERT_NE(edit, nullptr);
    const CString original = doc->GetPathName();
    RecordingPrompt prompt;
    CDocManager* const manager = app_->m_pDocManager;
    // Puts the real document manager back even when an assertion leaves the test early. It is
    // declared after the prompt and so destroyed before it, which means the program never keeps a
    // pointer to a dead prompt.
    struct Restore {
        CWinApp* app;
        CDocManager* manager;
        ~Restore() { app->m_pDocManager = manager; }
    } restore{app_.get(), manager};
    app_->m_pDocManager = &prompt;

    // Not marked Default and unchanged: nothing is asked.
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(prompt.prompts, 0);
    EXPECT_TRUE(boxes.empty());

    // Sets the Default mark by the editor's own command, the way a menu choice would.
    edit->OnCmdMsg(COutputEdit::kCmdOutputDefault, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(edit->IsDefault());
    // Marked Default and changed, the dialog is cancelled: not saved, still changed.
    doc->SetModifiedFlag(TRUE);
    // FALSE tells the caller not to go on, since the changes are still unsaved.
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_EQ(prompt.prompts, 1);
    // The dialog starts from the document's present path.
    EXPECT_EQ(prompt.proposed, original);
    EXPECT_EQ(prompt.lastTitle, AFX_IDS_SAVEFILE);
    EXPECT_EQ(prompt.lastFlags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), original);

    // A name given: written there, the document takes the name, no question asked.
    const std::string target = N("work/kept.output");
    prompt.answer = CString(P("work/kept.output").c_str());
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(prompt.prompts, 2);
    // The usual question whether to save is left out; with the fixture's handler it would have
    // been recorded and answered with No.
    EXPECT_TRUE(boxes.empty());
    // Only the modified flag was set and no text was changed, so the new file must equal the old
    // one byte for byte, line ends included.
    EXPECT_EQ(ReadAll(target), ReadAll(N("work/log.output")));
    // Two unreadable files would also compare equal as empty strings; this makes sure there is
    // content.
    EXPECT_NE(ReadAll(target).find("first"), std::string::npos);
    EXPECT_EQ(U8(doc->GetPathName()), target);
    EXPECT_FALSE(doc->IsModified());

    // A copy of an untitled document is proposed as "Output.output" and
    // leaves the document untitled.
    auto* untitled = new COutputDoc;
    untitled->OnNewDocument();
    const std::string copy = N("work/copy.output");
    prompt.answer = CString(P("work/copy.output").c_str());
    // An empty name makes the document ask for one, and FALSE keeps it from taking that name as
    // its own, which is what makes this a copy.
    EXPECT_TRUE(untitled->DoSave(u"", FALSE));
    EXPECT_EQ(U8(prompt.proposed), "Output.output");
    EXPECT_EQ(prompt.lastTitle, AFX_IDS_SAVEFILECOPY);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(untitled->GetPathName().IsEmpty());
    // The test created this document itself and did not open it through the program, so it deletes
    // it as well.
    delete untitled;
}

// The resolver is a plain function pointer that cannot carry data, so the output path reaches it
// through this variable.
std::string g_printed;
std::string PrintTarget(LPCWSTR, LPCWSTR) { return g_printed; }

// The text of a PDF file.
std::string PdfText(const std::string& path)
{
    std::string out;
    // Runs pdftotext with its layout option, so that anything printed left of a line stays on the
    // same line of the result. If the tool or the file is missing, the text is empty, which the
    // caller checks.
    if (FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST_F(OutputEditPanelTest, APrintedPanelShowsItsLinesWithoutNumbersWhateverTheDocumentsShow)
{
    COutputEdit* results = Results();
    ASSERT_NE(results, nullptr);
    // These settings belong to the whole program, so their values are kept and put back for later
    // tests.
    const int savedNumbers = g_bShowLineNumbers;
    const int savedStarted = g_bStartupScriptDone;
    // Line numbers are switched on for documents; the panel must print without them all the same.
    g_bShowLineNumbers = 1;
    g_bStartupScriptDone = 1;
    g_printed = N("panel.pdf");
    // Sends the print job to a file in the test's folder; the resolver is taken out again as soon
    // as printing is done.
    vesk::gdi::SetPrintOutputResolver(&PrintTarget);
    for (const char16_t* line : {u"alpha output", u"beta output", u"gamma output"}) results->AppendText(line, 1);
    results->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    dt::PumpUntilIdle();
    vesk::gdi::SetPrintOutputResolver(nullptr);
    const std::string text = PdfText(g_printed);
    // Restored before the first assertion, because a failed assertion leaves the test at once.
    g_bShowLineNumbers = savedNumbers;
    g_bStartupScriptDone = savedStarted;
    ASSERT_FALSE(text.empty()) << "nothing printed";
    for (const char* line : {"alpha output", "beta output", "gamma output"}) {
        SCOPED_TRACE(line);
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        // Nothing but blanks between the line's start and its text.
        const size_t start = text.rfind('\n', at);
        // Takes what stands between the last line break before the match and the match itself.
        // When there is no line break, the match is on the first line and the text is taken from
        // position 0.
        const std::string before = text.substr(start == std::string::npos ? 0 : start + 1,
                                               at - (start == std::string::npos ? 0 : start + 1));
        // A printed line number would be a character other than a blank here.
        EXPECT_EQ(before.find_first_not_of(' '), std::string::npos) << "[" << before << "]";
    }
}

TEST_F(OutputEditPanelTest, TheReadOnlyMessageRecordsTheFlagInAnOpenDocumentOnly)
{
    CSourceDoc* doc = Open("work/b.java", "class B {}\n");
    ASSERT_NE(doc, nullptr);
    CStatusBar& bar = Frame()->StatusBar();
    // The flag goes on, off and on again, so both directions are covered, and the last row shows
    // that switching off does not stick.
    const struct {
        const char* what;
        WPARAM flag;
    } cases[] = {{"read-only", 1}, {"writable", 0}, {"read-only again", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frame()->SendMessage(UM_SET_READONLY_STATE, c.flag, reinterpret_cast<LPARAM>(doc));
        // Both sides are reduced to true or false, since the attribute may come back as any
        // nonzero value.
        EXPECT_EQ(doc->HasReadOnlyAttribute() != 0, c.flag != 0);
        // The pane shows the state through its style: it is enabled for a read-only document and
        // disabled for a writable one.
        EXPECT_EQ((bar.GetPaneStyle(CMainFrame::kPaneReadOnly) & SBPS_DISABLED) == 0, c.flag != 0);
    }
    // A document that is not open is not touched.
    CSourceDoc stranger;
    // The message carries a bare pointer, and the frame answers 0 and leaves the flag alone when
    // that document is not among the open ones.
    EXPECT_EQ(Frame()->SendMessage(UM_SET_READONLY_STATE, 1, reinterpret_cast<LPARAM>(&stranger)), 0);
    EXPECT_FALSE(stranger.HasReadOnlyAttribute());
}

TEST_F(OutputEditPanelTest, TheEncodingPaneOffersTheProgramsEncodingsAndTheChoiceChangesTheDocument)
{
    CSourceDoc* doc = Open("work/c.txt", "text\n");
    ASSERT_NE(doc, nullptr);
    // The choice applies to the active document, so its view gets the focus first.
    FirstView(doc)->SetFocus();
    dt::PumpUntilIdle();
    ASSERT_GE(g_codePageList.GetCount(), 2);
    CString second = g_codePageList.GetAt(g_codePageList.FindIndex(1));
    // The entry's text has to begin with the code page's number; the conversion reads the leading
    // digits and throws if there are none.
    const int secondPage = std::stoi(U8(second));
    // If the document already had this code page, the last check of the test would prove nothing.
    ASSERT_NE(doc->m_nCodePage, secondPage);

    CStatusBar& bar = Frame()->StatusBar();
    CRect pane;
    bar.GetItemRect(CMainFrame::kPaneEncoding, &pane);
    // The pane's rectangle is relative to the status bar, while the message expects screen
    // coordinates.
    bar.ClientToScreen(&pane);
    // The button sits at the pane's right end, so 4 pixels in from the right hits it and 2 pixels
    // in from the left misses it.
    const POINT button{pane.right - 4, pane.top + pane.Height() / 2};
    const POINT left{pane.left + 2, button.y};
    auto ask = [&](POINT at) {
        // The horizontal position travels in the first parameter and the vertical one in the
        // second, each cut to 16 bits.
        Frame()->SendMessage(UM_LINE_END_MENU, static_cast<WPARAM>(static_cast<WORD>(at.x)),
                             static_cast<LPARAM>(static_cast<WORD>(at.y)));
        dt::PumpUntilIdle();
    };

    // Off the pane's button, or while the pane is fixed: no menu.
    CMainFrame::s_encodingFirst = CMainFrame::s_encodingEnd = 0;
    ask(left);
    // The end of the command range was reset to 0 and is set when the menu is built, so a 0 here
    // shows that no menu came up.
    EXPECT_EQ(CMainFrame::s_encodingEnd, 0u);
    const UINT style = bar.GetPaneStyle(CMainFrame::kPaneEncoding);
    // The emphasis style marks the pane as fixed. The point is now the right one, so only the
    // style can keep the menu away.
    bar.SetPaneStyle(CMainFrame::kPaneEncoding, style | SBPS_EMPHASIS);
    ask(button);
    EXPECT_EQ(CMainFrame::s_encodingEnd, 0u);
    bar.SetPaneStyle(CMainFrame::kPaneEncoding, style);

    // On the button: the list; the second entry chosen.
    Press(VK_DOWN);
    // The first Down selects the first entry and the second Down the second, which is the code
    // page read from the list above.
    Press(VK_DOWN);
    Press(VK_RETURN);
    ask(button);
    EXPECT_EQ(CMainFrame::s_encodingFirst, CMainFrame::kFirstEncodingCommand);
    // The end lies one past the last command: with two encodings the range holds the first id and
    // the next, and the end is the first id plus 2.
    EXPECT_EQ(CMainFrame::s_encodingEnd,
              CMainFrame::kFirstEncodingCommand + static_cast<UINT>(g_codePageList.GetCount()));
    EXPECT_EQ(doc->m_nCodePage, secondPage);
}

} // namespace
