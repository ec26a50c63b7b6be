// The colour dialog: a grid of basic colours, the caller's 16 custom colours,
// red/green/blue fields and a sample of the current colour. Swatches are
// owner-drawn buttons, so the dialog manager's Tab, arrows and Space work on
// them as on any button.
#include "platform/win/commdlg/ColorDialog.h"
#include "platform/win/commdlg/CommDlgInternal.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"

#include <string>


namespace {

// The order is the grid's order, eight to a row: button COLOR_BOX1 + i shows kBasic[i], so index
// 8, pure red, starts the second row. The count 48 is repeated in SwatchColor, Template and
// ColorProc and must change in all of them together.
constexpr COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// Lives on ChooseColor's stack while the dialog runs; ColorProc finds it through DWLP_USER.
struct State {
    LPCHOOSECOLOR cc = nullptr;
    COLORREF current = 0;
    // A working copy, so the swatches can be painted and filled even when the caller passes no
    // lpCustColors.
    COLORREF custom[16] = {};
    // The slot the next COLOR_ADD overwrites, 0 to 15.
    int nextCustom = 0;
    // True while ShowCurrent writes the three fields, so that ColorProc ignores the EN_CHANGE each
    // write raises.
    bool updating = false;
};

// Any id outside the two grids gets the current colour, which is how the COLOR_CURRENT sample is
// served.
COLORREF SwatchColor(const State& st, int id)
{
    if (id >= COLOR_BOX1 && id < COLOR_BOX1 + 48) return kBasic[id - COLOR_BOX1];
    if (id >= COLOR_CUSTOM1 && id < COLOR_CUSTOM1 + 16) return st.custom[id - COLOR_CUSTOM1];
    return st.current;
}

void ShowCurrent(HWND dlg, State& st)
{
    // Without the flag the first write would rebuild st.current from the new red and the old green
    // and blue. Going from black to (255, 128, 0), it would become (255, 0, 0), and the next line
    // would write green as 0.
    st.updating = true;
    SetDlgItemInt(dlg, COLOR_RED, GetRValue(st.current), FALSE);
    SetDlgItemInt(dlg, COLOR_GREEN, GetGValue(st.current), FALSE);
    SetDlgItemInt(dlg, COLOR_BLUE, GetBValue(st.current), FALSE);
    st.updating = false;
    InvalidateRect(GetDlgItem(dlg, COLOR_CURRENT), nullptr, TRUE);
}

// The frame is a full fill with a smaller fill on top: two pixels of black show with the focus,
// one of grey without.
void Draw(const State& st, const DRAWITEMSTRUCT* di)
{
    RECT r = di->rcItem;
    HBRUSH frame = CreateSolidBrush((di->itemState & ODS_FOCUS) ? RGB(0, 0, 0) : RGB(128, 128, 128));
    FillRect(di->hDC, &r, frame);
    DeleteObject(frame);
    InflateRect(&r, (di->itemState & ODS_FOCUS) ? -2 : -1, (di->itemState & ODS_FOCUS) ? -2 : -1);
    HBRUSH fill = CreateSolidBrush(SwatchColor(st, static_cast<int>(di->CtlID)));
    FillRect(di->hDC, &r, fill);
    DeleteObject(fill);
}

// Built on the first call and kept, so the reference stays valid for every later dialog. Positions
// are in dialog units.
const DLGTEMPLATE& Template()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 232;
        d.cy = 168;
        d.title = u"Color";
        d.items.push_back({u"Static", u"&Basic colors:", 0xFFFF, 7, 5, 100, 8, WS_VISIBLE | SS_LEFT});
        for (int i = 0; i < 48; ++i) {
            // Only the first swatch is a tab stop and opens a group: Tab enters the grid once and
            // the arrows move inside it, up to the next control with WS_GROUP.
            DWORD style = WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
            // Eight columns 14 units apart, rows 12 apart: i = 10 is column 2, row 1, at x 35, y
            // 27.
            d.items.push_back({u"Button", u"", static_cast<WORD>(COLOR_BOX1 + i), static_cast<short>(7 + (i % 8) * 14),
                               static_cast<short>(15 + (i / 8) * 12), 12, 10, style});
        }
        d.items.push_back({u"Static", u"&Custom colors:", 0xFFFF, 7, 90, 100, 8, WS_VISIBLE | SS_LEFT | WS_GROUP});
        for (int i = 0; i < 16; ++i) {
            DWORD style = WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
            d.items.push_back({u"Button", u"", static_cast<WORD>(COLOR_CUSTOM1 + i), static_cast<short>(7 + (i % 8) * 14),
                               static_cast<short>(100 + (i / 8) * 12), 12, 10, style});
        }
        d.items.push_back({u"Static", u"", COLOR_CURRENT, 128, 15, 96, 30, WS_VISIBLE | SS_OWNERDRAW | WS_GROUP});
        d.items.push_back({u"Static", u"&Red:", 0xFFFF, 128, 54, 34, 8, WS_VISIBLE | SS_LEFT});
        d.items.push_back({u"Edit", u"", COLOR_RED, 166, 52, 30, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER});
        d.items.push_back({u"Static", u"&Green:", 0xFFFF, 128, 70, 34, 8, WS_VISIBLE | SS_LEFT});
        d.items.push_back({u"Edit", u"", COLOR_GREEN, 166, 68, 30, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER});
        d.items.push_back({u"Static", u"Bl&ue:", 0xFFFF, 128, 86, 34, 8, WS_VISIBLE | SS_LEFT});
        d.items.push_back({u"Edit", u"", COLOR_BLUE, 166, 84, 30, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER});
        d.items.push_back({u"Button", u"&Add to Custom Colors", COLOR_ADD, 128, 102, 96, 14, WS_VISIBLE | WS_TABSTOP});
        d.items.push_back({u"Button", u"OK", IDOK, 7, 146, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP});
        d.items.push_back({u"Button", u"Cancel", IDCANCEL, 61, 146, 50, 14, WS_VISIBLE | WS_TABSTOP});
        return d;
    }();
    return t;
}

INT_PTR CALLBACK ColorProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        st = reinterpret_cast<State*>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        LPCHOOSECOLOR cc = st->cc;
        // Three digits still allow 999, so the EN_CHANGE handling below limits the value as well.
        for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE}) SendDlgItemMessage(dlg, id, EM_LIMITTEXT, 3, 0);
        if (cc->Flags & CC_PREVENTFULLOPEN)
            for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE}) EnableWindow(GetDlgItem(dlg, id), FALSE);
        ShowCurrent(dlg, *st);
        // The hook sees the fields already filled and gets the caller's record in lParam, not the
        // State. Its answer is not used here, unlike for later messages.
        if ((cc->Flags & CC_ENABLEHOOK) && cc->lpfnHook) cc->lpfnHook(dlg, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(cc));
        return TRUE;
    }
    // Messages that come before WM_INITDIALOG find no State stored yet.
    if (!st) return FALSE;
    if ((st->cc->Flags & CC_ENABLEHOOK) && st->cc->lpfnHook && st->cc->lpfnHook(dlg, msg, wParam, lParam)) return TRUE;
    if (msg == WM_DRAWITEM) {
        Draw(*st, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id >= COLOR_BOX1 && id < COLOR_BOX1 + 48) || (id >= COLOR_CUSTOM1 && id < COLOR_CUSTOM1 + 16)) {
        if (code == BN_CLICKED) {
            // Clicking a custom swatch also aims the next Add at it. The test relies on the custom
            // ids lying above the basic ones; otherwise a basic click would give a wrong slot.
            if (id >= COLOR_CUSTOM1) st->nextCustom = id - COLOR_CUSTOM1;
            st->current = SwatchColor(*st, id);
            ShowCurrent(dlg, *st);
        }
        return TRUE;
    }
    switch (id) {
    case COLOR_RED:
    case COLOR_GREEN:
    case COLOR_BLUE:
        if (code == EN_CHANGE && !st->updating) {
            // An empty field counts as 0 and a value such as 300 becomes 255, so the cast to BYTE
            // can't wrap.
            auto part = [&](int item) {
                BOOL ok = FALSE;
                UINT v = GetDlgItemInt(dlg, item, &ok, FALSE);
                return static_cast<BYTE>(ok ? (v > 255 ? 255 : v) : 0);
            };
            st->current = RGB(part(COLOR_RED), part(COLOR_GREEN), part(COLOR_BLUE));
            InvalidateRect(GetDlgItem(dlg, COLOR_CURRENT), nullptr, TRUE);
        }
        return TRUE;
    case COLOR_ADD:
        st->custom[st->nextCustom] = st->current;
        // The caller's array changes at once, so an added colour stays there even if the dialog is
        // then cancelled; rgbResult is written only on OK.
        if (st->cc->lpCustColors) st->cc->lpCustColors[st->nextCustom] = st->current;
        InvalidateRect(GetDlgItem(dlg, COLOR_CUSTOM1 + st->nextCustom), nullptr, TRUE);
        // After slot 15 the next Add goes back to slot 0.
        st->nextCustom = (st->nextCustom + 1) % 16;
        return TRUE;
    case IDOK:
        st->cc->rgbResult = st->current;
        EndDialog(dlg, IDOK);
        return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

} // namespace

BOOL ChooseColor(LPCHOOSECOLOR cc)
{
    // Cleared first, so a FALSE result with error 0 means the user cancelled.
    vesk::commdlg::SetError(0);
    if (!cc) {
        vesk::commdlg::SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (cc->lStructSize != sizeof(CHOOSECOLOR)) {
        vesk::commdlg::SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((cc->Flags & CC_ENABLEHOOK) && !cc->lpfnHook) {
        vesk::commdlg::SetError(CDERR_NOHOOK);
        return FALSE;
    }
    State st;
    st.cc = cc;
    // The mask drops the top byte, leaving a plain RGB value for the brushes and the result.
    st.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
    if (cc->lpCustColors)
        for (int i = 0; i < 16; ++i) st.custom[i] = cc->lpCustColors[i] & 0xFFFFFF;
    // The call returns only when the dialog has closed, which is what lets it hold a pointer to
    // the local State. A result of -1 means that no dialog could be made.
    INT_PTR r = DialogBoxIndirectParam(nullptr, &Template(), cc->hwndOwner, ColorProc, reinterpret_cast<LPARAM>(&st));
    if (r == -1) vesk::commdlg::SetError(CDERR_DIALOGFAILURE);
    return r == IDOK;
}
