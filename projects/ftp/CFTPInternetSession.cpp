/*
 * Counts the bytes of one FTP transfer from WinINet status callbacks and turns them into progress
 * calls to a script. OnStatusCallback adds to m_bytesDone and, past the next percent mark, sends a
 * text through PostScriptEvent, which queues it for the main window. The transfer's name, size,
 * direction and script have to be set before data flows.
 */
#include "projects/ftp/CFTPInternetSession.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/com/oleauto.h"

CFTPInternetSession::CFTPInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD accessType, LPCTSTR proxyName,
                                         LPCTSTR proxyBypass, DWORD flags)
    : CInternetSession(agent, context, accessType, proxyName && *proxyName ? proxyName : nullptr,
                       proxyBypass && *proxyBypass ? proxyBypass : nullptr, flags)
{
}

CFTPInternetSession::~CFTPInternetSession()
{
    // Stops callbacks from reaching an object that is going away. After ForgetHandle there is no
    // handle left to switch off.
    if (m_hSession) EnableStatusCallback(FALSE);
}

void CFTPInternetSession::OnStatusCallback(DWORD_PTR, DWORD status, LPVOID information, DWORD length)
{
    const DWORD counted = m_bCountsSentData ? INTERNET_STATUS_REQUEST_SENT : INTERNET_STATUS_RESPONSE_RECEIVED;
    if (status != counted || !information || length < sizeof(DWORD)) return;
    const uint64_t done = m_bytesDone += *static_cast<const DWORD*>(information);
    // With a total of 1000 the first report needs more than 10 bytes done, the second more than
    // 20. A single piece of 500 bytes still sends one report and moves the mark by one step.
    const int next = m_reportsSent + 1;
    if (m_strProgressScript.IsEmpty() || double(done) <= next * 0.01 * double(m_totalSize)) return;
    m_reportsSent = next;
    CString text;
    text.Format(u"%s:%llu:%llu", m_strTransferName.GetString(), (unsigned long long)done,
                (unsigned long long)m_totalSize);
    PostScriptEvent(m_strProgressScript, u"OnProgress", text);
}

void CFTPInternetSession::PostScriptEvent(const CString& script, LPCTSTR function, const CString& text,
                                          bool onWorkerThread)
{
    auto* request = new CScriptEventRequest;
    request->scriptPath = script;
    request->functionName = function;
    request->argument.vt = VT_BSTR;
    request->argument.bstrVal = SysAllocStringLen(text.GetString(), UINT(text.GetLength()));
    request->onWorkerThread = onWorkerThread ? 1 : 0;
    PostToMainFrame(UM_POST_SCRIPT_CALL, 0, reinterpret_cast<LPARAM>(request));
}

DWORD CFTPInternetSession::LastResponse(CString& text)
{
    DWORD code = 0, length = 0;
    // The first call has no buffer and just asks for the length. A length of 1 or less leaves the
    // text empty.
    InternetGetLastResponseInfo(&code, nullptr, &length);
    text.Empty();
    if (length > 1 && InternetGetLastResponseInfo(&code, text.GetBuffer(int(length)), &length))
        text.ReleaseBuffer(int(length));
    else if (length > 1)
        text.ReleaseBuffer(0);
    return code;
}
