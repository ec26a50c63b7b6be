// The view's print procedure: the print dialog (or the default printer),
// then the job over the printer DC page by page, with a "Printing" window
// whose Cancel abandons the job after the page being printed.
#include "platform/mfc/CView.h"

#include "platform/base/globalmem.h"
#include "platform/base/utf.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CPrintDialog.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/dialogs.h"

#include <string>

namespace {

constexpr int kStatusDocument = 0x3E8;
constexpr int kStatusPage = 0x3E9;

// The user pressed Cancel in the status window of the job being printed.
bool g_userAbort = false;

const DLGTEMPLATE& StatusTemplate()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
        d.cx = 160;
        d.cy = 66;
        d.title = u"Printing";
        d.items = {
            {u"Static", u"", kStatusDocument, 7, 7, 146, 8, WS_VISIBLE | SS_CENTER | SS_NOPREFIX},
            {u"Static", u"", kStatusPage, 7, 20, 146, 8, WS_VISIBLE | SS_CENTER},
            {u"Button", u"Cancel", IDCANCEL, 55, 44, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        };
        return d;
    }();
    return t;
}

INT_PTR CALLBACK StatusProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        g_userAbort = true;
        ::ShowWindow(dlg, SW_HIDE);
        return TRUE;
    }
    return FALSE;
}

// Lets the status window (and the rest of the program) see its input
// between pages; false once the user cancelled or the program is quitting.
bool ContinueJob(HWND status)
{
    MSG msg;
    while (!g_userAbort && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (status && ::IsDialogMessage(status, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return !g_userAbort;
}

} // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

namespace {

// A printer DC for the device and mode the record names.
HDC CreatePrinterDC(const PRINTDLG& pd)
{
    auto* names = static_cast<const DEVNAMES*>(::GlobalLock(pd.hDevNames));
    if (!names) return nullptr;
    const auto* text = reinterpret_cast<LPCTSTR>(names);
    auto* mode = static_cast<const DEVMODEW*>(::GlobalLock(pd.hDevMode));
    HDC dc = ::CreateDC(text + names->wDriverOffset, text + names->wDeviceOffset, nullptr, mode);
    if (mode) ::GlobalUnlock(pd.hDevMode);
    ::GlobalUnlock(pd.hDevNames);
    return dc;
}

} // namespace

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo || !pInfo->m_pPD) return FALSE;
    CPrintDialog* dialog = pInfo->m_pPD;
    PRINTDLG& pd = dialog->m_pd;
    if (pd.nMinPage > pd.nMaxPage) pd.nMaxPage = pd.nMinPage;
    // The range offered starts as the document's whole range.
    pd.nFromPage = pd.nMinPage;
    pd.nToPage = pd.nMaxPage;
    // Jobs print on the application's printer, as Print Setup left it.
    CWinApp* app = AfxGetApp();
    auto ask = [&] { return app ? app->DoPrintDialog(dialog) : static_cast<int>(dialog->DoModal()); };
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        if (!pd.hDC) {
            if (app ? app->GetPrinterDeviceDefaults(&pd) : FALSE) pd.hDC = CreatePrinterDC(pd);
            if (!pd.hDC && !app) {
                // The default printer, without asking.
                PRINTDLG def{};
                def.lStructSize = sizeof def;
                def.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
                if (::PrintDlg(&def) && def.hDC) {
                    if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
                    if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
                    pd.hDevMode = def.hDevMode;
                    pd.hDevNames = def.hDevNames;
                    pd.hDC = def.hDC;
                } else {
                    if (def.hDevMode) ::GlobalFree(def.hDevMode);
                    if (def.hDevNames) ::GlobalFree(def.hDevNames);
                }
            }
            // No default printer: the user may still choose one.
            if (!pd.hDC && ask() != IDOK) return FALSE;
        }
        pd.nFromPage = pd.nMinPage;
        pd.nToPage = pd.nMaxPage;
    } else if (ask() != IDOK) {
        return FALSE; // cancelled: nothing is printed
    }
    if (!pd.hDC) return FALSE;
    pInfo->m_strPageDesc = u"Page %u\nPages %u-%u\n";
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    const MSG* current = GetCurrentMessage();
    if (current && current->message == WM_COMMAND && LOWORD(current->wParam) == ID_FILE_PRINT_DIRECT)
        printInfo.m_bDirect = TRUE;
    if (!OnPreparePrinting(&printInfo)) return;
    HDC hdcPrint = printInfo.m_pPD->m_pd.hDC;
    if (!hdcPrint) return;

    // The job is named after the document, as a spooler shows it.
    CString title;
    if (CDocument* doc = GetDocument()) title = doc->GetTitle();
    else if (CFrameWnd* frame = GetParentFrame()) frame->GetWindowText(title);
    if (title.GetLength() > 31) title = title.Left(31);
    DOCINFOW docInfo{};
    docInfo.cbSize = sizeof docInfo;
    docInfo.lpszDocName = title;

    CDC dcPrint;
    dcPrint.Attach(hdcPrint);
    dcPrint.m_bPrinting = TRUE;
    OnBeginPrinting(&dcPrint, &printInfo);

    CWnd* mainWnd = AfxGetMainWnd();
    if (mainWnd) mainWnd->EnableWindow(FALSE);
    g_userAbort = false;
    HWND status = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &StatusTemplate(),
                                              mainWnd ? mainWnd->m_hWnd : nullptr, StatusProc, 0);
    if (status) {
        ::SetDlgItemText(status, kStatusDocument, title);
        ::UpdateWindow(status);
    }
    auto finish = [&] {
        if (mainWnd) mainWnd->EnableWindow(TRUE);
        OnEndPrinting(&dcPrint, &printInfo);
        if (status) ::DestroyWindow(status);
        // The DC stays with the print information, which deletes it.
        dcPrint.Detach();
    };

    printInfo.m_nJobNumber = dcPrint.StartDoc(&docInfo);
    if (printInfo.m_nJobNumber == SP_ERROR) {
        finish();
        AfxMessageBox(u"Failed to start print job.");
        return;
    }

    // The pages asked for, kept inside the document's range; a range given
    // backwards is printed backwards.
    UINT endPage = printInfo.GetToPage();
    UINT startPage = printInfo.GetFromPage();
    if (endPage < printInfo.GetMinPage()) endPage = printInfo.GetMinPage();
    if (endPage > printInfo.GetMaxPage()) endPage = printInfo.GetMaxPage();
    if (startPage < printInfo.GetMinPage()) startPage = printInfo.GetMinPage();
    if (startPage > printInfo.GetMaxPage()) startPage = printInfo.GetMaxPage();
    const int step = endPage >= startPage ? 1 : -1;
    endPage = endPage == 0xFFFF ? 0xFFFF : endPage + step;

    bool failed = false;
    for (printInfo.m_nCurPage = startPage; printInfo.m_nCurPage != endPage; printInfo.m_nCurPage += step) {
        OnPrepareDC(&dcPrint, &printInfo);
        if (!printInfo.m_bContinuePrinting) break;
        if (status) {
            const std::u16string page = u"Page " + vesk::Utf8ToUtf16(std::to_string(printInfo.m_nCurPage));
            ::SetDlgItemText(status, kStatusPage, page.c_str());
        }
        printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
        dcPrint.DPtoLP(&printInfo.m_rectDraw);
        if (dcPrint.StartPage() < 0) {
            failed = true;
            break;
        }
        // StartPage resets the DC's attributes, so the view prepares it again.
        OnPrepareDC(&dcPrint, &printInfo);
        OnPrint(&dcPrint, &printInfo);
        if (dcPrint.EndPage() < 0 || !ContinueJob(status)) {
            failed = true;
            break;
        }
    }
    if (!failed) dcPrint.EndDoc();
    else dcPrint.AbortDoc();
    finish();
}
