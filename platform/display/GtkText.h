// UTF-8 (GTK's text) to and from UTF-16 (the layer's), for the GTK back end.
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace vesk::display {

inline std::u16string Utf16FromUtf8(const char* utf8)
{
    if (!utf8) return {};
    glong n = 0;
    gunichar2* w = g_utf8_to_utf16(utf8, -1, nullptr, &n, nullptr);
    if (!w) return {};
    std::u16string s(reinterpret_cast<const char16_t*>(w), static_cast<std::size_t>(n));
    g_free(w);
    return s;
}

inline std::string Utf8FromUtf16(std::u16string_view s)
{
    gchar* u = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(s.data()), static_cast<glong>(s.size()), nullptr,
                               nullptr, nullptr);
    if (!u) return {};
    std::string r(u);
    g_free(u);
    return r;
}

} // namespace vesk::display
