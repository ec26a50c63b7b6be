// The print dialog: the PDF printer, page range and copies; the DC it returns
// is the layer's printer DC, which writes a PDF document. With PD_PRINTSETUP
// it is the print setup dialog instead: the printer's paper and orientation,
// kept in the caller's DEVMODE.
#include "platform/win/commdlg/PrintDialog.h"

#include "platform/base/globalmem.h"
#include "platform/gdi/dc.h"
#include "platform/win/commdlg/CommDlgInternal.h"

#include <algorithm>
#include <cstring>

namespace {

// The array holds four characters, the terminator included. EnsureDeviceBlocks copies it whole
// into both device blocks, where the DEVNAMES offsets count on that length, and PrintDlg passes it
// as the device name when it creates the DC.
constexpr char16_t kPrinter[] = u"PDF";

// The template is built once, on the first call, and lives until the program ends, so the
// reference can be handed to the dialog manager without a copy.
const DLGTEMPLATE& Template()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 220;
        d.cy = 124;
        d.title = u"Print";
        // The order matters: WS_GROUP on "All" opens a group that runs up to the "from" field,
        // which holds the three radio buttons together so that checking one clears the others. Id
        // 0xFFFF marks controls the procedure never looks up.
        d.items = {
            {u"Static", u"Printer: PDF", 0xFFFF, 7, 7, 200, 8, WS_VISIBLE | SS_LEFT},
            {u"Button", u"Print range", 0xFFFF, 7, 20, 120, 74, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"&All", PRINT_ALL, 13, 32, 100, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {u"Button", u"S&election", PRINT_SELECTION, 13, 45, 100, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Button", u"&Pages", PRINT_PAGES, 13, 58, 100, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Static", u"&from:", 0xFFFF, 23, 75, 20, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", PRINT_FROM, 45, 73, 26, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER},
            {u"Static", u"&to:", 0xFFFF, 75, 75, 14, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", PRINT_TO, 91, 73, 26, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER},
            {u"Static", u"&Copies:", 0xFFFF, 135, 32, 34, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"1", PRINT_COPIES, 171, 30, 30, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER},
            {u"Button", u"C&ollate", PRINT_COLLATE, 135, 48, 70, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"OK", IDOK, 109, 103, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 103, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

// Works directly on the caller's PRINTDLG, whose address is kept in DWLP_USER from WM_INITDIALOG
// on. The fields are filled from the record at the start, and the procedure itself writes back
// only once OK has passed the page check, so Cancel or a refused range leaves the caller's values
// as they were.
INT_PTR CALLBACK PrintProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* pd = reinterpret_cast<LPPRINTDLG>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        pd = reinterpret_cast<LPPRINTDLG>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        // PD_PAGENUMS wins when both range flags are set; with neither, the range is "All", as
        // PD_ALLPAGES is 0 and cannot be tested as a bit.
        int range = (pd->Flags & PD_PAGENUMS) ? PRINT_PAGES : (pd->Flags & PD_SELECTION) ? PRINT_SELECTION : PRINT_ALL;
        CheckRadioButton(dlg, PRINT_ALL, PRINT_PAGES, range);
        if (pd->Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dlg, PRINT_SELECTION), FALSE);
        if (pd->Flags & PD_NOPAGENUMS)
            for (int id : {PRINT_PAGES, PRINT_FROM, PRINT_TO}) EnableWindow(GetDlgItem(dlg, id), FALSE);
        SetDlgItemInt(dlg, PRINT_FROM, pd->nFromPage, FALSE);
        SetDlgItemInt(dlg, PRINT_TO, pd->nToPage, FALSE);
        SetDlgItemInt(dlg, PRINT_COPIES, pd->nCopies ? pd->nCopies : 1, FALSE);
        CheckDlgButton(dlg, PRINT_COLLATE, (pd->Flags & PD_COLLATE) ? BST_CHECKED : BST_UNCHECKED);
        // The hook runs after the controls are filled, so it can change what they show. Its answer
        // is not used for this message.
        if ((pd->Flags & PD_ENABLEPRINTHOOK) && pd->lpfnPrintHook) pd->lpfnPrintHook(dlg, msg, wParam, lParam);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG find no record stored yet.
    if (!pd) return FALSE;
    // From here on the hook comes first, and a nonzero answer keeps the message from the code
    // below, OK and Cancel included.
    if ((pd->Flags & PD_ENABLEPRINTHOOK) && pd->lpfnPrintHook && pd->lpfnPrintHook(dlg, msg, wParam, lParam)) return TRUE;
    // Typing a first page selects "Pages". The focus test keeps the SetDlgItemInt calls of
    // WM_INITDIALOG, which also change the text, from overriding the range chosen by the flags.
    if (msg == WM_COMMAND && LOWORD(wParam) == PRINT_FROM && HIWORD(wParam) == EN_CHANGE && GetFocus() == GetDlgItem(dlg, PRINT_FROM))
        CheckRadioButton(dlg, PRINT_ALL, PRINT_PAGES, PRINT_PAGES);
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wParam) != IDOK) return FALSE;
    BOOL ok = FALSE;
    UINT from = GetDlgItemInt(dlg, PRINT_FROM, &ok, FALSE);
    UINT to = GetDlgItemInt(dlg, PRINT_TO, nullptr, FALSE);
    bool pages = IsDlgButtonChecked(dlg, PRINT_PAGES) == BST_CHECKED;
    // Both limits are inclusive: with pages 1 to 10, a range of 3 to 10 passes and 3 to 12 is
    // refused. ok speaks for the "from" field alone; an unreadable "to" reads as 0 and fails
    // against any "from" of 1 or more. A range that passes is bounded by nMaxPage, so the WORD
    // casts below lose nothing.
    if (pages && (!ok || from < pd->nMinPage || to > pd->nMaxPage || from > to)) {
        MessageBox(dlg, u"The page range is not within the document's pages.", u"Print", MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    UINT copies = GetDlgItemInt(dlg, PRINT_COPIES, &ok, FALSE);
    // The old choice is cleared first, since "All" is reported by the absence of both range flags.
    // The other flags stay, and nFromPage and nToPage change only when "Pages" is chosen.
    pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE);
    if (pages) {
        pd->Flags |= PD_PAGENUMS;
        pd->nFromPage = static_cast<WORD>(from);
        pd->nToPage = static_cast<WORD>(to);
    } else if (IsDlgButtonChecked(dlg, PRINT_SELECTION) == BST_CHECKED) {
        pd->Flags |= PD_SELECTION;
    }
    if (IsDlgButtonChecked(dlg, PRINT_COLLATE) == BST_CHECKED) pd->Flags |= PD_COLLATE;
    // An unreadable count or 0 becomes 1, and 12000 becomes 9999, which also keeps the value
    // within a WORD.
    pd->nCopies = static_cast<WORD>(std::clamp<UINT>(ok ? copies : 1, 1, 9999));
    EndDialog(dlg, IDOK);
    return TRUE;
}

// The papers the PDF printer offers, in the order of the list.
constexpr struct {
    // The value stored in dmPaperSize. SetupProc adds the names in array order to an unsorted
    // combo box, so a list index is also an index into this array.
    short size;
    const char16_t* name;
} kPapers[] = {{DMPAPER_A4, u"A4"}, {DMPAPER_LETTER, u"Letter"}};

// Some ids equal those of the print dialog, such as SETUP_PORTRAIT and PRINT_ALL. They do not
// clash because each dialog has its own template and procedure.
const DLGTEMPLATE& SetupTemplate()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 220;
        d.cy = 104;
        d.title = u"Print Setup";
        d.items = {
            {u"Static", u"Printer: PDF", 0xFFFF, 7, 7, 200, 8, WS_VISIBLE | SS_LEFT},
            {u"Static", u"Paper si&ze:", 0xFFFF, 7, 24, 50, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", SETUP_PAPER, 60, 22, 90, 60, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Button", u"Orientation", 0xFFFF, 7, 40, 120, 44, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"P&ortrait", SETUP_PORTRAIT, 13, 52, 100, 10,
             WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {u"Button", u"L&andscape", SETUP_LANDSCAPE, 13, 66, 100, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Button", u"OK", IDOK, 109, 86, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 86, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

// Shows the paper and orientation of the caller's DEVMODE and writes them back on OK. The block is
// locked only while it is read or written, not for the life of the dialog, and Cancel leaves it
// untouched.
INT_PTR CALLBACK SetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* pd = reinterpret_cast<LPPRINTDLG>(GetWindowLongPtr(dlg, DWLP_USER));
    // False during WM_INITDIALOG, because the record is not in DWLP_USER yet; that branch
    // therefore repeats the test after storing it.
    const bool hooked = pd && (pd->Flags & PD_ENABLESETUPHOOK) && pd->lpfnSetupHook;
    if (msg == WM_INITDIALOG) {
        pd = reinterpret_cast<LPPRINTDLG>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        short paper = DMPAPER_A4;
        bool landscape = false;
        if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd->hDevMode))) {
            // A DEVMODE member counts only when its bit is set in dmFields. A block fresh from
            // EnsureDeviceBlocks has no DM_PAPERSIZE, so the dialog opens on A4.
            if (dm->dmFields & DM_PAPERSIZE) paper = dm->dmPaperSize;
            landscape = (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
            GlobalUnlock(pd->hDevMode);
        }
        for (size_t i = 0; i < std::size(kPapers); ++i) {
            SendDlgItemMessage(dlg, SETUP_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPapers[i].name));
            if (kPapers[i].size == paper) SendDlgItemMessage(dlg, SETUP_PAPER, CB_SETCURSEL, i, 0);
        }
        // A paper that is not in kPapers leaves the list without a selection, which CB_GETCURSEL
        // reports as a negative number; the first entry, A4, is then selected.
        if (SendDlgItemMessage(dlg, SETUP_PAPER, CB_GETCURSEL, 0, 0) < 0)
            SendDlgItemMessage(dlg, SETUP_PAPER, CB_SETCURSEL, 0, 0);
        CheckRadioButton(dlg, SETUP_PORTRAIT, SETUP_LANDSCAPE, landscape ? SETUP_LANDSCAPE : SETUP_PORTRAIT);
        if ((pd->Flags & PD_ENABLESETUPHOOK) && pd->lpfnSetupHook) pd->lpfnSetupHook(dlg, msg, wParam, lParam);
        return TRUE;
    }
    if (!pd) return FALSE;
    if (hooked && pd->lpfnSetupHook(dlg, msg, wParam, lParam)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wParam) != IDOK) return FALSE;
    const LRESULT chosen = SendDlgItemMessage(dlg, SETUP_PAPER, CB_GETCURSEL, 0, 0);
    if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd->hDevMode))) {
        // Without a valid selection the paper fields keep their old values, and only the
        // orientation is written.
        if (chosen >= 0 && static_cast<size_t>(chosen) < std::size(kPapers)) {
            dm->dmPaperSize = kPapers[chosen].size;
            dm->dmFields |= DM_PAPERSIZE;
            // A size chosen by name replaces one given in tenths of millimetres.
            dm->dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
        }
        dm->dmOrientation = IsDlgButtonChecked(dlg, SETUP_LANDSCAPE) == BST_CHECKED ? DMORIENT_LANDSCAPE
                                                                                     : DMORIENT_PORTRAIT;
        dm->dmFields |= DM_ORIENTATION;
        GlobalUnlock(pd->hDevMode);
    }
    EndDialog(dlg, IDOK);
    return TRUE;
}

} // namespace

// Each block is handled by itself, so a caller may pass one and get the other made. A block that
// exists is left as it is, which makes a second call harmless. New handles are written into the
// caller's variables and become the caller's to free.
void vesk::commdlg::EnsureDeviceBlocks(HGLOBAL& devMode, HGLOBAL& devNames)
{
    if (!devMode) {
        devMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
        if (auto* dm = static_cast<DEVMODEW*>(GlobalLock(devMode))) {
            std::copy(std::begin(kPrinter), std::end(kPrinter), dm->dmDeviceName);
            dm->dmSize = sizeof(DEVMODEW);
            // Only the orientation is declared valid; the paper size stays unset until the setup
            // dialog writes one.
            dm->dmFields = DM_ORIENTATION;
            dm->dmOrientation = DMORIENT_PORTRAIT;
            dm->dmCopies = 1;
            GlobalUnlock(devMode);
        }
    }
    if (!devNames) {
        // Header, then "" (driver), "PDF" (device), "" (output).
        size_t chars = 1 + 4 + 1;
        // Six characters follow the header: one terminator, "PDF" with its own, and one more
        // terminator. Zeroed memory already supplies the two empty strings.
        devNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + chars * sizeof(char16_t));
        if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(devNames))) {
            auto* text = reinterpret_cast<char16_t*>(dn + 1);
            // Offsets count characters from the start of the block, and the header of four WORDs
            // takes up 4. The driver is thus at 4, the device at 5 and the output at 9, the last
            // of the ten characters.
            WORD base = sizeof(DEVNAMES) / sizeof(char16_t);
            dn->wDriverOffset = base;
            dn->wDeviceOffset = static_cast<WORD>(base + 1);
            std::copy(std::begin(kPrinter), std::end(kPrinter), text + 1);
            dn->wOutputOffset = static_cast<WORD>(base + 5);
            dn->wDefault = 1;
            GlobalUnlock(devNames);
        }
    }
}

// Checks the record, runs the dialog the flags ask for, then completes the device blocks and, if
// asked, creates a DC. The error is reset first, so a caller can tell a cancelled dialog, FALSE
// with error 0, from a rejected record. With PD_RETURNDEFAULT no dialog appears, even when
// PD_PRINTSETUP is set.
BOOL PrintDlg(LPPRINTDLG pd)
{
    using vesk::commdlg::SetError;
    SetError(0);
    if (!pd) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (pd->lStructSize != sizeof(PRINTDLG)) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (((pd->Flags & PD_ENABLEPRINTHOOK) && !pd->lpfnPrintHook) ||
        ((pd->Flags & PD_ENABLESETUPHOOK) && !pd->lpfnSetupHook)) {
        SetError(CDERR_NOHOOK);
        return FALSE;
    }
    if ((pd->Flags & PD_PRINTSETUP) && !(pd->Flags & PD_RETURNDEFAULT)) {
        // The setup dialog shows and changes the mode it was given, or the
        // printer's default one.
        vesk::commdlg::EnsureDeviceBlocks(pd->hDevMode, pd->hDevNames);
        // SetupProc stores its result in the DEVMODE, so the blocks must exist before the dialog
        // opens. They stay in the caller's record even when the user cancels.
        if (DialogBoxIndirectParam(nullptr, &SetupTemplate(), pd->hwndOwner, SetupProc, reinterpret_cast<LPARAM>(pd)) !=
            IDOK)
            return FALSE;
    } else if (!(pd->Flags & PD_RETURNDEFAULT)) {
        if (DialogBoxIndirectParam(nullptr, &Template(), pd->hwndOwner, PrintProc, reinterpret_cast<LPARAM>(pd)) != IDOK)
            return FALSE;
    } else if (pd->hDevMode || pd->hDevNames) {
        SetError(PDERR_SETUPFAILURE); // the default comes back only into empty handles
        return FALSE;
    }
    // On the print dialog's path the blocks are first made here, after OK, so a cancelled print
    // dialog leaves null handles null. After the setup dialog this call only fills in what is
    // still null.
    vesk::commdlg::EnsureDeviceBlocks(pd->hDevMode, pd->hDevNames);
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd->hDevMode));
        // PD_RETURNDC wins over PD_RETURNIC when both are set. The DEVMODE stays locked across the
        // call because dm is valid only while it is. Nothing here deletes the DC; it passes to the
        // caller in hDC.
        pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDC(nullptr, kPrinter, nullptr, dm) : CreateIC(nullptr, kPrinter, nullptr, dm);
        GlobalUnlock(pd->hDevMode);
    }
    return TRUE;
}
