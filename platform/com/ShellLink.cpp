// The shell's link object over symbolic links named "*.lnk".
#include "platform/com/shlobj.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/com/comutil.h"
#include "platform/com/objbase.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies as much as fits and terminates it. Text cut short still gives S_OK: with cch 4, "notes"
// arrives as "not".
HRESULT CopyOut(const std::u16string& text, LPWSTR buffer, int cch)
{
    if (!buffer || cch < 1) return E_INVALIDARG;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(cch - 1));
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return S_OK;
}

// A shell link whose stored form is a symbolic link. Callers fill the fields through IShellLinkW,
// and Load and Save deal with the disk through IPersistFile. A symbolic link holds only a target
// path, so Save writes target_ alone, and the arguments, folder, description, icon, hotkey and
// show command live only in the object. The setters that store a value mark it dirty; Load and a
// remembered Save clear that.
class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // Both bases derive from IUnknown, so IUnknown is always answered through IShellLinkW. COM
        // needs the same pointer for it whichever interface is asked.
        if (riid == IID_IUnknown || riid == IID_IShellLinkW) {
            *ppv = static_cast<IShellLinkW*>(this);
        } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
            *ppv = static_cast<IPersistFile*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return vesk::com::ReleaseAndDelete(this, --refs_); }

    // IShellLinkW
    HRESULT GetPath(LPWSTR file, int cch, WIN32_FIND_DATA* data, DWORD) override
    {
        const HRESULT hr = CopyOut(target_, file, cch);
        if (FAILED(hr)) return hr;
        if (data) {
            *data = WIN32_FIND_DATA{};
            // An empty target is not searched for. When nothing is found, data is cleared again
            // and the path already copied still stands.
            HANDLE find = target_.empty() ? INVALID_HANDLE_VALUE : ::FindFirstFile(target_.c_str(), data);
            if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
            else *data = WIN32_FIND_DATA{};
        }
        return target_.empty() ? S_FALSE : S_OK;
    }
    HRESULT GetDescription(LPWSTR name, int cch) override { return CopyOut(description_, name, cch); }
    HRESULT SetDescription(LPCWSTR name) override { return Set(description_, name); }
    HRESULT GetWorkingDirectory(LPWSTR dir, int cch) override { return CopyOut(directory_, dir, cch); }
    HRESULT SetWorkingDirectory(LPCWSTR dir) override { return Set(directory_, dir); }
    HRESULT GetArguments(LPWSTR args, int cch) override { return CopyOut(arguments_, args, cch); }
    HRESULT SetArguments(LPCWSTR args) override { return Set(arguments_, args); }
    HRESULT GetHotkey(WORD* hotkey) override
    {
        if (!hotkey) return E_INVALIDARG;
        *hotkey = hotkey_;
        return S_OK;
    }
    HRESULT SetHotkey(WORD hotkey) override
    {
        hotkey_ = hotkey;
        dirty_ = true;
        return S_OK;
    }
    HRESULT GetShowCmd(int* showCmd) override
    {
        if (!showCmd) return E_INVALIDARG;
        *showCmd = showCmd_;
        return S_OK;
    }
    HRESULT SetShowCmd(int showCmd) override
    {
        showCmd_ = showCmd;
        dirty_ = true;
        return S_OK;
    }
    HRESULT GetIconLocation(LPWSTR iconPath, int cch, int* icon) override
    {
        if (!icon) return E_INVALIDARG;
        *icon = icon_;
        // The icon index is set even when the path buffer is then refused.
        return CopyOut(iconPath_, iconPath, cch);
    }
    HRESULT SetIconLocation(LPCWSTR iconPath, int icon) override
    {
        icon_ = icon;
        return Set(iconPath_, iconPath);
    }
    HRESULT SetRelativePath(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT Resolve(HWND, DWORD) override
    {
        // Only checks that the target exists; nothing is searched for or updated, and an empty or
        // missing target gives S_FALSE.
        return !target_.empty() && ::GetFileAttributes(target_.c_str()) != INVALID_FILE_ATTRIBUTES ? S_OK : S_FALSE;
    }
    HRESULT SetPath(LPCWSTR file) override
    {
        // Null is refused here, whereas the other text setters take it as empty.
        if (!file) return E_INVALIDARG;
        return Set(target_, file);
    }

    // IPersistFile
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid) return E_POINTER;
        *clsid = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR fileName, DWORD) override
    {
        std::string native;
        if (!fileName || !vesk::ResolvePath(fileName, native)) return E_INVALIDARG;
        std::vector<char> buffer(4096);
        const ssize_t n = ::readlink(native.c_str(), buffer.data(), buffer.size());
        if (n < 0) return errno == ENOENT ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : E_FAIL;
        // readlink neither terminates the text nor reports cutting it short, so a completely full
        // buffer is treated as too long. The longest target accepted is 4095 bytes.
        if (static_cast<std::size_t>(n) >= buffer.size()) return E_FAIL;
        // The fields change only from here on, so a Load refused above leaves the object as it
        // was. What the link cannot hold goes back to its defaults.
        target_ = vesk::ProgramPath(std::string(buffer.data(), static_cast<std::size_t>(n)));
        arguments_.clear();
        directory_.clear();
        description_.clear();
        iconPath_.clear();
        icon_ = 0;
        hotkey_ = 0;
        showCmd_ = 1;
        current_ = fileName;
        dirty_ = false;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override
    {
        // A null name saves to the current file; with none set the name is empty and the call
        // fails.
        const std::u16string name = fileName ? std::u16string(fileName) : current_;
        std::string native, target;
        if (name.empty() || !vesk::ResolvePath(name, native)) return E_INVALIDARG;
        if (target_.empty() || !vesk::ResolvePath(target_, target)) return E_FAIL;
        // A relative target is taken from the current folder, as the shell
        // records the full path.
        if (target[0] != '/') target = vesk::NativePath(vesk::FullProgramPath(target_));
        // The new link is made beside the old one and renamed over it, so
        // that a failure keeps the shortcut that was there.
        const std::string temporary = native + ".new-link";
        ::unlink(temporary.c_str());
        // symlink does not replace an existing name, which is why a leftover temporary is removed
        // first.
        if (::symlink(target.c_str(), temporary.c_str()) != 0) return E_FAIL;
        // Both names are in one folder, so rename stays on one file system and replaces the old
        // link in a single step.
        if (::rename(temporary.c_str(), native.c_str()) != 0) {
            ::unlink(temporary.c_str());
            return E_FAIL;
        }
        // Saving a copy under a given name without remember leaves the current file and the dirty
        // mark alone.
        if (remember || !fileName) {
            current_ = name;
            dirty_ = false;
        }
        return S_OK;
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* fileName) override
    {
        if (!fileName) return E_POINTER;
        *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc((current_.size() + 1) * sizeof(char16_t)));
        if (!*fileName) return E_OUTOFMEMORY;
        std::copy(current_.begin(), current_.end(), *fileName);
        (*fileName)[current_.size()] = 0;
        // With no current file the caller still gets an allocated empty string to free.
        return current_.empty() ? S_FALSE : S_OK;
    }

private:
    HRESULT Set(std::u16string& field, LPCWSTR text)
    {
        field = text ? text : u"";
        dirty_ = true;
        return S_OK;
    }
    std::atomic<ULONG> refs_{1};
    std::u16string target_, arguments_, directory_, description_, iconPath_, current_;
    int icon_ = 0;
    WORD hotkey_ = 0;
    int showCmd_ = 1;
    bool dirty_ = false;
};

} // namespace

namespace vesk::com {
HRESULT CreateShellLink(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* link = new ShellLink;
    const HRESULT hr = link->QueryInterface(riid, ppv);
    // The new object starts with one reference. QueryInterface adds the caller's, and this gives
    // up the first; if the interface was not found, the object is deleted here.
    link->Release();
    return hr;
}
} // namespace vesk::com
