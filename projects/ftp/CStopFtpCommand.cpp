/*
 * Lets a running FTP transfer be stopped from outside its own thread.
 */
#include "projects/ftp/CStopFtpCommand.h"

#include "app/shared/OutputLines.h"

IMPLEMENT_DYNAMIC(CStopFtpCommand, CStopCommand)

CStopFtpCommand::CStopFtpCommand(LPCTSTR address, HINTERNET session)
    : CStopCommand(CString(u"ftp: ") + address, u"", DeferRegistration{}), m_hSession(session)
{
}

void CStopFtpCommand::Stop()
{
    CStopCommand::Stop();
    if (m_hSession) InternetCloseHandle(m_hSession);
    // Cleared so that a repeated Stop does not close the same handle twice.
    m_hSession = nullptr;
    WriteOutput(u"FTP transfer terminated\r\n", -3);
}
