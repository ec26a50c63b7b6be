// The font dialog: faces from EnumFontFamiliesEx, a style list, a size combo
// (a list of common sizes, any size typed), strikeout and underline, and a
// sample drawn in the chosen font.
#include "platform/win/commdlg/FontDialog.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/base/wstring.h"
#include "platform/win/commdlg/CommDlgInternal.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using U16 = std::u16string;

// Lets the user pick a face, style, size and effects, and writes the choice into the caller's
// CHOOSEFONT only on OK. ChooseFont checks the record, seeds a State from it, collects faces
// through AddFace and runs FontProc on that State. Read turns the controls back into a LOGFONTW:
// DrawSample uses it on a throwaway copy for the preview, and OK uses it on the real State. Sizes
// travel as tenths of a point and become pixel heights through the screen's vertical resolution.
struct State {
    LPCHOOSEFONT cf = nullptr;
    LOGFONTW lf{};
    int tenths = 100;
    std::set<U16, bool (*)(const U16&, const U16&)> faces{[](const U16& a, const U16& b) {
        return lstrcmpi(a.c_str(), b.c_str()) < 0;
    }};
};

U16 Number(int n)
{
    std::string s = std::to_string(n);
    return U16(s.begin(), s.end());
}

// Filters what the enumeration reports; returning 1 keeps it going even for a skipped face. A
// family can be reported several times, for instance once per character set, and the set keeps one
// entry for it. Its order, without regard to case, is also the order in which the list is filled.
int CALLBACK AddFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data)
{
    auto* st = reinterpret_cast<State*>(data);
    // The low two bits of lfPitchAndFamily hold the pitch, the rest the family.
    if ((st->cf->Flags & CF_FIXEDPITCHONLY) && (lf->lfPitchAndFamily & 0x3) != FIXED_PITCH) return 1;
    // Names starting with @ are the rotated variants for vertical text and would only double the
    // list.
    if (lf->lfFaceName[0] && lf->lfFaceName[0] != u'@') st->faces.insert(lf->lfFaceName);
    return 1;
}

// Falls back to 96 when no screen DC is available or it reports nothing useful, so callers may
// divide by the result.
int ScreenDpi()
{
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

U16 Text(HWND dlg, int id)
{
    char16_t buf[LF_FACESIZE * 2] = {};
    GetDlgItemText(dlg, id, buf, LF_FACESIZE * 2);
    return buf;
}

// The record from the controls; false when the size is not a number in range.
bool Read(HWND dlg, State& st)
{
    LPCHOOSEFONT cf = st.cf;
    U16 face = Text(dlg, FONT_FACE);
    LRESULT sel = SendDlgItemMessage(dlg, FONT_FACE, LB_GETCURSEL, 0, 0);
    // A selected list entry takes precedence over the control's own text. The length is checked
    // first because LB_GETTEXT takes no buffer size.
    if (sel >= 0) {
        char16_t buf[LF_FACESIZE * 2] = {};
        if (SendDlgItemMessage(dlg, FONT_FACE, LB_GETTEXTLEN, sel, 0) < LF_FACESIZE * 2)
            SendDlgItemMessage(dlg, FONT_FACE, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(buf));
        face = buf;
    }
    U16 size = Text(dlg, FONT_SIZE);
    // Tenths from "10" or "10.5".
    int whole = 0, tenth = 0;
    // For "10.5" the digits before the dot build whole = 10, the dot switches over and tenth
    // becomes 5, giving 105 tenths. Spaces are skipped; a second dot or any other character makes
    // the text invalid.
    bool digits = false, dot = false, bad = false;
    for (char16_t c : size) {
        if (c >= u'0' && c <= u'9') {
            digits = true;
            // The cap is applied at each digit, so a long run of digits cannot overflow the int.
            if (!dot) whole = std::min(whole * 10 + (c - u'0'), 10000);
            else if (tenth == 0) tenth = c - u'0';
        } else if (c == u'.' && !dot) {
            dot = true;
        } else if (c != u' ') {
            bad = true;
        }
    }
    int tenths = whole * 10 + tenth;
    bool limited = (cf->Flags & CF_LIMITSIZE) != 0;
    // Nothing in st has been changed up to here, so a rejected size leaves the earlier choice
    // whole.
    if (bad || !digits || tenths <= 0 || (limited && (whole < cf->nSizeMin || whole > cf->nSizeMax))) return false;
    st.tenths = tenths;
    LRESULT style = SendDlgItemMessage(dlg, FONT_STYLE, LB_GETCURSEL, 0, 0);
    // The indexes follow the order of the style list in Template: 0 regular, 1 italic, 2 bold, 3
    // bold italic. No selection gives -1 and falls through to regular.
    st.lf.lfWeight = (style == 2 || style == 3) ? FW_BOLD : FW_NORMAL;
    st.lf.lfItalic = (style == 1 || style == 3) ? 1 : 0;
    st.lf.lfUnderline = IsDlgButtonChecked(dlg, FONT_UNDERLINE) == BST_CHECKED;
    st.lf.lfStrikeOut = IsDlgButtonChecked(dlg, FONT_STRIKEOUT) == BST_CHECKED;
    // 720 is 72 points per inch times the ten of the tenths. At 96 dots per inch, 100 tenths give
    // 9600 / 720 = 13.3, rounded to 13 and stored as -13; the minus sign asks for character height
    // instead of cell height.
    st.lf.lfHeight = -MulDiv(tenths, ScreenDpi(), 720);
    // Zero lets the font mapper choose a width that suits the height, where a width kept from the
    // caller's record could distort the face.
    st.lf.lfWidth = 0;
    // Cut to leave room for the terminator in the fixed lfFaceName array.
    size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy(face.begin(), face.begin() + static_cast<ptrdiff_t>(n), st.lf.lfFaceName);
    st.lf.lfFaceName[n] = u'\0';
    return true;
}

// Built once and shared by later dialogs. FontProc and Read depend on the order of the style
// strings, so a change there must be made in all three.
const DLGTEMPLATE& Template()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 264;
        d.cy = 178;
        d.title = u"Font";
        d.items = {
            {u"Static", u"&Font:", 0xFFFF, 7, 7, 100, 8, WS_VISIBLE | SS_LEFT},
            {u"ListBox", u"", FONT_FACE, 7, 17, 110, 84,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
            {u"Static", u"Font st&yle:", 0xFFFF, 122, 7, 70, 8, WS_VISIBLE | SS_LEFT},
            {u"ListBox", u"", FONT_STYLE, 122, 17, 70, 84,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
             {u"Regular", u"Italic", u"Bold", u"Bold Italic"}},
            {u"Static", u"&Size:", 0xFFFF, 197, 7, 40, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", FONT_SIZE, 197, 17, 60, 84, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0,
             {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26", u"28", u"36", u"48",
              u"72"}},
            {u"Button", u"Effects", 0xFFFF, 7, 106, 110, 40, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"Stri&keout", FONT_STRIKEOUT, 13, 118, 90, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"&Underline", FONT_UNDERLINE, 13, 131, 90, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Sample", 0xFFFF, 122, 106, 135, 40, WS_VISIBLE | BS_GROUPBOX},
            {u"Static", u"", FONT_SAMPLE, 128, 116, 123, 26, WS_VISIBLE | SS_OWNERDRAW},
            {u"Button", u"OK", IDOK, 153, 157, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 207, 157, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

void DrawSample(HWND dlg, State& st, const DRAWITEMSTRUCT* di)
{
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(di->hDC, &di->rcItem, back);
    DeleteObject(back);
    // Read writes into the State it is given, so the preview works on a copy and the real one
    // changes only on OK.
    State probe = st;
    // While the typed size is invalid the sample shows just the cleared background.
    if (!Read(dlg, probe)) return;
    HFONT font = CreateFontIndirect(&probe.lf);
    HGDIOBJ old = SelectObject(di->hDC, font);
    SetBkMode(di->hDC, TRANSPARENT);
    SetTextColor(di->hDC, (st.cf->Flags & CF_EFFECTS) ? st.cf->rgbColors : RGB(0, 0, 0));
    RECT r = di->rcItem;
    DrawText(di->hDC, u"AaBbYyZz", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must be out of the DC before it is deleted, as GDI does not delete a font that is
    // still selected.
    SelectObject(di->hDC, old);
    DeleteObject(font);
}

// Works for list boxes and combos alike, since the caller supplies the find and select messages. A
// start of -1 searches from the top, and without a match the selection is left alone.
void SelectString(HWND dlg, int id, UINT find, UINT select, const U16& s)
{
    LRESULT i = SendDlgItemMessage(dlg, id, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str()));
    if (i >= 0) SendDlgItemMessage(dlg, id, select, static_cast<WPARAM>(i), 0);
}

INT_PTR CALLBACK FontProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = reinterpret_cast<State*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        st = reinterpret_cast<State*>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        LPCHOOSEFONT cf = st->cf;
        for (auto& f : st->faces) SendDlgItemMessage(dlg, FONT_FACE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
        if (!(cf->Flags & CF_EFFECTS))
            for (int id : {FONT_STRIKEOUT, FONT_UNDERLINE}) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
        SelectString(dlg, FONT_FACE, LB_FINDSTRINGEXACT, LB_SETCURSEL, st->lf.lfFaceName);
        // If the wanted face is not installed, the first in the list is taken so that a face is
        // selected from the start.
        if (SendDlgItemMessage(dlg, FONT_FACE, LB_GETCURSEL, 0, 0) < 0) SendDlgItemMessage(dlg, FONT_FACE, LB_SETCURSEL, 0, 0);
        // Italic adds 1 and bold adds 2, which gives the index in the style list: bold italic is
        // 3. Read does the reverse.
        int style = (st->lf.lfItalic ? 1 : 0) + (st->lf.lfWeight >= 600 ? 2 : 0);
        SendDlgItemMessage(dlg, FONT_STYLE, LB_SETCURSEL, static_cast<WPARAM>(style), 0);
        U16 size = Number(st->tenths / 10);
        // A whole size shows without a fraction: 100 tenths give "10", 105 would give "10.5".
        if (st->tenths % 10) size += u"." + Number(st->tenths % 10);
        SetDlgItemText(dlg, FONT_SIZE, size.c_str());
        CheckDlgButton(dlg, FONT_UNDERLINE, st->lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, FONT_STRIKEOUT, st->lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        // Called last, so the hook finds the controls filled and can change them. For this message
        // alone lParam is the caller's record.
        if ((cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook) cf->lpfnHook(dlg, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(cf));
        return TRUE;
    }
    if (!st) return FALSE;
    // From here on the hook sees messages first, and a nonzero answer keeps them from the code
    // below.
    if ((st->cf->Flags & CF_ENABLEHOOK) && st->cf->lpfnHook && st->cf->lpfnHook(dlg, msg, wParam, lParam)) return TRUE;
    if (msg == WM_DRAWITEM && wParam == static_cast<WPARAM>(FONT_SAMPLE)) {
        DrawSample(dlg, *st, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case FONT_FACE:
    case FONT_STYLE:
    case FONT_SIZE:
    case FONT_UNDERLINE:
    case FONT_STRIKEOUT:
        if (code == LBN_SELCHANGE || code == CBN_EDITCHANGE || code == BN_CLICKED || (id == FONT_SIZE && code == CBN_SELCHANGE)) {
            if (id == FONT_SIZE && code == CBN_SELCHANGE) {
                // At CBN_SELCHANGE the edit part still holds the old text. The picked entry is
                // copied there first, because the sample is redrawn from what Read finds in it.
                LRESULT i = SendDlgItemMessage(dlg, FONT_SIZE, CB_GETCURSEL, 0, 0);
                char16_t buf[16] = {};
                if (i >= 0 && SendDlgItemMessage(dlg, FONT_SIZE, CB_GETLBTEXTLEN, i, 0) < 16)
                    SendDlgItemMessage(dlg, FONT_SIZE, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
                SetDlgItemText(dlg, FONT_SIZE, buf);
            }
            InvalidateRect(GetDlgItem(dlg, FONT_SAMPLE), nullptr, TRUE);
        }
        return TRUE;
    case IDOK: {
        // On failure the dialog stays open with the focus on the size; on success *st already
        // holds the final font when the dialog ends.
        if (!Read(dlg, *st)) {
            U16 text = (st->cf->Flags & CF_LIMITSIZE)
                           ? u"Size must be between " + Number(st->cf->nSizeMin) + u" and " +
                                 Number(st->cf->nSizeMax) + u" points."
                           : U16(u"Size must be a number.");
            MessageBox(dlg, text.c_str(), u"Font", MB_OK | MB_ICONWARNING);
            SetFocus(GetDlgItem(dlg, FONT_SIZE));
            return TRUE;
        }
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

} // namespace

BOOL ChooseFont(LPCHOOSEFONT cf)
{
    using vesk::commdlg::SetError;
    // Cleared first, so that after a FALSE result an error of 0 means the user cancelled.
    SetError(0);
    if (!cf) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (cf->lStructSize != sizeof(CHOOSEFONT)) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!cf->lpLogFont) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return FALSE;
    }
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
        SetError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    State st;
    st.cf = cf;
    int dpi = ScreenDpi();
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        st.lf = *cf->lpLogFont;
        // The sign only tells character height from cell height; both are treated alike here. A
        // height of 0 keeps the default of 100 tenths, 10 points.
        LONG h = st.lf.lfHeight < 0 ? -st.lf.lfHeight : st.lf.lfHeight;
        // Heights come from whole points rounded to pixels: the dialog shows
        // the nearest whole point (13 pixels at 96 dots per inch is 10, not 9.8).
        if (h > 0) st.tenths = 10 * MulDiv(static_cast<int>(h), 72, dpi);
    } else {
        st.lf.lfWeight = FW_NORMAL;
    }
    HDC dc = GetDC(nullptr);
    LOGFONTW want{};
    // DEFAULT_CHARSET keeps the enumeration from being narrowed to one character set.
    want.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesEx(dc, &want, AddFace, reinterpret_cast<LPARAM>(&st), 0);
    ReleaseDC(nullptr, dc);
    if (st.faces.empty()) {
        SetError(CFERR_NOFONTS);
        return FALSE;
    }
    // st is on the stack, which is enough because the call returns only after the modal dialog has
    // ended.
    INT_PTR r = DialogBoxIndirectParam(nullptr, &Template(), cf->hwndOwner, FontProc, reinterpret_cast<LPARAM>(&st));
    if (r == -1) SetError(CDERR_DIALOGFAILURE);
    if (r != IDOK) return FALSE;
    *cf->lpLogFont = st.lf;
    // In tenths of a point, so 12 points are returned as 120. Fields of the LOGFONTW that Read
    // does not set, such as the character set, go back as the caller gave them.
    cf->iPointSize = st.tenths;
    cf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (st.lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : 0) |
                                      (st.lf.lfItalic ? ITALIC_FONTTYPE : 0) |
                                      (st.lf.lfWeight < FW_BOLD && !st.lf.lfItalic ? REGULAR_FONTTYPE : 0));
    return TRUE;
}
