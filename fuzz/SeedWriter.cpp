// Writes the seed corpus of every fuzz target with the program's own writers
// (and, where the program writes no such file, the smallest sound example):
//   fuzz_seeds <corpus folder>
#include "fuzz/FuzzEntries.h"

#include "app/shared/CXList.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/VariantArchive.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

fs::path g_corpus;

void Put(const char* target, const char* name, const Bytes& bytes)
{
    const fs::path folder = g_corpus / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
}

Bytes Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    Bytes out(static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

VARIANT Value(int i)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    v.lVal = i;
    return v;
}

VARIANT Value(const char16_t* text)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

// A list holding a number, a string and itself once more by reference.
VARIANT ListValue()
{
    auto* list = new CXList;
    VARIANT one = Value(1), text = Value(u"two");
    list->AddVariant(one);
    list->AddVariant(text);
    VariantClear(&text);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    v.pdispVal = list->GetIDispatch(FALSE);
    return v;
}

void ArchiveSeeds()
{
    VARIANT number = Value(42), text = Value(u"text"), list = ListValue();
    VARIANT flag;
    VariantInit(&flag);
    V_VT(&flag) = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    Put("variant_archive", "values", Stored([&](CArchive& ar) {
            WriteVariant(number, ar);
            WriteVariant(text, ar);
            WriteVariant(flag, ar);
        }));
    // The same object twice: the second is a reference to the first.
    Put("variant_archive", "objects", Stored([&](CArchive& ar) {
            WriteVariant(list, ar);
            WriteVariant(list, ar);
        }));

    CMapStringToPtr map;
    map.SetAt(u"number", &number);
    map.SetAt(u"text", &text);
    Put("map_file", "values", Stored([&](CArchive& ar) { CXMapFile::WriteMap(ar, u"Seed", map); }));
    map.SetAt(u"list", &list);
    map.SetAt(u"again", &list);
    Put("map_file", "objects", Stored([&](CArchive& ar) { CXMapFile::WriteMap(ar, u"Seed", map); }));

    CWorkspaceDoc doc;
    Put("project_file", "empty", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
    doc.DeleteContents();

    VariantClear(&text);
    VariantClear(&list);
}

void EditorSeeds()
{
    CMapStringToString aux;
    aux.SetAt(u"/home/user/Hello.java.lines", u"/home/user/IDE Data/AuxInfo/1.lines");
    aux.SetAt(u"/home/user/Hello.java.marks", u"/home/user/IDE Data/AuxInfo/2.marks");
    Put("aux_info", "two-entries", Stored([&](CArchive& ar) { aux.Serialize(ar); }));

    Put("marks_file", "two-marks", Stored([&](CArchive& ar) {
            ar << 1;
            CBookmark first(u"first", 3, CBookmark::kOrdinary), second(u"second", 10, CBookmark::kBlockStart);
            first.Serialize(ar);
            second.Serialize(ar);
            CBookmark end;
            end.m_strName.Empty();
            end.Serialize(ar);
        }));

    const std::string colors = vesk::fuzz::WriteInput("seed-SyntaxColors.bin", nullptr, 0);
    LoadSyntaxColors(u"/nonexistent/SyntaxColors.bin");
    SaveSyntaxColors(vesk::Utf8ToUtf16(colors).c_str());
    Put("syntax_colors", "defaults", FileBytes(colors));
    ClearSyntaxColors();

    LineOutlineInfo shape;
    shape.Append(1, 0);
    shape.Append(0, 1);
    shape.Append(1, 1);
    shape.Append(1, -2);
    Bytes block(static_cast<std::size_t>(shape.BlockSize()));
    shape.ToBlock(block.data());
    Put("outline_block", "folds", block);
}

cairo_status_t ToBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void ImageSeeds(const fs::path& source)
{
    // The program's own images, and the smallest file of each other kind.
    Put("image_file", "cursor.png", FileBytes(source / "res/Images/PanUpCursor.png"));
    Put("image_file", "picture.png", FileBytes(source / "res/Images/Breakpoint.png"));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    Bytes png;
    cairo_surface_write_to_png_stream(s, ToBytes, &png);
    cairo_surface_destroy(s);
    Put("image_file", "small.png", png);
    // 2x2 at 24 bits, bottom-up.
    const Bytes bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                       0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    Put("image_file", "small.bmp", bmp);
    // An icon and a cursor of one 2x2 entry at 1 bit: header, entry, DIB
    // (height doubled), two colours, the colour rows and the mask rows.
    auto icon = [](int kind) {
        Bytes dib = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
        const Bytes rest = {0, 0, 0, 0, 255, 255, 255, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0};
        dib.insert(dib.end(), rest.begin(), rest.end());
        Bytes out = {0, 0, static_cast<unsigned char>(kind), 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0};
        out[10] = kind == 2 ? 1 : 1;
        const auto size = static_cast<unsigned>(dib.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(size >> (8 * i)));
        out.insert(out.end(), {22, 0, 0, 0});
        out.insert(out.end(), dib.begin(), dib.end());
        return out;
    };
    Put("image_file", "small.ico", icon(1));
    Put("image_file", "small.cur", icon(2));

    // DIB calls: a header, a colour table of 256 entries, then the bits.
    auto dib = [](int bpp, int height, int colors) {
        Bytes out = {40, 0, 0, 0, 4, 0, 0, 0};
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned>(height) >> (8 * i)));
        const Bytes rest = {1, 0, static_cast<unsigned char>(bpp), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        out.insert(out.end(), rest.begin(), rest.end());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned>(colors) >> (8 * i)));
        out.insert(out.end(), 4, 0);
        for (int i = 0; i < 256; ++i) {
            const unsigned char entry[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i), 128, 0};
            out.insert(out.end(), entry, entry + 4);
        }
        for (int i = 0; i < 64; ++i) out.push_back(static_cast<unsigned char>(i * 37));
        return out;
    };
    Put("dib_calls", "8bit", dib(8, 4, 0));
    Put("dib_calls", "4bit-topdown", dib(4, -4, 3));
    Put("dib_calls", "32bit", dib(32, 2, 0));
    Put("dib_calls", "1bit", dib(1, 4, 2));
}

void TextSeeds(const fs::path& source)
{
    Put("code_pages", "utf8", Text(std::string(1, '\x02') + "caf\xc3\xa9 \xe2\x82\xac"));
    Put("code_pages", "1252", Text(std::string(1, '\x07') + "caf\xe9 \x80"));
    Put("code_pages", "932", Text(std::string(1, '\x0c') + "\x82\xa0\x82\xa2 abc"));

    const std::string ini = vesk::fuzz::WriteInput("seed.ini", nullptr, 0);
    const std::u16string path = vesk::Utf8ToUtf16(ini);
    WritePrivateProfileString(u"Settings", u"Name", u"value", path.c_str());
    WritePrivateProfileString(u"Settings", u"Count", u"12", path.c_str());
    const BYTE data[3] = {1, 2, 3};
    WritePrivateProfileStruct(u"Binary", u"Block", data, sizeof data, path.c_str());
    Put("ini_file", "settings", FileBytes(ini));

    Put("script_file", "startup", FileBytes(source / "res/Tools/EventHandlers/Startup/onInit.script"));
    Put("script_file", "tags", Text("!!script\n!!language vbscript\n!!param Name value\n!!data Block\nline one\n"
                                     "!!/data\n!!include Other.script\nSub OnNotify(text)\nEnd Sub\n!!/script\n"));
    Put("command_line", "file-and-switches", Text(std::string("Hello.java\0-exec\0Method\0-noactivate\0-p\0Notes.txt", 48)));

    Put("vbs_parser", "program", Text("Option Explicit\nDim a, b(3)\nClass Point\n  Public X\n  Private Sub Class_Initialize()\n"
                                      "    X = 1\n  End Sub\nEnd Class\nFunction F(n)\n  If n > 1 Then F = n * F(n - 1) Else F = 1\n"
                                      "End Function\nFor Each a In Array(1, \"two\", #1/2/2003#)\n  Select Case a\n"
                                      "  Case 1: b(0) = a & \"x\"\n  Case Else: b(1) = Not a\n  End Select\nNext\n"
                                      "On Error Resume Next\nWith New Point\n  .X = F(5) Mod 7 \\ 2\nEnd With\n"));
    (void)source;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    g_corpus = argv[1];
    const fs::path source = g_corpus.parent_path().parent_path();
    vesk::fuzz::SetUpOnce();
    ArchiveSeeds();
    EditorSeeds();
    ImageSeeds(source);
    TextSeeds(source);
    return 0;
}
