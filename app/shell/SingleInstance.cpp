#include "app/shell/SingleInstance.h"

#include "app/shared/CodePages.h"
#include "app/shell/AppFolders.h"
#include "app/documents/FileChecks.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/CEditorsCommandLineInfo.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/SharedUtilities.h"
#include "platform/base/codepage.h"
#include "platform/base/synch.h"
#include "platform/win/keyboard.h"

#include "platform/base/utf.h"
#include "platform/base/thread.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr LPCTSTR kOpen = u"[open(\"";
constexpr LPCTSTR kExec = u"[exec(\"";
constexpr LPCTSTR kSep = u"\",\"";
constexpr LPCTSTR kEnd = u"\")]";

bool Fits(const std::u16string& text) { return text.size() + 1 <= static_cast<size_t>(kHandOverUnits); }

std::u16string Number(int n)
{
    CString s;
    s.Format(u"%d", n);
    return std::u16string(LPCTSTR(s));
}

void LogRefusal(const CString& what)
{
    AppendToLogFile(what);
    std::fprintf(stderr, "%s", vesk::Utf16ToUtf8(LPCTSTR(what)).c_str());
}

} // namespace

CString FindExecScript(const CString& name, const CString& toolsFolder)
{
    if (name.IsEmpty()) return CString();
    if (IsExistingFile(name)) return name;
    CString script = toolsFolder;
    if (name[0] != u'\\' && name[0] != u'/' && !EndsWithSeparator(script)) script += u"/";
    script += name;
    return IsExistingFile(script) ? script : CString();
}

bool BuildOpenRequest(const CEditorsCommandLineInfo& info, CString& out)
{
    std::u16string text = kOpen;
    text += LPCTSTR(info.m_strFileName);
    if (info.m_nRow >= 0) {
        text += kSep;
        text += Number(info.m_nRow);
        text += kSep;
        text += Number(info.m_nColumn < 0 ? 0 : info.m_nColumn);
    }
    text += kEnd;
    out.Empty();
    if (!Fits(text)) return false;
    out = text.c_str();
    return true;
}

bool BuildExecRequest(const CEditorsCommandLineInfo& info, CString& out)
{
    std::u16string text = kExec;
    text += LPCTSTR(info.m_strFileName);
    text += kSep;
    text += LPCTSTR(info.m_strMethod);
    text += kSep;
    text += LPCTSTR(info.m_strParameter);
    text += kSep;
    text += info.m_bActivate ? u"1" : u"0";
    text += kEnd;
    out.Empty();
    if (!Fits(text)) return false;
    out = text.c_str();
    return true;
}

HWND FindRunningInstance(const CEditorsCommandLineInfo& info, HANDLE& mutex, DWORD waitMs)
{
    // The start that makes the mutex owns it from that moment until its main
    // window shows: a start at the same moment then waits for that window
    // instead of finding none and staying as a second instance. (Ownership
    // asked of a mutex that exists already is not given.)
    mutex = ::CreateMutex(nullptr, TRUE, kMainWindowClass);
    if (!mutex || ::GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
    if (info.m_strFileName.IsEmpty() || ::GetKeyState(VK_SHIFT) < 0) return nullptr;
    HWND running = ::FindWindow(kMainWindowClass, nullptr);
    if (!running) {
        // The other instance is still starting: its mutex is released once
        // its main window shows. A start that gets the mutex keeps it until
        // it hands over or its own window shows.
        ::WaitForSingleObject(mutex, waitMs);
        running = ::FindWindow(kMainWindowClass, nullptr);
        if (!running) return nullptr;
    }
    // A project always starts an instance of its own.
    if (info.m_strFileName.Find(u".pxv") >= 0) return nullptr;
    HWND popup = ::GetLastActivePopup(running);
    // A window of another process is a stand-in whose visibility is not
    // carried over; the instance publishes its class only from its own
    // start-up, so a found window is taken as shown.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(running, &pid);
    const bool visible = ::IsWindowVisible(running) || (pid != 0 && pid != ::GetCurrentProcessId());
    if (!popup || !::IsWindow(running) || !visible) return nullptr;
    if (info.m_bActivate) {
        if (::IsIconic(running)) ::ShowWindow(running, SW_RESTORE);
        ::SetForegroundWindow(popup);
    }
    return running;
}

bool ForwardToInstance(const CEditorsCommandLineInfo& info, HWND target)
{
    if (info.m_bExec && FindExecScript(info.m_strFileName, g_toolsPath).IsEmpty()) {
        LogRefusal(CString(u"The script \"") + info.m_strFileName + u"\" was not found, neither as named nor in the "
                   u"tools folder\r\n");
        return false;
    }
    CString text;
    const bool built = info.m_bExec ? BuildExecRequest(info, text) : BuildOpenRequest(info, text);
    if (!built) {
        CString line;
        line.Format(u"Refused to hand a request of more than %d characters to the running instance: %s\r\n",
                    kHandOverUnits - 1, LPCTSTR(info.m_strFileName.Left(80)));
        LogRefusal(line);
        return false;
    }
    // The sender frame: a hidden window that names this start to the receiver.
    HWND sender = ::CreateWindowEx(0, u"Static", kAppName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    COPYDATASTRUCT cds{};
    cds.dwData = 0;
    cds.cbData = static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR));
    cds.lpData = const_cast<LPTSTR>(LPCTSTR(text));
    const LRESULT answer = ::SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                                         reinterpret_cast<LPARAM>(&cds));
    if (sender) ::DestroyWindow(sender);
    if (!answer) {
        // The running instance reports what went wrong inside the request;
        // one it did not take at all is this start's to report.
        LogRefusal(CString(u"The running instance did not take the request: ") + text.Left(200) + u"\r\n");
        return false;
    }
    return true;
}

bool ReadHandOverRequest(const COPYDATASTRUCT* data, CString& text)
{
    text.Empty();
    auto refuse = [](LPCTSTR why) {
        CString line;
        line.Format(u"Refused a request from another instance: %s\r\n", why);
        LogRefusal(line);
        return false;
    };
    if (!data || !data->lpData || data->cbData < 2) return refuse(u"no text");
    const auto* bytes = static_cast<const BYTE*>(data->lpData);
    if (bytes[0] != 0 && bytes[1] != 0) {
        // The ANSI form: one byte per character, ending with a zero byte.
        if (data->cbData > static_cast<DWORD>(kHandOverUnits)) return refuse(u"too long");
        const std::string narrow(reinterpret_cast<const char*>(bytes), data->cbData);
        const size_t zero = narrow.find('\0');
        if (zero == std::string::npos) return refuse(u"not terminated");
        text = MultiByteToNewWide(narrow.c_str(), static_cast<int>(zero));
        return true;
    }
    if (data->cbData % 2 != 0) return refuse(u"odd length");
    if (data->cbData > static_cast<DWORD>(kHandOverUnits * sizeof(WCHAR))) return refuse(u"too long");
    const size_t units = data->cbData / 2;
    std::u16string s(units, u'\0');
    std::memcpy(s.data(), bytes, data->cbData);
    const size_t zero = s.find(u'\0');
    if (zero == std::u16string::npos) return refuse(u"not terminated");
    s.resize(zero);
    if (s.empty()) return refuse(u"empty");
    text = s.c_str();
    return true;
}
