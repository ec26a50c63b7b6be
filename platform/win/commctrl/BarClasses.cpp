// Registration of the bar controls' classes (toolbar, tooltips, status bar,
// tab control, progress, up-down, trackbar), done with the standard ones.
#include "platform/win/WinInternal.h"
#include "platform/win/commctrl/BarClasses.h"

namespace vesk::cc {

// Turns each table row into a system class, so a further control needs only its procedure declared
// and a row added.
void RegisterBarClasses()
{
    struct Entry {
        LPCWSTR name;
        WNDPROC proc;
        UINT style;
    };
    // Rows without CS_DBLCLKS, such as progress and up-down, receive a quick second click as an
    // ordinary button press.
    const Entry entries[] = {
        {u"ToolbarWindow32", bars::ToolbarProc, CS_DBLCLKS},
        {u"tooltips_class32", bars::TooltipProc, CS_DBLCLKS | CS_SAVEBITS},
        {u"msctls_statusbar32", bars::StatusBarProc, CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW},
        {u"SysTabControl32", bars::TabControlProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW},
        {u"msctls_progress32", bars::ProgressProc, CS_PARENTDC | CS_HREDRAW | CS_VREDRAW},
        {u"msctls_updown32", bars::UpDownProc, CS_HREDRAW | CS_VREDRAW},
        {u"msctls_trackbar32", bars::TrackbarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
        {u"msctls_hotkey32", bars::HotKeyProc, CS_HREDRAW | CS_VREDRAW},
        {u"SysAnimate32", bars::AnimateProc, CS_DBLCLKS},
        {u"SysIPAddress32", bars::IPAddressProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
        {u"SysDateTimePick32", bars::DateTimePickerProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
        {u"SysMonthCal32", bars::MonthCalendarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
        {bars::kDateDropDownClass, bars::DateDropDownProc, CS_DBLCLKS},
    };
    for (const Entry& e : entries) {
        // Zeroed anew for each row, so fields not set below, such as icon and background brush,
        // stay null.
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        // CS_GLOBALCLASS makes the class available to every module in the process, not just the
        // registering one.
        wc.style = e.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        // Room for one pointer per window at offset 0. AnimateProc keeps its open and playing
        // flags there.
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = e.name;
        vesk::win::RegisterSystemClassEx(wc);
    }
}

} // namespace vesk::cc
