#include "platform/base/path.h"

#include "platform/base/utf.h"

#include <mutex>

namespace vesk {
namespace {
std::mutex g_hookLock;
PathRedirectionHook g_hook;
} // namespace

void SetPathRedirectionHook(PathRedirectionHook hook)
{
    std::lock_guard<std::mutex> g(g_hookLock);
    g_hook = std::move(hook);
}

std::string NativePath(const std::u16string& path)
{
    std::u16string p = path;
    {
        PathRedirectionHook hook;
        {
            std::lock_guard<std::mutex> g(g_hookLock);
            hook = g_hook;
        }
        std::u16string redirected;
        if (hook && hook(p, redirected)) p = redirected;
    }
    for (auto& c : p)
        if (c == u'\\') c = u'/';
    return Utf16ToUtf8(p);
}

std::string NativePath(LPCWSTR path) { return NativePath(std::u16string(path ? path : u"")); }

std::u16string ProgramPath(const std::string& native) { return Utf8ToUtf16(native); }

} // namespace vesk
