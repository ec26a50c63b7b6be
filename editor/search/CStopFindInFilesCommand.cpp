#include "editor/search/CStopFindInFilesCommand.h"

#include "app/shell/GlobalObjects.h"
#include "editor/search/FindInFiles.h"

IMPLEMENT_DYNAMIC(CStopFindInFilesCommand, CStopCommand)

CStopFindInFilesCommand::CStopFindInFilesCommand() : CStopCommand(u"Find in files", u"", DeferRegistration{})
{
    m_bListed = Register();
}

void CStopFindInFilesCommand::Stop()
{
    CStopCommand::Stop();
    if (!m_bThreadStarted) return;
    ::EnterCriticalSection(&g_findInFilesLock);
    g_bStopFindInFiles = 1;
    if (g_findInFilesStopCommand == this) g_findInFilesStopCommand = nullptr;
    ::LeaveCriticalSection(&g_findInFilesLock);
    // The worker ends soon: the walk skips what is left and a running
    // expression search ends at once. Waiting here keeps a closing program
    // from tearing down what the worker still uses.
    WaitForFindInFilesWithMessages(10000);
}
