// CDataExchange and the DDX_/DDV_ functions: moving values between a
// dialog's members and its controls, and checking them.
//
// DoDataExchange lists one DDX_ call per control, each followed by its DDV_
// checks. Loading (m_bSaveAndValidate FALSE) puts the members into the
// controls; saving reads the controls back. Text that does not parse, or a
// value a DDV_ check refuses, is told to the user in a message box
// (AfxMessageBox), the focus goes to the control at fault (an edit's text
// selected) and Fail throws a CUserException, which UpdateData catches and
// answers FALSE: the members after the failing control keep their values.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <functional>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control of the last DDX_ call, which a DDV_ check reports on.
    HWND m_idLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    // The control with this id (made the last control); throws when the
    // dialog has none.
    HWND PrepareCtrl(int nIDC);
    // The same for an edit control, whose text is selected on failure.
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last control and throws CUserException.
    [[noreturn]] void Fail();

    // The body of UpdateData for any window with a DoDataExchange: runs
    // `exchange` and answers FALSE when a check failed (the user was told)
    // or when something else went wrong (reported here).
    static BOOL Run(CWnd* pDlgWnd, BOOL bSaveAndValidate, const std::function<void(CDataExchange*)>& exchange);
};

// Framework prompts of the checks (string-table ids; built-in English texts
// when the table has none).
constexpr UINT AFX_IDP_INTERNAL_FAILURE = 0xF108;
constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
constexpr UINT AFX_IDP_PARSE_REAL = 0xF111;
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 0xF112;
constexpr UINT AFX_IDP_PARSE_REAL_RANGE = 0xF113;
constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 0xF114;
constexpr UINT AFX_IDP_PARSE_RADIO_BUTTON = 0xF115;
constexpr UINT AFX_IDP_PARSE_BYTE = 0xF116;
constexpr UINT AFX_IDP_PARSE_UINT = 0xF117;

// --- Text of edits (and any window)
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);

// --- Buttons: 0/1/2 check state; the index of the checked radio button
// of the group starting at nIDC (-1: none)
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// --- Lists and combo boxes
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);

// --- A control object attached (subclassed) to the control, once
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// --- Checks (only when saving)
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
// Loading limits the edit (or combo box) to nChars; saving refuses longer text.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
