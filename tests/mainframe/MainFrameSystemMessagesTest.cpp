// The main window's system messages: requests of a second start
// (WM_COPYDATA) in both text forms and the bring-to-front-only request, shell
// requests (WM_DDE_EXECUTE) acknowledged, queued during a modal dialog and
// during start-up and never cut, dropped files offered to the active
// view first, the size notification, the font smoothing flag, the unerased
// background and saving everything when the program loses the activation.
#include "app/documents/CExpressDocManager.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/globalmem.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocument.h"
#include "platform/win/ddeml.h"
#include "platform/win/shellapi.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// What a window of the "shell" received as WM_DDE_ACK: status and block.
struct AckLog {
    int count = 0;
    UINT_PTR status = 0;
    // The handle is only good for a comparison with null: ShellProc frees the block right after
    // storing it here.
    HGLOBAL block = nullptr;
};
AckLog g_ack;

// A window procedure has no pointer to the fixture, so what it sees goes into g_ack. Unpacking
// does not release the packed lParam, which is why FreeDDElParam follows.
LRESULT CALLBACK ShellProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_DDE_ACK) {
        ++g_ack.count;
        UINT_PTR block = 0;
        ::UnpackDDElParam(WM_DDE_ACK, l, &g_ack.status, &block);
        ::FreeDDElParam(WM_DDE_ACK, l);
        g_ack.block = reinterpret_cast<HGLOBAL>(block);
        ::GlobalFree(g_ack.block);  // the client frees its command block
        return 0;
    }
    return ::DefWindowProc(h, m, w, l);
}

// The drops the stand-in designer view was offered.
int g_offeredDrops = 0;
// A non-zero answer to UM_WEBEDIT_DROP_FILES means the view took the drop. Every other message
// goes to DefWindowProc and not to the view's own procedure, so this one should stay installed
// only for the length of one drop.
LRESULT CALLBACK TakingViewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == UM_WEBEDIT_DROP_FILES) {
        ++g_offeredDrops;
        return 1;
    }
    return ::DefWindowProc(h, m, w, l);
}

class SystemMessagesTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        // The base starts the application and creates the main window, so it has to run before
        // Frame() is asked for anything.
        StartedMainFrameFixture::SetUp();
        ASSERT_TRUE(Frame());
        hwnd_ = Frame()->m_hWnd;
        // The log is a global and would otherwise carry acknowledgements over from the test
        // before.
        g_ack = AckLog{};
        // A window class name can be registered only once per process. The static runs this for
        // the first test and keeps the result for the later ones to assert on.
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ShellProc;
            wc.lpszClassName = u"SystemMessagesShell";
            return ::RegisterClass(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        // Created hidden: messages reach it all the same, and the test that needs it in front
        // shows it first.
        shell_ = ::CreateWindowEx(0, u"SystemMessagesShell", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_TRUE(shell_);
        MakeDir("work");
    }
    void TearDown() override
    {
        // SetUp can stop at a failed assertion before the window exists, hence the check.
        if (shell_) ::DestroyWindow(shell_);
        StartedMainFrameFixture::TearDown();
    }

    CExpressDocManager* Manager() { return dynamic_cast<CExpressDocManager*>(app_->m_pDocManager); }
    bool IsOpen(const std::string& rel) { return Manager()->FindOpenDocument(P(rel).c_str()) != nullptr; }
    std::string Log() { return Read("inst/Ide/Data/Tarvex.log"); }

    // For the path /a.txt this gives [open("/a.txt")].
    static std::u16string OpenRequest(const std::u16string& path) { return u"[open(\"" + path + u"\")]"; }

    // The size counts bytes, not characters, and includes the final zero. Because the message is
    // sent, not posted, the structure on the stack and the caller's text stay valid until the main
    // window has answered; that answer is returned.
    LRESULT CopyData(ULONG_PTR kind, const void* bytes, DWORD size)
    {
        COPYDATASTRUCT data{kind, size, const_cast<void*>(bytes)};
        return ::SendMessage(hwnd_, WM_COPYDATA, reinterpret_cast<WPARAM>(shell_), reinterpret_cast<LPARAM>(&data));
    }

    // Posts the shell's execute with the text in a block of its own; the
    // acknowledgement hands the block back to the shell window.
    void PostExecute(const std::u16string& command)
    {
        // One more character for the final zero: a command of 10 characters needs 11 * 2 = 22
        // bytes.
        const SIZE_T bytes = (command.size() + 1) * sizeof(char16_t);
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
        std::memcpy(::GlobalLock(block), command.c_str(), bytes);
        ::GlobalUnlock(block);
        // DDE execute is a posted message, so the block must outlive this call. It is not freed
        // here but in ShellProc, when the acknowledgement brings it back.
        ASSERT_TRUE(::PostMessage(hwnd_, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(shell_),
                                  ::PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block))));
        // Delivers the execute and then the acknowledgement posted in return, so g_ack is up to
        // date when this method ends.
        dt::PumpUntilIdle();
    }

    HWND hwnd_ = nullptr;
    HWND shell_ = nullptr;
};

TEST_F(SystemMessagesTest, ASecondStartsRequestOpensInEitherTextFormAndBringToFrontOpensNothing)
{
    MakeFile("work/Wide.txt", "wide\n");
    MakeFile("work/Narrow.txt", "narrow\n");
    const std::u16string wide = OpenRequest(P("work/Wide.txt"));
    EXPECT_NE(CopyData(0, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2)), 0);
    // The document is looked for after the queue has drained, so the check holds whether the
    // opening happens inside the message or later.
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsOpen("work/Wide.txt"));

    // The 8-bit form: its first two bytes are both non-zero.
    const std::string narrow = "[open(\"" + N("work/Narrow.txt") + "\")]";
    // Here the text begins with the bytes 5B 6F for "[o", while the wide form begins with 5B 00
    // for "[" alone. The size is one byte per character plus the zero.
    EXPECT_NE(CopyData(0, narrow.c_str(), static_cast<DWORD>(narrow.size() + 1)), 0);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsOpen("work/Narrow.txt"));

    // Bring to front only: whatever the data says, nothing opens, and the
    // main window comes before the window that was in front.
    ::ShowWindow(shell_, SW_SHOW);
    ::SetForegroundWindow(shell_);
    dt::PumpUntilIdle();
    // Without this the last check could pass although the request had moved nothing.
    ASSERT_EQ(::GetForegroundWindow(), shell_);
    // The file really exists, so a missing file cannot be the reason that nothing opens.
    MakeFile("work/Front.txt", "front\n");
    const std::u16string front = OpenRequest(P("work/Front.txt"));
    // The answer is 0 here, while the open requests above are answered with a non-zero value.
    EXPECT_EQ(CopyData(CMainFrame::kCopyDataBringToFront, front.c_str(), static_cast<DWORD>((front.size() + 1) * 2)),
              0);
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsOpen("work/Front.txt"));
    EXPECT_EQ(::GetForegroundWindow(), hwnd_);
}

TEST_F(SystemMessagesTest, AShellExecuteIsAcknowledgedAndQueuedWhileModalOrStartingElseCarriedOut)
{
    MakeFile("work/Modal.txt", "m\n");
    MakeFile("work/Starting.txt", "s\n");
    MakeFile("work/Ready.txt", "r\n");

    // While a modal dialog is up the request waits; it is carried out once
    // the dialog has gone and the program is idle.
    ::EnableWindow(hwnd_, FALSE);  // as a modal dialog leaves the main window
    // A disabled window gets no mouse or keyboard input but still receives posted messages, so the
    // request arrives and is acknowledged at once.
    PostExecute(OpenRequest(P("work/Modal.txt")));
    EXPECT_EQ(g_ack.count, 1);
    // DDE_FACK is the positive acknowledgement: the shell is told yes although the file has not
    // been opened yet.
    EXPECT_EQ(g_ack.status, DDE_FACK);
    EXPECT_NE(g_ack.block, nullptr) << "the command block comes back to its owner";
    EXPECT_FALSE(IsOpen("work/Modal.txt"));
    ASSERT_EQ(app_->m_pendingRequests.GetCount(), 1);
    // Idle work is called directly while the window is still disabled, to show that the queue is
    // left alone until it is enabled again.
    app_->OnIdle(0);
    EXPECT_FALSE(IsOpen("work/Modal.txt")) << "not while the dialog is up";
    ::EnableWindow(hwnd_, TRUE);
    app_->OnIdle(0);
    EXPECT_TRUE(IsOpen("work/Modal.txt"));
    EXPECT_EQ(app_->m_pendingRequests.GetCount(), 0);

    // The flag is cleared only around the request, so that the main window takes the program to be
    // still starting.
    app_->m_bStartupDone = 0;
    PostExecute(OpenRequest(P("work/Starting.txt")));
    app_->m_bStartupDone = 1;
    EXPECT_EQ(g_ack.count, 2);
    EXPECT_FALSE(IsOpen("work/Starting.txt")) << "not before start-up has finished";
    ASSERT_EQ(app_->m_pendingRequests.GetCount(), 1);
    // The queue holds the command text as it came, brackets and quotes included, not the path
    // taken out of it.
    EXPECT_EQ(app_->m_pendingRequests.GetHead(), CString(OpenRequest(P("work/Starting.txt")).c_str()));
    // Emptied by hand, so that no later idle opens Starting.txt during the last case.
    app_->m_pendingRequests.RemoveAll();

    // With the window enabled and start-up done, the file is open after the pumping in
    // PostExecute, with no direct OnIdle call.
    PostExecute(OpenRequest(P("work/Ready.txt")));
    EXPECT_EQ(g_ack.count, 3);
    EXPECT_TRUE(IsOpen("work/Ready.txt"));
}

// A command block's text: up to its first zero, else up to its end.
TEST(DdeCommandText, TheWholeTextOfTheBlockIsTakenUpToItsZeroOrItsEnd)
{
    // 8 characters before the run of x, 600 in it and 7 after it make 615.
    const std::u16string longText = u"[open(\"/" + std::u16string(600, u'x') + u".txt\")]";
    struct Case {
        std::u16string bytes;  // the block's contents, zeros included
        std::u16string expected;
    };
    // The zeros are added as characters of their own, so that size() counts them. The third text
    // fills its 28 bytes without a zero, so the reader has to stop at the size of the block.
    const Case cases[] = {
        {longText + u'\0', longText},
        {u"[exec(\"a\")]" + std::u16string(1, u'\0') + u"tail", u"[exec(\"a\")]"},
        {u"no zero at all", u"no zero at all"},
        {std::u16string(1, u'\0'), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.size());
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, c.bytes.size() * sizeof(char16_t));
        // Copies exactly size() characters. The hidden terminator of the string is left out, or
        // the case without a zero would test nothing.
        std::memcpy(::GlobalLock(block), c.bytes.data(), c.bytes.size() * sizeof(char16_t));
        ::GlobalUnlock(block);
        EXPECT_EQ(CMainFrame::ReadDdeCommand(block), CString(c.expected.c_str()));
        ::GlobalFree(block);
    }
    // A null handle reads as an empty command.
    EXPECT_EQ(CMainFrame::ReadDdeCommand(nullptr), CString());
}

TEST_F(SystemMessagesTest, AShellCommandLongerThanFiveHundredNineteenCharactersArrivesWhole)
{
    // Queued while starting, the command is kept exactly as it arrived.
    const std::u16string request = OpenRequest(P("work/" + std::string(600, 'n') + ".txt"));
    // The length also depends on the install folder, so the premise of the test is checked and not
    // assumed.
    ASSERT_GT(request.size(), 519u);
    // While starting, the command is only queued. Nothing tries to open the file with the
    // 600-letter name, which is never made.
    app_->m_bStartupDone = 0;
    PostExecute(request);
    app_->m_bStartupDone = 1;
    EXPECT_EQ(g_ack.count, 1);
    ASSERT_EQ(app_->m_pendingRequests.GetCount(), 1);
    EXPECT_EQ(app_->m_pendingRequests.GetHead(), CString(request.c_str()));
    app_->m_pendingRequests.RemoveAll();
}

TEST_F(SystemMessagesTest, DroppedFilesGoToAViewThatTakesThemElseTheyOpen)
{
    MakeFile("work/Host.txt", "host\n");
    MakeFile("work/One.txt", "one\n");
    MakeFile("work/Two.txt", "two\n");
    ASSERT_TRUE(app_->OpenDocumentFile(P("work/Host.txt").c_str()));
    dt::PumpUntilIdle();
    CMDIChildWnd* child = Frame()->MDIGetActive();
    ASSERT_TRUE(child);
    CView* view = child->GetActiveView();
    ASSERT_TRUE(view);
    const std::vector<std::u16string> files{P("work/One.txt"), P("work/Two.txt")};

    // A view that takes drops (as the designer view does) gets them; nothing opens.
    g_offeredDrops = 0;
    // Replaces the view's window procedure; the old one is kept to be put back once the drop has
    // been delivered.
    const LONG_PTR original = ::SetWindowLongPtr(view->m_hWnd, GWLP_WNDPROC,
                                                 reinterpret_cast<LONG_PTR>(&TakingViewProc));
    ::PostMessage(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(vesk::MakeDropFiles(files, POINT{5, 5}, false)), 0);
    // The drop was posted, so it has to be delivered before the view gets its own procedure back.
    dt::PumpUntilIdle();
    ::SetWindowLongPtr(view->m_hWnd, GWLP_WNDPROC, original);
    // The drop is offered once as a whole, not once for each of its two files.
    EXPECT_EQ(g_offeredDrops, 1);
    EXPECT_FALSE(IsOpen("work/One.txt"));

    // A source view declines: every dropped file opens.
    ::PostMessage(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(vesk::MakeDropFiles(files, POINT{5, 5}, false)), 0);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsOpen("work/One.txt"));
    EXPECT_TRUE(IsOpen("work/Two.txt"));
}

TEST_F(SystemMessagesTest, ASizeWithAreaPostsWindowSizedAndAMinimisedOneDoesNot)
{
    struct Case {
        int cx, cy;
        bool posted;
    };
    // In the last case the window is restored and 300 wide but has no height: both sides must be
    // above zero for a notification.
    for (const Case c : {Case{640, 480, true}, Case{0, 0, false}, Case{300, 0, false}}) {
        SCOPED_TRACE(c.cx);
        // Clears out notifications from earlier sizing, so that the count below belongs to this
        // WM_SIZE alone.
        dt::PumpUntilIdle();
        ::SendMessage(hwnd_, WM_SIZE, c.cx ? SIZE_RESTORED : SIZE_MINIMIZED, MAKELPARAM(c.cx, c.cy));
        int sized = 0;
        MSG msg;
        // The messages are taken out by hand and never dispatched, so the record in lParam belongs
        // to this loop, which deletes each one whatever its name.
        while (::PeekMessage(&msg, hwnd_, UM_POST_NAMED_OBJECT, UM_POST_NAMED_OBJECT, PM_REMOVE)) {
            auto* record = reinterpret_cast<NamedScriptObject*>(msg.lParam);
            if (record->name == CString(u"window.sized")) {
                ++sized;
                EXPECT_EQ(record->value.pdispVal, nullptr) << "the notification names no object";
            }
            delete record;
        }
        EXPECT_EQ(sized, c.posted ? 1 : 0);
    }
}

TEST_F(SystemMessagesTest, SettingChangesClearTheClearTypeFlagAndTheBackgroundIsNeverErased)
{
    // Set first, so that the 0 below can only come from the handling of the message.
    g_bClearTypeSmoothing = 1;
    ::SendMessage(hwnd_, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(g_bClearTypeSmoothing, 0) << "text is smoothed in grey";

    HDC dc = ::GetDC(hwnd_);
    // An answer of 0 tells Windows that the background was not erased.
    EXPECT_EQ(::SendMessage(hwnd_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ::ReleaseDC(hwnd_, dc);
}

TEST_F(SystemMessagesTest, LosingTheActivationSavesEveryDocumentOnlyWithThePreference)
{
    MakeFile("work/Kept.txt", "old\n");
    CDocument* document = app_->OpenDocumentFile(P("work/Kept.txt").c_str());
    ASSERT_TRUE(document);
    dt::PumpUntilIdle();
    auto* source = dynamic_cast<CSourceDoc*>(document);
    ASSERT_TRUE(source);
    auto setPreference = [](bool on) {
        CXMapFile* preferences = OpenMapFile(u"Preferences.map", true);
        ASSERT_TRUE(preferences);
        VARIANT value;
        ::VariantInit(&value);
        V_VT(&value) = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so a plain bool must not be stored here.
        V_BOOL(&value) = on ? VARIANT_TRUE : VARIANT_FALSE;
        // The value is found by this text, so it must match the program's key letter by letter.
        preferences->SetValue(u"Save All when IDE looses focus", &value);
        preferences->Release();
    };
    // The order matters: once the round with the preference on has saved "new " into the file, a
    // later round with it off would find the text there and fail.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        setPreference(on);
        POSITION v = document->GetFirstViewPosition();
        auto* edit = dynamic_cast<CSourceEdit*>(document->GetNextView(v));
        ASSERT_TRUE(edit);
        // Typed keys go to the window with the focus, and the round before ended with no focus at
        // all.
        edit->SetFocus();
        dt::Type(u"new ");
        dt::PumpUntilIdle();
        // The document must be unsaved before the activation is lost, or an unmodified one
        // afterwards would prove nothing.
        ASSERT_TRUE(document->IsModified());
        ::SendMessage(hwnd_, WM_ACTIVATEAPP, FALSE, 0);
        dt::PumpUntilIdle();
        EXPECT_EQ(document->IsModified(), on ? FALSE : TRUE);
        // The modified flag alone could be cleared without a save, so the file on disk is read as
        // well.
        EXPECT_EQ(Read("work/Kept.txt").find("new ") != std::string::npos, on);
        EXPECT_EQ(::GetFocus(), nullptr) << "the keyboard focus is given up";
    }
}

} // namespace
