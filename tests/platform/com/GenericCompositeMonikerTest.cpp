// Generic composites of simple monikers and anti-monikers: composition
// where an anti-moniker takes the piece before it away, the pieces in
// order, equality, inverses, common prefixes and relative paths, and
// binding through the last piece with the others to its left.
#include "platform/com/GenericCompositeMoniker.h"

#include "platform/com/AntiMoniker.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A simple moniker with a name ("/name" as its display name) that an
// anti-moniker to its right takes away, as a simple moniker does. Binding
// answers E_FAIL and records the display name of the moniker to its left.
class NamedMoniker final : public SystemMoniker {
public:
    // Attach takes over the pointer without adding a reference, so the count the new object starts
    // with belongs to the returned smart pointer and no extra Release is needed.
    static CComPtr<IMoniker> Make(std::u16string name)
    {
        CComPtr<IMoniker> m;
        m.Attach(new NamedMoniker(std::move(name)));
        return m;
    }
    // Shared by every NamedMoniker and overwritten by each bind, so a test must read it straight
    // after the call it checks.
    static std::u16string lastLeft;

    HRESULT GetClassID(CLSID* clsid) override
    {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    // The failure is deliberate: a caller that sees E_FAIL knows the bind got as far as this
    // moniker, and lastLeft tells what stood to its left.
    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID, void** result) override
    {
        *result = nullptr;
        LPOLESTR name = nullptr;
        // With no left moniker, name stays null, "(none)" is recorded and the free below does
        // nothing. Otherwise the text is copied into lastLeft before the buffer is freed.
        lastLeft = left && SUCCEEDED(left->GetDisplayName(context, nullptr, &name)) ? name : u"(none)";
        CoTaskMemFree(name);
        return E_FAIL;
    }
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** result) override
    {
        // Storage binds leave the same record, so lastLeft serves both kinds of bind.
        return BindToObject(context, left, riid, result);
    }
    // Success with a null composite is how a moniker says that it and the one to its right
    // cancelled out. This happens only for a count of exactly 1; whatever else stands on the right
    // is left to the base class.
    HRESULT ComposeWith(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) override
    {
        if (composite) *composite = nullptr;
        if (AntiMoniker::CountOf(right) == 1) return S_OK;
        return SystemMoniker::ComposeWith(right, onlyIfNotGeneric, composite);
    }
    HRESULT Enum(BOOL, IEnumMoniker** e) override
    {
        *e = nullptr;
        return S_OK;
    }
    // Equality goes by name, not by object, so two monikers made from the same name are equal. The
    // cast gives null for another kind of moniker, which then answers S_FALSE.
    HRESULT IsEqual(IMoniker* other) override
    {
        auto* named = dynamic_cast<NamedMoniker*>(other);
        return named && named->name_ == name_ ? S_OK : S_FALSE;
    }
    // Equal names have equal lengths, so equal monikers hash alike, as a hash must. Different
    // names may collide: "a" and "b" both give 1, so a hash match does not prove equality.
    HRESULT Hash(DWORD* hash) override
    {
        *hash = static_cast<DWORD>(name_.size());
        return S_OK;
    }
    HRESULT GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    HRESULT Inverse(IMoniker** inverse) override { return CreateAntiMoniker(inverse); }
    // The caller owns the returned buffer and frees it with CoTaskMemFree. The name "a" becomes
    // "/a", two characters plus a terminator, so 3 * 2 = 6 bytes are allocated.
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override
    {
        const std::u16string text = u"/" + name_;
        *name = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * 2));
        // The extra element copied is the terminator that c_str() guarantees.
        std::copy(text.c_str(), text.c_str() + text.size() + 1, *name);
        return S_OK;
    }
    // MKSYS_NONE with S_FALSE marks this as no system moniker, which lets the composition table
    // tell a single remaining piece from a composite.
    HRESULT IsSystemMoniker(DWORD* kind) override
    {
        *kind = MKSYS_NONE;
        return S_FALSE;
    }

private:
    // Private, so that objects come only from Make, on the heap and with their reference held by a
    // smart pointer.
    explicit NamedMoniker(std::u16string name) : name_(std::move(name)) {}
    std::u16string name_;
};
std::u16string NamedMoniker::lastLeft;

// A null moniker is a valid outcome here, since composition can leave nothing, so it gets a name
// of its own that the tables can compare with.
std::u16string NameOf(IMoniker* m)
{
    if (!m) return u"(null)";
    LPOLESTR name = nullptr;
    if (FAILED(m->GetDisplayName(nullptr, nullptr, &name))) return u"(no name)";
    std::u16string text = name ? name : u"";
    CoTaskMemFree(name);
    return text;
}

// Drops the upper byte of each character, which loses nothing for the ASCII names used here. It
// lets gtest print and compare plain strings.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Composes the monikers left to right.
CComPtr<IMoniker> Path(std::initializer_list<IMoniker*> pieces)
{
    // Starts null, so the first pass composes nothing with the first piece and yields that piece.
    CComPtr<IMoniker> all;
    for (IMoniker* piece : pieces) {
        CComPtr<IMoniker> next;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(SUCCEEDED(CreateGenericComposite(all, piece, &next)));
        // The result goes to a separate variable first, so the left operand stays alive during the
        // call. It may be null when the last piece cancelled everything.
        all = next;
    }
    return all;
}

// gtest builds a new fixture for each test, so each gets its own pieces, and the members keep them
// alive for the raw pointers in the case tables.
class GenericCompositeMonikerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CreateAntiMoniker(&anti), S_OK); }
    CComPtr<IMoniker> a = NamedMoniker::Make(u"a"), b = NamedMoniker::Make(u"b"), c = NamedMoniker::Make(u"c");
    CComPtr<IMoniker> anti;
};

TEST_F(GenericCompositeMonikerTest, AntiMonikersTakeAwayThePiecesBeforeThem)
{
    struct Case {
        const char* what;
        // Borrowed pointers: the fixture's members hold the references.
        std::vector<IMoniker*> pieces;
        const char* name; // "(null)": nothing is left
        DWORD kind;
    };
    // In the row {a, anti, anti}, a and the first anti-moniker cancel to null, and null with the
    // second gives a lone anti-moniker, hence "\\.." and MKSYS_ANTIMONIKER. In {a, b, anti} only a
    // is left, so the answer is the simple moniker itself and not a composite of one.
    const Case cases[] = {
        {"two pieces", {a, b}, "/a/b", MKSYS_GENERICCOMPOSITE},
        {"three pieces", {a, b, c}, "/a/b/c", MKSYS_GENERICCOMPOSITE},
        {"the last piece taken away", {a, b, anti}, "/a", MKSYS_NONE},
        {"a piece taken away, another added", {a, b, anti, c}, "/a/c", MKSYS_GENERICCOMPOSITE},
        {"everything taken away", {a, b, anti, anti}, "(null)", MKSYS_NONE},
        {"more taken away than there was", {a, anti, anti}, "\\..", MKSYS_ANTIMONIKER},
        {"anti-monikers first stay", {anti, anti, a}, "\\..\\../a", MKSYS_GENERICCOMPOSITE},
    };
    for (const Case& k : cases) {
        CComPtr<IMoniker> all;
        for (IMoniker* piece : k.pieces) {
            CComPtr<IMoniker> next;
            // S_OK is expected even when the result is null: cancelling everything is a success.
            ASSERT_EQ(CreateGenericComposite(all, piece, &next), S_OK) << k.what;
            all = next;
        }
        EXPECT_EQ(Narrow(NameOf(all)), k.name) << k.what;
        // A start value outside the expected kinds, so a call that leaves it unwritten fails the
        // comparison. It is skipped when nothing is left to ask.
        DWORD kind = 99;
        if (all) all->IsSystemMoniker(&kind);
        if (all) EXPECT_EQ(kind, k.kind) << k.what;
    }
    // Starts non-null to show that the failing call clears it.
    IMoniker* out = reinterpret_cast<IMoniker*>(1);
    EXPECT_EQ(CreateGenericComposite(nullptr, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    // A composite composes the same way as a member, unless only a
    // non-generic answer is wanted.
    const CComPtr<IMoniker> ab = Path({a, b});
    CComPtr<IMoniker> composed;
    // c cancels nothing, so the answer could only be a generic composite, which TRUE rules out.
    EXPECT_EQ(ab->ComposeWith(c, TRUE, &composed), MK_E_NEEDGENERIC);
    EXPECT_EQ(composed, nullptr);
    ASSERT_EQ(ab->ComposeWith(anti, FALSE, &composed), S_OK);
    EXPECT_EQ(composed->IsEqual(a), S_OK);
    EXPECT_EQ(ab->ComposeWith(nullptr, FALSE, &composed), E_INVALIDARG);
}

TEST_F(GenericCompositeMonikerTest, PiecesEqualityAndInverse)
{
    const CComPtr<IMoniker> abc = Path({a, b, c});
    // The pieces in both directions.
    for (BOOL forward : {TRUE, FALSE}) {
        CComPtr<IEnumMoniker> pieces;
        ASSERT_EQ(abc->Enum(forward, &pieces), S_OK);
        std::u16string names;
        IMoniker* piece = nullptr;
        // Each piece arrives with a reference of its own, which the loop gives back once the name
        // is taken.
        while (pieces->Next(1, &piece, nullptr) == S_OK) {
            names += NameOf(piece);
            piece->Release();
        }
        EXPECT_EQ(Narrow(names), forward ? "/a/b/c" : "/c/b/a");
    }
    EXPECT_EQ(abc->IsEqual(Path({a, b, c})), S_OK);
    EXPECT_EQ(abc->IsEqual(Path({a, c, b})), S_FALSE);
    EXPECT_EQ(abc->IsEqual(Path({a, b})), S_FALSE);
    EXPECT_EQ(abc->IsEqual(a), S_FALSE);
    // The start values differ, so the final comparison cannot pass if neither call writes its
    // hash.
    DWORD h1 = 0, h2 = 1;
    ASSERT_EQ(abc->Hash(&h1), S_OK);
    ASSERT_EQ(Path({a, b, c})->Hash(&h2), S_OK);
    EXPECT_EQ(h1, h2);

    // The inverse takes the whole composite away.
    CComPtr<IMoniker> inverse;
    ASSERT_EQ(abc->Inverse(&inverse), S_OK);
    EXPECT_EQ(Narrow(NameOf(inverse)), "\\..\\..\\..");
    CComPtr<IMoniker> nothing;
    // Three anti-monikers meet three pieces: c goes first, then b, then a, and the success comes
    // with a null result.
    EXPECT_EQ(CreateGenericComposite(abc, inverse, &nothing), S_OK);
    EXPECT_EQ(nothing, nullptr);
    // An anti-moniker has no inverse, so neither has a composite with one.
    EXPECT_EQ(Path({anti, a})->Inverse(&inverse), MK_E_NOINVERSE);
    EXPECT_EQ(inverse, nullptr);
}

TEST_F(GenericCompositeMonikerTest, CommonPrefixesAndRelativePaths)
{
    // ab2 has the same pieces as ab but is a separate composite, so the "equal" row cannot pass by
    // comparing pointers.
    const CComPtr<IMoniker> ab = Path({a, b}), abc = Path({a, b, c}), ac = Path({a, c}), ab2 = Path({a, b});
    struct Case {
        const char* what;
        IMoniker* from;
        IMoniker* to;
        HRESULT prefixAnswer;
        const char* prefix;
        HRESULT pathAnswer;
        const char* path;
    };
    // MK_S_US means the first moniker is itself the prefix, MK_S_HIM that the other one is. For
    // the sibling row, /a/b/c and /a/c share /a, so the path steps back over c and b and then adds
    // c: "\\..\\../c".
    const Case cases[] = {
        {"a longer one", ab, abc, MK_S_US, "/a/b", S_OK, "/c"},
        {"a shorter one", abc, ab, MK_S_HIM, "/a/b", S_OK, "\\.."},
        {"a sibling", abc, ac, S_OK, "/a", S_OK, "\\..\\../c"},
        {"an equal one", ab, ab2, MK_S_US, "/a/b", S_OK, "(null)"},
        {"an unrelated one", ab, c, MK_E_NOPREFIX, "(null)", MK_S_HIM, "/c"},
        {"a simple one within", a, ab, MK_S_US, "/a", S_OK, "/b"},
    };
    for (const Case& k : cases) {
        CComPtr<IMoniker> prefix, path;
        EXPECT_EQ(k.from->CommonPrefixWith(k.to, &prefix), k.prefixAnswer) << k.what;
        EXPECT_EQ(Narrow(NameOf(prefix)), k.prefix) << k.what;
        EXPECT_EQ(MonikerRelativePathTo(k.from, k.to, &path, TRUE), k.pathAnswer) << k.what;
        EXPECT_EQ(Narrow(NameOf(path)), k.path) << k.what;
        // The path leads there.
        if (path) {
            CComPtr<IMoniker> there;
            ASSERT_EQ(CreateGenericComposite(k.from, path, &there), S_OK) << k.what;
            // With MK_S_HIM the path is the target itself, not a way from the start, so composing
            // it gives /a/b/c and not /c. Only S_OK rows are compared.
            if (k.pathAnswer == S_OK) EXPECT_EQ(there->IsEqual(k.to), S_OK) << k.what;
        }
    }
    CComPtr<IMoniker> out;
    EXPECT_EQ(MonikerCommonPrefixWith(ab, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(MonikerRelativePathTo(ab, c, nullptr, TRUE), E_INVALIDARG);
}

TEST_F(GenericCompositeMonikerTest, BindsThroughTheLastPieceWithTheOthersToItsLeft)
{
    const CComPtr<IMoniker> abc = Path({a, b, c});
    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    void* result = reinterpret_cast<void*>(1);
    // c is the last piece and is asked to bind with /a/b to its left, and its E_FAIL comes back
    // through the composite.
    EXPECT_EQ(abc->BindToObject(context, nullptr, IID_IUnknown, &result), E_FAIL);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(Narrow(NamedMoniker::lastLeft), "/a/b");
    // A left moniker given by the caller goes before the composite's own pieces, so c sees
    // /root/a/b.
    EXPECT_EQ(abc->BindToStorage(context, NamedMoniker::Make(u"root"), IID_IStream, &result), E_FAIL);
    EXPECT_EQ(Narrow(NamedMoniker::lastLeft), "/root/a/b");
    context->Release();
}

} // namespace
