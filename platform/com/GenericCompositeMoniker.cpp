/*
 * Joins monikers into flat lists of pieces and answers the composite's IMoniker calls from such a
 * list. CreateGenericComposite, MonikerCommonPrefixWith and MonikerRelativePathTo take their
 * arguments apart with PiecesOf, work on the lists, and turn the outcome back into a moniker with
 * Of. Flattening on the way in keeps composites from nesting, which the piece-by-piece comparison
 * relies on. Of builds a composite only from two or more pieces, so BindLast can split off the
 * last one and still have something to its left.
 */
#include "platform/com/GenericCompositeMoniker.h"

#include "platform/com/AntiMoniker.h"
#include "platform/com/EnumSnapshot.h"
#include "platform/com/objbase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

struct MonikerTraits {
    using Interface = IEnumMoniker;
    using Item = IMoniker*;
    static void Copy(Item& to, const Item& from)
    {
        to = from;
        if (to) to->AddRef();
    }
    static void Free(Item& item)
    {
        if (item) item->Release();
    }
};
using MonikerEnum = vesk::com::EnumSnapshot<MonikerTraits>;

// Hands a moniker out (null included) with its reference.
HRESULT HandOut(IMoniker* moniker, IMoniker** out, HRESULT answer = S_OK)
{
    *out = moniker;
    if (moniker) moniker->AddRef();
    return answer;
}

// How many leading pieces two lists share.
size_t SharedPieces(const GenericCompositeMoniker::Pieces& a, const GenericCompositeMoniker::Pieces& b)
{
    // Only S_OK counts as equal; S_FALSE and failures both end the run. [A,B,C] against [A,B,D]
    // gives 2.
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n]->IsEqual(b[n]) == S_OK) ++n;
    return n;
}

} // namespace

GenericCompositeMoniker::Pieces GenericCompositeMoniker::PiecesOf(IMoniker* moniker)
{
    if (!moniker) return {};
    if (auto* composite = dynamic_cast<GenericCompositeMoniker*>(moniker)) return composite->pieces_;
    const DWORD anti = AntiMoniker::CountOf(moniker);
    // An anti-moniker with count 3 becomes three single ones, so that each can cancel one piece
    // when lists are joined.
    if (anti > 1) {
        Pieces pieces;
        for (DWORD i = 0; i < anti; ++i) {
            CComPtr<IMoniker> one;
            one.Attach(AntiMoniker::Create());
            if (one) pieces.push_back(one);
        }
        return pieces;
    }
    return Pieces{CComPtr<IMoniker>(moniker)};
}

IMoniker* GenericCompositeMoniker::Of(const Pieces& pieces)
{
    if (pieces.empty()) return nullptr;
    // A single piece is returned as itself with an added reference, so the caller owns one
    // reference whether the moniker is new or not.
    if (pieces.size() == 1) {
        pieces[0]->AddRef();
        return pieces[0];
    }
    return new (std::nothrow) GenericCompositeMoniker(pieces);
}

HRESULT CreateGenericComposite(IMoniker* first, IMoniker* rest, IMoniker** composite)
{
    if (!composite) return E_INVALIDARG;
    *composite = nullptr;
    if (!first && !rest) return E_INVALIDARG;
    if (!first) return HandOut(rest, composite);
    if (!rest) return HandOut(first, composite);
    GenericCompositeMoniker::Pieces left = GenericCompositeMoniker::PiecesOf(first);
    GenericCompositeMoniker::Pieces right = GenericCompositeMoniker::PiecesOf(rest);
    // Where the two meet, a piece that composes with the next one on its own
    // (an anti-moniker taking it away, to nothing) does so.
    size_t next = 0;
    // Each round joins the last left piece with the next right one. TRUE asks for a join only if
    // no generic composite is needed, so an ordinary pair fails and ends the loop. For [A,B] and
    // [anti,C], B and anti join to nothing, leaving [A]; if A and C then do not join, the result
    // is [A,C].
    while (!left.empty() && next < right.size()) {
        CComPtr<IMoniker> joined;
        if (FAILED(left.back()->ComposeWith(right[next], TRUE, &joined))) break;
        left.pop_back();
        ++next;
        if (joined) {
            // The joined moniker goes back on the left, so the next round tries it against the
            // following right piece.
            for (auto& piece : GenericCompositeMoniker::PiecesOf(joined)) left.push_back(piece);
        }
    }
    left.insert(left.end(), right.begin() + static_cast<std::ptrdiff_t>(next), right.end());
    // Everything cancelled: success with a null composite, which callers must allow for.
    if (left.empty()) return S_OK;
    *composite = GenericCompositeMoniker::Of(left);
    return *composite ? S_OK : E_OUTOFMEMORY;
}

HRESULT MonikerCommonPrefixWith(IMoniker* a, IMoniker* b, IMoniker** prefix)
{
    if (!prefix) return E_INVALIDARG;
    *prefix = nullptr;
    if (!a || !b) return E_INVALIDARG;
    const auto mine = GenericCompositeMoniker::PiecesOf(a);
    const auto theirs = GenericCompositeMoniker::PiecesOf(b);
    const size_t n = SharedPieces(mine, theirs);
    if (n == 0) return MK_E_NOPREFIX;
    if (n == mine.size()) return HandOut(a, prefix, MK_S_US);
    if (n == theirs.size()) return HandOut(b, prefix, MK_S_HIM);
    *prefix = GenericCompositeMoniker::Of(GenericCompositeMoniker::Pieces(mine.begin(), mine.begin() + n));
    return *prefix ? S_OK : E_OUTOFMEMORY;
}

HRESULT MonikerRelativePathTo(IMoniker* source, IMoniker* dest, IMoniker** relative, BOOL)
{
    if (!relative) return E_INVALIDARG;
    *relative = nullptr;
    if (!source || !dest) return E_INVALIDARG;
    const auto from = GenericCompositeMoniker::PiecesOf(source);
    const auto to = GenericCompositeMoniker::PiecesOf(dest);
    const size_t n = SharedPieces(from, to);
    if (n == 0) return HandOut(dest, relative, MK_S_HIM);
    // Back out of the source's own pieces, then on into the destination's.
    GenericCompositeMoniker::Pieces path;
    // One anti-moniker for each source piece after the shared part: from [A,B,C] to [A,D] one
    // piece is shared, so the path is two anti-monikers and then D. Composed onto the source, it
    // takes away C, then B, and adds D.
    for (size_t i = n; i < from.size(); ++i) {
        CComPtr<IMoniker> back;
        back.Attach(AntiMoniker::Create());
        if (!back) return E_OUTOFMEMORY;
        path.push_back(back);
    }
    path.insert(path.end(), to.begin() + static_cast<std::ptrdiff_t>(n), to.end());
    // Equal monikers leave no steps, so the answer is S_OK with a null path.
    if (path.empty()) return S_OK;
    *relative = GenericCompositeMoniker::Of(path);
    return *relative ? S_OK : E_OUTOFMEMORY;
}

HRESULT GenericCompositeMoniker::GetClassID(CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    *clsid = CLSID_CompositeMoniker;
    return S_OK;
}

HRESULT GenericCompositeMoniker::Load(IStream*) { return E_NOTIMPL; }

HRESULT GenericCompositeMoniker::Save(IStream*, BOOL) { return E_NOTIMPL; }

HRESULT GenericCompositeMoniker::GetSizeMax(ULARGE_INTEGER* size)
{
    if (size) size->QuadPart = 0;
    return E_NOTIMPL;
}

template <class Bind>
HRESULT GenericCompositeMoniker::BindLast(IMoniker* left, void** result, Bind bind)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    CComPtr<IMoniker> before;
    before.Attach(Of(Pieces(pieces_.begin(), pieces_.end() - 1)));
    CComPtr<IMoniker> all;
    // The caller's left moniker goes before the composite's own leading pieces: binding [A,B,C]
    // with left L binds C with L, A, B to its left.
    if (left) {
        const HRESULT hr = CreateGenericComposite(left, before, &all);
        if (FAILED(hr)) return hr;
    } else {
        all = before;
    }
    return bind(pieces_.back(), all);
}

HRESULT GenericCompositeMoniker::BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** result)
{
    return BindLast(left, result, [&](IMoniker* last, IMoniker* rest) {
        return last->BindToObject(context, rest, riid, result);
    });
}

HRESULT GenericCompositeMoniker::BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** result)
{
    return BindLast(left, result, [&](IMoniker* last, IMoniker* rest) {
        return last->BindToStorage(context, rest, riid, result);
    });
}

HRESULT GenericCompositeMoniker::Enum(BOOL forward, IEnumMoniker** enumerator)
{
    if (!enumerator) return E_POINTER;
    auto items = std::make_shared<MonikerEnum::Items>();
    for (const auto& piece : pieces_) {
        IMoniker* p = piece;
        // The list holds raw pointers, so each one needs a reference of its own.
        p->AddRef();
        items->items.push_back(p);
    }
    if (!forward) std::reverse(items->items.begin(), items->items.end());
    *enumerator = MonikerEnum::Create(std::move(items));
    return S_OK;
}

HRESULT GenericCompositeMoniker::IsEqual(IMoniker* other)
{
    if (!other) return E_INVALIDARG;
    auto* composite = dynamic_cast<GenericCompositeMoniker*>(other);
    if (!composite || composite->pieces_.size() != pieces_.size()) return S_FALSE;
    return SharedPieces(pieces_, composite->pieces_) == pieces_.size() ? S_OK : S_FALSE;
}

HRESULT GenericCompositeMoniker::Hash(DWORD* hash)
{
    if (!hash) return E_POINTER;
    DWORD sum = 0;
    for (const auto& piece : pieces_) {
        DWORD one = 0;
        const HRESULT hr = piece->Hash(&one);
        if (FAILED(hr)) return hr;
        // XOR ignores order, so [A,B] and [B,A] hash alike and IsEqual has to tell them apart.
        sum ^= one;
    }
    *hash = sum;
    return S_OK;
}

HRESULT GenericCompositeMoniker::Inverse(IMoniker** inverse)
{
    if (!inverse) return E_POINTER;
    *inverse = nullptr;
    // The pieces' inverses, last first.
    Pieces inverses;
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) {
        CComPtr<IMoniker> one;
        if (FAILED((*it)->Inverse(&one)) || !one) return MK_E_NOINVERSE;
        // An inverse may itself be a composite or a multiple anti-moniker, so it is split to keep
        // the list flat.
        for (auto& piece : PiecesOf(one)) inverses.push_back(piece);
    }
    *inverse = Of(inverses);
    return *inverse ? S_OK : E_OUTOFMEMORY;
}

HRESULT GenericCompositeMoniker::GetDisplayName(IBindCtx* context, IMoniker*, LPOLESTR* name)
{
    if (!name) return E_POINTER;
    *name = nullptr;
    std::u16string text;
    for (const auto& piece : pieces_) {
        LPOLESTR part = nullptr;
        // Names are joined with no separator, so each piece must bring its own. The part is freed
        // here once its text is copied, and a failing piece ends the call with *name still null.
        const HRESULT hr = piece->GetDisplayName(context, nullptr, &part);
        if (FAILED(hr)) return hr;
        if (part) text += part;
        CoTaskMemFree(part);
    }
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *name = out;
    return S_OK;
}

HRESULT GenericCompositeMoniker::IsSystemMoniker(DWORD* kind)
{
    if (!kind) return E_POINTER;
    *kind = MKSYS_GENERICCOMPOSITE;
    return S_OK;
}
