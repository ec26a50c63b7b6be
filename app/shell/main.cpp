// Entry point of the Vesk Pro executable.
#include "app/shared/AppServices.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/NamedPathRedirection.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/CTheApp.h"
#include "app/shell/CommandLineUsage.h"
#include "app/shell/MainFrameSeam.h"
#include "editor/view/EditorViewClasses.h"
#include "platform/base/utf.h"
#include "platform/display/GtkDisplay.h"
#include "platform/win/winuser.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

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

// The end of a session (SIGTERM, SIGHUP, Ctrl+C) closes the main window as
// its close box would, so the settings are saved on the way out.
void WatchSessionEnd(sigset_t signals)
{
    std::thread([signals] {
        for (;;) {
            int sig = 0;
            if (sigwait(&signals, &sig) != 0) continue;
            if (HWND main = ::FindWindow(kMainWindowClass, nullptr)) ::PostMessage(main, WM_CLOSE, 0, 0);
            else std::_Exit(128 + sig);
        }
    }).detach();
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
    // Every later thread inherits the blocked set; one thread takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    WatchSessionEnd(signals);

    // The shell's templates find the editor's documents, views and frame by name.
    InstallEditorViewClasses();
    InstallMainFrameClasses();
    if (!vesk::InstallGtkDisplayIfAvailable()) AfxSetMessageBoxHandler(HeadlessMessageBox);
    // Built here, after every global object of the program, and destroyed
    // before them.
    static CTheApp theApp;
    return AfxWinMain(argc, argv);
}
