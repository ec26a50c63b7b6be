// Entry point of the Vesk Pro executable.
#include "app/shared/AppServices.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/NamedPathRedirection.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/CTheApp.h"
#include "app/shell/CommandLineUsage.h"
#include "app/shell/MainFrameSeam.h"
#include "controls/CLogon.h"
#include "controls/CTipoftheDay.h"
#include "editor/view/EditorViewClasses.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/display/GtkDisplay.h"
#include "platform/win/SessionEnd.h"
#include "platform/win/winuser.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// The program's own list for the leak checker (it replaces the drawing
// library's): fontconfig keeps its patterns' arrays as offsets, which the
// checker cannot follow, and the browser engine's libraries keep their
// process-wide state (the script machine of its answers, its connections to
// its page processes) until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libwebkit2gtk-4.1.so\nleak:libjavascriptcoregtk-4.1.so\n";
}
#endif

namespace {

// Without a display nobody can answer a message box: its text goes to the
// standard error and the log, and it answers its default button.
int HeadlessMessageBox(HWND, LPCTSTR text, LPCTSTR caption, UINT type)
{
    const std::string line = vesk::Utf16ToUtf8(caption ? caption : u"") + ": " + vesk::Utf16ToUtf8(text ? text : u"");
    std::fprintf(stderr, "%s\n", line.c_str());
    AppendToLogFile(CString(u"Message: ") + (text ? text : u"") + u"\r\n");
    return AppServices::DefaultButton(type);
}

// Runs on the signal bridge's own thread. Ctrl+C closes the main window as
// its close box does (the user may still keep it). SIGTERM and SIGHUP end
// the session: the main window is asked as at log-off (modified documents
// are saved, or the user keeps the session), is told that the session ends,
// and the process ends with it. Before there is a main window, and after it
// has gone, a signal ends the process at once.
void OnSessionSignal(int sig)
{
    // Another instance's main window is found by its class too: only ours counts.
    HWND main = ::FindWindow(kMainWindowClass, nullptr);
    DWORD process = 0;
    if (main) ::GetWindowThreadProcessId(main, &process);
    if (!main || process != ::GetCurrentProcessId()) std::_Exit(128 + sig);
    if (sig == SIGINT) {
        ::PostMessage(main, WM_CLOSE, 0, 0);
        return;
    }
    if (vesk::EndSessionOfWindows(0)) std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any folder is looked up: "@Name/..." paths work in every file call.
    InstallNamedPathRedirection();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
            std::printf("%s\n", vesk::Utf16ToUtf8(kVersionText).c_str());
            return 0;
        }
        if (IsHelpSwitch(argv[i])) {
            std::fputs(CommandLineUsage(), stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string warning = UnknownSwitchWarning(argv[i]);
        if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    }
    if (const std::string extra = ExtraFileNamesWarning(argc, argv); !extra.empty())
        std::fprintf(stderr, "%s\n", extra.c_str());
    // Every later thread inherits the blocked set; one thread takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGINT);
    vesk::WatchSignals(signals, OnSessionSignal);

    // The shell's templates find the editor's documents, views and frame by name.
    InstallEditorViewClasses();
    InstallMainFrameClasses();
    if (!vesk::InstallGtkDisplayIfAvailable()) {
        AfxSetMessageBoxHandler(HeadlessMessageBox);
    } else {
        // Desktop
        vesk::FitIntoDesktop();
        // Desktop end
        g_pfnShowTipOfTheDay = [](CWnd* parent) -> INT_PTR {
            CTipoftheDay tip(CTipoftheDay::DefaultTipsFile(), parent);
            return tip.DoModal();
        };
        g_pfnAskLogon = [](CString& userId, CString& password) {
            CLogon logon;
            if (logon.DoModal() != IDOK) return false;
            userId = logon.m_strUserId;
            password = logon.m_strPassword;
            return true;
        };
    }
    // The questions of the editor and the other shared routines (the save
    // prompts among them) are the application's message boxes: asked of the
    // user, or answered as above without a display.
    AppServices::SetMessageBoxHandler([](const CString& text, UINT type) { return AfxMessageBox(text, type); });
    // Built here, after every global object of the program, and destroyed
    // before them.
    static CTheApp theApp;
    return AfxWinMain(argc, argv);
}
