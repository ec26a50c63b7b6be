// Registration of the standard control classes and the dialog class, done by
// the window layer before the first class look-up.
#include "platform/win/WinInternal.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/dialogs/dialogs.h"

namespace vesk::win {

// Each table row becomes one RegisterSystemClassEx call, so a new class needs only a new row.
// RICHEDIT and ComboLBox reuse the procedures of Edit and ListBox and differ from them only in
// name and style bits.
void RegisterControlClasses()
{
    struct Entry {
        LPCWSTR name;
        WNDPROC proc;
        UINT style;
        int extra;
        LPCWSTR cursor;
    };
    const Entry entries[] = {
        {u"Button", ctl::ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, sizeof(void*), IDC_ARROW},
        {u"Static", ctl::StaticProc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {u"Edit", ctl::EditProc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_IBEAM},
        {u"RICHEDIT", ctl::EditProc, CS_DBLCLKS, sizeof(void*), IDC_IBEAM},
        {u"ListBox", ctl::ListBoxProc, CS_DBLCLKS | CS_PARENTDC, sizeof(void*), IDC_ARROW},
        {u"ComboLBox", ctl::ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, sizeof(void*), IDC_ARROW},
        {u"ComboBox", ctl::ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, sizeof(void*), IDC_ARROW},
        {u"ScrollBar", ctl::ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, sizeof(void*), IDC_ARROW},
        // WC_DIALOG is the atom 32770, which names this class.
        {u"#32770", ctl::DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW},
    };
    for (const Entry& e : entries) {
        // Zeroed afresh for each row, so fields not set below, such as the background brush, stay
        // null.
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        // CS_GLOBALCLASS lets any module create these windows whatever instance handle it passes.
        wc.style = e.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        // The pointer-sized extra bytes are the slot at offset 0 that StateOf and SetStateOf use.
        // A control's procedure would have nowhere to keep its state without them.
        wc.cbWndExtra = e.extra;
        wc.hCursor = LoadCursor(nullptr, e.cursor);
        wc.lpszClassName = e.name;
        RegisterSystemClassEx(wc);
    }
}

} // namespace vesk::win
