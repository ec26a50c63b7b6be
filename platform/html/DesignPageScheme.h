// The private address scheme the designer's pages are served under. A page
// handed in as text is served at an address that names its file, so the
// names of images and links in it resolve against the file's folder, and
// other addresses of the scheme serve the local files they name. Every
// answer carries a content security policy that forbids scripts and
// plug-ins: the page is shown and edited, never run, while its script
// elements and event attributes stay in its markup.
#pragma once

#include <string>
#include <string_view>

using WebKitWebContext = struct _WebKitWebContext;

namespace vesk::html {

class DesignPageScheme {
public:
    static constexpr const char* kScheme = "vesk-design";
    // The policy every answer of the scheme carries.
    static constexpr const char* kPolicy = "script-src 'none'; object-src 'none'; frame-src 'none'";

    // Registers the scheme on the engine's context (once).
    static void Register(WebKitWebContext* context);
    // The address that stands for the file `path` (absolute; either separator).
    static std::string AddressOf(std::u16string_view path);
    // Makes `html` the page served at `address` until another text is put there.
    static void Put(const std::string& address, std::u16string_view html);
    // The local file an address of the scheme names; empty for another address.
    static std::string FileOf(const std::string& address);
};

} // namespace vesk::html
