/*
 * Turns the glyph list into one style sheet of ::before and ::after rules, each with the glyph's
 * image as its background, and hands it to the control's view under the name "glyphs".
 */
#include "platform/html/DesignGlyphs.h"

#include "platform/base/utf.h"
#include "platform/html/DesignPageScheme.h"
#include "platform/html/UserStyleSheets.h"
#include "platform/html/WebBrowserControl.h"

#include <algorithm>

namespace vesk::html {

namespace {

// The tag is written into the selector unescaped, so a brace, comma or space in it would change
// the rule.
bool UsableTag(const std::u16string& tag)
{
    return !tag.empty() && std::all_of(tag.begin(), tag.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
               c == u'_';
    });
}

} // namespace

void DesignGlyphs::Show(WebBrowserControl& control, const std::vector<Glyph>& glyphs)
{
    std::string css;
    for (const Glyph& g : glyphs) {
        if ((g.kind != Begin && g.kind != End) || g.width <= 0 || g.height <= 0 || !UsableTag(g.tag)) continue;
        // The pages are served under the design scheme, which serves the
        // local files its addresses name.
        const std::string image = DesignPageScheme::AddressOf(g.image);
        const std::string w = std::to_string(g.width) + "px", h = std::to_string(g.height) + "px";
        // A begin glyph for p of 16 by 12 gives p::before with width:16px and height:12px.
        css += Utf16ToUtf8(g.tag) + (g.kind == Begin ? "::before" : "::after") +
               "{content:\"\" !important;display:inline-block !important;width:" + w + " !important;height:" + h +
               " !important;background:url(\"" + image + "\") no-repeat 0 0/" + w + " " + h + " !important}";
    }
    UserStyleSheets::Replace(control.View(), "glyphs", css);
}

} // namespace vesk::html
