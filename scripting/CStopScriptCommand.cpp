#include "scripting/CStopScriptCommand.h"

#include "app/documents/FileIdentity.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/win/winuser.h"
#include "scripting/CXScript.h"

IMPLEMENT_DYNAMIC(CStopScriptCommand, CStopCommand)

ScriptRunEnd::ScriptRunEnd() : event(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
ScriptRunEnd::~ScriptRunEnd() { CloseHandle(event); }

std::u16string ScriptRunKey(const std::u16string& path)
{
    CString identity;
    if (!path.empty() && GetFileIdentity(path.c_str(), identity) && !identity.IsEmpty())
        return std::u16string(identity.GetString());
    std::u16string key = path;
    for (auto& c : key)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return key;
}

CStopScriptCommand::CStopScriptCommand(LPCTSTR name, CXScript* script, LPCTSTR key,
                                       std::shared_ptr<ScriptRunEnd> end)
    : CStopCommand(name, key, DeferRegistration{}), m_pScript(script), m_end(std::move(end))
{
    if (m_pScript) m_pScript->ExternalAddRef();
    // A main window that keeps no stop list (or none at all) leaves the
    // entry to be listed here.
    Register();
    if (!IsRegistered(this)) LinkStopCommand(1, reinterpret_cast<LPARAM>(this));
}

CStopScriptCommand::~CStopScriptCommand()
{
    if (m_pScript) m_pScript->ExternalRelease();
}

void CStopScriptCommand::Interrupt()
{
    if (!m_pScript) return;
    // A run whose engine has not started yet skips its call when it gets there.
    m_pScript->StopRequested = 1;
    m_pScript->Interrupt();
}

void CStopScriptCommand::Stop()
{
    CStopCommand::Stop();
    LinkStopCommand(0, reinterpret_cast<LPARAM>(this));
    Interrupt();
    // Up to a second for the run to end; this thread's windows keep working,
    // so that a worker waiting on them can wind down.
    const DWORD until = GetTickCount() + 1000;
    for (;;) {
        const DWORD now = GetTickCount();
        const DWORD left = static_cast<LONG>(until - now) > 0 ? until - now : 0;
        const DWORD r = MsgWaitForMultipleObjects(1, &m_end->event, FALSE, left, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}
