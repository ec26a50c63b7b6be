/*
 * Finds the tree image and the label for a file name. Both mapping functions cut the leaf off the
 * path, ask FindFileExtension for the extension and take the first table entry that fits; without
 * an extension or a match they answer 4 and leave the whole leaf as label. One goes through kRules
 * in order, the other through its own table of single types and then the picture list.
 */
#include "projects/views/ItemImages.h"

#include "app/shared/PathRoutines.h"

#include <string_view>

namespace {

constexpr std::u16string_view kScripts = u".script.vb.js.cgi.pl";
constexpr std::u16string_view kPages = u".html.asp.aspx";
// PictureExtensions hands out this data pointer as a C string, so the list has to stay one
// null-terminated literal.
constexpr std::u16string_view kPictures =
    u".iff.dxf.cgm.cmx.cdr.lbm.cut.eps.ai.ps.fpx.img.hgl.hgp.jpg.jiff.jpeg.kde.pdc.pic.pct.mac.drw.msp.psp.jsl.pfr."
    u"tub.pic.psd.pbm.pgm.png.raw.sct.ct.rgb.bw.rgba.sgi.ras.tiff.tga.gem.clp.emf.wmf.rle.bmp.dib.wpg.dcx.pcx";

struct Rule {
    std::u16string_view list; // searched as written, or
    LPCTSTR one;              // compared without case
    LPCTSTR other;
    int image;
    bool dropExtension;
};

const Rule kRules[] = {
    {kScripts, nullptr, nullptr, 3, true},   {{}, u".dscript", nullptr, 19, true},
    {{}, u".txt", u".insert", 2, true},      {{}, u".info", u".data", 4, true},
    {kPages, nullptr, nullptr, 5, true},     {{}, u".url", nullptr, 6, true},
    {kPictures, nullptr, nullptr, 7, false}, {{}, u".pdoc", nullptr, 8, true},
};

// The file name after the last separator.
std::u16string_view Leaf(LPCTSTR fileName)
{
    std::u16string_view name = fileName ? fileName : u"";
    const std::size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
    return name;
}

} // namespace

int ItemImageForFileName(LPCTSTR fileName, CString& label)
{
    const std::u16string_view name = Leaf(fileName);
    label = CString(name);
    LPCTSTR ext = FindFileExtension(fileName);
    if (!ext || !*ext) return 4;
    const std::u16string_view extension = ext;
    for (const Rule& r : kRules) {
        // A list hit is a substring hit: ".htm" is found within ".html" and gives 5, while ".p"
        // already stops at the scripts through ".pl". The order of kRules therefore decides.
        const bool hit = !r.list.empty() ? r.list.find(extension) != std::u16string_view::npos
                                         : CString(extension).CompareNoCase(r.one) == 0 ||
                                               (r.other && CString(extension).CompareNoCase(r.other) == 0);
        if (!hit) continue;
        // The extension is the tail of the leaf: "notes.txt" has 9 characters, less 4 leaves
        // "notes".
        if (r.dropExtension) label = CString(name.substr(0, name.size() - extension.size()));
        return r.image;
    }
    return 4;
}

LPCTSTR PictureExtensions() { return kPictures.data(); }

int ToolItemImageForFileName(LPCTSTR fileName, CString& label)
{
    const std::u16string_view name = Leaf(fileName);
    label = CString(name);
    LPCTSTR ext = FindFileExtension(fileName);
    if (!ext || !*ext) return 4;
    const CString extension(ext);
    struct Type {
        LPCTSTR extension;
        int image;
    };
    static const Type kTypes[] = {{u".script", 3}, {u".dscript", 19}, {u".txt", 2},  {u".insert", 2}, {u".info", 4},
                                  {u".data", 4},   {u".htm", 5},      {u".html", 5}, {u".url", 6},    {u".pdoc", 8}};
    for (const Type& t : kTypes)
        if (extension.CompareNoCase(t.extension) == 0) {
            label = CString(name.substr(0, name.size() - extension.View().size()));
            return t.image;
        }
    // The list is in lower case, so ".JPG" is found as ".jpg" and gives 7; the label stays
    // "x.JPG".
    CString lower = extension;
    lower.MakeLower();
    return kPictures.find(lower.View()) != std::u16string_view::npos ? 7 : 4;
}
