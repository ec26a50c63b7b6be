/*
 * Runs a modal dialog around one text that may hold several paths separated by ';'. Picking a
 * folder replaces the whole text, while picking files adds them to its end. Both handlers update
 * m_value and the edit together and finish in AfterBrowse. The two static helpers work on plain
 * strings without a dialog, so the list format can be built and split elsewhere.
 */
#include "java/dialogs/CEditDirectoryFile.h"

#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/win/controls/stdctrls.h"
#include "scripting/objects/HostMemberTable.h"
#include "scripting/objects/HostPromptRequests.h"

IMPLEMENT_DYNAMIC(CEditDirectoryFile, CDialog)

BEGIN_MESSAGE_MAP(CEditDirectoryFile, CDialog)
    ON_BN_CLICKED(IDC_DIRECTORY, OnDirectory)
    ON_BN_CLICKED(IDC_FILE, OnFile)
END_MESSAGE_MAP()

namespace {

// The Host member that shows this dialog answers once it is in the program.
const bool kRegistered = (RegisterHostTarget(u"CEditDirectoryFile"), true);

const DLGTEMPLATE& EditDirectoryFileTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 50;
        t.title = u"Edit Directory/File";
        using D = CEditDirectoryFile;
        t.items = {
            {u"Edit", u"", D::IDC_VALUE, 7, 8, 286, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
            {u"Button", u"Directory...", D::IDC_DIRECTORY, 7, 29, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"File...", D::IDC_FILE, 72, 29, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            {u"Button", u"OK", IDOK, 186, 29, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 243, 29, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CEditDirectoryFile::CEditDirectoryFile(CWnd* parent) { InitModalIndirect(&EditDirectoryFileTemplate(), parent); }

// "a" with the paths "b" and "c" gives "a;b;c". The test looks only for an empty text, so "a;"
// with "b" gives "a;;b".
CString CEditDirectoryFile::AppendPaths(const CString& text, const std::vector<CString>& paths)
{
    CString result = text;
    for (const CString& path : paths) {
        if (!result.IsEmpty()) result += u';';
        result += path;
    }
    return result;
}

// For "a;b;" the separators are at 1 and 3, giving "a" and "b" and leaving start at 4. The final
// Mid then adds the empty part after the last ';'. An empty value therefore yields one empty part,
// never an empty vector.
std::vector<CString> CEditDirectoryFile::SplitValue(const CString& value)
{
    std::vector<CString> parts;
    int start = 0;
    for (;;) {
        const int semicolon = value.Find(u';', start);
        if (semicolon < 0) break;
        parts.push_back(value.Mid(start, semicolon - start));
        start = semicolon + 1;
    }
    parts.push_back(value.Mid(start));
    return parts;
}

void CEditDirectoryFile::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE, m_value);
}

BOOL CEditDirectoryFile::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    if (CWnd* value = GetDlgItem(IDC_VALUE)) value->SetFocus();
    return FALSE;
}

void CEditDirectoryFile::OnDirectory()
{
    CString text;
    GetDlgItemText(IDC_VALUE, text);
    // The whole edit text, including any ';', is offered as the starting folder.
    CString chosen = text;
    if (ChooseFolder(text, kDirectoryTitle, chosen, GetSafeHwnd())) {
        m_value = chosen;
        SetDlgItemText(IDC_VALUE, m_value);
    }
    AfterBrowse();
}

// The open dialog that picks several files is the main window's, the one
// a script's chooseFiles shows.
void CEditDirectoryFile::OnFile()
{
    FileChoiceRequest request;
    request.filterName = m_filterDescription;
    request.filterPattern = m_filterPattern;
    request.kind = u"choose file";
    request.multiple = true;
    // The message carries the address of a local, so it has to be sent and not posted: the main
    // window fills the request before the call returns. An empty choice is treated like a cancel.
    if (SendToMainFrame(UM_FILE_DIALOG, 0, reinterpret_cast<LPARAM>(&request)) && !request.chosen.empty()) {
        CString text;
        // Read after the picker closes, so the files extend what the edit holds now and not an
        // older m_value.
        GetDlgItemText(IDC_VALUE, text);
        m_value = AppendPaths(text, request.chosen);
        SetDlgItemText(IDC_VALUE, m_value);
    }
    AfterBrowse();
}

// Shared end of both browse handlers, run whether or not something was picked.
void CEditDirectoryFile::AfterBrowse()
{
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    if (CWnd* value = GetDlgItem(IDC_VALUE)) value->SetFocus();
}
