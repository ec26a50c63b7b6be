/*
 * Turns the raw parts of a help target into the label shown and the location opened. Both builders
 * resolve numbers through the callbacks of the source, `label` for texts and `file` for file
 * names, and either callback may be unset. A label reference that cannot be resolved is dropped,
 * while a file that cannot be resolved makes the location fail. The label is built first when it
 * has to serve as the anchor.
 */
#include "browser/help/HelpTargetText.h"

namespace help {

namespace {

bool AllDigits(std::u16string_view text)
{
    // Nine digits at most, so the value (up to 999999999) fits a 32-bit long in Number.
    if (text.empty() || text.size() > 9) return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

long Number(std::u16string_view digits)
{
    long n = 0;
    for (char16_t c : digits) n = n * 10 + (c - u'0');
    return n;
}

std::u16string JoinPath(std::u16string path, const std::u16string& name)
{
    if (path.empty()) return name;
    const bool nameSeparated = !name.empty() && (name[0] == u'/' || name[0] == u'\\');
    // A backslash is used only when the path has backslashes and no slash: "C:\Help" and "a.htm"
    // give "C:\Help\a.htm", while a URL or a bare folder name gets '/'.
    if (!nameSeparated) path += path.find(u'\\') != std::u16string::npos && path.find(u'/') == std::u16string::npos ? u'\\' : u'/';
    return path + name;
}

} // namespace

std::u16string BuildTargetLabel(const TargetSource& source, std::u16string_view text)
{
    std::u16string label;
    if (!source.book.empty()) label = source.book + u": ";
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'\u0001') {
            label += text[i++];
            continue;
        }
        const size_t close = text.find(u'\u0002', i + 1);
        if (close == std::u16string_view::npos) {
            ++i; // an unclosed reference mark: drop it, keep the rest
            continue;
        }
        // The digits between the two marks number a label: U+0001, "12", U+0002 is replaced by
        // label 12. Marks with anything else between them vanish with their content.
        const std::u16string_view digits = text.substr(i + 1, close - i - 1);
        std::u16string named;
        if (AllDigits(digits) && source.label && source.label(Number(digits), named)) label += named;
        i = close + 1;
    }
    return label;
}

bool BuildTargetLocation(const TargetSource& source, const std::variant<long, std::u16string>& second,
                         const std::u16string& label, std::u16string& location)
{
    std::u16string fileName, anchor;
    bool hasAnchor = false;
    if (const long* number = std::get_if<long>(&second)) {
        // On failure `location` is left untouched.
        if (!source.file || !source.file(*number, fileName)) return false;
        anchor = label;
        hasAnchor = true;
    } else {
        const std::u16string& s = std::get<std::u16string>(second);
        size_t digits = 0;
        while (digits < s.size() && digits < 9 && s[digits] >= u'0' && s[digits] <= u'9') ++digits;
        // Text without leading digits asks for file 0, since Number of an empty view is 0.
        if (!source.file || !source.file(Number(std::u16string_view(s).substr(0, digits)), fileName)) return false;
        const size_t hash = s.find(u'#');
        if (hash != std::u16string::npos && hash + 1 < s.size()) {
            // The character after '#' chooses the anchor: U+0001 a label number, U+0003 the
            // literal rest, U+0004 the rest after a space. Another character gives no anchor. With
            // help path "/docs" and file 12 named "a.htm", "12#", U+0003, "intro" becomes
            // "/docs/a.htm#intro".
            const char16_t form = s[hash + 1];
            const std::u16string rest = s.substr(hash + 2);
            if (form == u'\u0001') {
                size_t end = 0;
                while (end < rest.size() && rest[end] >= u'0' && rest[end] <= u'9') ++end;
                std::u16string named;
                if (AllDigits(std::u16string_view(rest).substr(0, end)) && source.label &&
                    source.label(Number(std::u16string_view(rest).substr(0, end)), named)) {
                    anchor = named;
                    hasAnchor = true;
                }
            } else if (form == u'\u0003') {
                anchor = rest;
                hasAnchor = true;
            } else if (form == u'\u0004') {
                anchor = u" " + rest;
                hasAnchor = true;
            }
        }
    }
    // The message takes the place of the location and still counts as success, so a caller cannot
    // tell the two apart by the return value.
    if (source.helpPath.find(u"undefined") != std::u16string::npos) {
        location = u"Help path for " + source.title + u" is undefined";
        return true;
    }
    location = JoinPath(source.helpPath, fileName);
    if (hasAnchor) location += u"#" + anchor;
    return true;
}

} // namespace help
