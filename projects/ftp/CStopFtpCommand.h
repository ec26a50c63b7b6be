// The Tools/Stop entry of one background FTP transfer of a script
// ("ftp: " and the address). Stopping it closes the transfer's session
// handle, which ends the running transfer at once (it then fails and
// reports its error), and writes "FTP transfer terminated".
//
// It holds the handle's value only, never the transfer's objects: the
// transfer thread registers it (Register) and never touches it again but
// through CStopCommand::Withdraw; when a Stop has taken the entry over, the
// thread leaves the handle for Stop to close.
#pragma once

#include "app/shell/CStopCommand.h"
#include "platform/net/wininet.h"

class CStopFtpCommand : public CStopCommand {
    DECLARE_DYNAMIC(CStopFtpCommand)
public:
    CStopFtpCommand(LPCTSTR address, HINTERNET session);
    void Stop() override;

private:
    HINTERNET m_hSession;
};
