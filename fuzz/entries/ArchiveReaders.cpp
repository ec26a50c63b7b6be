// The readers of the program's archive files: values, map files, project
// files and the syntax colours.
#include "fuzz/FuzzEntries.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/VariantArchive.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/utf.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vesk::fuzz {

namespace {

// A loading archive over the input (CMemFile only reads the buffer it is given).
struct InputArchive {
    InputArchive(const std::uint8_t* data, std::size_t size)
        : file(const_cast<BYTE*>(data), static_cast<UINT>(size)), ar(&file, CArchive::load)
    {
    }
    CMemFile file;
    CArchive ar;
};

template <class Read>
void Guarded(Read read)
{
    try {
        read();
    } catch (CException* e) {
        e->Delete();
    }
}

} // namespace

int VariantArchive(const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX) return 0;
    InputArchive in(data, size);
    ObjectsReadMap objects;
    Guarded([&] {
        // Values follow each other as in a project's or document's properties.
        for (int i = 0; i < 64; ++i) {
            VARIANT value;
            VariantInit(&value);
            ReadVariant(in.ar, value, objects);
            VariantClear(&value);
        }
    });
    return 0;
}

int MapFile(const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX) return 0;
    InputArchive in(data, size);
    CString name;
    CMapStringToPtr map;
    Guarded([&] { CXMapFile::ReadMap(in.ar, name, map); });
    CXMapFile::FreeValues(map);
    return 0;
}

int ProjectFile(const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX) return 0;
    InputArchive in(data, size);
    CWorkspaceDoc doc;
    Guarded([&] { doc.Serialize(in.ar); });
    doc.DeleteContents();
    return 0;
}

int SyntaxColorsFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteInput("SyntaxColors.bin", data, size);
    LoadSyntaxColors(vesk::Utf8ToUtf16(path).c_str());
    ClearSyntaxColors();
    return 0;
}

int OutlineBlock(const std::uint8_t* data, std::size_t size)
{
    // The block of a folding file and of the outline clipboard form: what it
    // takes, it gives back byte for byte.
    LineOutlineInfo shape;
    shape.FromBlock(data, size <= INT_MAX ? static_cast<int>(size) : -1);
    if (shape.m_nCount > 0) {
        std::vector<BYTE> again(static_cast<std::size_t>(shape.BlockSize()));
        shape.ToBlock(again.data());
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    shape.IsValid();
    FreeHeldBlock(&shape);
    return 0;
}

} // namespace vesk::fuzz
