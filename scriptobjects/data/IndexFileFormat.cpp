/*
 * Turns bytes of an index file into trees of cells and script values into the same trees, and
 * carries the integers and strings both need. ReadIndexCell reads a kind byte, makes the cell and
 * lets its Read fetch the rest; a list or map calls back into ReadIndexCell for its children, with
 * the stream's depth as the shared limit. ValueToIndexCell recurses over a script value in the
 * same manner. Both give a whole tree or none: a half-built one is destroyed before they return.
 */
#include "scriptobjects/data/IndexFileFormat.h"

#include "app/shared/CXArray.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMap.h"
#include "app/shared/CodePages.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/codepage.h"
#include "scriptobjects/data/IndexCellArray.h"
#include "scriptobjects/data/IndexCellAssociation.h"
#include "scriptobjects/data/IndexCellList.h"
#include "scriptobjects/data/IndexCellLong.h"
#include "scriptobjects/data/IndexCellMap.h"
#include "scriptobjects/data/IndexCellReference.h"
#include "scriptobjects/data/IndexCellString.h"

#include <vector>

namespace {

// Containers nested deeper than this are taken for damage.
constexpr int kDeepestNesting = 200;

// Lowest byte first: 2C 01 00 00 gives 300. Widening to unsigned before shifting keeps a top byte
// of 0x80 or more from overflowing a signed int. The constant true lets ReadInt chain it after the
// read.
bool Little(unsigned char* bytes, int& value)
{
    value = static_cast<int>(static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8) |
                             (static_cast<unsigned>(bytes[2]) << 16) | (static_cast<unsigned>(bytes[3]) << 24));
    return true;
}

// A cell is held in a container through a reference unless it is an integer.
IndexCell* Wrapped(IndexCell* cell)
{
    return cell->StoredByReference() ? IndexCell::New<IndexCellReference>(cell) : cell;
}

} // namespace

bool IndexStream::Seek(long long to)
{
    constexpr long long kShortHop = 4096;
    const long long here = Tell();
    // The hop is taken only forward, inside the file and up to 4096 bytes, which is exactly what
    // the buffer holds: from 100 to 300 it reads 200 bytes. An unknown position, a backward move
    // or a longer one goes to fseeko.
    if (here >= 0 && to >= here && to - here <= kShortHop && to <= size) {
        char skipped[kShortHop];
        return Read(skipped, static_cast<size_t>(to - here));
    }
    const bool moved = fseeko(file, to, SEEK_SET) == 0;
    // After a failed seek the position is unknown, and -1 makes the next Tell ask the stream.
    position = moved ? to : -1;
    return moved;
}

bool IndexStream::ReadInt(int& value)
{
    unsigned char bytes[4];
    return Read(bytes, 4) && Little(bytes, value);
}

// Shifting an unsigned copy gives the same bytes on any machine, negative values included: -1 goes
// out as four FF bytes.
void IndexWriter::WriteInt(int value)
{
    const auto v = static_cast<unsigned>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Write(bytes, 4);
}

bool ReadIndexString(IndexStream& in, std::u16string& out)
{
    unsigned char first = 0;
    if (!in.Read(&first, 1)) return false;
    long long length = first;
    if (first == 0xFF) {
        unsigned char two[2];
        if (!in.Read(two, 2)) return false;
        // Two bytes, low one first: FF 2C 01 stands for 300. The value FFFF is no length but the
        // mark that four more bytes follow.
        length = two[0] | (two[1] << 8);
        if (length == 0xFFFF) {
            int four = 0;
            if (!in.ReadInt(four) || four < 0) return false;
            length = four;
        }
    }
    // A length the file cannot back is damage, not a request for memory.
    if (length > in.Remaining()) return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length && !in.Read(bytes.data(), bytes.size())) return false;
    out.clear();
    if (bytes.empty()) return true;
    const UINT codePage = static_cast<UINT>(g_defaultCodePage);
    // The first call only measures, since the number of characters can differ from the number of
    // bytes; the second fills the resized string.
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return true;
}

void WriteIndexString(IndexWriter& out, const std::u16string& text)
{
    std::string bytes;
    if (!text.empty()) {
        const UINT codePage = static_cast<UINT>(g_defaultCodePage);
        const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
        if (n > 0) {
            bytes.resize(static_cast<size_t>(n));
            WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr,
                                nullptr);
        }
    }
    const size_t length = bytes.size();
    // 255 itself cannot use the short form, as its byte is the mark for a longer one: it is
    // written FF FF 00.
    if (length <= 254) {
        out.WriteByte(static_cast<int>(length));
    } else if (length <= 0xFFFD) {
        out.WriteByte(0xFF);
        out.WriteByte(static_cast<int>(length & 0xFF));
        out.WriteByte(static_cast<int>(length >> 8));
    } else {
        out.WriteByte(0xFF);
        out.WriteByte(0xFF);
        out.WriteByte(0xFF);
        out.WriteInt(static_cast<int>(length));
    }
    out.Write(bytes.data(), length);
}

IndexCell* ReadIndexCell(IndexStream& in)
{
    unsigned char kind = 0;
    if (!in.Read(&kind, 1)) return nullptr;
    IndexCell* cell = nullptr;
    switch (kind) {
    case IndexCell::kLong: cell = IndexCell::New<IndexCellLong>(); break;
    case IndexCell::kString: cell = IndexCell::New<IndexCellString>(); break;
    case IndexCell::kAssociation: cell = IndexCell::New<IndexCellAssociation>(); break;
    case IndexCell::kMap: cell = IndexCell::New<IndexCellMap>(); break;
    case IndexCell::kList: cell = IndexCell::New<IndexCellList>(); break;
    case IndexCell::kArray: cell = IndexCell::New<IndexCellArray>(); break;
    case IndexCell::kReference: cell = IndexCell::New<IndexCellReference>(); break;
    default: return nullptr;
    }
    // The outermost cell is read at depth 0, so 200 levels pass and the 201st is refused, which
    // bounds the recursion.
    if (in.depth >= kDeepestNesting) {
        IndexCell::Destroy(cell);
        return nullptr;
    }
    ++in.depth;
    const bool read = cell->Read(in);
    // Lowered whether or not the read succeeded, so that a damaged cell does not use up depth for
    // cells read later from this stream.
    --in.depth;
    if (!read) {
        IndexCell::Destroy(cell);
        return nullptr;
    }
    return cell;
}

namespace {

// Follows one by-reference variant and no further; the result refers to the caller's value and
// lives no longer than it.
const VARIANT& Unwrapped(const VARIANT& value)
{
    if (V_VT(&value) == (VT_VARIANT | VT_BYREF) && value.pvarVal) return *value.pvarVal;
    return value;
}

} // namespace

bool ValueToIndexCell(const VARIANT& given, IndexCell*& out)
{
    out = nullptr;
    const VARIANT& value = Unwrapped(given);
    switch (V_VT(&value)) {
    case VT_I4: out = IndexCell::New<IndexCellLong>(static_cast<int>(value.lVal)); return true;
    case VT_BSTR:
        out = IndexCell::New<IndexCellString>(std::u16string(value.bstrVal ? value.bstrVal : u""));
        return true;
    case VT_DISPATCH: break;
    default: return false;
    }
    if (auto* association = static_cast<CXAssociation*>(VariantToObject(value, RUNTIME_CLASS(CXAssociation)))) {
        IndexCell* key = nullptr;
        IndexCell* item = nullptr;
        if (!ValueToIndexCell(association->Key(), key)) return false;
        if (!ValueToIndexCell(association->Value(), item)) {
            // No association owns the key yet, so it has to be destroyed here.
            IndexCell::Destroy(key);
            return false;
        }
        out = IndexCell::New<IndexCellAssociation>(key, item);
        return true;
    }
    if (auto* list = static_cast<CXList*>(VariantToObject(value, RUNTIME_CLASS(CXList)))) {
        auto* cell = IndexCell::New<IndexCellList>();
        for (int i = 0; i < list->GetCount(); ++i) {
            IndexCell* item = nullptr;
            const VARIANT* at = list->GetAt(i);
            if (!at || !ValueToIndexCell(*at, item)) {
                // The failed item is null, and the cells already pushed belong to the list, so
                // destroying the list releases everything made so far.
                IndexCell::Destroy(cell);
                return false;
            }
            cell->Items().push_back(Wrapped(item));
        }
        out = cell;
        return true;
    }
    if (auto* map = static_cast<CXMap*>(VariantToObject(value, RUNTIME_CLASS(CXMap)))) {
        auto* cell = IndexCell::New<IndexCellMap>();
        CMapStringToPtr& entries = map->Map();
        for (POSITION pos = entries.GetStartPosition(); pos;) {
            CString key;
            void* item = nullptr;
            entries.GetNextAssoc(pos, key, item);
            IndexCell* converted = nullptr;
            if (!item || !ValueToIndexCell(*static_cast<const VARIANT*>(item), converted)) {
                IndexCell::Destroy(cell);
                return false;
            }
            // Set takes over the converted cell. An item with no cell form fails the whole map
            // rather than being left out.
            cell->Set(std::u16string(key.View()), Wrapped(converted));
        }
        out = cell;
        return true;
    }
    if (auto* array = static_cast<CXArray*>(VariantToObject(value, RUNTIME_CLASS(CXArray)))) {
        auto* cell = IndexCell::New<IndexCellArray>(static_cast<size_t>(array->GetSize()));
        for (int i = 0; i < array->GetSize(); ++i) {
            VARIANT item;
            VariantInit(&item);
            if (!array->GetItem(i, item)) continue; // an empty slot stays empty
            IndexCell* converted = nullptr;
            const bool ok = ValueToIndexCell(item, converted);
            // Cleared before the result is looked at, so that both the failing and the normal path
            // release the item.
            VariantClear(&item);
            if (!ok) {
                IndexCell::Destroy(cell);
                return false;
            }
            cell->Slots()[static_cast<size_t>(i)] = Wrapped(converted);
        }
        out = cell;
        return true;
    }
    return false;
}
