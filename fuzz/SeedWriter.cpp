// Writes the seed corpus of every fuzz target with the program's own writers
// (and, where the program writes no such file, the smallest sound example):
//   fuzz_seeds <corpus folder>
#include "fuzz/FuzzEntries.h"

#include "app/shared/CXList.h"
#include "app/shell/CEditorsCommandLineInfo.h"
#include "app/shell/SingleInstance.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/VariantArchive.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CBookmark.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/profile.h"
#include "platform/base/registry.h"
#include "platform/base/shellfolders.h"
#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"

#include <cairo.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Set by main before the first seed function runs, since Put builds each path from it.
fs::path g_corpus;

// Writes one seed as corpus/target/name and replaces a file already there. The target has to be
// spelled as in the entry table, because nothing here compares the two.
void Put(const char* target, const char* name, const Bytes& bytes)
{
    const fs::path folder = g_corpus / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
}

// Runs the given writer on an archive in memory and returns the bytes it produced, so a seed has
// the layout the program itself writes.
Bytes Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // The archive buffers what it is given; closing it flushes the rest into the file, which
        // must happen before the length is taken below.
        ar.Close();
    }
    Bytes out(static_cast<std::size_t>(file.GetLength()));
    // Writing left the position at the end, where a read would get nothing.
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// A file that cannot be opened gives an empty vector rather than an error, so a wrong path shows
// up only as an empty seed.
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

// The variant owns the string allocated here, so the caller has to pass it to VariantClear; the
// integer form above owns nothing.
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
    // FALSE asks for the pointer without adding a reference, so the caller's VariantClear gives up
    // the one the list was created with.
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

    // The map holds only the addresses of the local variants, so they must stay alive and
    // uncleared until the last WriteMap call is done.
    CMapStringToPtr map;
    map.SetAt(u"number", &number);
    map.SetAt(u"text", &text);
    Put("map_file", "values", Stored([&](CArchive& ar) { CXMapFile::WriteMap(ar, u"Seed", map); }));
    // Both keys point at the same variant, so the writer meets one object twice, this time under
    // two names.
    map.SetAt(u"list", &list);
    map.SetAt(u"again", &list);
    Put("map_file", "objects", Stored([&](CArchive& ar) { CXMapFile::WriteMap(ar, u"Seed", map); }));

    CWorkspaceDoc doc;
    Put("project_file", "empty", Stored([&](CArchive& ar) { doc.Serialize(ar); }));
    doc.DeleteContents();

    // Only these two own something to release; the number and the flag are plain values.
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

    // Writing no bytes yields an empty file in the temporary folder; what matters is its path,
    // which the save below then fills.
    const std::string colors = vesk::fuzz::WriteInput("seed-SyntaxColors.bin", nullptr, 0);
    // With no file at this path there is nothing to read, so the colours saved next do not come
    // from a file on disk.
    LoadSyntaxColors(u"/nonexistent/SyntaxColors.bin");
    SaveSyntaxColors(vesk::Utf8ToUtf16(colors).c_str());
    Put("syntax_colors", "defaults", FileBytes(colors));
    ClearSyntaxColors();

    // The second arguments 0, 1, 1 and -2 add up to zero, so the nesting opened by the middle
    // lines is closed again by the last.
    LineOutlineInfo shape;
    shape.Append(1, 0);
    shape.Append(0, 1);
    shape.Append(1, 1);
    shape.Append(1, -2);
    // ToBlock gets a bare pointer and no length, so the buffer has to be sized from the same shape
    // after its last Append.
    Bytes block(static_cast<std::size_t>(shape.BlockSize()));
    shape.ToBlock(block.data());
    Put("outline_block", "folds", block);
}

// Cairo calls this once for each piece of the PNG it encodes, so the pieces are appended in order
// to the vector passed as closure. Any other status than success would stop the encoding.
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
    // Two 3-byte pixels take 6 bytes, padded to 8 a row, so two rows make 16. With the 14-byte
    // file header and the 40-byte info header, after which the bits start at 54, that gives the 70
    // stated as the file size.
    Put("image_file", "small.bmp", bmp);
    // An icon and a cursor of one 2x2 entry at 1 bit: header, entry, DIB
    // (height doubled), two colours, the colour rows and the mask rows.
    auto icon = [](int kind) {
        // The height is 4 for a 2-pixel image because colour and mask rows are counted together.
        // Each 2-bit row is padded to 4 bytes, so the four rows make the 16 given as the image
        // size.
        Bytes dib = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
        const Bytes rest = {0, 0, 0, 0, 255, 255, 255, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0};
        dib.insert(dib.end(), rest.begin(), rest.end());
        // Type 1 is an icon and 2 a cursor. The two words that end this part are planes and bit
        // count in an icon but the hot spot in a cursor, and a value of 1 is valid for either
        // meaning.
        Bytes out = {0, 0, static_cast<unsigned char>(kind), 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0};
        out[10] = kind == 2 ? 1 : 1;
        // The header of 40 bytes and the 24 bytes of colours and rows give 64, written low byte
        // first as 64, 0, 0, 0.
        const auto size = static_cast<unsigned>(dib.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(size >> (8 * i)));
        // The image starts right after the 6-byte directory and its single 16-byte entry, hence
        // offset 22. A second entry would move it.
        out.insert(out.end(), {22, 0, 0, 0});
        out.insert(out.end(), dib.begin(), dib.end());
        return out;
    };
    Put("image_file", "small.ico", icon(1));
    Put("image_file", "small.cur", icon(2));

    // DIB calls: a header, a colour table of 256 entries, then the bits.
    auto dib = [](int bpp, int height, int colors) {
        Bytes out = {40, 0, 0, 0, 4, 0, 0, 0};
        // The cast to unsigned keeps the shifts well defined for a negative height: -4 becomes FC
        // FF FF FF, which marks the rows as stored top-down.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned>(height) >> (8 * i)));
        const Bytes rest = {1, 0, static_cast<unsigned char>(bpp), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        out.insert(out.end(), rest.begin(), rest.end());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<unsigned>(colors) >> (8 * i)));
        out.insert(out.end(), 4, 0);
        // All 256 entries are written whatever the bit depth, so the bits start at the same offset
        // in each seed. Entry 10, for example, is blue 10, green 245, red 128.
        for (int i = 0; i < 256; ++i) {
            const unsigned char entry[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i), 128, 0};
            out.insert(out.end(), entry, entry + 4);
        }
        // The largest image below, 4 by 2 at 32 bits, needs 32 bytes, so 64 cover each of the
        // four. The values wrap at 256: i = 7 gives 259, stored as 3.
        for (int i = 0; i < 64; ++i) out.push_back(static_cast<unsigned char>(i * 37));
        return out;
    };
    Put("dib_calls", "8bit", dib(8, 4, 0));
    // Here the header states 3 colours, fewer than the 16 that 4 bits can index, and the negative
    // height turns the row order round.
    Put("dib_calls", "4bit-topdown", dib(4, -4, 3));
    Put("dib_calls", "32bit", dib(32, 2, 0));
    Put("dib_calls", "1bit", dib(1, 4, 2));
}

void TextSeeds(const fs::path& source)
{
    // The leading byte is joined on as a string of its own because a hex escape swallows every hex
    // digit after it: written in one literal, the c, a and f of the word would become part of the
    // escape.
    Put("code_pages", "utf8", Text(std::string(1, '\x02') + "caf\xc3\xa9 \xe2\x82\xac"));
    Put("code_pages", "1252", Text(std::string(1, '\x07') + "caf\xe9 \x80"));
    Put("code_pages", "932", Text(std::string(1, '\x0c') + "\x82\xa0\x82\xa2 abc"));

    // The profile calls take a path, so an empty file is made first and then filled by them.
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
    // The arguments are separated by NUL characters, so the length is given: without it the string
    // would end after Hello.java. The 48 counts the five separators but not the literal's own
    // terminator, and must change with the text.
    Put("command_line", "file-and-switches", Text(std::string("Hello.java\0-exec\0Method\0-noactivate\0-p\0Notes.txt", 48)));

    Put("vbs_parser", "program", Text("Option Explicit\nDim a, b(3)\nClass Point\n  Public X\n  Private Sub Class_Initialize()\n"
                                      "    X = 1\n  End Sub\nEnd Class\nFunction F(n)\n  If n > 1 Then F = n * F(n - 1) Else F = 1\n"
                                      "End Function\nFor Each a In Array(1, \"two\", #1/2/2003#)\n  Select Case a\n"
                                      "  Case 1: b(0) = a & \"x\"\n  Case Else: b(1) = Not a\n  End Select\nNext\n"
                                      "On Error Resume Next\nWith New Point\n  .X = F(5) Mod 7 \\ 2\nEnd With\n"));
    (void)source;
}


// A code-page byte (see the document entry) and text in that page.
Bytes Paged(unsigned char pick, const std::string& text)
{
    Bytes out(1, pick);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Writes each 16-bit unit in the chosen byte order, with the byte order mark first if asked for.
// The euro sign 20AC becomes AC 20 in little-endian order and 20 AC in big-endian.
Bytes Utf16(const std::u16string& text, bool bigEndian, bool mark)
{
    Bytes out;
    if (mark) out = bigEndian ? Bytes {0xFE, 0xFF} : Bytes {0xFF, 0xFE};
    for (char16_t c : text) {
        const unsigned char lo = static_cast<unsigned char>(c & 0xFF), hi = static_cast<unsigned char>(c >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

void DocumentSeeds(const fs::path& source)
{
    // The document entry's first byte: the index of the default code page
    // (0 UTF-8, 6 code page 1252, 9 code page 932), high bit answering No.
    Put("document_open", "utf8-mixed-line-ends", Paged(0, "first\r\nsecond\nthird\rcaf\xc3\xa9\tend"));
    Put("document_open", "utf8-mark", Paged(0, "\xef\xbb\xbfmarked\nline"));
    Bytes wide = Utf16(u"wide text\r\nline two\x20ac", false, true);
    // The code-page byte goes in front of the mark, so the text proper, mark included, starts at
    // the second byte.
    wide.insert(wide.begin(), 0);
    Put("document_open", "utf16le-mark", wide);
    // Without a mark, only the zero high bytes of the plain letters hint that this text is 16 bits
    // wide.
    wide = Utf16(u"no mark here\nbut wide", false, false);
    wide.insert(wide.begin(), 0);
    Put("document_open", "utf16le-sniffed", wide);
    wide = Utf16(u"big\nendian", true, false);
    // The low bits pick index 0 as before, while the high bit makes the answer No.
    wide.insert(wide.begin(), 0x80);
    Put("document_open", "utf16be-declined", wide);
    Put("document_open", "1252", Paged(6, "caf\xe9 \x80 \x9f\n\x00zero"));
    // The text ends in 81, a lead byte of code page 932 whose second byte is absent, so a decoder
    // meets half a character at the end.
    Put("document_open", "932", Paged(9, "\x82\xa0\x82\xa2\n\x81"));

    // The folding shape of the entry's nested text, line by line.
    LineOutlineInfo shape;
    // Adding up the changes gives the depths 0, 1, 2, 3, 3, 2, 1, 1, 0, 0, 1, 1, 0. The one line
    // with a 0 in front is the fourth, where the depth first reaches 3, and the shape ends back at
    // the outer level.
    for (const auto& [visible, change] : std::initializer_list<std::pair<int, int>> {
             {1, 0}, {1, 1}, {1, 1}, {0, 1}, {1, 0}, {1, -1}, {1, -1}, {1, 0}, {1, -1}, {1, 0}, {1, 1}, {1, 0}, {1, -1}})
        shape.Append(visible, change);
    Bytes block(static_cast<std::size_t>(shape.BlockSize()));
    shape.ToBlock(block.data());
    Put("lines_file", "nested", block);

    // Properties as a document writes them when it is saved.
    LoadAuxInfoMap();
    const CString path = vesk::Utf8ToUtf16(vesk::fuzz::WriteInput("seed-document.txt", nullptr, 0)).c_str();
    {
        CSourceDoc doc;
        VARIANT number = Value(7), text = Value(u"remembered"), list = ListValue();
        doc.SetPropertyValue(u"number", number);
        doc.SetPropertyValue(u"text", text);
        doc.SetPropertyValue(u"list", list);
        VariantClear(&text);
        VariantClear(&list);
        // The local string and list are already cleared at this point, so what gets written is
        // what the document itself holds.
        WritePropFile(&doc, path);
    }
    CString prop;
    // The property file does not lie beside the document under a known name, so its path is looked
    // up by extension and document path. If none is found, no seed is written.
    if (FindAuxFile(u".prop", path, prop, false))
        Put("prop_file", "three-properties", FileBytes(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(prop))));

    Put("keyword_files", "java-classes", FileBytes(source / "res/Tools/Data/Keywords/java/classes.data"));
    Put("keyword_files", "html-tags", FileBytes(source / "res/Tools/Data/Keywords/html/html tags.data"));
}

void RegistrySeeds()
{
    // What the program's registry calls write.
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Seed\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // A quote, a backslash, a line break and a letter outside ASCII are the characters a text file
    // of settings has to treat with care.
    const std::u16string text = u"va\"lue\\with\nescapes\x00e9";
    // The size is in bytes and includes the terminator: 20 characters and the NUL make 21 units,
    // or 42 bytes.
    RegSetValueEx(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>((text.size() + 1) * 2));
    // Four different bytes make the order in which the number is stored visible in the seed.
    const DWORD number = 0x12345678;
    RegSetValueEx(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    const BYTE binary[5] = {0, 1, 2, 0xFE, 0xFF};
    RegSetValueEx(key, u"Binary", 0, REG_BINARY, binary, sizeof binary);
    // A list of strings ends with an empty one. The literal writes the NUL after two, and the
    // compiler adds the last, so sizeof gives 9 units or 18 bytes.
    const char16_t multi[] = u"one\0two\0";
    RegSetValueEx(key, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
    RegCloseKey(key);
    // Sets the default value of the .java key; 9 counts the eight letters and the terminator.
    RegSetValue(HKEY_CLASSES_ROOT, u".java", REG_SZ, u"JavaFile", 9 * 2);
    Put("registry_file", "written", FileBytes(vesk::ProgramConfigFolder() + "/registry.txt"));
}

void RequestSeeds()
{
    // Requests as a second start builds them, in the record it sends.
    auto record = [](const CString& request) {
        // A record is a byte of 1 followed by the request as little-endian 16-bit text with its
        // NUL and no byte order mark.
        Bytes out(1, 1);
        const std::u16string text(static_cast<LPCTSTR>(request));
        const Bytes wide = Utf16(text + u'\0', false, false);
        out.insert(out.end(), wide.begin(), wide.end());
        return out;
    };
    CEditorsCommandLineInfo open;
    open.m_strFileName = u"/home/user/Hello.java";
    open.m_nRow = 12;
    open.m_nColumn = 3;
    CString request;
    // A request the builder turns down leaves no seed, and the run goes on with the next.
    if (BuildOpenRequest(open, request)) Put("hand_over", "open-row-column", record(request));
    CEditorsCommandLineInfo exec;
    exec.m_bExec = 1;
    exec.m_strFileName = u"Tools.script";
    exec.m_strMethod = u"Run";
    // The quotes inside the parameter make the builder deal with text that contains its own
    // delimiter.
    exec.m_strParameter = u"say \"hello\"";
    exec.m_bActivate = 0;
    if (BuildExecRequest(exec, request)) Put("hand_over", "exec-quoted-parameter", record(request));
    // Starts with the same byte but carries 8-bit text. The NUL is added separately since building
    // a string from a literal stops at the first one.
    const std::string ansi = std::string("\x01[open(\"/tmp/a b.txt\")]") + '\0';
    Put("hand_over", "ansi-open", Bytes(ansi.begin(), ansi.end()));
}

void LanguageSeeds(const fs::path& source)
{
    const std::string java =
        "package p;\nimport java.util.*;\n/** A class. */\npublic class A<T extends Comparable<T>> extends B implements C, D {\n"
        "    private static final int x = 0x1F;\n    String s = \"text\\n\", t[] = {};\n"
        "    @Override public <U> List<U> f(final int... n) throws E {\n        for (int i : n) { if (i > 1) continue; }\n"
        "        Runnable r = () -> System.out.println(s);\n        switch (x) { case 1: break; default: }\n"
        "        try (var in = open()) { } catch (E | F e) { } finally { }\n        return new ArrayList<U>() { int y; };\n    }\n"
        "    enum Kind { ONE, TWO; }\n    interface I { void m(); }\n}\n";
    Put("java_parser", "class", Text(java));
    // Brackets, a parameter list and an initializer are left open, so the parser has to recover
    // several times in one short text.
    Put("java_parser", "broken", Text("class A { void f( { int x = ; } class B extends {"));

    // Tag scans: language byte, edit byte, text.
    const std::pair<int, std::string> texts[] = {
        {0, java},
        {1, "function f(a) { var s = 'x' + \"y\"; /* c */ return /re+/g.test(s); } // end\n"},
        {2, "Sub S()\n  Dim a : a = \"text\" ' comment\n  If a Then MsgBox a\nEnd Sub\n"},
        {3, "<HTML><!-- c --><SCRIPT language=\"JavaScript\">var a = '<';</SCRIPT>\n<% x = 1 %><?php echo $y ?>\n"
            "<STYLE>p { color: red }</STYLE><PRE>  raw </PRE>${ z } #if( $a ) #end</HTML>\n"},
        {4, "<?xml version=\"1.0\"?>\n<a b='1'><![CDATA[ <raw> ]]><c/></a>\n"},
        {5, "\\begin{document} % comment\n$x^2$ \\end{document}\n"},
        {6, "!!script\n!!language JScript\nfunction f() {}\n!!/script\n"},
        {7, "#VRML V2.0 utf8\nDEF A Transform { children [ Shape { } ] } # c\n"},
        {8, "(* block (* nested *) *) -- line\n'single' \"double\nstring\"\n"},
        {9, "<%@ page %><%-- c --%><jsp:include page=\"x\"/><#-- f --></p>\n"},
    };
    // The number becomes both the first byte and part of the file name, so the list yields
    // language-0 to language-9; a repeated number would overwrite the earlier seed.
    for (const auto& [language, text] : texts) {
        Bytes bytes = {static_cast<unsigned char>(language), 1};
        bytes.insert(bytes.end(), text.begin(), text.end());
        Put("tag_scan", ("language-" + std::to_string(language)).c_str(), bytes);
    }

    Put("jscript_parser", "program", Text("var a = [1, 'two', {three: 3}];\nfunction F(n) { return n > 1 ? n * F(n - 1) : 1; }\n"
                                          "for (var k in a) { try { throw new Error(k); } catch (e) { a[k] = e.message; } }\n"
                                          "var re = /a+b/gi; var d = new Date(); with (Math) { a.push(max(1, 2)); }\n"));
    // The string literal runs into the line end and the function body is never closed.
    Put("jscript_parser", "unterminated", Text("function f() { var s = \"open\n"));

    // The For loop leaves i at 4, so the Do loop runs with i = 3, 2, 1, 0 and appends de, cd, bc
    // and ab to s. The division by zero is passed over and adds its error number 11, then Join
    // adds a-b.
    Put("vbs_interpreter", "loops-and-classes",
        Text("Dim a(3), s, i\nClass P\n  Public V\n  Private Sub Class_Terminate()\n    s = s & \"t\"\n  End Sub\nEnd Class\n"
             "For i = 0 To 3\n  Set a(i) = New P\n  a(i).V = i * 2\nNext\n"
             "Do While i > 0\n  i = i - 1\n  s = s & Mid(\"abcdef\", i + 1, 2)\nLoop\n"
             "On Error Resume Next\nx = 1 / 0\ns = s & Err.Number & Join(Split(\"a,b\", \",\"), \"-\")\n"
             "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"k\", Array(1, #1/2/2003#)\n"
             "Execute \"s = s & UCase(\"\"x\"\")\"\n"));
    // The loop has no exit of its own, so a run of this script ends only when the interpreter is
    // stopped from outside.
    Put("vbs_interpreter", "endless", Text("Do\n  n = n + 1\nLoop\n"));

    // A class compiled from the source above's smaller cousin, and an
    // archive holding it, when a compiler is at hand.
    const fs::path work = fs::path(vesk::fuzz::WriteInput("seed-java", nullptr, 0)).parent_path() / "seed-java-src";
    // The sources go below the temporary folder, in a subfolder named after their package, and are
    // removed with that folder at exit.
    fs::create_directories(work / "p");
    // The stream is a temporary that closes at the end of this statement, so the source is
    // complete on disk before the compiler reads it.
    std::ofstream(work / "p/C.java") << "package p;\npublic class C extends java.util.AbstractList<String> implements Runnable {\n"
                                        "    public static int[] x;\n    private String name;\n    public C() {}\n"
                                        "    public String get(int i) { return name; }\n    public int size() { return 0; }\n"
                                        "    public void run() { Runnable r = () -> System.out.println(name); r.run(); }\n}\n";
    // The cd affects only the shell that runs the command, not this process, and the quotes keep a
    // path with spaces in one piece.
    const std::string compile = "cd '" + work.string() + "' && javac -g -d out p/C.java 2>/dev/null";
    // A shell without javac returns a nonzero status as a failed compilation does; in either case
    // the class and archive seeds are left out.
    if (std::system(compile.c_str()) == 0) {
        const Bytes classBytes = FileBytes(work / "out/p/C.class");
        Put("class_file", "compiled", classBytes);
        const std::string jar = (work / "seed.jar").string();
        if (zipFile zip = zipOpen64(jar.c_str(), 0)) {
            auto add = [&](const char* name, const Bytes& content, int method) {
                zip_fileinfo info {};
                // Level 6 is used only when the entry is compressed; a stored entry, method 0,
                // gets level 0.
                zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method, method ? 6 : 0, 0);
                zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
                zipCloseFileInZip(zip);
            };
            // The manifest is stored and the two files after it are deflated, so one archive shows
            // a reader both methods.
            add("META-INF/MANIFEST.MF", Text("Manifest-Version: 1.0\n"), 0);
            add("p/C.class", classBytes, Z_DEFLATED);
            add("p/C.java", FileBytes(work / "p/C.java"), Z_DEFLATED);
            // Closing writes the central directory at the end of the archive, so the file may be
            // read back only after this.
            zipClose(zip, nullptr);
            Put("zip_archive", "jar", FileBytes(jar));
        }
    }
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
    // The source tree is taken to be two levels above the corpus: src/fuzz/corpus gives src, below
    // which res is looked for. A trailing slash would count as a level and give src/fuzz instead.
    const fs::path source = g_corpus.parent_path().parent_path();
    // Must come before the seed functions: it points settings, registry and data paths at the
    // temporary folder, so the writers below do not touch the user's own files.
    vesk::fuzz::SetUpOnce();
    ArchiveSeeds();
    EditorSeeds();
    ImageSeeds(source);
    TextSeeds(source);
    DocumentSeeds(source);
    RegistrySeeds();
    RequestSeeds();
    LanguageSeeds(source);
    return 0;
}
