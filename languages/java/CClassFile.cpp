/*
 * Parses a compiled Java class into its constant pool, members and attributes, and answers
 * questions from that memory. The two file loaders gather the bytes and pass them to
 * LoadFromBytes, which reads the sections in file order through a bounds-checked Reader and sets
 * the loaded flag last. Names stay pool indexes until a query resolves them, so the text getters
 * go through the pool and test the flag first. Descriptors are turned into readable types by
 * OneType, which the member lookup and the member list both rely on.
 */
#include "languages/java/CClassFile.h"

#include "languages/java/JavaClassData.h"
#include "languages/java/Zip.h"
#include "platform/base/path.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// Big-endian reads that fail instead of running past the end.
class Reader {
public:
    Reader(const uint8_t* p, size_t size) : m_p(p), m_end(p + size) {}
    // Every read compares with this before it moves m_p, so m_p never passes m_end and the
    // difference cannot go negative.
    size_t Left() const { return static_cast<size_t>(m_end - m_p); }
    bool U1(int& v)
    {
        if (Left() < 1) return false;
        v = *m_p++;
        return true;
    }
    bool U2(int& v)
    {
        if (Left() < 2) return false;
        // The high byte comes first: 01 02 gives 258.
        v = (m_p[0] << 8) | m_p[1];
        m_p += 2;
        return true;
    }
    bool U4(uint32_t& v)
    {
        if (Left() < 4) return false;
        // The bytes are widened to unsigned before the shift, because a first byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        v = (uint32_t(m_p[0]) << 24) | (uint32_t(m_p[1]) << 16) | (uint32_t(m_p[2]) << 8) | m_p[3];
        m_p += 4;
        return true;
    }
    bool Bytes(size_t n, std::string& out)
    {
        // The length is compared with what is left instead of being added to m_p first, since a
        // huge length from the file could carry the pointer outside the buffer.
        if (Left() < n) return false;
        out.assign(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        return true;
    }
    bool Skip(size_t n)
    {
        if (Left() < n) return false;
        m_p += n;
        return true;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

// Reads a two-byte count and then that many attributes. On failure the vector may be partly
// filled, so the caller must drop it.
bool ReadAttributes(Reader& r, std::vector<Attribute_info>& out)
{
    int count;
    if (!r.U2(count)) return false;
    // Each attribute takes at least six bytes.
    if (static_cast<size_t>(count) * 6 > r.Left()) return false;
    out.resize(static_cast<size_t>(count));
    for (Attribute_info& a : out) {
        uint32_t length;
        if (!r.U2(a.nameIndex) || !r.U4(length) || !r.Bytes(length, a.bytes)) return false;
    }
    return true;
}

template <class Member>
bool ReadMembers(Reader& r, std::vector<Member>& out)
{
    int count;
    if (!r.U2(count)) return false;
    // A member takes at least eight bytes: flags, name index, descriptor index and attribute
    // count, two each. Testing this before the resize keeps a false count from reserving memory
    // that the file cannot fill.
    if (static_cast<size_t>(count) * 8 > r.Left()) return false;
    out.resize(static_cast<size_t>(count));
    for (Member& m : out)
        if (!r.U2(m.accessFlags) || !r.U2(m.nameIndex) || !r.U2(m.descriptorIndex) || !ReadAttributes(r, m.attributes)) return false;
    return true;
}

// Writes one field type at text[i] (advancing i) to out.
void OneType(const std::u16string& d, size_t& i, std::u16string& out)
{
    // Array marks come before the element type in a descriptor but after it in the text, so they
    // are counted here and written last: "[[I" becomes "int[][]".
    int dims = 0;
    while (i < d.size() && d[i] == u'[') {
        ++dims;
        ++i;
    }
    if (i < d.size()) {
        switch (d[i]) {
        case u'B': out += u"byte"; break;
        case u'C': out += u"char"; break;
        case u'D': out += u"double"; break;
        case u'F': out += u"float"; break;
        case u'I': out += u"int"; break;
        case u'J': out += u"long"; break;
        case u'S': out += u"short"; break;
        case u'Z': out += u"boolean"; break;
        case u'L': {
            const size_t end = d.find(u';', i);
            // Without a closing ';' the rest of the text is taken as the class name.
            const size_t stop = end == std::u16string::npos ? d.size() : end;
            for (size_t k = i + 1; k < stop; ++k) out += d[k] == u'/' ? u'.' : d[k];
            // This leaves i on the ';', and the step after the switch passes it. When the ';' is
            // missing, i ends one beyond the size, so callers must compare with "<" before they
            // index.
            i = stop;
            break;
        }
        // An unknown letter adds no text but is still passed, so a caller's loop moves on.
        default: break;
        }
        ++i;
    }
    for (int k = 0; k < dims; ++k) out += u"[]";
}

std::u16string Dotted(std::u16string s)
{
    for (char16_t& c : s)
        if (c == u'/') c = u'.';
    return s;
}

// Maps the class file's access flags to the list's own bits. A member that is neither public,
// private, protected nor static gives 0, which ListMembers treats as a case of its own.
int ModifierBits(int flags)
{
    int bits = 0;
    if (flags & 1) bits |= kJavaPublic;
    if (flags & 2) bits |= kJavaPrivate;
    if (flags & 4) bits |= kJavaProtected;
    if (flags & 8) bits |= kJavaStatic;
    return bits;
}

} // namespace

// Assigning a fresh object resets every field to its default initializer, so a new field needs one
// in the header.
void CClassFile::Free()
{
    *this = CClassFile();
}

bool CClassFile::LoadFromFile(LPCTSTR path)
{
    // Clearing first means that a failed load does not leave the previous class behind.
    Free();
    std::string native;
    if (!path || !vesk::ResolvePath(std::u16string(path), native)) return false;
    // The stream is opened at its end so that tellg gives the size; it must go back to 0 before
    // the read.
    std::ifstream in(native, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // Nothing with 16-bit counts comes near this size; a bigger file is no class.
    const std::streamoff size = in.tellg();
    // Ten bytes are the magic, the version and the pool count. The lower limit also catches the -1
    // of a failed tellg.
    if (size < 10 || size > (256 << 20)) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return false;
    return LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool CClassFile::LoadFromArchiveEntry(Zip& archive, LPCTSTR entryName)
{
    Free();
    std::unique_ptr<ZipEntryHandle> entry = archive.OpenEntry(entryName);
    if (!entry) return false;
    auto* file = static_cast<unzFile>(entry->File());
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // A class file's counts are 16-bit: nothing real comes near this.
    if (info.uncompressed_size == 0 || info.uncompressed_size > (256u << 20)) return false;
    if (unzOpenCurrentFile(file) != UNZ_OK) return false;
    // The size is the archive's word: the bytes are taken as they come, so
    // that an entry of a few bytes that declares megabytes costs no more
    // than it holds.
    const size_t declared = static_cast<size_t>(info.uncompressed_size);
    std::string bytes;
    constexpr size_t kPiece = 64 * 1024;
    bool failed = false;
    while (bytes.size() < declared) {
        const size_t at = bytes.size();
        // If each read fills its piece, a declared size of 150000 is read as 65536, 65536 and
        // 18928 bytes. A shorter read is fine too, because the loop goes on from the bytes held so
        // far.
        const size_t want = std::min(kPiece, declared - at);
        bytes.resize(at + want);
        const int read = unzReadCurrentFile(file, bytes.data() + at, static_cast<unsigned>(want));
        // Zero means that the data ended before the declared size and a negative value is an
        // error; both reject the entry. The piece just added is cut off again.
        if (read <= 0) {
            failed = true;
            bytes.resize(at);
            break;
        }
        bytes.resize(at + static_cast<size_t>(read));
    }
    // The close stands first in the condition so that it runs after a failed read too. It is also
    // where minizip reports a wrong checksum once all bytes have been read.
    const bool whole = unzCloseCurrentFile(file) == UNZ_OK && !failed && bytes.size() == declared;
    return whole && LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool CClassFile::LoadFromBytes(const uint8_t* bytes, size_t size)
{
    Free();
    Reader r(bytes, size);
    int count;
    if (!r.U4(magic) || !r.U4(version) || !r.U2(count)) return false;
    // Slot 0 is part of the count though the file holds no entry for it, so even an empty pool has
    // a count of 1.
    if (magic != 0xCAFEBABE || count < 1 || count > 32767) return Free(), false;
    // Every entry but the first takes at least three bytes.
    if (static_cast<size_t>(count - 1) * 3 > r.Left()) return Free(), false;
    constantPoolCount = count;
    constantPool.resize(static_cast<size_t>(count));
    // Pool indexes start at 1, and slot 0 keeps its default value.
    for (int i = 1; i < count; ++i) {
        CONSTANT_info& c = constantPool[static_cast<size_t>(i)];
        bool ok = r.U1(c.tag);
        int length = 0;
        // A tag that could not be read becomes -1 and ends in the default case, like an unknown
        // tag.
        switch (ok ? c.tag : -1) {
        case 1: ok = r.U2(length) && r.Bytes(static_cast<size_t>(length), c.bytes); break;
        // The length counts two-byte units here, so 3 stands for six bytes.
        case 2: ok = r.U2(length) && r.Bytes(static_cast<size_t>(length) * 2, c.bytes); break;
        case 3: case 4: ok = r.Bytes(4, c.bytes); break;
        case 5: case 6:
            // Eight-byte constants take up two indexes: with one at 5, the next entry is 7.
            // Without the extra step every later index would point to the wrong entry.
            ok = r.Bytes(8, c.bytes);
            ++i; // the next slot stays empty
            break;
        case 7: case 8: case 16: case 19: case 20: ok = r.U2(c.index1); break;
        case 9: case 10: case 11: case 12: case 17: case 18: ok = r.U2(c.index1) && r.U2(c.index2); break;
        case 15: ok = r.U1(c.index1) && r.U2(c.index2); break;
        default: ok = false; break;
        }
        if (!ok) return Free(), false;
    }
    int interfaceCount;
    if (!r.U2(accessFlags) || !r.U2(thisClass) || !r.U2(superClass) || !r.U2(interfaceCount)) return Free(), false;
    // The count is tested against two bytes per index before the vector grows.
    if (static_cast<size_t>(interfaceCount) * 2 > r.Left()) return Free(), false;
    interfaces.resize(static_cast<size_t>(interfaceCount));
    for (int& index : interfaces)
        if (!r.U2(index)) return Free(), false;
    // The order is that of the file, as each section starts where the one before it ended.
    if (!ReadMembers(r, fields) || !ReadMembers(r, methods) || !ReadAttributes(r, attributes)) return Free(), false;
    // Set only after everything was read, because the getters take this flag as proof that the
    // pool is complete.
    loaded = true;
    return true;
}

// Decodes one UTF-16 unit at a time: C3 A9 gives U+00E9. Modified UTF-8 writes a character beyond
// U+FFFF as two surrogates of three bytes each, so there is no four-byte form, and the two units
// simply follow each other in the result. A byte that fits no form gives U+FFFD and only that byte
// is passed, so the loop always advances.
std::u16string CClassFile::DecodeModifiedUtf8(const std::string& bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            out += static_cast<char16_t>(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            out += static_cast<char16_t>(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            i += 3;
        } else {
            out += u'\uFFFD';
            ++i;
        }
    }
    return out;
}

std::u16string CClassFile::GetText(int index) const
{
    if (!loaded || index <= 0 || index >= constantPoolCount) return {};
    const CONSTANT_info& c = constantPool[static_cast<size_t>(index)];
    return c.tag == 1 ? DecodeModifiedUtf8(c.bytes) : std::u16string();
}

// Compares the pool's raw bytes without decoding them, which is enough for the plain ASCII
// attribute names asked for here.
bool CClassFile::NameIs(int nameIndex, const char* name) const
{
    if (!loaded || nameIndex <= 0 || nameIndex >= constantPoolCount) return false;
    const CONSTANT_info& c = constantPool[static_cast<size_t>(nameIndex)];
    return c.tag == 1 && c.bytes == name;
}

std::u16string CClassFile::ClassNameAt(int index) const
{
    if (!loaded || index <= 0 || index >= constantPoolCount) return {};
    const CONSTANT_info& c = constantPool[static_cast<size_t>(index)];
    // A class entry holds no text itself; its index1 points to the text entry with the slashed
    // name. "java/util/Map" comes back as "java.util.Map", and an index of 0, as for a class
    // without a superclass, gives an empty name.
    return c.tag == 7 ? Dotted(GetText(c.index1)) : std::u16string();
}

std::u16string CClassFile::GetClassName() const { return ClassNameAt(thisClass); }

std::u16string CClassFile::GetPackage() const
{
    const std::u16string name = GetClassName();
    const size_t dot = name.rfind(u'.');
    // "java.util.Map" gives "java.util"; a name without a dot gives an empty package.
    return dot == std::u16string::npos ? std::u16string() : name.substr(0, dot);
}

std::u16string CClassFile::GetSuperclassName() const { return ClassNameAt(superClass); }

std::vector<std::u16string> CClassFile::GetInterfaceNames() const
{
    std::vector<std::u16string> names;
    for (int index : interfaces) names.push_back(ClassNameAt(index));
    return names;
}

std::u16string CClassFile::GetSourceFile() const
{
    for (const Attribute_info& a : attributes) {
        if (!NameIs(a.nameIndex, "SourceFile")) continue;
        if (a.bytes.size() < 2) return {};
        // The attribute's content is a two-byte pool index. The casts matter where char is signed,
        // since a byte of 0x80 or more would otherwise turn the index negative.
        return GetText((static_cast<unsigned char>(a.bytes[0]) << 8) | static_cast<unsigned char>(a.bytes[1]));
    }
    return {};
}

std::u16string CClassFile::DescriptorType(const std::u16string& descriptor)
{
    size_t i = 0;
    const size_t close = descriptor.find(u')');
    // The result type follows the ')': for "(I)J" reading starts at 3 and gives "long". A field's
    // descriptor has no ')' and is read from 0.
    if (close != std::u16string::npos) i = close + 1;
    std::u16string out;
    OneType(descriptor, i, out);
    return out;
}

// Writes the parameters up to ')' and then the result. For "(ILjava/lang/String;)V" the loop
// writes "int", a comma because the next character is not ')', and "java.lang.String"; it stops on
// the ')' and the V after it gives "void".
std::u16string CClassFile::SignatureText(const std::u16string& d, bool constructor)
{
    std::u16string out = u"(";
    size_t i = d.empty() || d[0] != u'(' ? 0 : 1;
    while (i < d.size() && d[i] != u')') {
        const size_t before = i;
        OneType(d, i, out);
        if (i < d.size() && d[i] != u')') out += u", ";
        if (i == before) ++i;
    }
    if (constructor) return out + u")";
    out += u") : ";
    // Here i stands on the ')', so the result is at i + 1. Void is tested by itself because
    // OneType has no case for it.
    if (i < d.size() && i + 1 < d.size() && d[i + 1] == u'V') return out + u"void";
    ++i;
    OneType(d, i, out);
    return out;
}

// Fields are searched before methods, so a field wins over a method of the same name, and among
// overloads the first in the file decides. The out values stay untouched when 0 is returned.
int CClassFile::FindMemberType(LPCTSTR name, std::u16string& type, int& isMethod) const
{
    if (!loaded || !name) return 0;
    const std::u16string wanted(name);
    for (const Fieldref_info& f : fields)
        if (GetText(f.nameIndex) == wanted) {
            type = DescriptorType(GetText(f.descriptorIndex));
            isMethod = 0;
            return 1;
        }
    for (const Method_info& m : methods)
        if (GetText(m.nameIndex) == wanted) {
            type = DescriptorType(GetText(m.descriptorIndex));
            isMethod = 1;
            return 1;
        }
    return 0;
}

// Looks for an exact line number in the tables nested in each method's Code attribute. A line that
// starts no table entry, such as a blank one, is not found, and className is then left as it was.
int CClassFile::FindMethodLine(int line, std::u16string& className) const
{
    if (!loaded) return 0;
    for (const Method_info& m : methods) {
        for (const Attribute_info& code : m.attributes) {
            if (!NameIs(code.nameIndex, "Code")) continue;
            Reader r(reinterpret_cast<const uint8_t*>(code.bytes.data()), code.bytes.size());
            uint32_t codeLength;
            int exceptions;
            std::vector<Attribute_info> inner;
            // The table lies behind the stack and local sizes (four bytes), the code and the
            // exception table (eight bytes an entry), which must be passed in this order. If the
            // bytes do not fit, only this method is given up and the search goes on with the next.
            if (!r.Skip(4) || !r.U4(codeLength) || !r.Skip(codeLength) || !r.U2(exceptions) || !r.Skip(static_cast<size_t>(exceptions) * 8) ||
                !ReadAttributes(r, inner))
                break;
            for (const Attribute_info& a : inner) {
                if (!NameIs(a.nameIndex, "LineNumberTable")) continue;
                Reader t(reinterpret_cast<const uint8_t*>(a.bytes.data()), a.bytes.size());
                int entries;
                if (!t.U2(entries)) break;
                for (int k = 0; k < entries; ++k) {
                    // Both values must be read to stay in step with the pairs, though only the
                    // line number is compared.
                    int start, number;
                    if (!t.U2(start) || !t.U2(number)) break;
                    if (number == line) {
                        className = GetClassName();
                        return 1;
                    }
                }
                break;
            }
            break;
        }
    }
    return 0;
}

void CClassFile::ListMembers(int requireMask, int excludeMask, bool wantFields, bool wantMethods, bool wantConstructors, IJavaTokenTree& tree,
                             IJavaTokenTree::Token list) const
{
    if (!loaded) return;
    const std::u16string className = GetClassName();
    const size_t dot = className.rfind(u'.');
    const std::u16string shortName = dot == std::u16string::npos ? className : className.substr(dot + 1);
    auto add = [&](const std::u16string& text, LPCTSTR type, int attributes) {
        IJavaTokenTree::Token token = tree.MakeToken(text.c_str(), 0, 0, type);
        tree.SetAttributes(token, attributes);
        tree.AddChild(list, token);
    };
    if (wantFields || wantMethods) {
        // The supertype rows come before the members and are not subject to the masks. A
        // superclass index of 0 gives no row.
        if (superClass) add(u" superclass " + GetSuperclassName(), u"super", 4);
        for (const std::u16string& name : GetInterfaceNames()) add(u" interface " + name, u"super", 4);
    }
    // A member with no bits is listed whatever the masks say. Otherwise one required bit is enough
    // and one excluded bit rules it out: with public required and static excluded, a public static
    // member is left out.
    auto listed = [&](int bits) { return bits == 0 || ((bits & requireMask) && !(bits & excludeMask)); };
    if (wantFields)
        for (const Fieldref_info& f : fields) {
            const int bits = ModifierBits(f.accessFlags);
            if (listed(bits)) add(GetText(f.nameIndex) + u" : " + DescriptorType(GetText(f.descriptorIndex)), u"field", bits);
        }
    bool constructorWritten = false;
    if (wantMethods || wantConstructors)
        for (const Method_info& m : methods) {
            const int bits = ModifierBits(m.accessFlags);
            const std::u16string name = GetText(m.nameIndex);
            // The static initializer is not a member that code can name, so it gets no row.
            if (name == u"<clinit>" || !listed(bits)) continue;
            const bool constructor = name == u"<init>";
            if (constructor ? !wantConstructors : !wantMethods) continue;
            // The pool calls a constructor "<init>", so the class's short name takes its place: in
            // java.util.ArrayList, "(I)V" is listed as "ArrayList(int)".
            add((constructor ? shortName : name) + SignatureText(GetText(m.descriptorIndex), constructor), constructor ? u"constructor" : u"method", bits);
            constructorWritten |= constructor;
        }
    if (wantConstructors && !constructorWritten) add(shortName + u"()", u"constructor", 4);
}
