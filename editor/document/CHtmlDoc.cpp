/*
 * Handles the HTML page's own commands. Run Browser passes through the most steps: the page is
 * saved so that it has a path, its folder is split off, up to two dialogs may change what is
 * started, and the browser then runs as a separate process in that folder. Validate and Compile
 * both end in one script run through an application hook. The browser path and the syntax checks
 * are globals, so a change made through one document holds for the others.
 */
#include "editor/document/CHtmlDoc.h"

#include "editor/document/HtmlBrowserCommand.h"
#include "editor/seams/EditorAppHooks.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/AppSettings.h"
#include "java/dialogs/CCommandLine.h"
#include "java/dialogs/CConfigureHtml.h"
#include "java/dialogs/CRunBrowserDialog.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/keyboard.h"

IMPLEMENT_DYNCREATE(CHtmlDoc, CSourceDoc)

BEGIN_MESSAGE_MAP(CHtmlDoc, CSourceDoc)
    ON_COMMAND(CHtmlDoc::kCmdValidate, OnValidate)
    ON_UPDATE_COMMAND_UI(CHtmlDoc::kCmdValidate, OnUpdateValidate)
    ON_COMMAND(CHtmlDoc::kCmdRunBrowser, OnRunBrowser)
    ON_UPDATE_COMMAND_UI(CHtmlDoc::kCmdRunBrowser, OnUpdateRunBrowser)
    ON_COMMAND(CHtmlDoc::kCmdCompile, OnCompile)
    ON_UPDATE_COMMAND_UI(CHtmlDoc::kCmdCompile, OnUpdateCompile)
    ON_COMMAND(CHtmlDoc::kCmdConfigure, OnConfigure)
END_MESSAGE_MAP()

namespace {

// The high bit tells that the key is down at this moment; the low bit, which concerns earlier
// presses, is masked off.
bool KeyHeld(int key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; }

bool Exists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// The checking of the page is all the script's; the document reports nothing.
void RunValidateScript()
{
    CString script(CHtmlDoc::kValidateScript);
    // The named folder expanded and the separators this system's.
    script.Replace(u'\\', u'/');
    // Rewrites the string in place, which is why a local copy of the constant is used.
    ResolveScriptPath(script);
    if (g_pfnEditorRunDoCommand) g_pfnEditorRunDoCommand(script);
}

// Starts the browser without waiting, in the page's folder; the program's
// own working folder stays. A start that fails is said in the output.
void StartBrowser(const CString& program, const CString& commandLine, const CString& folder)
{
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcess may write into its command line, so it gets a mutable copy.
    std::u16string line(commandLine.GetString());
    if (!::CreateProcess(program, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                         folder.IsEmpty() ? nullptr : folder.GetString(), &startup, &info)) {
        CString reason;
        if (!GetSystemErrorText(::GetLastError(), reason)) reason = u"the system gave no reason";
        // System messages usually end in a full stop and a line break: "Access is denied.\r\n"
        // becomes "Access is denied", and the format below adds its own line end.
        reason.TrimRight(u"\r\n .");
        CString text;
        text.Format(u"Error: Cannot start \"%s\": %s\r\n", program.GetString(), reason.GetString());
        WriteOutput(text);
        return;
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
}

} // namespace

void CHtmlDoc::GetPathForCommand(CString& path, CHtmlDoc* document)
{
    // Emptied first, so that each early return gives the caller an empty path.
    path.Empty();
    if (!document) return;
    if (document->GetPathName().IsEmpty()) {
        if (!document->DoSave(nullptr)) return;
        if (!document->GetPathName().IsEmpty()) document->OnFileSaved(document->GetPathName(), TRUE);
    }
    if (document->IsModified() && document->DoFileSave() && !document->GetPathName().IsEmpty())
        document->OnFileSaved(document->GetPathName(), TRUE);
    path = document->GetPathName();
}

void CHtmlDoc::OnValidate() { RunValidateScript(); }

void CHtmlDoc::OnUpdateValidate(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CHtmlDoc::OnCompile() { RunValidateScript(); }

void CHtmlDoc::OnUpdateCompile(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// Looks at the path as it stands; saving is left to the command itself.
void CHtmlDoc::OnUpdateRunBrowser(CCmdUI* pCmdUI) { pCmdUI->Enable(CanRunBrowser(g_htmlBrowserPath, GetPathName())); }

void CHtmlDoc::OnRunBrowser()
{
    CString page;
    GetPathForCommand(page, this);
    ClearOutput(nullptr, 1);
    CString folder;
    CString name;
    if (page.IsEmpty() || !SplitDirectoryAndName(page, folder, name)) return;
    CString browser = g_htmlBrowserPath;
    // Shift held asks for the page and browser even when the setting is off.
    if (g_bShowCommandInfo || KeyHeld(VK_SHIFT)) {
        CRunBrowserDialog dialog(AfxGetMainWnd());
        dialog.m_page = page;
        dialog.m_browser = browser;
        if (dialog.DoModal() != IDOK) return;
        if (!Exists(dialog.m_page)) {
            WriteOutput(u"Error: \"" + dialog.m_page + u"\" file does not exist\r\n");
            return;
        }
        page = dialog.m_page;
        // A page without a folder part still runs; the empty folder makes StartBrowser pass null,
        // and the browser inherits this program's working folder.
        if (!SplitDirectoryAndName(page, folder, name)) folder.Empty();
        // Kept for later runs, even if the next dialog is cancelled.
        if (dialog.m_browser != g_htmlBrowserPath) g_htmlBrowserPath = dialog.m_browser;
        browser = g_htmlBrowserPath;
    }
    CString program = browser;
    CString commandLine(BrowserCommandLine(browser.GetString(), page.GetString()).c_str());
    // Control is read only here, after the first dialog has closed. Edits made in this dialog
    // serve this one start and leave g_htmlBrowserPath alone.
    if (g_bShowCommandInfo || KeyHeld(VK_CONTROL)) {
        CCommandLine dialog(AfxGetMainWnd());
        dialog.m_program = program;
        dialog.m_parameters = commandLine;
        if (dialog.DoModal() != IDOK) return;
        program = dialog.m_program;
        commandLine = dialog.m_parameters;
    }
    WriteOutput(u"Starting browser\r\n");
    StartBrowser(program, commandLine, folder);
}

void CHtmlDoc::OnConfigure()
{
    CConfigureHtml dialog(AfxGetMainWnd());
    // The dialog works on copies, so cancelling leaves the globals unchanged.
    for (int i = 0; i < kHtmlSyntaxCheckCount; ++i) dialog.m_checks[i] = g_htmlSyntaxChecks[i] ? TRUE : FALSE;
    if (dialog.DoModal() != IDOK) return;
    for (int i = 0; i < kHtmlSyntaxCheckCount; ++i) g_htmlSyntaxChecks[i] = dialog.m_checks[i] ? 1 : 0;
}
