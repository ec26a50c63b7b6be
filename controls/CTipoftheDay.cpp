/*
 * Shows tips read line by line from an open text file and remembers in the profile how far the
 * reading got. The constructor opens the file, picks the starting offset and reads the first tip,
 * so m_strTip is set before the dialog window exists. OnInitDialog then takes the place for the
 * text and loads the picture, and OnPaint draws the white panel, picture, heading and tip by hand.
 * Each press of Next reads another line and repaints only the tip's rectangle. The stream stays
 * open for the life of the object, because its final position is what the destructor saves.
 */
#include "controls/CTipoftheDay.h"

#include "app/shell/AppFolders.h"
#include "platform/base/codepage.h"
#include "platform/base/path.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"

#include <string>
#include <sys/stat.h>

IMPLEMENT_DYNAMIC(CTipoftheDay, CDialog)

BEGIN_MESSAGE_MAP(CTipoftheDay, CDialog)
    ON_BN_CLICKED(CTipoftheDay::IDC_NEXTTIP, OnNextTip)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// The constructor, the destructor and OnOK share these profile names; a renamed entry makes its
// saved value fall back to the default.
constexpr LPCTSTR kSection = u"Tip";
constexpr LPCTSTR kStartUp = u"StartUp";
constexpr LPCTSTR kFilePos = u"FilePos";
constexpr LPCTSTR kTimeStamp = u"TimeStamp";

constexpr LPCTSTR kHeading = u"Did you know...";                                         // 111
constexpr LPCTSTR kNoFile = u"Tips file does not exist in the prescribed directory";       // 112
constexpr LPCTSTR kTrouble = u"Trouble reading the tips file";                             // 113

const DLGTEMPLATE& TipTemplate()
{
    // Built once, on the first call. It is static because the constructor hands its address to
    // InitModalIndirect, and the dialog is created from it only later.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 231;
        t.cy = 164;
        t.title = u"Tip of the Day";
        t.items = {
            {u"Static", u"", CTipoftheDay::IDC_TIP_FRAME, 7, 7, 217, 120, WS_VISIBLE | SS_BLACKFRAME},
            // Kept for those who look it up; the heading is painted in its place.
            {u"Static", u"Some String", CTipoftheDay::IDC_TIP_HEADING, 60, 18, 150, 12, SS_LEFT},
            // Only its place counts: the tip is painted there.
            {u"Edit", u"", CTipoftheDay::IDC_TIPSTRING, 38, 42, 178, 78, ES_MULTILINE | ES_READONLY},
            {u"Button", u"&Show Tips on StartUp", CTipoftheDay::IDC_STARTUP, 7, 133, 120, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"&Next Tip", CTipoftheDay::IDC_NEXTTIP, 120, 146, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"&Close", IDOK, 174, 146, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

// The tips file's modification time as the profile keeps it: any change of
// the file, even within one second, reads as a new file.
CString ModificationStamp(std::FILE* stream)
{
    struct stat st {};
    // A failed query gives an empty stamp, which equals the default read for a profile without a
    // stamp.
    if (::fstat(::fileno(stream), &st) != 0) return {};
    // The nanoseconds are not padded with zeros: 12 seconds and 5 nanoseconds give "12.5". That is
    // enough because the text is only compared for equality and is not parsed back into a time.
    const std::string text = std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
                             std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
    return CString(std::u16string(text.begin(), text.end()).c_str());
}

// Judged by the first byte of a line: a semicolon or leading white space rules the line out, and
// the carriage return catches blank lines that end in CR LF.
bool StartsNoTip(int c) { return c == '\t' || c == '\n' || c == ' ' || c == ';' || c == '\r'; }

} // namespace

CString CTipoftheDay::DefaultTipsFile() { return g_docsPath + u"/Ide/_tips.info"; }

CString CTipoftheDay::PicturePath() { return g_installPath + u"/Images/TipOfTheDay.png"; }

CTipoftheDay::CTipoftheDay(const CString& tipsFile, CWnd* pParent)
{
    InitModalIndirect(&TipTemplate(), pParent);
    CWinApp* app = AfxGetApp();
    m_bShowAtStartup = app ? static_cast<int>(app->GetProfileInt(kSection, kStartUp, 1)) : 1;

    std::string native;
    if (vesk::ResolvePath(static_cast<LPCWSTR>(tipsFile), native)) m_pStream = std::fopen(native.c_str(), "rb");
    if (!m_pStream) {
        // The message takes the place of a tip, and the null stream later makes OnInitDialog
        // disable Next.
        m_strTip = kNoFile;
        return;
    }
    long offset = 0;
    const CString stamp = ModificationStamp(m_pStream);
    if (app) {
        // A different stamp is stored and the offset stays 0, so a changed file starts from its
        // first line; only an unchanged file resumes at the saved offset.
        if (app->GetProfileString(kSection, kTimeStamp, u"") != stamp) app->WriteProfileString(kSection, kTimeStamp, stamp);
        else offset = static_cast<int>(app->GetProfileInt(kSection, kFilePos, 0));
    }
    if (!Seek(offset)) {
        ReportTrouble();
        return;
    }
    GetNextTipString();
}

CTipoftheDay::~CTipoftheDay()
{
    // After a normal read the position lies just past the newline of the tip shown, which is the
    // kind of place Seek accepts. If the last line has no newline, the position is the end of the
    // file and Seek starts over next time.
    if (m_pStream) {
        // The next showing goes on with the tip after this one.
        if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, kFilePos, static_cast<int>(std::ftell(m_pStream)));
        std::fclose(m_pStream);
    }
    if (m_picture) ::DeleteObject(m_picture);
}

// The check reads the byte before the offset, which leaves the stream exactly at the offset when
// it passes: for 120 it seeks to 119 and reads one byte. An offset of 0 needs no check and goes
// straight to the first byte.
bool CTipoftheDay::Seek(long offset)
{
    // A saved place is trusted only where a line starts: a negative one, one
    // past the end or one inside a line (the file was edited) starts over.
    if (offset > 0 && std::fseek(m_pStream, offset - 1, SEEK_SET) == 0 && std::fgetc(m_pStream) == '\n') return true;
    return std::fseek(m_pStream, 0, SEEK_SET) == 0;
}

void CTipoftheDay::ReportTrouble() { AfxMessageBox(kTrouble, MB_OK); }

void CTipoftheDay::GetNextTipString()
{
    m_strTip.Empty();
    if (!m_pStream) return;
    // Reading wraps to the first line once: a file without a tip line ends
    // the search instead of going round for ever.
    bool wrapped = false;
    for (;;) {
        std::string line;
        // Tells an empty line from the end of the file: a lone newline sets it, as does a last
        // line without a newline, and only a read that yields nothing leaves it false.
        bool any = false;
        int c = 0;
        while ((c = std::fgetc(m_pStream)) != EOF) {
            any = true;
            if (c == '\n') break;
            // Bytes beyond the limit are still read and dropped, so the next read begins at the
            // following line and not in the middle of this one.
            if (static_cast<int>(line.size()) < kMaxTipLength) line.push_back(static_cast<char>(c));
        }
        if (!any) {
            if (wrapped) return;
            wrapped = true;
            std::clearerr(m_pStream);
            if (std::fseek(m_pStream, 0, SEEK_SET) != 0) {
                ReportTrouble();
                return;
            }
            continue;
        }
        if (line.empty() || StartsNoTip(static_cast<unsigned char>(line[0]))) continue;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        // The first call only measures. The byte count is passed explicitly, so the length
        // includes no terminator, and the string supplies its own.
        const int length = ::MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
        std::u16string text(static_cast<size_t>(length > 0 ? length : 0), u'\0');
        if (length > 0)
            ::MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), text.data(), length);
        for (char16_t& ch : text)
            if (ch == u'\n' || ch == u'\t' || ch == u'\r') ch = u' ';
        m_strTip = text.c_str();
        return;
    }
}

BOOL CTipoftheDay::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pStream)
        if (CWnd* next = GetDlgItem(IDC_NEXTTIP)) next->EnableWindow(FALSE);
    if (CWnd* place = GetDlgItem(IDC_TIPSTRING)) {
        // Taken once, in client coordinates: OnNextTip invalidates this rectangle and OnPaint
        // draws the tip into it.
        place->GetWindowRect(&m_tipRect);
        ScreenToClient(&m_tipRect);
    }
    // No picture (a missing or damaged file) leaves only the heading.
    m_picture = static_cast<HBITMAP>(::LoadImage(nullptr, PicturePath(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    return TRUE;
}

void CTipoftheDay::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_STARTUP, m_bShowAtStartup);
}

void CTipoftheDay::OnOK()
{
    // The base call runs the data exchange that copies the check box into m_bShowAtStartup, so it
    // has to come before the write. Leaving the dialog by Cancel does not pass here and keeps the
    // stored choice.
    CDialog::OnOK();
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, kStartUp, m_bShowAtStartup);
}

void CTipoftheDay::OnNextTip()
{
    GetNextTipString();
    InvalidateRect(&m_tipRect);
    UpdateWindow();
}

void CTipoftheDay::OnPaint()
{
    // Created before the early return below, so that the update region is validated even when
    // nothing is drawn; otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    CWnd* frame = GetDlgItem(IDC_TIP_FRAME);
    if (!frame) return;
    RECT area;
    frame->GetWindowRect(&area);
    ScreenToClient(&area);
    ::FillRect(dc.GetSafeHdc(), &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

    int pictureWidth = 0, pictureHeight = 0;
    if (m_picture) {
        BITMAP bm{};
        ::GetObject(m_picture, sizeof bm, &bm);
        pictureWidth = bm.bmWidth;
        pictureHeight = bm.bmHeight;
        HDC memory = ::CreateCompatibleDC(dc.GetSafeHdc());
        // The previous bitmap is selected back before the memory DC is deleted, since a bitmap
        // still selected into a DC cannot be deleted by the destructor.
        HGDIOBJ old = ::SelectObject(memory, m_picture);
        ::BitBlt(dc.GetSafeHdc(), area.left, area.top, pictureWidth, pictureHeight, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }

    HGDIOBJ oldFont = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(ANSI_VAR_FONT));
    ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
    ::SetTextColor(dc.GetSafeHdc(), RGB(0, 0, 0));
    RECT heading = area;
    // With the panel's left edge at 10 and a picture 40 wide and 50 high, the heading starts at 58
    // and is centred in a strip 50 high. Without a picture it starts at 18 in a strip 24 high.
    heading.left = area.left + pictureWidth + 8;
    heading.bottom = area.top + (pictureHeight > 0 ? pictureHeight : 24);
    ::DrawText(dc.GetSafeHdc(), kHeading, -1, &heading, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    RECT tip = m_tipRect;
    ::DrawText(dc.GetSafeHdc(), m_strTip, -1, &tip, DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc.GetSafeHdc(), oldFont);
}

HBRUSH CTipoftheDay::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Gives the heading control the same white as the painted panel. The brush is a stock object,
    // so nobody has to delete it.
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_TIP_HEADING) {
        pDC->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
