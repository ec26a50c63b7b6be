// The moniker a preview hands to the browser's document to show text that
// exists only in memory (a document's unsaved text, HTML a script made) as
// the page at an address: its display name is that address, so relative
// links and images resolve against it, and binding it for storage gives a
// read-only stream over the text in the thread's ANSI code page.
//
// Its owner keeps it alive: AddRef and Release count nothing, so the
// references the browser takes do not hold it.
#pragma once

#include "browser/CComMonikerBase.h"
#include "platform/com/oleauto.h"

#include <string>

class CXHtmlCustomMoniker : public CComMonikerBase {
public:
    static const CLSID kClassID; // {9F82C09C-6F0B-43D8-9658-30754025AAD0}

    class XStream final : public IStream {
    public:
        explicit XStream(CXHtmlCustomMoniker* owner) : m_pOwner(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }

        // A read of zero bytes rewinds the stream; at its end S_FALSE.
        HRESULT Read(void* buffer, ULONG cb, ULONG* read) override;
        // Appends UTF-16 text (less a leading byte-order mark) or text in
        // the thread's ANSI code page to the text served.
        HRESULT Write(const void* buffer, ULONG cb, ULONG* written) override;
        HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
        HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
        HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
        HRESULT Commit(DWORD) override { return E_NOTIMPL; }
        HRESULT Revert() override { return E_NOTIMPL; }
        HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
        HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
        HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
        HRESULT Clone(IStream**) override { return E_NOTIMPL; }

        // The text served from the start again.
        void Reset(std::u16string text);
        const std::u16string& GetText() const { return m_strText; }

    private:
        CXHtmlCustomMoniker* m_pOwner;
        std::u16string m_strText;
        // The text in the ANSI code page, made on the first read after the
        // text changed and kept, so that reading a large text in pieces
        // converts it once.
        std::string m_strNarrow;
        ULONG m_nPosition = 0;
    };

    CXHtmlCustomMoniker() = default;
    ~CXHtmlCustomMoniker() override;

    // The address the text appears under (null: none; the same pointer as
    // before keeps the name) and the text, which the moniker takes.
    void SetContent(LPCOLESTR url, std::u16string text);
    // The text alone, the address kept.
    void SetText(std::u16string text);
    BSTR GetUrl() const { return m_bstrDisplayName; }
    XStream* GetStream() { return &m_xStream; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** result) override;
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** result) override;
    HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) override;

protected:
    const CLSID& GetMonikerClassID() const override { return kClassID; }

private:
    XStream m_xStream{this};
    BSTR m_bstrDisplayName = nullptr;
};
