// The page setup dialog: portrait A4 paper of the PDF printer and the four
// margins, shown in millimetres or inches after the record's units.
#include "platform/win/commdlg/PageSetupDialog.h"

#include "platform/win/commdlg/CommDlgInternal.h"
#include "platform/win/commdlg/PrintDialog.h"

#include <cstdio>
#include <string>

namespace {

// Fills the caller's PAGESETUPDLG with a fixed A4 size and four margins, edited in a dialog unless
// defaults alone are asked for. PageSetupDlg settles the unit, paper and starting margins in the
// record before SetupProc runs, since the dialog shows and checks against those values. Show and
// Read convert between record units and text with the same factor from Scale. New margins reach
// the record only when all four have been read and fit the page.
struct State {
    LPPAGESETUPDLG psd = nullptr;
    bool inches = false;
};

// Record units per shown unit: thousandths of an inch or hundredths of a
// millimetre.
int Scale(const State& st) { return st.inches ? 1000 : 100; }

// Divides down to the shown unit with two decimals: 2540 hundredths of a millimetre appear as
// "25.40", 1250 thousandths of an inch as "1.25".
void Show(HWND dlg, int id, LONG value, int scale)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value) / scale);
    std::u16string s(buf, buf + std::char_traits<char>::length(buf));
    SetDlgItemText(dlg, id, s.c_str());
}

// Leaves out untouched when it returns false.
bool Read(HWND dlg, int id, int scale, LONG& out)
{
    char16_t buf[32] = {};
    GetDlgItemText(dlg, id, buf, 32);
    std::string s;
    for (char16_t* p = buf; *p; ++p) {
        // Refusing other characters up front shuts out signs, exponents and words such as "inf"
        // that strtod would accept.
        if ((*p < u'0' || *p > u'9') && *p != u'.' && *p != u',' && *p != u' ') return false;
        // A comma is taken as the decimal separator too, so "12,5" is read as 12.5.
        s.push_back(*p == u',' ? '.' : static_cast<char>(*p));
    }
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Text without a number, such as a lone dot, leaves end at the start. The limit of 1000 is in
    // shown units and keeps the scaled result at 1000000 or less, well within a LONG.
    if (s.empty() || end == s.c_str() || v < 0 || v > 1000) return false;
    // Adding 0.5 before the cut rounds to the nearest unit, so a product that lands just below a
    // whole number is not lost: 12.5 at scale 100 gives 1250.
    out = static_cast<LONG>(v * scale + 0.5);
    return true;
}

const DLGTEMPLATE& Template()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 200;
        d.cy = 104;
        d.title = u"Page Setup";
        d.items = {
            {u"Static", u"Paper: A4, portrait (printer PDF)", 0xFFFF, 7, 7, 186, 8, WS_VISIBLE | SS_LEFT},
            {u"Button", u"Margins", 0xFFFF, 7, 20, 186, 56, WS_VISIBLE | BS_GROUPBOX},
            {u"Static", u"&Left:", 0xFFFF, 13, 34, 30, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", SETUP_LEFT, 45, 32, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Static", u"&Right:", 0xFFFF, 101, 34, 30, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", SETUP_RIGHT, 133, 32, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Static", u"&Top:", 0xFFFF, 13, 54, 30, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", SETUP_TOP, 45, 52, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Static", u"&Bottom:", 0xFFFF, 101, 54, 30, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", SETUP_BOTTOM, 133, 52, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Button", u"OK", IDOK, 89, 83, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 143, 83, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

// Finds its State through DWLP_USER, set in WM_INITDIALOG; messages that come earlier are left to
// default handling.
INT_PTR CALLBACK SetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        st = reinterpret_cast<State*>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        LPPAGESETUPDLG psd = st->psd;
        const RECT& m = psd->rtMargin;
        int s = Scale(*st);
        Show(dlg, SETUP_LEFT, m.left, s);
        Show(dlg, SETUP_TOP, m.top, s);
        Show(dlg, SETUP_RIGHT, m.right, s);
        Show(dlg, SETUP_BOTTOM, m.bottom, s);
        // The disabled fields still show their values, and OK reads them like the others.
        if (psd->Flags & PSD_DISABLEMARGINS)
            for (int id : {SETUP_LEFT, SETUP_TOP, SETUP_RIGHT, SETUP_BOTTOM}) EnableWindow(GetDlgItem(dlg, id), FALSE);
        // Runs after the fields are filled and gets the record as lParam; for later messages it
        // gets the original lParam and may stop further handling by returning nonzero.
        if ((psd->Flags & PSD_ENABLEPAGESETUPHOOK) && psd->lpfnPageSetupHook)
            psd->lpfnPageSetupHook(dlg, msg, wParam, reinterpret_cast<LPARAM>(psd));
        return TRUE;
    }
    if (!st) return FALSE;
    LPPAGESETUPDLG psd = st->psd;
    if ((psd->Flags & PSD_ENABLEPAGESETUPHOOK) && psd->lpfnPageSetupHook && psd->lpfnPageSetupHook(dlg, msg, wParam, lParam))
        return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wParam) != IDOK) return FALSE;
    // Read into a local rectangle, so a refused entry leaves the caller's margins as they were.
    RECT m{};
    int s = Scale(*st);
    bool ok = Read(dlg, SETUP_LEFT, s, m.left) && Read(dlg, SETUP_TOP, s, m.top) && Read(dlg, SETUP_RIGHT, s, m.right) &&
              Read(dlg, SETUP_BOTTOM, s, m.bottom);
    const RECT& mn = psd->rtMinMargin;
    // Opposite margins must leave some paper between them: on a width of 21000, 10000 and 11000
    // are refused because their sum equals the width.
    bool wide = ok && (m.left + m.right >= psd->ptPaperSize.x || m.top + m.bottom >= psd->ptPaperSize.y);
    // Minimum margins count only if the caller asked for them with PSD_MINMARGINS. The test on ok
    // keeps half-read values out of both comparisons.
    bool belowMin = ok && (psd->Flags & PSD_MINMARGINS) &&
                    (m.left < mn.left || m.top < mn.top || m.right < mn.right || m.bottom < mn.bottom);
    if (!ok || wide || belowMin) {
        MessageBox(dlg, u"The margins do not fit the page.", u"Page Setup", MB_OK | MB_ICONWARNING);
        return TRUE;
    }
    psd->rtMargin = m;
    EndDialog(dlg, IDOK);
    return TRUE;
}

} // namespace

BOOL PageSetupDlg(LPPAGESETUPDLG psd)
{
    using vesk::commdlg::SetError;
    SetError(0);
    if (!psd) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (psd->lStructSize != sizeof(PAGESETUPDLG)) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((psd->Flags & PSD_ENABLEPAGESETUPHOOK) && !psd->lpfnPageSetupHook) {
        SetError(CDERR_NOHOOK);
        return FALSE;
    }
    State st;
    st.psd = psd;
    // Millimetres are the default: inches are used only when their flag is set, and they win if
    // both flags are.
    st.inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    // Leaves exactly one unit flag set, so the caller can tell which unit the returned numbers are
    // in.
    psd->Flags = (psd->Flags & ~(PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS)) |
                 (st.inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS);
    // A4: 210 by 297 mm.
    psd->ptPaperSize = st.inches ? POINT{8268, 11693} : POINT{21000, 29700};
    if (!(psd->Flags & PSD_MINMARGINS)) psd->rtMinMargin = RECT{0, 0, 0, 0};
    // Margins given by the caller are kept; without the flag the defaults replace whatever the
    // record held.
    if (!(psd->Flags & PSD_MARGINS)) {
        LONG m = st.inches ? 1000 : 2500; // an inch, or 25 mm
        psd->rtMargin = RECT{m, m, m, m};
    }
    // PSD_RETURNDEFAULT skips the dialog, and the values set above are the answer.
    if (!(psd->Flags & PSD_RETURNDEFAULT) &&
        DialogBoxIndirectParam(nullptr, &Template(), psd->hwndOwner, SetupProc, reinterpret_cast<LPARAM>(&st)) != IDOK)
        return FALSE;
    // Reached only on success, so a cancelled dialog leaves both device handles as they were.
    vesk::commdlg::EnsureDeviceBlocks(psd->hDevMode, psd->hDevNames);
    return TRUE;
}
