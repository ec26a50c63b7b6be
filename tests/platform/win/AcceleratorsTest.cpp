// Accelerator tables: creation and copies, loading by id, and the keys a
// message loop turns into WM_COMMAND/WM_SYSCOMMAND through TranslateAccelerator.
#include "tests/platform/win/menus/MenuFixture.h"
#include "platform/win/mdi.h"

namespace menutest {
namespace {

// Covers a table's life through its handle: entries are copied in, read back in order, and gone
// once the handle is destroyed. Loading by resource id is tried with one registered id and one
// that is not.
TEST(Accel, CreateCopyDestroyAndLoad)
{
    ACCEL a[] = {{FVIRTKEY | FCONTROL, 'N', 1}, {FVIRTKEY | FSHIFT, VK_F5, 2}, {0, u'q', 3}};
    HACCEL h = CreateAcceleratorTable(a, 3);
    ASSERT_TRUE(h);
    // A null buffer asks for the number of entries, so this gives 3, while the copy below is
    // capped by its room of 2.
    EXPECT_EQ(CopyAcceleratorTable(h, nullptr, 0), 3);
    ACCEL out[2] = {};
    EXPECT_EQ(CopyAcceleratorTable(h, out, 2), 2);
    EXPECT_EQ(out[1].key, VK_F5);
    EXPECT_EQ(out[1].cmd, 2);
    ASSERT_TRUE(DestroyAcceleratorTable(h));
    // Clears the last error first, so that the code read afterwards can only come from the failing
    // call.
    SetLastError(0);
    EXPECT_FALSE(DestroyAcceleratorTable(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
    EXPECT_EQ(CopyAcceleratorTable(h, nullptr, 0), 0);
    EXPECT_EQ(CreateAcceleratorTable(a, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    RegisterAcceleratorTable(601, {{FVIRTKEY | FCONTROL, 'S', 57603}});
    HACCEL loaded = LoadAccelerators(nullptr, MAKEINTRESOURCE(601));
    ASSERT_TRUE(loaded);
    ACCEL one{};
    EXPECT_EQ(CopyAcceleratorTable(loaded, &one, 1), 1);
    EXPECT_EQ(one.cmd, 57603);
    DestroyAcceleratorTable(loaded);
    SetLastError(0);
    EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(602)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

class AccelLoop : public MenuTest {
public:
    // Reads the queue as an application's loop does, accelerators first.
    void PumpWith(HACCEL h)
    {
        MSG m;
        // Ends after three empty peeks in a row; a message that arrives in between starts the
        // count again.
        for (int idle = 0; idle < 3;) {
            if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                ++idle;
                continue;
            }
            idle = 0;
            // A translated key goes no further: passing it on to TranslateMessage and
            // DispatchMessage would let the window see the key as well as its command.
            if (TranslateAccelerator(frame, h, &m)) {
                ++translated;
                continue;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    int translated = 0;
};

TEST_F(AccelLoop, KeysBecomeCommandsUnlessTheItemIsDisabled)
{
    // The item ids 1 and 2 are the commands of the Ctrl+N and Ctrl+S entries below, which is how
    // an accelerator is matched to an item and its grayed state. The text after the tab is only
    // for display.
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, u"&New\tCtrl+N");
    AppendMenu(file, MF_STRING | MF_GRAYED, 2, u"&Save\tCtrl+S");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    SetMenu(frame, bar);
    dt::PumpUntilIdle();
    ACCEL a[] = {
        {FVIRTKEY | FCONTROL, 'N', 1},           // in the menu, enabled
        {FVIRTKEY | FCONTROL, 'S', 2},           // in the menu, disabled
        {FVIRTKEY | FSHIFT, VK_F5, 7},           // in no menu
        {FVIRTKEY | FCONTROL | FNOINVERT, 'K', 1}, // no menu initialisation
        {FVIRTKEY | FALT, VK_F4, static_cast<WORD>(SC_CLOSE)}, // the system menu's
        {0, u'q', 8},                            // a character
    };
    HACCEL h = CreateAcceleratorTable(a, 6);
    int closes = 0;
    // Answers the close here, so that default handling does not close the frame the later cases
    // still need. The low four bits of a WM_SYSCOMMAND wParam belong to the system and are masked
    // off before comparing.
    extra = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            ++closes;
            *r = 0;
            return true;
        }
        return false;
    };
    struct Case {
        const char* what;
        std::function<void()> keys;
        std::vector<UINT> notes; // what the frame hears
        // Zero means the parameter is not compared.
        WPARAM wParam;           // of the last one
    };
    // A WM_COMMAND from an accelerator has 1 in its high word, so command 7 arrives as
    // MAKEWPARAM(7, 1), or 0x10007; WM_SYSCOMMAND carries the bare SC_CLOSE. Ctrl+S still
    // initialises the menus but sends no command, and Ctrl+Shift+N matches nothing because the
    // modifiers must be exactly those of the entry.
    std::vector<Case> cases{
        {"Ctrl+N", [] { dt::Press('N', false, true); }, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}, MAKEWPARAM(1, 1)},
        {"Ctrl+S disabled", [] { dt::Press('S', false, true); }, {WM_INITMENU, WM_INITMENUPOPUP}, 0},
        {"Shift+F5 in no menu", [] { dt::Press(VK_F5, true); }, {WM_COMMAND}, MAKEWPARAM(7, 1)},
        {"N without Ctrl", [] { dt::Press('N'); }, {}, 0},
        {"Ctrl+Shift+N", [] { dt::Press('N', true, true); }, {}, 0},
        {"FNOINVERT", [] { dt::Press('K', false, true); }, {WM_COMMAND}, MAKEWPARAM(1, 1)},
        {"Alt+F4 from the system menu", [] { dt::Press(VK_F4, false, false, true); }, {WM_INITMENU, WM_SYSCOMMAND}, SC_CLOSE},
        {"typed q", [] { dt::Type(u"q"); }, {WM_COMMAND}, MAKEWPARAM(8, 1)},
    };
    GetSystemMenu(frame, FALSE);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty log, since its list must match in full and in order.
        wintest::MessageLog::Get().Clear();
        c.keys();
        PumpWith(h);
        auto notes = Notes();
        std::vector<UINT> kinds;
        for (auto& n : notes) kinds.push_back(n.msg);
        EXPECT_EQ(kinds, c.notes);
        if (!notes.empty() && c.wParam) {
            EXPECT_EQ(notes.back().wParam, c.wParam);
            if (notes.back().msg == WM_COMMAND) {
                // No control sent the command, so there is no window handle to pass.
                EXPECT_EQ(notes.back().lParam, 0);
            }
        }
        // Only Ctrl+N expects more than two messages. WM_INITMENU names the bar, and
        // WM_INITMENUPOPUP names the submenu with its position in the bar, here 0.
        if (c.notes.size() > 2 && c.notes[0] == WM_INITMENU) {
            EXPECT_EQ(reinterpret_cast<HMENU>(notes[0].wParam), bar);
            EXPECT_EQ(reinterpret_cast<HMENU>(notes[1].wParam), file);
            EXPECT_EQ(LOWORD(notes[1].lParam), 0u);
        }
    }
    EXPECT_EQ(closes, 1);

    // An owner that enables the item while the menu is initialised gets the command.
    extra = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        // Runs before the item's state decides the outcome, so the same Ctrl+S that ended without
        // a command above now yields command 2. Returning false leaves the message to its usual
        // handling.
        if (msg == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(wParam), 2, MF_BYCOMMAND | MF_ENABLED);
        return false;
    };
    wintest::MessageLog::Get().Clear();
    dt::Press('S', false, true);
    PumpWith(h);
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(Notes().back().wParam, MAKEWPARAM(2, 1));
    DestroyAcceleratorTable(h);
    // Detached first, because a window destroys the menu it still has. Destroying the bar then
    // takes the File popup with it.
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
}

TEST_F(AccelLoop, BadArgumentsTranslateNothing)
{
    ACCEL a[] = {{FVIRTKEY, VK_F2, 1}};
    HACCEL h = CreateAcceleratorTable(a, 1);
    // This message matches the table's F2 entry, so each call below fails only for the one thing
    // it changes.
    MSG m{frame, WM_KEYDOWN, VK_F2, 0, 0, {}};
    SetLastError(0);
    EXPECT_EQ(TranslateAccelerator(frame, reinterpret_cast<HACCEL>(0x55), &m), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
    EXPECT_EQ(TranslateAccelerator(reinterpret_cast<HWND>(0x55), h, &m), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(TranslateAccelerator(frame, h, nullptr), 0);
    // Only a key going down is translated, not its release.
    MSG up{frame, WM_KEYUP, VK_F2, 0, 0, {}};
    EXPECT_EQ(TranslateAccelerator(frame, h, &up), 0);
    DestroyAcceleratorTable(h);
}

TEST_F(AccelLoop, MdiSysAccelsGoToTheActiveChild)
{
    // A stand-in client answering WM_MDIGETACTIVE, as the MDI client does.
    HWND client = Make(WS_CHILD | WS_VISIBLE, frame, {0, 0, 300, 200});
    HWND child = Make(WS_CHILD | WS_VISIBLE, client, {0, 0, 100, 100});
    std::vector<std::pair<HWND, UINT>> got;
    wintest::SetHandler(client, [&](HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (msg == WM_MDIGETACTIVE) {
            *r = reinterpret_cast<LRESULT>(child);
            return true;
        }
        if (msg == WM_MDINEXT) {
            // Recorded along with the child's messages, so a WM_MDINEXT sent straight to the
            // client would make the final comparison fail.
            got.emplace_back(h, msg);
            EXPECT_EQ(reinterpret_cast<HWND>(wParam), child);
            EXPECT_EQ(lParam, 0);
            return true;
        }
        return false;
    });
    wintest::SetHandler(child, [&](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        if (msg == WM_SYSCOMMAND) {
            got.emplace_back(h, static_cast<UINT>(wParam & 0xFFF0));
            return true;
        }
        return false;
    });
    // With the focus on the frame, the keys are queued for it and not for the child that must
    // receive the commands.
    SetFocus(frame);
    auto run = [&](UINT vk, bool ctrl) {
        dt::Press(vk, false, ctrl);
        MSG m;
        int n = 0;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateMDISysAccel(client, &m)) {
                // Counts the messages taken as accelerators; the key's other messages are
                // dispatched as usual.
                ++n;
                continue;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return n;
    };
    EXPECT_EQ(run(VK_F4, true), 1);
    EXPECT_EQ(run(VK_F6, true), 1);
    EXPECT_EQ(run(VK_TAB, true), 1);
    // F6 without Ctrl is no MDI key: it counts 0 and adds nothing to the three entries expected
    // below.
    EXPECT_EQ(run(VK_F6, false), 0);
    // As on Windows the child is asked to move on; its DefMDIChildProc passes
    // that to the client as WM_MDINEXT.
    std::vector<std::pair<HWND, UINT>> want{{child, static_cast<UINT>(SC_CLOSE)},
                                            {child, static_cast<UINT>(SC_NEXTWINDOW)},
                                            {child, static_cast<UINT>(SC_NEXTWINDOW)}};
    EXPECT_EQ(got, want);
}

} // namespace
} // namespace menutest
