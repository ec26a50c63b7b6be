/*
 * Moves values between a dialog's controls and the caller's variables, and checks what the user
 * entered. Run builds one CDataExchange on the stack and passes it to a callback, which calls the
 * DDX_ and DDV_ functions. A DDX_ function finds its control through PrepareCtrl or
 * PrepareEditCtrl, which record it as the last control, and then reads or writes it as
 * m_bSaveAndValidate says. The DDV_ functions rely on that record, so a check has to come straight
 * after the exchange of its own control. Refused input goes through Refuse to Fail, whose
 * exception leaves the callback and becomes FALSE in Run.
 */
#include "platform/mfc/CDataExchange.h"

#include "platform/base/wstring.h"

#include "platform/mfc/AfxText.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/dialogs/dialogs.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The fallback covers a string that is missing as well as one that is present but empty, so Refuse
// has a format text to work with.
CString LoadOr(UINT id, LPCTSTR fallback)
{
    CString s;
    if (!s.LoadString(id) || s.IsEmpty()) s = fallback;
    return s;
}

CString Narrowed(const char* s) { return CString(s); }

// Tells the user what is wrong with the last control and fails the exchange.
[[noreturn]] void Refuse(CDataExchange* pDX, UINT nIDPrompt, LPCTSTR fallback, const CString& a = CString(),
                         const CString& b = CString())
{
    CString text;
    // Both inserts are passed even when the prompt has no %1 or %2; unused ones are ignored. With
    // "1" and "10" the range prompt reads "between 1 and 10".
    text.FormatMessage(LoadOr(nIDPrompt, fallback), static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b));
    // The message has to come before Fail, which does not return.
    AfxMessageBox(text, MB_ICONEXCLAMATION, nIDPrompt);
    pDX->Fail();
}

CString TextOf(HWND h) { return vesk::afx::WindowText(h); }

// Sets a control's text only when it changes (no flicker, no EN_CHANGE).
void SetTextOf(HWND h, LPCTSTR text)
{
    if (TextOf(h) != text) ::SetWindowText(h, text);
}

// ASCII text of the field without surrounding blanks; false when any
// character is not plain ASCII (no number has one).
bool AsciiField(HWND h, std::string& out)
{
    CString s = TextOf(h);
    s.Trim();
    out.clear();
    for (int i = 0; i < s.GetLength(); ++i) {
        const TCHAR c = s[i];
        // The test comes before the narrowing cast because the cast keeps just the low byte:
        // U+0131 would turn into 0x31, the digit '1'.
        if (c == 0 || c > 0x7F) return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

// A whole number within [lo, hi]; false for empty text, junk or overflow.
bool ParseInteger(HWND h, long long lo, unsigned long long hi, long long& signedOut, unsigned long long& unsignedOut)
{
    std::string t;
    if (!AsciiField(h, t) || t.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '+' || t[0] == '-') {
        neg = t[0] == '-';
        i = 1;
    }
    // A sign without digits is refused.
    if (i >= t.size()) return false;
    // The digits are collected as an unsigned magnitude and the sign is applied at the end,
    // because the lowest signed value has a magnitude one above the highest.
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        const unsigned d = static_cast<unsigned>(t[i] - '0');
        // Checks v * 10 + d before computing it, since unsigned overflow would wrap silently. With
        // a maximum of 18446744073709551615 and v = 1844674407370955161, d = 5 still passes and d
        // = 6 is refused.
        if (v > (std::numeric_limits<unsigned long long>::max() - d) / 10) return false;
        v = v * 10 + d;
    }
    if (neg) {
        // "-0" counts as zero even where lo is 0, so this case comes before the test that refuses
        // negatives.
        if (v == 0) {
            signedOut = 0;
            unsignedOut = 0;
            return true;
        }
        if (lo >= 0) return false;
        // The magnitude of lo is computed without negating lo itself, which would overflow for the
        // lowest long long. For lo = -2147483648: lo + 1 negated is 2147483647, plus 1 is
        // 2147483648.
        if (v > static_cast<unsigned long long>(-(lo + 1)) + 1) return false;
        // Negates in two steps for the same reason: v = 2147483648 gives -2147483647 - 1.
        // unsignedOut stays as it was, which is fine because just callers with a negative lo get
        // here, and they read signedOut.
        signedOut = -static_cast<long long>(v - 1) - 1;
        return true;
    }
    if (v > hi) return false;
    signedOut = static_cast<long long>(v);
    unsignedOut = v;
    return true;
}

// The limits of T are the accepted range, so int and long share this code. The result goes through
// a local and Refuse does not return, so text that fails to parse leaves value unchanged.
template <class T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value, UINT nIDPrompt, LPCTSTR fallback)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long s = 0;
        unsigned long long u = 0;
        if (!ParseInteger(h, std::numeric_limits<T>::min(), static_cast<unsigned long long>(std::numeric_limits<T>::max()),
                          s, u))
            Refuse(pDX, nIDPrompt, fallback);
        value = static_cast<T>(s);
    } else {
        SetTextOf(h, Narrowed(std::to_string(value).c_str()));
    }
}

template <class T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value, UINT nIDPrompt, LPCTSTR fallback)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long s = 0;
        unsigned long long u = 0;
        // A lower bound of 0 makes "-5" a refusal instead of a wrapped large number; for BYTE the
        // upper bound is 255, so "256" is refused too.
        if (!ParseInteger(h, 0, static_cast<unsigned long long>(std::numeric_limits<T>::max()), s, u))
            Refuse(pDX, nIDPrompt, fallback);
        value = static_cast<T>(u);
    } else {
        // to_string promotes a BYTE to int, so 65 is shown as "65" and not as the character "A".
        SetTextOf(h, Narrowed(std::to_string(value).c_str()));
    }
}

// Formats with `digits` significant digits and no trailing zeros. The callers pass the digits
// their type can hold: the float 0.1 with 6 digits shows "0.1", where 15 would show
// "0.100000001490116".
CString FormatReal(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return Narrowed(buf);
}

bool ParseReal(HWND h, double& out)
{
    std::string t;
    if (!AsciiField(h, t) || t.empty()) return false;
    // Only plain decimal notation: no hexadecimal floats, infinities or NaNs.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left from
    // an earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The end pointer catches text that is a number at the start alone: "1e" stops before the 'e'
    // and "1.2.3" before the second point. "1e999" fails as out of range.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

template <class T>
void CheckRange(CDataExchange* pDX, T value, T lo, T hi)
{
    // Both bounds belong to the range. Loading is not checked, so a member outside the range is
    // still displayed.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
    Refuse(pDX, AFX_IDP_PARSE_INT_RANGE, u"Please enter an integer between %1 and %2.",
           Narrowed(std::to_string(lo).c_str()), Narrowed(std::to_string(hi).c_str()));
}

void CheckRealRange(CDataExchange* pDX, double value, double lo, double hi, int digits)
{
    // The condition asks for "inside" rather than "outside", so a NaN, for which both comparisons
    // are false, is refused.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
    Refuse(pDX, AFX_IDP_PARSE_REAL_RANGE, u"Please enter a number between %1 and %2.", FormatReal(lo, digits),
           FormatReal(hi, digits));
}

bool IsClass(HWND h, LPCTSTR name)
{
    // Zeroed so that a failed GetClassName compares as an empty name.
    TCHAR cls[32]{};
    ::GetClassName(h, cls, 32);
    return ::lstrcmpi(cls, name) == 0;
}

CString ItemText(HWND h, UINT lenMsg, UINT textMsg, int index)
{
    return vesk::afx::ItemText(h, lenMsg, textMsg, static_cast<WPARAM>(index));
}

} // namespace

// --- CDataExchange ---------------------------------------------------------------

BOOL CDataExchange::Run(CWnd* pDlgWnd, BOOL bSaveAndValidate, const std::function<void(CDataExchange*)>& exchange)
{
    // Without a window there is nothing to exchange with: the callback does not run and the caller
    // gets FALSE.
    if (!pDlgWnd || !pDlgWnd->m_hWnd) return FALSE;
    CDataExchange dx(pDlgWnd, bSaveAndValidate);
    // CUserException derives from CException, so its handler has to come first; in the other order
    // the user would get a second report for the same mistake.
    try {
        exchange(&dx);
        return TRUE;
    } catch (CUserException* e) {
        // Already reported to the user, who is at the control at fault.
        e->Delete();
    } catch (CException* e) {
        e->ReportError(MB_ICONSTOP);
        // MFC exceptions are caught by pointer, and the handler that ends one has to delete it.
        e->Delete();
    }
    return FALSE;
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(AfxHwndOf(m_pDlgWnd), nIDC);
    if (!h) {
        // A DoDataExchange naming a control the template lacks is a program
        // fault: it is reported, not a crash.
        ::SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        AfxThrowNotSupportedException();
    }
    // Recorded after the lookup succeeded, so a missing control leaves the previous one in place.
    m_idLastControl = h;
    // Cleared for each control; otherwise a check box following an edit would be sent EM_SETSEL on
    // failure.
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Set after PrepareCtrl because that call clears it.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    // A message box pumps messages while it is open, so the control may have been destroyed by
    // now. When loading, the focus is left alone and just the exception is thrown.
    if (m_bSaveAndValidate && m_idLastControl && ::IsWindow(m_idLastControl)) {
        HWND dlg = AfxHwndOf(m_pDlgWnd);
        // Through the dialog manager, so the default button follows the focus.
        if (dlg) ::SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_idLastControl), 1);
        else ::SetFocus(m_idLastControl);
        // The range 0 to -1 selects the whole text, so typing replaces the refused entry.
        if (m_bEditLastControl) ::SendMessage(m_idLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// --- DDX_Text ------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    // Text needs no parsing, so an empty field is accepted as it is; a length limit is up to
    // DDV_MaxChars.
    if (pDX->m_bSaveAndValidate) value = TextOf(h);
    else SetTextOf(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    TextSigned(pDX, nIDC, value, AFX_IDP_PARSE_INT, u"Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    TextSigned(pDX, nIDC, value, AFX_IDP_PARSE_INT, u"Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    TextUnsigned(pDX, nIDC, value, AFX_IDP_PARSE_UINT, u"Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    TextUnsigned(pDX, nIDC, value, AFX_IDP_PARSE_BYTE, u"Please enter an integer between 0 and 255.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(h, v)) Refuse(pDX, AFX_IDP_PARSE_REAL, u"Please enter a number.");
        value = v;
    } else {
        // Any decimal text of up to 15 significant digits comes back unchanged from a double;
        // longer values are shown rounded, such as 1.0 / 3 as "0.333333333333333".
        SetTextOf(h, FormatReal(value, DBL_DIG));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        // Parsing is done in double, where "1e39" is finite. It is above FLT_MAX, about 3.4e38, so
        // it has to be refused before the cast to float.
        if (!ParseReal(h, v) || std::fabs(v) > FLT_MAX) Refuse(pDX, AFX_IDP_PARSE_REAL, u"Please enter a number.");
        value = static_cast<float>(v);
    } else {
        SetTextOf(h, FormatReal(value, FLT_DIG));
    }
}

// --- Buttons ---------------------------------------------------------------------

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    } else {
        // The caller's variable is corrected too, not just the display: a 7 is 0 after loading.
        if (value < 0 || value > 2) value = 0;  // not a check state: shown unchecked
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// nIDC names the first button of the group, and value is a position counted over radio buttons
// alone. With a label between the first and second button, the second still has index 1. Loading
// -1 unchecks the whole group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // -1 means "none checked" and also "not found yet": the loop stores an index while value is
    // still negative, so the first checked button wins.
    if (pDX->m_bSaveAndValidate) value = -1;
    // The group runs from the first button to the next control with WS_GROUP.
    int index = 0;
    for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so it must not end the walk.
        if (c != h && (::GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
        // Skipped before the index is raised, so controls other than radio buttons take no number.
        if (!(::SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0) value = index;
        } else {
            ::SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// --- Lists and combo boxes -----------------------------------------------------------

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // No selection is -1 in both directions: CB_GETCURSEL answers CB_ERR, which is -1, and
    // CB_SETCURSEL with -1 clears the selection.
    if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading uses CB_SELECTSTRING, which matches the start of an item without regard to case: "Ar"
// selects "Arial" if that is the first match. The start index -1 searches the list from the top.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(h);
        // The three combo box kinds share the two low bits: simple 1, drop-down 2, drop-down list
        // 3. The masked value has to be compared whole, since a plain bit test would match the
        // others too.
        if (value.IsEmpty() && (::GetWindowLong(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
            // A drop-down list may not answer for its text: its selection is it.
            const int sel = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
            if (sel >= 0) value = ItemText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel);
        }
    } else if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(
                                                                                static_cast<LPCTSTR>(value))) == CB_ERR) {
        // No item starts with it: the edit shows the text as it is.
        SetTextOf(h, value);
    }
}

// Differs from DDX_CBString in loading alone: the whole item has to match, still without regard to
// case, so "Ar" does not select "Arial".
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        DDX_CBString(pDX, nIDC, value);
        return;
    }
    const LRESULT i = ::SendMessage(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    if (i == CB_ERR) SetTextOf(h, value);
    else ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {
// Shared by both list box string functions; findMsg decides between a match on the start and on
// the whole item. Saving without a selection gives an empty string, and loading a text that is not
// found clears the selection instead of leaving the old one.
void LBString(CDataExchange* pDX, int nIDC, CString& value, UINT findMsg)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        const int sel = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
        value = sel >= 0 ? ItemText(h, LB_GETTEXTLEN, LB_GETTEXT, sel) : CString();
        return;
    }
    const LRESULT i = ::SendMessage(h, findMsg, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    ::SendMessage(h, LB_SETCURSEL, i == LB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i), 0);
}
} // namespace

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { LBString(pDX, nIDC, value, LB_FINDSTRING); }
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) { LBString(pDX, nIDC, value, LB_FINDSTRINGEXACT); }

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Attaching happens on the first exchange, in either direction. Later calls return before
    // PrepareCtrl, so the last control is then still the one before.
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();  // attached to another object already
}

// --- Checks ----------------------------------------------------------------------

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { CheckRange(pDX, value, minVal, maxVal); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    CheckRange<unsigned>(pDX, value, minVal, maxVal);
}
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    CheckRealRange(pDX, value, minVal, maxVal, DBL_DIG);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    // The bounds are compared after widening float to double, which is exact, and shown with 6
    // digits.
    CheckRealRange(pDX, value, minVal, maxVal, FLT_DIG);
}

// Works on the last control, so it has to follow the DDX_ call for the same field.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    HWND h = pDX->m_idLastControl;
    if (!pDX->m_bSaveAndValidate) {
        if (h && ::IsWindow(h)) {
            // The class is tested first because DDX_Text marks a combo box as an edit as well, and
            // a combo box takes CB_LIMITTEXT, not EM_LIMITTEXT.
            if (IsClass(h, u"ComboBox")) ::SendMessage(h, CB_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
            else if (pDX->m_bEditLastControl) ::SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        }
        return;
    }
    // Still needed when saving, because the limit set on loading restricts typing but not text set
    // by the program. With nChars = 20, 20 characters pass and 21 are refused.
    if (value.GetLength() > nChars)
        Refuse(pDX, AFX_IDP_PARSE_STRING_SIZE, u"Please enter no more than %1 characters.",
               Narrowed(std::to_string(nChars).c_str()));
}
