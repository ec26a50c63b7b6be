/*
 * Keeps a Windows-style registry in memory as four trees of keys and values, and stores it as one
 * text file in the program's configuration folder. Calls that touch the shared state do so under
 * g_mutex, and those that change the trees also hold the folder lock. Target then reloads the
 * trees if the file has changed and turns the handle into a live key. A successful change rewrites
 * the whole file through Save before the call returns. The helpers expect g_mutex to be held
 * already and must not call the public functions, which would lock it a second time.
 */
#include "platform/base/registry.h"

#include "platform/base/filetime.h"
#include "platform/base/profile.h"
#include "platform/base/shellfolders.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A value keeps its data as raw bytes whatever its type, and text is UTF-16LE including its
// terminator. An empty name marks the default value of the key.
struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Subkeys are held by pointer, so a Key* stays valid while siblings are inserted beside it. Values
// lie directly in their vector, so a Value* is void after an insertion or removal.
struct Key {
    std::u16string name;
    std::vector<std::unique_ptr<Key>> subkeys; // in name order, case-insensitive
    std::vector<Value> values;                 // in the order first set
    FILETIME lastWrite{};
};

// The position of a name is the root number used throughout, and equals the offset of the
// predefined handle from 0x80000000. Reordering the names would make handles reach the wrong tree.
constexpr const char16_t* kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                          u"HKEY_USERS"};
constexpr int kRootCount = 4;

// What a handle stands for: a root number and the key names below it, not a pointer. A reload
// rebuilds the trees and would leave pointers dangling, while a path is simply looked up again on
// each call.
struct OpenKey {
    int root = 0;
    std::vector<std::u16string> path;
    REGSAM access = KEY_ALL_ACCESS;
};

using vesk::FileStamp;

// The whole shared state. The file path is fixed at the first use, and the stamp is that of the
// file version the trees were last read from or saved to.
struct State {
    bool loaded = false;
    std::string file;
    FileStamp stamp;
    Key roots[kRootCount];
    std::map<ULONG_PTR, OpenKey> handles;
    // Handle values only grow and are not reused, so a closed handle cannot come to mean another
    // key. Starting at 0x1000 keeps them clear of null.
    ULONG_PTR nextHandle = 0x1000;
};

// Guards g_state. It is not recursive, so a function that holds it may not call another that locks
// it.
std::mutex g_mutex;
State g_state;

// Orders names without regard to case; zero means the same name. Both lengths are passed on, so
// the views need no terminator.
int Compare(std::u16string_view a, std::u16string_view b)
{
    return vesk::CompareNoCase16(a.data(), a.size(), b.data(), b.size());
}

FILETIME Now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return vesk::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

Key* FindChild(Key& k, std::u16string_view name)
{
    for (auto& c : k.subkeys)
        if (Compare(c->name, name) == 0) return c.get();
    return nullptr;
}

// Inserts before the first subkey with a greater name, which keeps the list sorted. It does not
// look for an existing key of that name, so callers try FindChild first. The parent counts as
// written too.
Key* AddChild(Key& k, const std::u16string& name)
{
    auto pos = std::find_if(k.subkeys.begin(), k.subkeys.end(),
                            [&](const std::unique_ptr<Key>& c) { return Compare(c->name, name) > 0; });
    auto child = std::make_unique<Key>();
    child->name = name;
    child->lastWrite = Now();
    Key* raw = child.get();
    k.subkeys.insert(pos, std::move(child));
    k.lastWrite = Now();
    return raw;
}

// A null name and an empty one both find the default value. The result points into the vector and
// lasts until the values change.
Value* FindValue(Key& k, LPCWSTR name)
{
    const std::u16string_view n = name ? std::u16string_view(name) : std::u16string_view();
    for (auto& v : k.values)
        if (Compare(v.name, n) == 0) return &v;
    return nullptr;
}

// --------------------------------------------------------------------------
// The text file

std::string Escape(std::u16string_view s)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        char buf[8];
        switch (c) {
        case u'\\': out += "\\\\"; continue;
        case u'"': out += "\\\""; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        case 0: out += "\\0"; continue;
        default: break;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out += vesk::Utf16ToUtf8(s.substr(i, 2));
            ++i;
        } else if (c < 0x20 || c == 0x7F || high || low) {
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            out += buf;
        } else {
            out += vesk::Utf16ToUtf8(s.substr(i, 1));
        }
    }
    return out + "\"";
}

// Reads a quoted string at `pos`; false when malformed.
bool Unescape(const std::string& line, std::size_t& pos, std::u16string& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != '"') return false;
    std::string plain;
    // Ordinary bytes are collected and converted together, because a character may take several
    // UTF-8 bytes. They must be flushed before a UTF-16 unit is added directly, or the order of
    // the characters would change.
    auto flush = [&] {
        out += vesk::Utf8ToUtf16(plain);
        plain.clear();
    };
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        // On success pos is left just after the closing quote, where the callers check for a blank
        // or the end of the line.
        if (c == '"') {
            flush();
            ++pos;
            return true;
        }
        if (c != '\\') {
            plain += c;
            continue;
        }
        if (++pos >= line.size()) return false;
        switch (line[pos]) {
        case '\\': plain += '\\'; break;
        case '"': plain += '"'; break;
        case 'n': plain += '\n'; break;
        case 'r': plain += '\r'; break;
        case 't': plain += '\t'; break;
        case '0': flush(); out += u'\0'; break;
        case 'u': {
            // The four digits stand at pos + 1 to pos + 4, so the last of them must still lie
            // within the line.
            if (pos + 4 >= line.size()) return false;
            unsigned v = 0;
            for (int i = 1; i <= 4; ++i) {
                const char h = line[pos + i];
                v = v * 16 + unsigned(h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                     : h >= 'a' && h <= 'f' ? h - 'a' + 10 : 99);
                if (v > 0xFFFF) return false;
            }
            flush();
            out += static_cast<char16_t>(v);
            pos += 4;
            break;
        }
        default: return false;
        }
    }
    // The line ended before a closing quote.
    return false;
}

// Only text with whole UTF-16 units and a final NUL may be written in text form, because
// ParseValue adds that NUL back. Other data goes out as hex so that it returns unchanged: the
// bytes 61 00 62 00 of type REG_SZ become hex:1:61006200.
bool IsTextValue(const Value& v)
{
    return (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ) && v.data.size() >= 2 &&
           v.data.size() % 2 == 0 && v.data[v.data.size() - 1] == 0 && v.data[v.data.size() - 2] == 0;
}

std::string Hex(const std::vector<BYTE>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Writes a key, its values and then its subkeys, depth first. The path is one shared list that
// each level extends and restores, so it must be back to its former length on return.
void WriteKey(std::ostringstream& out, const Key& k, std::vector<std::u16string>& path, bool isRoot)
{
    // Each key line spells out the full path, so a root needs its own line only when it has values
    // to follow it. Other keys get a line even when empty, or they would be lost on the next load.
    if (!isRoot || !k.values.empty()) {
        out << "key";
        for (const auto& p : path) out << ' ' << Escape(p);
        out << '\n';
    }
    for (const Value& v : k.values) {
        out << "value " << Escape(v.name) << ' ';
        if (IsTextValue(v)) {
            std::u16string text;
            // Stops before the last two bytes, which are the terminator. A REG_MULTI_SZ keeps its
            // inner NULs as \0: the units a, NUL, b, NUL, NUL are written as multi:"a\0b\0".
            for (std::size_t i = 0; i + 2 < v.data.size(); i += 2)
                text += static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8));
            out << (v.type == REG_SZ ? "sz:" : v.type == REG_EXPAND_SZ ? "expand:" : "multi:") << Escape(text);
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            char buf[16];
            // The top byte is made unsigned before the shift, since 0x80 or more would not fit a
            // signed int when moved up by 24 bits.
            std::snprintf(buf, sizeof buf, "%08x", unsigned(v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                                                            (unsigned(v.data[3]) << 24)));
            out << "dword:" << buf;
        } else {
            out << "hex:" << v.type << ':' << Hex(v.data);
        }
        out << '\n';
    }
    for (const auto& c : k.subkeys) {
        path.push_back(c->name);
        WriteKey(out, *c, path, false);
        path.pop_back();
    }
}

std::string Serialize(const State& s)
{
    std::ostringstream out;
    out << "# Vesk Pro registry. One line per key and per value; strings are quoted with \\ escapes.\n";
    for (int r = 0; r < kRootCount; ++r) {
        std::vector<std::u16string> path{kRootNames[r]};
        WriteKey(out, s.roots[r], path, true);
    }
    return out.str();
}

// The value of a hexadecimal digit in either case, or -1 for another character.
int HexNibble(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the part of a value line after "value ": the quoted name, one blank and the typed data. It
// expects an empty v, since data is appended, and a false result may leave v partly filled.
bool ParseValue(const std::string& line, std::size_t pos, Value& v)
{
    if (!Unescape(line, pos, v.name) || pos >= line.size() || line[pos] != ' ') return false;
    const std::string rest = line.substr(pos + 1);
    // Tries one text form. A wrong prefix or a malformed string returns false before v is touched,
    // so the next form can be tried on the same value.
    auto text = [&](const char* prefix, DWORD type) {
        const std::size_t n = std::char_traits<char>::length(prefix);
        if (rest.compare(0, n, prefix) != 0) return false;
        std::u16string s;
        std::size_t p = n;
        // Nothing may follow the closing quote.
        if (!Unescape(rest, p, s) || p != rest.size()) return false;
        v.type = type;
        for (char16_t c : s) {
            v.data.push_back(static_cast<BYTE>(c & 0xFF));
            v.data.push_back(static_cast<BYTE>(c >> 8));
        }
        // Puts back the terminator that WriteKey left out.
        v.data.push_back(0);
        v.data.push_back(0);
        return true;
    };
    if (text("sz:", REG_SZ) || text("expand:", REG_EXPAND_SZ) || text("multi:", REG_MULTI_SZ)) return true;
    // Six characters of prefix and exactly eight digits make 14, so the number cannot overflow 32
    // bits.
    if (rest.rfind("dword:", 0) == 0 && rest.size() == 14) {
        DWORD d = 0;
        for (std::size_t i = 6; i < 14; ++i) {
            const int n = HexNibble(rest[i]);
            if (n < 0) return false;
            d = d * 16 + DWORD(n);
        }
        v.type = REG_DWORD;
        // Stored low byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<BYTE>(d >> (8 * i)));
        return true;
    }
    if (rest.rfind("hex:", 0) == 0) {
        const std::size_t colon = rest.find(':', 4);
        // The type number between the colons may not be empty. In hex:3:0aff the second colon is
        // at index 5, the type is 3 and the data is the two bytes 0a and ff.
        if (colon == std::string::npos || colon == 4) return false;
        DWORD type = 0;
        for (std::size_t i = 4; i < colon; ++i) {
            if (rest[i] < '0' || rest[i] > '9') return false;
            type = type * 10 + DWORD(rest[i] - '0');
        }
        // An odd number of digits is refused here, which also keeps rest[i + 1] in the loop below
        // within the string.
        if ((rest.size() - colon - 1) % 2) return false;
        for (std::size_t i = colon + 1; i < rest.size(); i += 2) {
            const int hi = HexNibble(rest[i]), lo = HexNibble(rest[i + 1]);
            if (hi < 0 || lo < 0) return false;
            v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
        }
        v.type = type;
        return true;
    }
    return false;
}

// Fills the roots from the text, where each value line belongs to the last key line before it. It
// stops at the first line it cannot read and may then leave the trees half filled, so the caller
// has to clear them.
bool Parse(const std::string& text, Key (&roots)[kRootCount], FILETIME stamp)
{
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        // Accepts CR LF line ends, as an editor may have left them.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("key ", 0) == 0) {
            std::size_t pos = 4;
            std::u16string part;
            if (!Unescape(line, pos, part)) return false;
            int root = -1;
            for (int r = 0; r < kRootCount; ++r)
                if (Compare(part, kRootNames[r]) == 0) root = r;
            if (root < 0) return false;
            current = &roots[root];
            while (pos < line.size()) {
                if (line[pos] != ' ') return false;
                ++pos;
                // A backslash separates names in SplitSubKey, so a key whose name contained one
                // could not be reached by a call.
                if (!Unescape(line, pos, part) || part.empty() || part.find(u'\\') != std::u16string::npos)
                    return false;
                // Parents that have no line of their own are created on the way, and a key listed
                // twice is merged, so the order of the key lines does not matter.
                Key* child = FindChild(*current, part);
                current = child ? child : AddChild(*current, part);
                current->lastWrite = stamp;
            }
        } else if (line.rfind("value ", 0) == 0) {
            Value v;
            if (!current || !ParseValue(line, 6, v)) return false;
            // When a name occurs twice under a key, the later line wins and keeps the place of the
            // first.
            if (Value* old = FindValue(*current, v.name.c_str())) *old = std::move(v);
            else current->values.push_back(std::move(v));
        } else {
            return false;
        }
    }
    return true;
}

void ClearTrees(State& s)
{
    for (auto& r : s.roots) r = Key{};
}

// Replaces the trees by the contents of the file. A missing file gives an empty registry.
void LoadFile(State& s)
{
    ClearTrees(s);
    // The stamp is taken before the contents are read. If the file is replaced in between, the
    // older stamp no longer matches and the next call loads it again; taken afterwards, it could
    // hide the change.
    const auto stamp = vesk::StampOfFile(s.file);
    if (!stamp) return;
    std::string text;
    if (FILE* f = std::fopen(s.file.c_str(), "rb")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    s.stamp = *stamp;
    if (Parse(text, s.roots, vesk::FileTimeFromUnix(stamp->mtimeNs / 1000000000, 0))) return;
    // Parse may have filled part of the trees before it failed.
    ClearTrees(s);
    // The damaged file is moved aside because the next Save would otherwise write over it. A .bad
    // file from an earlier time is replaced.
    const std::string bad = s.file + ".bad";
    std::rename(s.file.c_str(), bad.c_str());
    // The old stamp described the file that was moved away. With an empty one, a file that later
    // appears at this path is seen as new.
    s.stamp = FileStamp{};
    std::fprintf(stderr, "veskpro: the registry file %s is damaged; it was moved to %s and the registry starts empty\n",
                 s.file.c_str(), bad.c_str());
}

// Reads the file at first use and whenever another process replaced it.
void EnsureCurrent(State& s)
{
    if (!s.loaded) {
        s.file = vesk::ProgramConfigFolder() + "/registry.txt";
        s.loaded = true;
        LoadFile(s);
        return;
    }
    // If no stamp can be had, for instance because the file was removed, the trees in memory stay
    // as they are.
    const auto stamp = vesk::StampOfFile(s.file);
    if (stamp && !(*stamp == s.stamp)) LoadFile(s);
}

// Gives the path even before the first load. Writers need it for the folder lock, which they take
// before Target runs EnsureCurrent and sets the path in the state.
std::string RegistryFile()
{
    return g_state.loaded ? g_state.file : vesk::ProgramConfigFolder() + "/registry.txt";
}

// Writes all trees, not just the changed key. The caller holds the folder lock from before the
// reload until after this, so changes by other processes are already in the trees and are not
// lost.
LONG Save(State& s)
{
    vesk::CreateFolderTree(vesk::ProgramConfigFolder());
    const DWORD err = vesk::ReplaceFileContents(s.file, Serialize(s));
    if (err != ERROR_SUCCESS) return static_cast<LONG>(err);
    // Remembers the version just written, so that the next call does not take our own write for a
    // foreign one and reload it.
    if (auto stamp = vesk::StampOfFile(s.file)) s.stamp = *stamp;
    return ERROR_SUCCESS;
}

// --------------------------------------------------------------------------
// Handles and paths

int PredefinedRoot(HKEY h)
{
    // The constant passes through a signed 32-bit type so that it is sign-extended where handles
    // are wider: root 1 is then 0xFFFFFFFF80000001 in 64 bits, the form the Windows headers give
    // HKEY_CURRENT_USER.
    for (int r = 0; r < kRootCount; ++r)
        if (h == reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000u + unsigned(r)))))
            return r;
    return -1;
}

// Copies what the handle stands for, so callers may extend the path without altering the open
// handle. Predefined roots need no entry in the table and carry full access.
LONG ResolveHandle(State& s, HKEY h, OpenKey& out)
{
    const int root = PredefinedRoot(h);
    if (root >= 0) {
        out = OpenKey{root, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    auto it = s.handles.find(reinterpret_cast<ULONG_PTR>(h));
    if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

// Follows the first count names of the path and gives null as soon as one is missing. A count of 0
// gives the root itself.
Key* Walk(State& s, int root, const std::vector<std::u16string>& path, std::size_t count)
{
    Key* k = &s.roots[root];
    for (std::size_t i = 0; i < count && k; ++i) k = FindChild(*k, path[i]);
    return k;
}

Key* NodeOf(State& s, const OpenKey& ok) { return Walk(s, ok.root, ok.path, ok.path.size()); }

// Splits at backslashes. A null or empty subkey gives no parts and means the key itself. One
// trailing backslash is tolerated, while a leading or doubled one is ERROR_BAD_PATHNAME.
LONG SplitSubKey(LPCWSTR subKey, std::vector<std::u16string>& parts)
{
    if (!subKey || !*subKey) return ERROR_SUCCESS;
    std::u16string_view rest(subKey);
    if (rest.front() == u'\\') return ERROR_BAD_PATHNAME;
    if (rest.back() == u'\\') rest.remove_suffix(1);
    std::size_t start = 0;
    // The comparison includes equality so that an empty last part is noticed: of A followed by two
    // backslashes one is removed, start then reaches the size 2, and the empty part is refused.
    while (start <= rest.size()) {
        std::size_t end = rest.find(u'\\', start);
        if (end == std::u16string_view::npos) end = rest.size();
        if (end == start) return ERROR_BAD_PATHNAME;
        parts.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

HKEY NewHandle(State& s, OpenKey ok)
{
    const ULONG_PTR value = s.nextHandle;
    s.nextHandle += 4;
    s.handles[value] = std::move(ok);
    return reinterpret_cast<HKEY>(value);
}

// Resolves a handle to its live key under the lock; the usual preamble.
LONG Target(HKEY h, REGSAM needed, OpenKey& ok, Key*& node)
{
    // The reload must come before the lookup, as it frees the old nodes. For the same reason the
    // node found here may be used only while the lock is held.
    EnsureCurrent(g_state);
    if (LONG err = ResolveHandle(g_state, h, ok); err != ERROR_SUCCESS) return err;
    // All the rights asked for must be present; a needed value of 0 skips the check.
    if (needed && (ok.access & needed) != needed) return ERROR_ACCESS_DENIED;
    node = NodeOf(g_state, ok);
    // The handle is known but its path no longer exists, because the key was deleted here or by
    // another process. If the key is created again, the handle works again.
    return node ? ERROR_SUCCESS : static_cast<LONG>(ERROR_KEY_DELETED);
}

// Copies a counted name into a character buffer (size in, length out).
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    // The size going in counts the NUL, the size coming out does not: "Run" needs 4 and returns 3.
    // When the buffer is too small, the size is left unchanged.
    if (!buffer || name.size() + 1 > *size) return ERROR_MORE_DATA;
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The data of a value under the size contract of RegQueryValueEx.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    // The type is reported even when the data does not fit, and also when only the size is asked
    // for.
    if (type) *type = v.type;
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    if (!dataSize) return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(v.data.size());
    // Without a buffer the call only asks for the size, in bytes, and succeeds.
    if (!data) {
        *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    std::copy(v.data.begin(), v.data.end(), data);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

// Walks down from the given key part by part, adding missing keys when create is set. The errors
// in the walk can only occur before the first key is added, so a refused call leaves the tree
// unchanged.
LONG OpenOrCreate(HKEY key, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    // Only a creating call needs the folder lock, and it must hold it before Target reads the
    // file. Plain opens do without, since the file is replaced atomically.
    std::optional<vesk::FolderLockGuard> folderLock;
    if (create) folderLock.emplace(RegistryFile());
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, 0, ok, node); err != ERROR_SUCCESS) return err;
    std::vector<std::u16string> parts;
    if (LONG err = SplitSubKey(subKey, parts); err != ERROR_SUCCESS) return err;
    bool created = false;
    for (const auto& part : parts) {
        Key* child = FindChild(*node, part);
        if (!child) {
            if (!create) return ERROR_FILE_NOT_FOUND;
            // The right is checked on the handle passed in, and once is enough: below a newly
            // created key everything else is missing too.
            if (!created && !(ok.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
            child = AddChild(*node, part);
            created = true;
        }
        // Keeps the spelling stored in the tree rather than the one the caller used.
        ok.path.push_back(child->name);
        node = child;
    }
    // Later calls are checked against the access asked for here, not against that of the parent
    // handle.
    ok.access = access;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    // Opening a root itself returns the predefined handle and adds no table entry. Callers that
    // close the result therefore compare it with the handle they passed in.
    if (parts.empty() && PredefinedRoot(key) >= 0) *result = key;
    else *result = NewHandle(g_state, ok);
    return created ? Save(g_state) : ERROR_SUCCESS;
}

} // namespace

namespace vesk {

// Drops the trees so that the next call finds the path and reads the file anew. Open handles
// remain in the table and are looked up in the new trees.
void ResetRegistryForTests()
{
    std::lock_guard lock(g_mutex);
    ClearTrees(g_state);
    g_state.loaded = false;
    g_state.stamp = FileStamp{};
}

} // namespace vesk

// Never creates: a missing key gives ERROR_FILE_NOT_FOUND. A null subkey opens the key itself
// again.
LSTATUS RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return OpenOrCreate(key, subKey, access, false, result, nullptr);
}

LSTATUS RegOpenKey(HKEY key, LPCWSTR subKey, PHKEY result)
{
    return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, false, result, nullptr);
}

// The reserved argument, class, options and security attributes are accepted and ignored. Unlike
// RegCreateKey, a null subkey is refused.
LSTATUS RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                       PHKEY result, LPDWORD disposition)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return OpenOrCreate(key, subKey, access, true, result, disposition);
}

LSTATUS RegCreateKey(HKEY key, LPCWSTR subKey, PHKEY result)
{
    return OpenOrCreate(key, subKey, KEY_ALL_ACCESS, true, result, nullptr);
}

// Closing a predefined root succeeds and does nothing, so callers need not tell the two kinds
// apart. Closing any other handle twice gives ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key)
{
    if (PredefinedRoot(key) >= 0) return ERROR_SUCCESS;
    std::lock_guard lock(g_mutex);
    return g_state.handles.erase(reinterpret_cast<ULONG_PTR>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// There is nothing left to write, since each change is saved before its call returns. Only the
// handle is checked.
LSTATUS RegFlushKey(HKEY key)
{
    std::lock_guard lock(g_mutex);
    OpenKey ok;
    Key* node = nullptr;
    return Target(key, 0, ok, node);
}

LSTATUS RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    std::lock_guard lock(g_mutex);
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, KEY_QUERY_VALUE, ok, node); err != ERROR_SUCCESS) return err;
    const Value* v = FindValue(*node, valueName);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return CopyData(*v, type, data, dataSize);
}

namespace {

// Applies a change to the key a handle names, under both locks, and saves
// the registry; the change returns ERROR_SUCCESS when it changed the key.
template <class Change>
LONG ChangeKey(HKEY key, REGSAM needed, Change change)
{
    // The order matters: first the mutex, then the folder lock, then the reload in Target. Reading
    // before the folder lock was held could overwrite what another process had just written.
    std::lock_guard lock(g_mutex);
    vesk::FolderLockGuard folderLock(RegistryFile());
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, needed, ok, node); err != ERROR_SUCCESS) return err;
    // An error from the change skips the save, so a change must fail before it alters the key.
    if (LONG err = change(*node); err != ERROR_SUCCESS) return err;
    node->lastWrite = Now();
    return Save(g_state);
}

} // namespace

LSTATUS RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    // Null data is allowed with size 0 and stores an empty value.
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    return ChangeKey(key, KEY_SET_VALUE, [&](Key& node) {
        Value* v = FindValue(node, valueName);
        if (!v) {
            node.values.push_back(Value{valueName ? std::u16string(valueName) : std::u16string(), type, {}});
            // The pointer is taken after the insertion, which may have moved the values. An
            // existing value keeps its place and the spelling of its name.
            v = &node.values.back();
        }
        v->type = type;
        v->data.assign(data, data + dataSize);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(HKEY key, LPCWSTR valueName)
{
    return ChangeKey(key, KEY_SET_VALUE, [&](Key& node) {
        Value* v = FindValue(node, valueName);
        if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        // The distance from the start of the vector gives the index of the value to erase.
        node.values.erase(node.values.begin() + (v - node.values.data()));
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

namespace {

// Finds the parent of the key a (handle, subkey) pair names, for the deletes.
LONG LocateForDelete(HKEY key, LPCWSTR subKey, Key*& parent, std::size_t& index, bool allowSelf)
{
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, 0, ok, node); err != ERROR_SUCCESS) return err;
    std::vector<std::u16string> parts;
    if (LONG err = SplitSubKey(subKey, parts); err != ERROR_SUCCESS) return err;
    std::vector<std::u16string> full = ok.path;
    full.insert(full.end(), parts.begin(), parts.end());
    if (full.empty() || (parts.empty() && !allowSelf)) return ERROR_ACCESS_DENIED; // a root stays
    parent = Walk(g_state, ok.root, full, full.size() - 1);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    for (index = 0; index < parent->subkeys.size(); ++index)
        if (Compare(parent->subkeys[index]->name, full.back()) == 0) return ERROR_SUCCESS;
    return ERROR_FILE_NOT_FOUND;
}

} // namespace

LSTATUS RegDeleteKey(HKEY key, LPCWSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    vesk::FolderLockGuard folderLock(RegistryFile());
    Key* parent = nullptr;
    std::size_t index = 0;
    if (LONG err = LocateForDelete(key, subKey, parent, index, true); err != ERROR_SUCCESS) return err;
    // A key with subkeys is not deleted, but its values do not prevent it. Handles still open on
    // it then give ERROR_KEY_DELETED.
    if (!parent->subkeys[index]->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(parent->subkeys.begin() + static_cast<std::ptrdiff_t>(index));
    parent->lastWrite = Now();
    return Save(g_state);
}

LSTATUS RegDeleteTree(HKEY key, LPCWSTR subKey)
{
    // Without a subkey the key is emptied but stays, which also works on a root. This branch comes
    // before the locks below because ChangeKey takes them itself.
    if (!subKey || !*subKey) {
        return ChangeKey(key, 0, [](Key& node) {
            node.subkeys.clear();
            node.values.clear();
            return static_cast<LONG>(ERROR_SUCCESS);
        });
    }
    std::lock_guard lock(g_mutex);
    vesk::FolderLockGuard folderLock(RegistryFile());
    Key* parent = nullptr;
    std::size_t index = 0;
    if (LONG err = LocateForDelete(key, subKey, parent, index, false); err != ERROR_SUCCESS) return err;
    // Erasing the pointer frees the whole branch below it.
    parent->subkeys.erase(parent->subkeys.begin() + static_cast<std::ptrdiff_t>(index));
    parent->lastWrite = Now();
    return Save(g_state);
}

// The index follows the sorted order of the subkeys and is not tied to a key: after a deletion the
// later ones move down by one, so a loop that deletes as it goes should ask for index 0 again.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR keyClass,
                     LPDWORD classSize, FILETIME* lastWriteTime)
{
    std::lock_guard lock(g_mutex);
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, KEY_ENUMERATE_SUB_KEYS, ok, node); err != ERROR_SUCCESS) return err;
    if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const Key& child = *node->subkeys[index];
    if (LONG err = CopyName(child.name, name, nameSize); err != ERROR_SUCCESS) return err;
    // Keys have no class here, so it is reported as an empty string of length 0.
    if (keyClass && classSize && *classSize) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (lastWriteTime) *lastWriteTime = child.lastWrite;
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKey(HKEY key, DWORD index, LPWSTR name, DWORD nameSize)
{
    // The size is passed by the address of the local parameter, so the length of the name does not
    // reach the caller.
    return RegEnumKeyEx(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize)
{
    std::lock_guard lock(g_mutex);
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, KEY_QUERY_VALUE, ok, node); err != ERROR_SUCCESS) return err;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = node->values[index];
    // The name is copied first; if it does not fit, neither type nor data is reported.
    if (LONG err = CopyName(v.name, name, nameSize); err != ERROR_SUCCESS) return err;
    return CopyData(v, type, data, dataSize);
}

LSTATUS RegQueryInfoKey(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                        LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                        LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                        FILETIME* lastWriteTime)
{
    std::lock_guard lock(g_mutex);
    OpenKey ok;
    Key* node = nullptr;
    if (LONG err = Target(key, KEY_QUERY_VALUE, ok, node); err != ERROR_SUCCESS) return err;
    if (keyClass && classSize && *classSize) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(node->subkeys.size());
    // Name lengths are in characters without the NUL, so a caller adds one for its buffer: a
    // longest name of "Run" gives 3 and needs 4. The longest value below is in bytes.
    if (maxSubKeyLength) {
        std::size_t m = 0;
        for (const auto& c : node->subkeys) m = std::max(m, c->name.size());
        *maxSubKeyLength = static_cast<DWORD>(m);
    }
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(node->values.size());
    std::size_t maxName = 0, maxData = 0;
    for (const Value& v : node->values) {
        maxName = std::max(maxName, v.name.size());
        maxData = std::max(maxData, v.data.size());
    }
    if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(maxName);
    if (maxValueLength) *maxValueLength = static_cast<DWORD>(maxData);
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    if (lastWriteTime) *lastWriteTime = node->lastWrite;
    return ERROR_SUCCESS;
}

// Reads the default value of a key through the public calls and so must not hold g_mutex itself.
// The lock is released between the steps, so another thread may change the value between the size
// query and the read.
LSTATUS RegQueryValue(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize)
{
    HKEY sub = nullptr;
    if (LONG err = RegOpenKeyEx(key, subKey, 0, KEY_QUERY_VALUE, &sub); err != ERROR_SUCCESS) return err;
    DWORD type = 0, size = 0;
    LONG err = RegQueryValueEx(sub, nullptr, nullptr, &type, nullptr, &size);
    std::vector<BYTE> bytes;
    if (err == ERROR_FILE_NOT_FOUND) {
        bytes.assign(2, 0); // an unset default reads as ""
        err = ERROR_SUCCESS;
    } else if (err == ERROR_SUCCESS) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) err = ERROR_INVALID_DATA;
        bytes.resize(size);
        if (err == ERROR_SUCCESS && size) err = RegQueryValueEx(sub, nullptr, nullptr, nullptr, bytes.data(), &size);
    }
    // Reached on errors as well, so the handle opened above does not stay in the table.
    if (sub != key) RegCloseKey(sub);
    if (err != ERROR_SUCCESS) return err;
    if (!dataSize) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // The size counts bytes including the NUL, and an unset default therefore needs 2.
    const LONG needed = static_cast<LONG>(bytes.size());
    if (data && *dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (data) std::copy(bytes.begin(), bytes.end(), reinterpret_cast<BYTE*>(data));
    *dataSize = needed;
    return ERROR_SUCCESS;
}

// Sets the default value of a key, creating the key if needed; a null subkey means the key itself.
LSTATUS RegSetValue(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD)
{
    if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
    HKEY sub = nullptr;
    if (LONG err = RegCreateKey(key, subKey, &sub); err != ERROR_SUCCESS) return err;
    // The caller's length is ignored and the size is taken from the string with its NUL: "ab"
    // gives (2 + 1) * 2 = 6 bytes.
    const DWORD bytes = static_cast<DWORD>((vesk::StrLen16(data) + 1) * sizeof(WCHAR));
    const LONG err = RegSetValueEx(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes);
    if (sub != key) RegCloseKey(sub);
    return err;
}
