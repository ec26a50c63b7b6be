/*
 * Turns a moniker into a page: the display name becomes the address, the stream is read to its
 * end, and the control is given both. Nothing reaches the control unless the whole read succeeded.
 * The object counts its own references and holds a plain pointer to the control, which ControlGone
 * clears.
 */
#include "platform/html/DocumentPersistMoniker.h"

#include "platform/base/codepage.h"
#include "platform/com/objbase.h"
#include "platform/html/WebBrowserControl.h"

namespace vesk::html {

namespace {
// The class id of the document the system's control hands out.
constexpr CLSID kHtmlDocumentClassID = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
} // namespace

HRESULT DocumentPersistMoniker::ReadMoniker(IMoniker* moniker, IBindCtx* context, std::u16string* url,
                                            std::string* bytes)
{
    LPOLESTR name = nullptr;
    HRESULT hr = moniker->GetDisplayName(context, nullptr, &name);
    if (FAILED(hr)) return hr;
    // Set before the bind, so a caller still gets the address when opening the stream fails.
    url->assign(name ? name : u"");
    CoTaskMemFree(name);
    IStream* stream = nullptr;
    hr = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    if (FAILED(hr)) return hr;
    if (!stream) return MK_E_NOSTORAGE;
    bytes->clear();
    char piece[64 * 1024];
    for (;;) {
        ULONG read = 0;
        hr = stream->Read(piece, sizeof piece, &read);
        // A read of zero bytes is the end, not a short one: 150,000 bytes arrive as 65,536, 65,536
        // and 18,928, and a fourth read stops the loop.
        if (FAILED(hr) || read == 0) break;
        bytes->append(piece, read);
    }
    stream->Release();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT DocumentPersistMoniker::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPersistMoniker) {
        *ppv = static_cast<IPersistMoniker*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG DocumentPersistMoniker::AddRef() { return ++refs_; }

ULONG DocumentPersistMoniker::Release()
{
    // The count is kept in a local since the object may be deleted before the return.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT DocumentPersistMoniker::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = kHtmlDocumentClassID;
    return S_OK;
}

HRESULT DocumentPersistMoniker::Load(BOOL, IMoniker* moniker, IBindCtx* context, DWORD)
{
    if (!moniker) return E_INVALIDARG;
    if (!control_) return E_UNEXPECTED;
    std::u16string url;
    std::string bytes;
    const HRESULT hr = ReadMoniker(moniker, context, &url, &bytes);
    if (FAILED(hr)) return hr;
    if (GetACP() == CP_UTF8) {
        control_->LoadHtmlBytes(bytes, url);
    } else {
        // One UTF-16 unit per byte is room enough, then the text is cut to what was written: five
        // bytes holding one double-byte character give four units. An empty stream gives an empty
        // page.
        std::u16string text(bytes.size(), u'\0');
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                          static_cast<int>(text.size()));
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        control_->LoadHtml(text, url);
    }
    return S_OK;
}

HRESULT DocumentPersistMoniker::GetCurMoniker(IMoniker** moniker)
{
    if (!moniker) return E_POINTER;
    *moniker = nullptr;
    return E_NOTIMPL;
}

} // namespace vesk::html
