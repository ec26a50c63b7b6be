// A dialog with one of each standard control, and a message box, painted
// headless and saved as PNG files in build/test/snapshots/ for a look by eye; the
// checks here catch a blank or unpainted surface.
#include "tests/platform/win/controls/StdControlsFixture.h"

#include "platform/gdi/wingdi.h"

#include <filesystem>

using namespace stdctl;

namespace {

// Builds a dialog holding the standard controls, puts them into telling states, and saves pictures
// of the dialog, its open drop-down list and a message box. AllControls supplies the template, and
// the test then checks, selects and scrolls the controls by the ids in it, so the two must agree
// on these numbers. Messages are pumped before each picture, as the painting has to be finished by
// then. DistinctColours is the automatic check on chosen controls; the PNG files are left for the
// eye.
const DLGTEMPLATE& AllControls()
{
    // The lambda runs on the first call only, and the static object keeps the returned reference
    // valid afterwards.
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
        d.x = 10;
        d.y = 10;
        d.cx = 300;
        d.cy = 196;
        d.title = u"Project Options";
        // Each row gives class, text, id, then position and size in dialog units, not pixels. The
        // order matters: Tab follows it, and a label's mnemonic leads to the control after the
        // label.
        d.items = {
            {u"Static", u"&Name:", 100, 7, 9, 36, 8, WS_VISIBLE},
            {u"Edit", u"HelloWorld", 101, 46, 7, 100, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Static", u"&Kind:", 102, 7, 25, 36, 8, WS_VISIBLE},
            {u"ComboBox", u"", 103, 46, 23, 100, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0,
             {u"Java application", u"Applet", u"Web site"}},
            {u"Static", u"&Path:", 104, 7, 41, 36, 8, WS_VISIBLE},
            {u"ComboBox", u"", 105, 46, 39, 100, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0,
             {u"/home/user/src", u"/tmp"}},
            {u"Button", u"Options", 106, 7, 58, 139, 50, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"&Compile on save", 107, 14, 70, 120, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"&Debug build", 108, 14, 82, 120, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {u"Button", u"&Release build", 109, 14, 94, 120, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Static", u"&Files:", 110, 156, 9, 60, 8, WS_VISIBLE},
            {u"ListBox", u"", 111, 156, 19, 136, 52, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 0,
             {u"Main.java", u"Util.java", u"index.html", u"style.css", u"build.xml", u"README", u"LICENSE"}},
            {u"Static", u"N&otes:", 112, 156, 75, 60, 8, WS_VISIBLE},
            {u"Edit", u"A multi-line edit wraps its long lines at the control's width.", 113, 156, 85, 136, 28,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | WS_VSCROLL},
            {u"ScrollBar", u"", 114, 7, 116, 139, 10, WS_VISIBLE | SBS_HORZ},
            {u"ScrollBar", u"", 115, 282, 116, 10, 40, WS_VISIBLE | SBS_VERT},
            {u"Static", u"#32516", 116, 7, 132, 21, 20, WS_VISIBLE | SS_ICON},
            {u"Static", u"Settings apply to new builds; existing output stays as it is.", 117, 34, 134, 240, 16,
             WS_VISIBLE | SS_LEFT},
            {u"RICHEDIT", u"Plain rich edit", 118, 156, 116, 120, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Static", u"", 119, 7, 166, 286, 1, WS_VISIBLE | SS_ETCHEDHORZ},
            {u"Button", u"OK", IDOK, 132, 174, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 187, 174, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"&Help", IDHELP, 242, 174, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
        };
        return d;
    }();
    return t;
}

// Samples every second pixel in both directions, with right and bottom excluded, so a detail one
// pixel wide can be missed. An empty rectangle gives 0, which makes a control without a size fail
// the check too.
int DistinctColours(HWND h, const RECT& r)
{
    std::vector<COLORREF> seen;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) {
            COLORREF c = dt::PixelAt(h, x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
    return static_cast<int>(seen.size());
}

// Beside the other snapshots of the build, wherever the test runs from.
std::string SnapshotPath(const char* name)
{
    std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    // Creates missing parent folders as well, and accepts a folder that is already there.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Adds nothing to the fixture; it only gives the test a suite name of its own.
class Snapshot : public ControlTest {};

TEST_F(Snapshot, DialogWithEachControlAndAMessageBox)
{
    // Without a dialog procedure, the default handling alone runs the dialog.
    HWND d = CreateDialogIndirectParam(nullptr, &AllControls(), host, nullptr, 0);
    ASSERT_NE(d, nullptr);
    CheckDlgButton(d, 107, BST_CHECKED);
    // Clears the buttons from 108 to 109 before it checks 108, so exactly one of the pair is on.
    CheckRadioButton(d, 108, 109, 108);
    SendDlgItemMessage(d, 103, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(d, 105, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(d, 111, LB_SETCURSEL, 1, 0);
    // Range 0 to 100, page 20, position 30: the thumb has a visible length and stands away from
    // both ends.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
    SetScrollInfo(GetDlgItem(d, 114), SB_CTL, &si, TRUE);
    SetScrollInfo(GetDlgItem(d, 115), SB_CTL, &si, TRUE);
    // The focus on the check box, to show its focus rectangle.
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 107)), TRUE);
    dt::PumpUntilIdle();
    EXPECT_TRUE(dt::SaveWindowPng(d, SnapshotPath("dialog_controls.png")));
    // Every control painted something beyond a flat fill.
    for (int id : {101, 103, 105, 107, 111, 113, 114, IDOK}) {
        HWND c = GetDlgItem(d, id);
        RECT r;
        GetWindowRect(c, &r);
        POINT o{r.left, r.top};
        ScreenToClient(d, &o);
        // GetWindowRect answers in screen coordinates, while the pixels are read relative to the
        // dialog. Only the corner is converted and the size is carried over: a control at 140, 90
        // on the screen, with the client area starting at 100, 50, begins at 40, 40.
        RECT in{o.x, o.y, o.x + (r.right - r.left), o.y + (r.bottom - r.top)};
        // A flat fill has one colour and a plain border adds a second, so a third shows that text
        // or a mark was drawn.
        EXPECT_GT(DistinctColours(d, in), 2) << id;
    }
    // The drop-down list open over the dialog.
    SendDlgItemMessage(d, 103, CB_SHOWDROPDOWN, TRUE, 0);
    dt::PumpUntilIdle();
    COMBOBOXINFO info{};
    // The size must be filled in before the call, which refuses a structure without it.
    info.cbSize = sizeof info;
    GetComboBoxInfo(GetDlgItem(d, 103), &info);
    // The open list is a window of its own, so its picture is taken from its own handle.
    EXPECT_TRUE(dt::SaveWindowPng(info.hwndList, SnapshotPath("dialog_combo_list.png")));
    SendDlgItemMessage(d, 103, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(d);

    // The hook stands in for the user: it takes the picture while the box is up, and the IDNO it
    // returns becomes the result of MessageBox.
    vesk::dialogs::test::SetMessageBoxHook([](HWND box, LPCWSTR, LPCWSTR, UINT) {
        dt::PumpUntilIdle();
        EXPECT_TRUE(dt::SaveWindowPng(box, SnapshotPath("message_box.png")));
        return IDNO;
    });
    EXPECT_EQ(MessageBox(host, u"The file Main.java has changed.\nDo you want to save the changes?", u"Vesk Pro",
                         MB_YESNOCANCEL | MB_ICONWARNING),
              IDNO);
    // Removed so that message boxes raised by later tests do not run this hook.
    vesk::dialogs::test::SetMessageBoxHook(nullptr);
}

} // namespace
