/*
 * Presents a scriptable browser object under Internet Explorer's automation names and dispatch
 * ids, while the showing itself is left to the desktop's opener. RegisterType makes the class
 * creatable through COM, and the constructor fills the dispatch table that routes script calls to
 * Navigate, Quit and the properties. Navigate turns a plain path into a file address, hands it to
 * ShellExecute and records the location; failures reach the caller as dispatch exceptions. Quit
 * only disconnects the event sinks, so the object's lifetime stays with its reference count.
 */
#include "html/CWebBrowserApplication.h"

#include "controls/CSinkDWebBrowserEvents.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/shellexec.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/win/winuser.h"

#include <mutex>

namespace {

// "scheme:" of two or more letters (a drive letter is no scheme).
bool HasScheme(const std::u16string& address)
{
    const std::size_t colon = address.find(u':');
    if (colon == std::u16string::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char16_t c = address[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        // Digits, "+", "-" and "." count only after the first character: "svn+ssh:" is a scheme,
        // "1ab:" is not. A slash before the colon also makes the text a path.
        const bool other = i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.');
        if (!letter && !other) return false;
    }
    return true;
}

// "file://" and the path with every byte of its UTF-8 form but letters,
// digits, "/", "-", ".", "_" and "~" as %XX.
std::u16string FileAddress(const std::u16string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::u16string out = u"file://";
    // The bytes are taken as unsigned so that those from 0x80 up give shifts of 8 to 15, not
    // negative indexes into kHex.
    for (unsigned char byte : vesk::Utf16ToUtf8(path)) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            out += static_cast<char16_t>(byte);
        } else {
            out += u'%';
            // High half first: a space, 0x20, becomes "%20", and "é", the two bytes C3 A9, becomes
            // "%C3%A9".
            out += static_cast<char16_t>(kHex[byte >> 4]);
            out += static_cast<char16_t>(kHex[byte & 15]);
        }
    }
    return out;
}

[[noreturn]] void Refuse(const std::u16string& address, const std::u16string& reason)
{
    throw DispatchException::FromSCode(E_FAIL, u"Cannot show \"" + address + u"\": " + reason, u"InternetExplorer");
}

std::u16string OpenerFailure(INT_PTR code)
{
    switch (code) {
    case SE_ERR_FNF:
    case SE_ERR_PNF:
        return u"the file does not exist";
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return u"no program of the desktop opens it";
    case SE_ERR_ACCESSDENIED:
        return u"access is denied";
    default:
        return u"the desktop's opener could not show it";
    }
}

} // namespace

CWebBrowserApplication::CWebBrowserApplication() : m_points(GetUnknown())
{
    m_points.Add(DIID_DWebBrowserEvents);
    Table().SetSource(u"InternetExplorer");
    // Both navigate methods share this handler, which reads the address alone; flags, target frame
    // and other arguments have no effect.
    auto navigate = [](DispCall& call) { Self<CWebBrowserApplication>(call)->Navigate(call.ArgStr(0)); };
    // Visible merely stores what it is given. Busy can answer false because Navigate keeps no load
    // in progress after it returns.
    Table()
        .Method(u"Navigate", 0x68, VT_EMPTY, BrowserNavigateParams(), navigate)
        .Method(u"Navigate2", 0x1f4, VT_EMPTY, BrowserNavigateParams(), navigate)
        .Method(u"Quit", 0x12c, VT_EMPTY, {}, [](DispCall& call) { Self<CWebBrowserApplication>(call)->Quit(); })
        .Property(
            u"Visible", 0x192, VT_BOOL, [](DispCall& call) { call.Return(Self<CWebBrowserApplication>(call)->m_visible); },
            [](DispCall& call) { Self<CWebBrowserApplication>(call)->m_visible = call.ArgBool(call.ArgCount() - 1); })
        .Property(u"LocationURL", 0xd3, VT_BSTR,
                  [](DispCall& call) { call.Return(Self<CWebBrowserApplication>(call)->m_location); })
        .Property(u"Busy", 0xd4, VT_BOOL, [](DispCall& call) { call.Return(false); });
}

CWebBrowserApplication::~CWebBrowserApplication() = default;

void CWebBrowserApplication::RegisterType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DWORD cookie = 0;
        ComRegisterClass(
            CLSID_InternetExplorer, u"InternetExplorer.Application.1",
            [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                *ppv = nullptr;
                if (outer) return CLASS_E_NOAGGREGATION;
                // The creation reference is dropped after the query: on success the caller's
                // reference keeps the object, on failure the release destroys it.
                auto* application = new CWebBrowserApplication;
                const HRESULT hr = application->QueryInterface(riid, ppv);
                application->Release();
                return hr;
            },
            &cookie);
    });
}

void CWebBrowserApplication::Navigate(const std::u16string& address)
{
    if (address.empty()) Refuse(address, u"no address was given");
    std::u16string target = address;
    if (!HasScheme(address)) {
        // A path names a page or folder to show. It goes to the opener as a
        // file address, so that a page marked executable is shown, never run.
        if (::GetFileAttributes(address.c_str()) == INVALID_FILE_ATTRIBUTES)
            Refuse(address, u"the file does not exist");
        TCHAR full[4096] = {};
        const DWORD n = ::GetFullPathName(address.c_str(), 4095, full, nullptr);
        target = FileAddress(n > 0 && n < 4095 ? std::u16string(full) : address);
    }
    const INT_PTR code =
        reinterpret_cast<INT_PTR>(::ShellExecute(nullptr, u"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32.
    if (code <= 32) Refuse(address, OpenerFailure(code));
    // Reached only on success, so a refused address leaves the earlier LocationURL standing. It
    // holds the caller's text, not the converted file address.
    m_location = address;
}

void CWebBrowserApplication::Quit()
{
    // The sinks may hold the last references of their owners, which may
    // release this application in turn: it stays until the call is over.
    AddRef();
    if (ConnectionPoint* events = m_points.Find(DIID_DWebBrowserEvents)) events->UnadviseAll();
    Release();
}

HRESULT CWebBrowserApplication::QueryExtraInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IConnectionPointContainer) {
        *ppv = static_cast<IConnectionPointContainer*>(&m_points);
        // The container is a member, so the reference is taken on the application that holds it.
        AddRef();
        return S_OK;
    }
    return DispatchObject::QueryExtraInterface(riid, ppv);
}
