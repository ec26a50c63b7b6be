/*
 * Builds the list of tag glyphs from the image files of a folder. Load picks out and sorts the
 * files, and ParseName reads tag, kind and size from each name; a name that does not parse is
 * skipped.
 */
#include "browser/designer/GlyphTable.h"

#include "platform/base/utf.h"

#include <algorithm>
#include <filesystem>

namespace {

// Two decimal digits; -1 otherwise.
int TwoDigits(std::u16string_view s)
{
    if (s.size() != 2 || s[0] < u'0' || s[0] > u'9' || s[1] < u'0' || s[1] > u'9') return -1;
    return (s[0] - u'0') * 10 + (s[1] - u'0');
}

// Folds ASCII letters only, which is enough for the fixed words compared here.
bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

bool GlyphTable::ParseName(std::u16string_view fileName, vesk::html::DesignGlyphs::Glyph& glyph)
{
    // The name without its last four characters (".gif"): tag, kind, width, height.
    if (fileName.size() < 4 + 2 + 2 + 3 + 1) return false;
    // Fields are cut from the end, since only the tag varies in length: "tablebgn2016.gif" gives
    // height 16, width 20, kind "bgn" and the remaining "table". The extension is dropped
    // unchecked; Load has tested it.
    const std::u16string_view name = fileName.substr(0, fileName.size() - 4);
    const std::u16string_view kind = name.substr(name.size() - 7, 3);
    const int width = TwoDigits(name.substr(name.size() - 4, 2));
    const int height = TwoDigits(name.substr(name.size() - 2, 2));
    if (width < 0 || height < 0) return false;
    if (EqualNoCase(kind, u"bgn")) glyph.kind = vesk::html::DesignGlyphs::Begin;
    else if (EqualNoCase(kind, u"end")) glyph.kind = vesk::html::DesignGlyphs::End;
    else return false;
    glyph.tag = std::u16string(name.substr(0, name.size() - 7));
    glyph.width = width;
    glyph.height = height;
    return true;
}

std::vector<vesk::html::DesignGlyphs::Glyph> GlyphTable::Load(const std::u16string& folder)
{
    std::vector<vesk::html::DesignGlyphs::Glyph> glyphs;
    std::error_code ec;
    const std::filesystem::path dir(vesk::Utf16ToUtf8(folder));
    std::vector<std::filesystem::path> files;
    // The error code keeps the iterator from throwing: a folder that cannot be opened gives an
    // empty list, and an error on the way ends the walk with the files found so far.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && EqualNoCase(vesk::Utf8ToUtf16(it->path().extension().string()), u".gif"))
            files.push_back(it->path());
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        vesk::html::DesignGlyphs::Glyph glyph;
        if (!ParseName(vesk::Utf8ToUtf16(file.filename().string()), glyph)) continue;
        glyph.image = vesk::Utf8ToUtf16(file.string());
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}
