/*
 * Links a stop-list entry to a view: Stop runs the base class's part first, then the view's.
 * Registration waits until m_pView is set.
 */
#include "editor/commands/CStopReplaceAllCommand.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/view/CSourceEdit.h"

IMPLEMENT_DYNAMIC(CStopReplaceAllCommand, CStopCommand)

CStopReplaceAllCommand::CStopReplaceAllCommand(CSourceEdit* view)
    : CStopCommand(u"Replace all", u"", DeferRegistration{}), m_pView(view)
{
    Register();
}

void CStopReplaceAllCommand::Stop()
{
    CStopCommand::Stop();
    if (m_pView) m_pView->StopReplaceAll();
}
