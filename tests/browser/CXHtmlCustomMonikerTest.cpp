/*
 * Drives a moniker that holds a page's address and text through the COM interfaces it offers, and
 * compares its results with values written out by hand. SetContent supplies both parts: the
 * address feeds the display name, hash, comparison data and persistent form, while the text is
 * what the moniker's stream reads out and appends to. The helpers build and inspect ordinary
 * memory streams, so the persistent form is checked byte by byte apart from the moniker's own
 * stream. The fixture keeps COM initialised around each test, which the memory streams and the
 * system's own monikers rely on.
 */
#include "browser/CXHtmlCustomMoniker.h"

#include "platform/base/codepage.h"
#include "platform/base/globalmem.h"
#include "platform/com/ComPtr.h"
#include "platform/com/oaidl.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Ties COM's start and end to an object's lifetime, so the pair stays balanced even when a failed
// ASSERT leaves a test early.
struct ComScope {
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
};

// The bytes a stream made by CreateStreamOnHGlobal holds.
std::vector<BYTE> BytesOf(IStream* stream)
{
    // The handle still belongs to the stream, so it is locked for the copy and not freed. The size
    // comes from Stat because the memory block itself may be larger than the data written to it.
    // STATFLAG_NONAME spares a name string that would have to be freed.
    HGLOBAL global = nullptr;
    GetHGlobalFromStream(stream, &global);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* data = static_cast<const BYTE*>(GlobalLock(global));
    std::vector<BYTE> bytes(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    return bytes;
}

// Gives a memory stream positioned at its first byte, with one reference the caller must release.
// The memory goes with the stream, since CreateStreamOnHGlobal is told to free it on the last
// release.
IStream* StreamOf(const std::vector<BYTE>& bytes)
{
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    // An empty vector may have a null data pointer, so nothing is written for it and the stream
    // simply stays empty.
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER start{};
    // Writing left the position at the end; without this step a Load would find no bytes at all.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::vector<BYTE> PersistentForm(DWORD tag, const std::u16string& name, DWORD length)
{
    std::vector<BYTE> bytes(8);
    std::memcpy(bytes.data(), &tag, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    const auto* text = reinterpret_cast<const BYTE*>(name.c_str());
    bytes.insert(bytes.end(), text, text + (name.size() + 1) * 2);
    return bytes;
}

// Everything the stream gives, in reads of `piece` bytes.
std::string ReadAll(IStream* stream, ULONG piece)
{
    std::string all;
    std::vector<char> buffer(piece);
    for (;;) {
        ULONG read = 0;
        // Any result but S_OK ends the loop and drops that read's bytes, so a shorter last read
        // has to answer S_OK and only the read after it S_FALSE.
        if (stream->Read(buffer.data(), piece, &read) != S_OK) break;
        all.append(buffer.data(), read);
    }
    return all;
}

// The order of the members matters: com is built before the moniker and destroyed after it, so COM
// is up for the moniker's whole life. The moniker is a plain member, and its lifetime does not
// depend on reference counts.
class HtmlCustomMoniker : public ::testing::Test {
protected:
    ComScope com;
    CXHtmlCustomMoniker moniker;
    // The class has several COM interfaces as bases, so a pointer to it can differ from a pointer
    // to its IMoniker part. Identity checks go through this one cast to compare like with like.
    IMoniker* Self() { return static_cast<IMoniker*>(&moniker); }
};

// The members that answer the same whatever the moniker holds.
TEST_F(HtmlCustomMoniker, MembersAnswerAsAnInMemoryMonikerDoes)
{
    moniker.SetContent(u"file:///home/u/page.html", u"<p>x</p>");
    IMoniker* left = nullptr;
    IMoniker* reduced = nullptr;
    // Starts as a non-null marker, so the null check below proves that Enum wrote its result; the
    // 99 in kind serves the same purpose.
    IEnumMoniker* enumerator = reinterpret_cast<IEnumMoniker*>(1);
    FILETIME time{};
    DWORD kind = 99;
    CLSID clsid{};
    ULARGE_INTEGER size{};
    LPOLESTR name = nullptr;
    ULONG eaten = 0;
    IMoniker* parsed = nullptr;
    struct Case {
        const char* member;
        HRESULT got;
        HRESULT expected;
    };
    // The calls run here, in the order of the rows, as the list is initialised; the loop
    // afterwards only compares. Rows that share an output variable therefore leave in it what the
    // last of them wrote.
    const Case cases[] = {
        {"AddRef", static_cast<HRESULT>(Self()->AddRef()), 1},
        {"Release", static_cast<HRESULT>(Self()->Release()), 1},
        {"GetClassID", Self()->GetClassID(&clsid), S_OK},
        {"GetClassID(null)", Self()->GetClassID(nullptr), E_POINTER},
        {"IsDirty", Self()->IsDirty(), S_FALSE},
        {"GetSizeMax", Self()->GetSizeMax(&size), S_OK},
        {"GetSizeMax(null)", Self()->GetSizeMax(nullptr), E_POINTER},
        {"Reduce", Self()->Reduce(nullptr, 0, &left, &reduced), MK_S_REDUCED_TO_SELF},
        {"Reduce(null)", Self()->Reduce(nullptr, 0, nullptr, &reduced), E_POINTER},
        {"Enum", Self()->Enum(TRUE, &enumerator), S_OK},
        {"IsRunning", Self()->IsRunning(nullptr, nullptr, nullptr), S_FALSE},
        {"GetTimeOfLastChange", Self()->GetTimeOfLastChange(nullptr, nullptr, &time), MK_E_UNAVAILABLE},
        {"IsSystemMoniker", Self()->IsSystemMoniker(&kind), S_FALSE},
        {"GetDisplayName(null)", Self()->GetDisplayName(nullptr, nullptr, nullptr), E_POINTER},
        {"ParseDisplayName", Self()->ParseDisplayName(nullptr, nullptr, name = const_cast<LPOLESTR>(u"file:x"),
                                                      &eaten, &parsed),
         E_UNEXPECTED},
        {"IParseDisplayName", static_cast<IParseDisplayName*>(&moniker)->ParseDisplayName(
                                  nullptr, const_cast<LPOLESTR>(u"a:b"), &eaten, &parsed),
         E_UNEXPECTED},
        {"ComposeWith(null right)", Self()->ComposeWith(nullptr, FALSE, &parsed), E_INVALIDARG},
        {"ComposeWith(null result)", Self()->ComposeWith(Self(), FALSE, nullptr), E_INVALIDARG},
        {"ComposeWith(only if not generic)", Self()->ComposeWith(Self(), TRUE, &parsed), MK_E_NEEDGENERIC},
        {"Hash(null)", Self()->Hash(nullptr), E_POINTER},
        {"RelativePathTo(null)", Self()->RelativePathTo(Self(), nullptr), E_INVALIDARG},
        {"CommonPrefixWith(null)", Self()->CommonPrefixWith(nullptr, &parsed), E_INVALIDARG},
        {"BindToStorage(null)", Self()->BindToStorage(nullptr, nullptr, IID_IStream, nullptr), E_POINTER},
        {"BindToStorage(left)", Self()->BindToStorage(nullptr, Self(), IID_IStream, reinterpret_cast<void**>(&parsed)),
         E_UNEXPECTED},
        {"Load(null)", Self()->Load(nullptr), E_INVALIDARG},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.member;
    EXPECT_EQ(clsid, CXHtmlCustomMoniker::kClassID);
    // The address has 24 UTF-16 units, 48 bytes; the other 10 are the tag (4), the length (4) and
    // the terminating zero (2), 58 in all.
    EXPECT_EQ(size.QuadPart, 2u * 24 + 10);
    EXPECT_EQ(left, nullptr);
    // The refused Reduce call came later and was given the same variable, so this also shows that
    // a refusal does not clear it.
    EXPECT_EQ(reduced, Self());
    EXPECT_EQ(enumerator, nullptr);
    EXPECT_EQ(kind, DWORD(MKSYS_NONE));
    EXPECT_EQ(parsed, nullptr);
    // The value is spelled out because the comparison of GetClassID with kClassID would still pass
    // if the constant itself changed. GetUnmarshalClass hands this ID out too.
    const CLSID expected = {0x9F82C09C, 0x6F0B, 0x43D8, {0x96, 0x58, 0x30, 0x75, 0x40, 0x25, 0xAA, 0xD0}};
    EXPECT_EQ(CXHtmlCustomMoniker::kClassID, expected);
}

// Binding gives the stream for the stream's interfaces, the moniker for its
// own, and an empty answer that still succeeds for any other.
TEST_F(HtmlCustomMoniker, BindingAnswersTheStreamOrTheMoniker)
{
    struct Case {
        const char* name;
        IID iid;
        void* expected;
    };
    // IUnknown belongs to the moniker as well as to the stream; the table settles that binding
    // answers it with the stream.
    const Case cases[] = {
        {"IStream", IID_IStream, static_cast<IStream*>(moniker.GetStream())},
        {"ISequentialStream", IID_ISequentialStream, static_cast<IStream*>(moniker.GetStream())},
        {"IMoniker", IID_IMoniker, Self()},
        {"IUnknown", IID_IUnknown, static_cast<IStream*>(moniker.GetStream())},
        {"IDispatch", IID_IDispatch, nullptr},
    };
    for (const Case& c : cases) {
        for (int object = 0; object < 2; ++object) {
            // The marker value makes the IDispatch row meaningful: the call must store a null
            // itself while still answering S_OK.
            void* result = reinterpret_cast<void*>(1);
            const HRESULT hr = object ? Self()->BindToObject(nullptr, nullptr, c.iid, &result)
                                      : Self()->BindToStorage(nullptr, nullptr, c.iid, &result);
            EXPECT_EQ(hr, S_OK) << c.name;
            EXPECT_EQ(result, c.expected) << c.name;
        }
    }
    // QueryInterface also reaches the stream, but unlike binding it fails for an interface neither
    // object has.
    void* result = nullptr;
    EXPECT_EQ(Self()->QueryInterface(IID_IStream, &result), S_OK);
    EXPECT_EQ(result, static_cast<IStream*>(moniker.GetStream()));
    EXPECT_EQ(Self()->QueryInterface(IID_IDispatch, &result), E_NOINTERFACE);
    EXPECT_EQ(result, nullptr);
    // Both calls answer 1, as they do on the moniker, so the count does not govern the stream's
    // life and the pointers gathered above need no release.
    EXPECT_EQ(moniker.GetStream()->AddRef(), 1u);
    EXPECT_EQ(moniker.GetStream()->Release(), 1u);
}

// The display name is a copy made when the address changes: the same
// address keeps the copy, a null address has none.
TEST_F(HtmlCustomMoniker, SetContentCopiesTheAddressOnceAndTakesTheText)
{
    const char16_t* url = u"file:///home/u/a.html";
    moniker.SetContent(url, u"one");
    const BSTR first = moniker.GetUrl();
    EXPECT_EQ(std::u16string(first), url);
    moniker.SetContent(url, u"two");
    // Compares pointers, not text: the same BSTR must survive a second call with an unchanged
    // address, even though the text is replaced.
    EXPECT_EQ(moniker.GetUrl(), first);
    EXPECT_EQ(moniker.GetStream()->GetText(), u"two");
    const std::u16string other = u"file:///home/u/b.html";
    moniker.SetContent(other.c_str(), u"three");
    EXPECT_EQ(std::u16string(moniker.GetUrl()), other);
    moniker.SetText(u"four");
    EXPECT_EQ(std::u16string(moniker.GetUrl()), other);
    EXPECT_EQ(moniker.GetStream()->GetText(), u"four");
    // Another address in the same buffer is another name.
    std::u16string reused = u"file:///home/u/c.html";
    moniker.SetContent(reused.c_str(), u"five");
    reused[14] = u'd';
    moniker.SetContent(reused.c_str(), u"six");
    EXPECT_EQ(std::u16string(moniker.GetUrl()), reused);
    moniker.SetContent(other.c_str(), u"four");

    LPOLESTR name = nullptr;
    ASSERT_EQ(Self()->GetDisplayName(nullptr, nullptr, &name), S_OK);
    EXPECT_EQ(std::u16string(name), other);
    // GetDisplayName allocates a new string for its caller, who frees it with CoTaskMemFree. This
    // holds for the empty name further down too.
    CoTaskMemFree(name);

    moniker.SetContent(nullptr, u"");
    EXPECT_EQ(moniker.GetUrl(), nullptr);
    // GetUrl is null here, yet GetDisplayName still succeeds and gives an empty string rather than
    // a null pointer.
    ASSERT_EQ(Self()->GetDisplayName(nullptr, nullptr, &name), S_OK);
    EXPECT_EQ(std::u16string(name), u"");
    CoTaskMemFree(name);
}

// The persistent form: tag 16, the name's byte length with its zero, the
// UTF-16 name; the cached name gives the hash and comparison data.
TEST_F(HtmlCustomMoniker, SavesItsNameInThePersistentForm)
{
    const std::u16string url = u"file:///tmp/\u00e9.html";
    moniker.SetContent(url.c_str(), u"<p>text is not saved</p>");
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(Self()->Save(stream, TRUE), S_OK);
    // The address has 18 units, so the length is 38 with the terminating zero, and the whole form
    // is 46 bytes.
    const DWORD length = static_cast<DWORD>(url.size() * 2 + 2);
    EXPECT_EQ(BytesOf(stream), PersistentForm(16, url, length));
    stream->Release();

    DWORD hash = 0, sum = 0;
    // The expected hash is the plain sum of the UTF-16 units, whatever their order: u"ab" would
    // give 97 + 98 = 195.
    for (char16_t c : url) sum += c;
    EXPECT_EQ(Self()->Hash(&hash), S_OK);
    EXPECT_EQ(hash, sum);

    // The name's UTF-16 bytes, capped at the buffer.
    BYTE data[256] = {};
    ULONG got = 0;
    auto* rot = static_cast<IROTData*>(&moniker);
    ASSERT_EQ(rot->GetComparisonData(data, sizeof data, &got), S_OK);
    // Here the terminating zero is left out: 36 bytes, against the 38 stated in the saved form.
    EXPECT_EQ(got, url.size() * 2);
    EXPECT_EQ(std::memcmp(data, url.c_str(), got), 0);
    // A buffer that is too small is filled rather than refused; four bytes hold the first two
    // units, "fi".
    ASSERT_EQ(rot->GetComparisonData(data, 4, &got), S_OK);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(rot->GetComparisonData(nullptr, 4, &got), E_POINTER);

    // Marshalling by value is the same form.
    auto* marshal = static_cast<IMarshal*>(&moniker);
    CLSID clsid{};
    DWORD max = 0;
    EXPECT_EQ(marshal->GetUnmarshalClass(IID_IMoniker, nullptr, 0, nullptr, 0, &clsid), S_OK);
    EXPECT_EQ(clsid, CXHtmlCustomMoniker::kClassID);
    EXPECT_EQ(marshal->GetMarshalSizeMax(IID_IMoniker, nullptr, 0, nullptr, 0, &max), S_OK);
    // 18 * 2 + 10 = 46, exactly what MarshalInterface writes below, so a buffer of the announced
    // size is enough.
    EXPECT_EQ(max, url.size() * 2 + 10);
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(marshal->MarshalInterface(stream, IID_IMoniker, nullptr, 0, nullptr, 0), S_OK);
    EXPECT_EQ(BytesOf(stream), PersistentForm(16, url, length));
    stream->Release();

    // Equal to itself; its common prefix with itself is itself.
    EXPECT_EQ(Self()->IsEqual(Self()), S_OK);
    IMoniker* prefix = nullptr;
    EXPECT_EQ(Self()->CommonPrefixWith(Self(), &prefix), MK_S_US);
    EXPECT_EQ(prefix, Self());
}

// Load keeps the name it reads, then fails as the name cannot be parsed;
// a bad tag, a short stream or a moniker with a name already fail too.
TEST_F(HtmlCustomMoniker, LoadReadsTheNameAndRefusesBadForms)
{
    const std::u16string name = u"file:///x.html";
    const DWORD length = static_cast<DWORD>(name.size() * 2 + 2);
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        HRESULT expected;
        // Needed beside the result, because a good form and a bad tag both answer E_UNEXPECTED;
        // only the cached name tells them apart.
        bool keepsName;
    };
    std::vector<BYTE> shortName = PersistentForm(16, name, length);
    // Leaves 32 of 38 bytes: the header still promises 30 bytes of name, but only 24 follow it.
    shortName.resize(shortName.size() - 6);
    // In the last row a length of zero still counts as a name read: the cached name is empty but
    // not null.
    const Case cases[] = {
        {"good form", PersistentForm(16, name, length), E_UNEXPECTED, true},
        {"tag 15", PersistentForm(15, name, length), E_UNEXPECTED, false},
        {"no length", {16, 0, 0, 0}, STG_E_READFAULT, false},
        {"length past the end", PersistentForm(16, name, 0x7FFFFFF0), STG_E_READFAULT, false},
        {"name cut short", shortName, STG_E_READFAULT, false},
        {"empty", {}, STG_E_READFAULT, false},
        {"zero length", PersistentForm(16, u"", 0), E_UNEXPECTED, true},
    };
    for (const Case& c : cases) {
        // Each case needs a new moniker, since one that already has a name refuses to load.
        CXHtmlCustomMoniker fresh;
        IStream* stream = StreamOf(c.bytes);
        EXPECT_EQ(fresh.Load(stream), c.expected) << c.what;
        EXPECT_EQ(fresh.GetCachedDisplayName() != nullptr, c.keepsName) << c.what;
        stream->Release();
    }
    CXHtmlCustomMoniker loaded;
    IStream* stream = StreamOf(PersistentForm(16, name, length));
    loaded.Load(stream);
    stream->Release();
    EXPECT_EQ(std::u16string(loaded.GetCachedDisplayName()), name);
    stream = StreamOf(PersistentForm(16, name, length));
    EXPECT_EQ(loaded.Load(stream), E_UNEXPECTED);
    void* result = nullptr;
    // This moniker has its name by now, so unmarshalling is refused just as the second Load was,
    // and no pointer comes back.
    EXPECT_EQ(static_cast<IMarshal*>(&loaded)->UnmarshalInterface(stream, IID_IMoniker, &result), E_UNEXPECTED);
    EXPECT_EQ(result, nullptr);
    stream->Release();
}

// Reads give the text in the ANSI code page piece by piece, S_FALSE with no
// bytes past the end, and a read of zero bytes starts it over.
TEST_F(HtmlCustomMoniker, TheStreamReadsTheTextAndRewindsOnAZeroByteRead)
{
    if (GetACP() != CP_UTF8) GTEST_SKIP() << "the text's bytes are its UTF-8 form only under a UTF-8 locale";
    std::u16string text = u"<p>caf\u00e9 \u4e2d</p>";
    const std::string narrow = "<p>caf\xc3\xa9 \xe4\xb8\xad</p>";
    moniker.SetContent(u"file:///a.html", text);
    IStream* stream = moniker.GetStream();
    // The narrow text is 16 bytes, with the accented letter at offsets 6 and 7. Reads of 1 and 7
    // bytes cut through that letter, reads of 3 end on a single byte, and 64 takes everything at
    // once.
    for (ULONG piece : {1u, 3u, 7u, 64u}) {
        EXPECT_EQ(ReadAll(stream, piece), narrow) << piece;
        char c;
        ULONG read = 9;
        EXPECT_EQ(stream->Read(&c, 1, &read), S_FALSE);
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(stream->Read(&c, 1, &read), S_FALSE);
        // At the end even a zero-byte read keeps the position.
        EXPECT_EQ(stream->Read(&c, 0, &read), S_FALSE);
        EXPECT_EQ(stream->Read(&c, 1, &read), S_FALSE);
        // The next piece size needs this: at the end a zero-byte read does not start the text
        // over, but setting the text does.
        moniker.SetText(text); // rewinds
    }
    char buffer[4];
    ULONG read = 0;
    ASSERT_EQ(stream->Read(buffer, 4, &read), S_OK);
    // In the middle of the text a zero-byte read answers S_FALSE as well, so that result alone
    // does not mean the end. The full text read next proves the restart, as four bytes had already
    // been taken.
    EXPECT_EQ(stream->Read(buffer, 0, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(ReadAll(stream, 5), narrow);
    // The text is at its end here, yet the null buffer is reported instead of S_FALSE.
    EXPECT_EQ(stream->Read(nullptr, 4, &read), E_POINTER);

    moniker.SetText(u"");
    EXPECT_EQ(stream->Read(buffer, 4, &read), S_FALSE);
    EXPECT_EQ(read, 0u);

    // Nothing but reading and writing.
    LARGE_INTEGER move{};
    // With no seeking, a reader goes back to the start through the zero-byte read, and the owner
    // by setting the text.
    EXPECT_EQ(stream->Seek(move, STREAM_SEEK_SET, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream->Stat(nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(stream->Clone(nullptr), E_NOTIMPL);
}

// Writing appends UTF-16 text (without a leading byte-order mark, reported
// as two bytes fewer) or narrow text converted; a reader sees what was
// appended after what it has read.
TEST_F(HtmlCustomMoniker, WritingAppendsUtf16OrNarrowText)
{
    // Write is told nothing about the encoding, so it has to tell UTF-16 from narrow text by the
    // bytes alone. The first case passes 26 bytes, a 2-byte mark and 12 units, and 24 are
    // reported; a caller must not take the difference for a failed write.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        std::u16string appended;
        ULONG written;
    };
    const auto utf16 = [](const std::u16string& s, bool mark) {
        std::vector<BYTE> b;
        // These two bytes are the little-endian mark, matching the memory order in which the units
        // are copied after it.
        if (mark) b = {0xFF, 0xFE};
        const auto* p = reinterpret_cast<const BYTE*>(s.data());
        b.insert(b.end(), p, p + s.size() * 2);
        return b;
    };
    const Case cases[] = {
        {"mark and UTF-16", utf16(u"<b>hello</b>", true), u"<b>hello</b>", 24},
        {"plain UTF-16", utf16(u"<i>some longer text</i>", false), u"<i>some longer text</i>", 46},
        {"narrow", {'<', 'p', '>', 'a', 'b', 'c'}, u"<p>abc", 6},
        {"nothing", {}, u"", 0},
    };
    for (const Case& c : cases) {
        CXHtmlCustomMoniker fresh;
        fresh.SetContent(u"file:///a.html", u"x");
        ULONG written = 99;
        EXPECT_EQ(fresh.GetStream()->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), &written), S_OK)
            << c.what;
        EXPECT_EQ(written, c.written) << c.what;
        // The x set beforehand shows that the written text is added to what is there and does not
        // replace it.
        EXPECT_EQ(fresh.GetStream()->GetText(), u"x" + c.appended) << c.what;
    }
    moniker.SetContent(u"file:///a.html", u"ab");
    IStream* stream = moniker.GetStream();
    char c;
    ULONG read = 0;
    ASSERT_EQ(stream->Read(&c, 1, &read), S_OK);
    const std::vector<BYTE> more = {'c', 'd'};
    // The two bytes could also be read as the single UTF-16 unit 0x6463; the result below shows
    // they are taken as narrow text. The null count pointer is accepted.
    ASSERT_EQ(stream->Write(more.data(), 2, nullptr), S_OK);
    // One character was read before the write, so reading resumes at b: writing goes to the end
    // and leaves the read position alone.
    EXPECT_EQ(ReadAll(stream, 2), "bcd");
}

// Composition and inversion through the system's monikers: an anti-moniker
// to the right takes the moniker away, another moniker makes a generic
// composite (unless only a non-generic answer is wanted), and the inverse,
// the common prefix and the relative path follow from those pieces.
TEST_F(HtmlCustomMoniker, ComposesAndInvertsWithTheSystemsMonikers)
{
    moniker.SetContent(u"file:///home/u/page.html", u"<p>x</p>");
    CXHtmlCustomMoniker other;
    other.SetContent(u"file:///home/u/other.html", u"<p>y</p>");
    IMoniker* second = static_cast<IMoniker*>(&other);
    // Two of them are equal as their addresses are.
    EXPECT_EQ(Self()->IsEqual(second), S_FALSE);
    CXHtmlCustomMoniker same;
    // Same address but different text, so the equality below shows that the text plays no part in
    // it.
    same.SetContent(u"file:///home/u/page.html", u"<p>z</p>");
    EXPECT_EQ(Self()->IsEqual(static_cast<IMoniker*>(&same)), S_OK);

    CComPtr<IMoniker> inverse;
    ASSERT_EQ(Self()->Inverse(&inverse), S_OK);
    DWORD kind = 0;
    EXPECT_EQ(inverse->IsSystemMoniker(&kind), S_OK);
    EXPECT_EQ(kind, DWORD(MKSYS_ANTIMONIKER));
    // Nothing is left after the anti-moniker, so no generic composite is needed and both flag
    // values succeed. With an ordinary moniker on the right, TRUE gives MK_E_NEEDGENERIC.
    for (BOOL onlyIfNotGeneric : {FALSE, TRUE}) {
        IMoniker* composed = reinterpret_cast<IMoniker*>(1);
        EXPECT_EQ(Self()->ComposeWith(inverse, onlyIfNotGeneric, &composed), S_OK);
        EXPECT_EQ(composed, nullptr) << "the anti-moniker takes the moniker away";
    }

    CComPtr<IMoniker> pair;
    ASSERT_EQ(Self()->ComposeWith(second, FALSE, &pair), S_OK);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->IsSystemMoniker(&kind), S_OK);
    EXPECT_EQ(kind, DWORD(MKSYS_GENERICCOMPOSITE));
    LPOLESTR name = nullptr;
    ASSERT_EQ(pair->GetDisplayName(nullptr, nullptr, &name), S_OK);
    // A generic composite joins the names of its pieces in order, with nothing between them.
    EXPECT_EQ(std::u16string(name), u"file:///home/u/page.htmlfile:///home/u/other.html");
    CoTaskMemFree(name);
    // Binding the pair binds the second with the first to its left, which
    // this moniker refuses.
    void* bound = reinterpret_cast<void*>(1);
    EXPECT_EQ(pair->BindToStorage(nullptr, nullptr, IID_IStream, &bound), E_UNEXPECTED);
    EXPECT_EQ(bound, nullptr);
    // The pair less its last piece is this moniker again.
    CComPtr<IMoniker> back;
    ASSERT_EQ(second->Inverse(&inverse), S_OK);
    ASSERT_EQ(pair->ComposeWith(inverse, FALSE, &back), S_OK);
    // The very same object has to come back, not merely an equal one.
    EXPECT_EQ(static_cast<IMoniker*>(back), Self());

    struct Case {
        const char* what;
        IMoniker* to;
        HRESULT prefixAnswer;
        IMoniker* prefix;
        HRESULT pathAnswer;
        IMoniker* path;
    };
    // The path is what must be added to this moniker to reach the target: nothing for itself, the
    // second piece for the pair. With no common beginning the whole target is the path, which
    // MK_S_HIM reports.
    const Case cases[] = {
        {"itself", Self(), MK_S_US, Self(), S_OK, nullptr},
        {"the pair it begins", pair, MK_S_US, Self(), S_OK, second},
        {"another", second, MK_E_NOPREFIX, nullptr, MK_S_HIM, second},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case starts with null pointers and releases its
        // results before the next.
        CComPtr<IMoniker> prefix, path;
        EXPECT_EQ(Self()->CommonPrefixWith(c.to, &prefix), c.prefixAnswer) << c.what;
        EXPECT_EQ(static_cast<IMoniker*>(prefix), c.prefix) << c.what;
        EXPECT_EQ(Self()->RelativePathTo(c.to, &path), c.pathAnswer) << c.what;
        EXPECT_EQ(static_cast<IMoniker*>(path), c.path) << c.what;
    }
    CComPtr<IMoniker> path;
    // Here the target is null and the result pointer valid, the reverse of the null check in the
    // first test.
    EXPECT_EQ(Self()->RelativePathTo(nullptr, &path), E_INVALIDARG);
}

} // namespace
