// Err, RegExp and Scripting.Dictionary.
#include "platform/script/vbscript/VbsRuntimeObjects.h"

#include "platform/com/EnumVariant.h"
#include "platform/com/comutil.h"
#include "platform/com/vararith.h"
#include "platform/script/vbscript/VbsInterpreter.h"
#include "platform/script/vbscript/VbsParser.h"

#include <boost/regex.hpp>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

using vbs::Value;

// Script errors travel as COM codes in facility 10 (FACILITY_CONTROL) with the failure bit set. A
// plain number with an empty high word gets that wrapping, so 5 becomes 0x800A0005. A number with
// anything in its high word is taken for a finished HRESULT and passes unchanged, so wrapping
// twice does no harm.
SCODE VbsErrorScode(LONG number)
{
    if ((static_cast<ULONG>(number) & 0xFFFF0000UL) == 0) return MAKE_HRESULT(1, FACILITY_CONTROL, number);
    return number;
}

// Undoes VbsErrorScode. Only codes whose high word is exactly 0x800A are cut down to their low
// word: 0x800A01C9 gives 457. A code from another facility, such as 0x80020009, keeps its full
// value, so scripts see it as a negative number.
LONG VbsErrorNumber(SCODE scode)
{
    if ((static_cast<ULONG>(scode) & 0xFFFF0000UL) == 0x800A0000UL) return scode & 0xFFFF;
    return scode;
}

// ---------------------------------------------------------------------------
ErrObject::ErrObject()
{
    Table().SetSource(u"VBScript runtime error");
    Table().Property(
        u"Number", DISPID_VALUE, VT_I4, [](DispCall& c) { c.Return(Self<ErrObject>(c)->number); },
        [](DispCall& c) { Self<ErrObject>(c)->number = c.ArgI4(0); });
    Table().Property(
        u"Description", DISPID_UNKNOWN, VT_BSTR, [](DispCall& c) { c.Return(Self<ErrObject>(c)->description); },
        [](DispCall& c) { Self<ErrObject>(c)->description = c.ArgStr(0); });
    Table().Property(
        u"Source", DISPID_UNKNOWN, VT_BSTR, [](DispCall& c) { c.Return(Self<ErrObject>(c)->source); },
        [](DispCall& c) { Self<ErrObject>(c)->source = c.ArgStr(0); });
    Table().Property(
        u"HelpFile", DISPID_UNKNOWN, VT_BSTR, [](DispCall& c) { c.Return(Self<ErrObject>(c)->helpFile); },
        [](DispCall& c) { Self<ErrObject>(c)->helpFile = c.ArgStr(0); });
    Table().Property(
        u"HelpContext", DISPID_UNKNOWN, VT_I4, [](DispCall& c) { c.Return(Self<ErrObject>(c)->helpContext); },
        [](DispCall& c) { Self<ErrObject>(c)->helpContext = c.ArgI4(0); });
    Table().Method(u"Clear", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& c) { Self<ErrObject>(c)->Clear(); });
    // Arguments are number, source, description, help file and help context, and only the number
    // is required. Raise does not write the object's fields; it reports the error by throwing a
    // DispatchException built from the arguments.
    Table().Method(u"Raise", DISPID_UNKNOWN, VT_EMPTY,
                   {DispParam{VT_I4}, Optional(VT_BSTR), Optional(VT_BSTR), Optional(VT_BSTR), Optional(VT_I4)},
                   [](DispCall& c) {
                       const LONG number = c.ArgI4(0);
                       // Zero means no error in this object, so raising it is itself an error,
                       // number 5.
                       if (number == 0) throw DispatchException::FromSCode(VbsErrorScode(5), vbs::ErrorDescription(5));
                       std::u16string description = c.ArgStr(2);
                       // The test is for a missing argument, not for empty text, so a description
                       // passed as "" stays empty. Only when it is left out does the text come
                       // from the error table, with a fixed phrase for numbers the table does not
                       // know.
                       if (c.IsMissing(2)) {
                           description = vbs::ErrorDescription(number);
                           if (description.empty()) description = u"Unknown runtime error";
                       }
                       auto e = DispatchException::FromSCode(VbsErrorScode(number), description,
                                                             c.IsMissing(1) ? std::u16string(u"VBScript runtime error")
                                                                            : c.ArgStr(1));
                       // The help file is set only when given, since the source and description
                       // are the only texts FromSCode takes here.
                       if (!c.IsMissing(3)) e.helpFile = c.ArgStr(3);
                       throw e;
                   });
}

// Replaces the whole state with a new error. The help fields are reset because nothing is taken
// from the RunError for them, and otherwise those of an earlier error would show beside the new
// number.
void ErrObject::Set(const vbs::RunError& e)
{
    number = e.number;
    description = e.description;
    source = e.source;
    helpFile.clear();
    helpContext = 0;
}

void ErrObject::Clear()
{
    number = 0;
    description.clear();
    source.clear();
    helpFile.clear();
    helpContext = 0;
}

// ---------------------------------------------------------------------------
// RegExp on Boost.Regex over UTF-32 text (wchar_t is 32 bits here). The ICU
// flavour of Boost.Regex cannot be used in this library: SpiderMonkey's
// headers bring another ICU version's headers into its include path.
namespace {

// One match copied out as plain data. It holds no iterators into the searched text, so script
// objects built from it may outlive both the text and the expression. Index counts UTF-16 units
// from 0.
struct MatchData {
    std::u16string value;
    LONG index = 0;
    // Capture groups in order, without the whole match. The flag says whether the group took part
    // in the match, which tells an unused group from one that matched empty text.
    std::vector<std::pair<bool, std::u16string>> subMatches;
};

// The capture groups of one match, held as a copy, so the object stays valid after its Match is
// gone. Positions start at 0, so Item(0) is the first group of the pattern.
class SubMatchesObject : public DispatchObject {
public:
    explicit SubMatchesObject(std::vector<std::pair<bool, std::u16string>> subs) : subs_(std::move(subs))
    {
        Table().Property(u"Item", DISPID_VALUE, VT_VARIANT,
                         [](DispCall& c) {
                             auto* self = Self<SubMatchesObject>(c);
                             const LONG i = c.ArgI4(0);
                             // The index is checked as a signed number before it is used, so -1 is
                             // refused instead of turning into a huge unsigned position.
                             if (i < 0 || i >= static_cast<LONG>(self->subs_.size())) throw DispatchError{DISP_E_BADINDEX};
                             // A group that took no part sets no return value, rather than an
                             // empty string. The enumerator below keeps the same distinction by
                             // giving a default Value for it.
                             if (self->subs_[i].first) c.Return(std::u16string_view(self->subs_[i].second));
                         },
                         {}, {DispParam{VT_I4}});
        Table().Property(u"Count", DISPID_UNKNOWN, VT_I4,
                         [](DispCall& c) { c.Return(static_cast<LONG>(Self<SubMatchesObject>(c)->subs_.size())); });
        Table().Property(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN, [](DispCall& c) {
            std::vector<VARIANT> items;
            for (auto& s : Self<SubMatchesObject>(c)->subs_) {
                Value v = s.first ? Value::Str(s.second) : Value();
                // Detach passes ownership of the variant out of the Value. Without it the Value
                // would free the string at the end of the loop body while the vector still pointed
                // at it.
                items.push_back(v.Detach());
            }
            IEnumVARIANT* e = nullptr;
            CreateEnumVariant(std::move(items), &e);
            c.Return(static_cast<IUnknown*>(e));
            e->Release();
        });
    }

private:
    std::vector<std::pair<bool, std::u16string>> subs_;
};

// A script's view of one match. It owns its MatchData, and SubMatches builds a new collection from
// it on each read, so two reads give two distinct objects with the same contents.
class MatchObject : public DispatchObject {
public:
    explicit MatchObject(MatchData d) : d_(std::move(d))
    {
        Table().Property(u"Value", DISPID_VALUE, VT_BSTR,
                         [](DispCall& c) { c.Return(std::u16string_view(Self<MatchObject>(c)->d_.value)); });
        Table().Property(u"FirstIndex", DISPID_UNKNOWN, VT_I4,
                         [](DispCall& c) { c.Return(Self<MatchObject>(c)->d_.index); });
        // The length counts UTF-16 units, the same measure as FirstIndex, so the two can be used
        // together on the script's string. One character above U+FFFF counts as 2.
        Table().Property(u"Length", DISPID_UNKNOWN, VT_I4,
                         [](DispCall& c) { c.Return(static_cast<LONG>(Self<MatchObject>(c)->d_.value.size())); });
        Table().Property(u"SubMatches", DISPID_UNKNOWN, VT_DISPATCH, [](DispCall& c) {
            auto* s = new SubMatchesObject(Self<MatchObject>(c)->d_.subMatches);
            c.Return(static_cast<IDispatch*>(s));
            s->Release();
        });
    }

private:
    MatchData d_;
};

// The result of Execute, fixed once built. Match objects are made only when asked for, by Item or
// by the enumerator, each with its own copy of the data.
class MatchesObject : public DispatchObject {
public:
    explicit MatchesObject(std::vector<MatchData> m) : m_(std::move(m))
    {
        Table().Property(u"Item", DISPID_VALUE, VT_DISPATCH,
                         [](DispCall& c) {
                             auto* self = Self<MatchesObject>(c);
                             const LONG i = c.ArgI4(0);
                             if (i < 0 || i >= static_cast<LONG>(self->m_.size())) throw DispatchError{DISP_E_BADINDEX};
                             auto* m = new MatchObject(self->m_[i]);
                             c.Return(static_cast<IDispatch*>(m));
                             m->Release();
                         },
                         {}, {DispParam{VT_I4}});
        Table().Property(u"Count", DISPID_UNKNOWN, VT_I4,
                         [](DispCall& c) { c.Return(static_cast<LONG>(Self<MatchesObject>(c)->m_.size())); });
        Table().Property(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN, [](DispCall& c) {
            std::vector<VARIANT> items;
            for (auto& d : Self<MatchesObject>(c)->m_) {
                auto* m = new MatchObject(d);
                items.push_back(Value::Object(static_cast<IDispatch*>(m)).Detach());
            }
            IEnumVARIANT* e = nullptr;
            CreateEnumVariant(std::move(items), &e);
            c.Return(static_cast<IUnknown*>(e));
            e->Release();
        });
    }

private:
    std::vector<MatchData> m_;
};

// UTF-16 offsets of a UTF-32 position.
std::vector<LONG> Utf16Offsets(const std::wstring& s)
{
    // One entry more than there are characters, because an empty match can lie at the very end of
    // the text and its position is looked up too. For U+1F600 followed by "a" the result is 0, 2,
    // 3.
    std::vector<LONG> off(s.size() + 1);
    LONG n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        off[i] = n;
        n += s[i] > 0xFFFF ? 2 : 1;
    }
    off[s.size()] = n;
    return off;
}

std::wstring ToU32(std::u16string_view s)
{
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        // Only a high surrogate directly followed by a low one is joined. A lone half is copied as
        // it is, and the length check keeps the look-ahead inside the text. For D83D DE00 the sum
        // is 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half has been used up, so it must not be visited again as a character of its
            // own.
            ++i;
        }
        out += c;
    }
    return out;
}

// Converts back a stretch given in UTF-32 positions, by default the whole text. The end is clamped
// to the text's size, and a start beyond it gives an empty result.
std::u16string ToU16(const std::wstring& s, std::size_t from = 0, std::size_t len = std::wstring::npos)
{
    std::u16string out;
    const std::size_t end = len == std::wstring::npos ? s.size() : std::min(s.size(), from + len);
    for (std::size_t i = from; i < end; ++i) {
        wchar_t c = s[i];
        if (c > 0xFFFF) {
            // The 20 bits above 0x10000 are split into two halves of 10. For 0x1F600 that leaves
            // 0xF600, whose upper part 0x3D gives D83D and whose lower part 0x200 gives DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// The script's RegExp. Property writes only store settings; the expression is compiled on first
// use by Test, Execute or Replace and kept until a setting that affects compiling changes. Text
// goes in as UTF-32, so one character is one element, and results go back out as UTF-16.
class RegExpObject : public DispatchObject {
public:
    RegExpObject()
    {
        Table().SetSource(u"VBScript runtime error");
        Table().Property(
            u"Pattern", DISPID_VALUE, VT_BSTR, [](DispCall& c) { c.Return(std::u16string_view(Self<RegExpObject>(c)->pattern_)); },
            [](DispCall& c) {
                Self<RegExpObject>(c)->pattern_ = c.ArgStr(0);
                // Dropping the compiled form makes the next use compile the new pattern. A bad
                // pattern is therefore not noticed here but at the first Test, Execute or Replace.
                Self<RegExpObject>(c)->compiled_.reset();
            });
        Table().Property(
            u"IgnoreCase", DISPID_UNKNOWN, VT_BOOL, [](DispCall& c) { c.Return(Self<RegExpObject>(c)->ignoreCase_); },
            [](DispCall& c) {
                Self<RegExpObject>(c)->ignoreCase_ = c.ArgBool(0);
                Self<RegExpObject>(c)->compiled_.reset();
            });
        // Global has no part in compiling, so a change leaves the compiled expression in place.
        // Execute and Replace read the flag as they run.
        Table().Property(
            u"Global", DISPID_UNKNOWN, VT_BOOL, [](DispCall& c) { c.Return(Self<RegExpObject>(c)->global_); },
            [](DispCall& c) { Self<RegExpObject>(c)->global_ = c.ArgBool(0); });
        Table().Property(
            u"Multiline", DISPID_UNKNOWN, VT_BOOL, [](DispCall& c) { c.Return(Self<RegExpObject>(c)->multiline_); },
            [](DispCall& c) {
                Self<RegExpObject>(c)->multiline_ = c.ArgBool(0);
                Self<RegExpObject>(c)->compiled_.reset();
            });
        Table().Method(u"Test", DISPID_UNKNOWN, VT_BOOL, {DispParam{VT_BSTR}}, [](DispCall& c) {
            auto* self = Self<RegExpObject>(c);
            const std::wstring text = ToU32(c.ArgStr(0));
            // Each call searches from the start of the text and leaves no position behind, and
            // Global makes no difference.
            c.Return(boost::regex_search(text.begin(), text.end(), self->Compiled()));
        });
        Table().Method(u"Execute", DISPID_UNKNOWN, VT_DISPATCH, {DispParam{VT_BSTR}}, [](DispCall& c) {
            auto* self = Self<RegExpObject>(c);
            // The match results hold iterators into this string, so it has to stay alive and
            // unchanged for the whole loop.
            const std::wstring text = ToU32(c.ArgStr(0));
            const auto off = Utf16Offsets(text);
            std::vector<MatchData> found;
            boost::match_results<std::wstring::const_iterator> m;
            auto start = text.cbegin();
            auto flags = boost::match_default;
            while (boost::regex_search(start, text.cend(), m, self->Compiled(), flags)) {
                MatchData d;
                // Measured from the start of the text, not from where this search began, so later
                // matches also report their place in the full string.
                const std::size_t pos = static_cast<std::size_t>(m[0].first - text.cbegin());
                d.value = ToU16(text, pos, static_cast<std::size_t>(m[0].length()));
                d.index = off[pos];
                for (std::size_t i = 1; i < m.size(); ++i)
                    d.subMatches.emplace_back(m[i].matched, m[i].matched ? ToU16(std::wstring(m[i].first, m[i].second)) : u"");
                found.push_back(std::move(d));
                if (!self->global_) break;
                start = m[0].second;
                // An empty match would be found again at the same place forever, so the search
                // steps on by one character, or stops at the end. For "a*" over "ba" this gives an
                // empty match at 0, "a" at 1 and an empty match at 2.
                if (m[0].length() == 0) {
                    if (start == text.cend()) break;
                    ++start;
                }
                // Tells later searches that a character exists before their start. Without it "^"
                // would match at each restart, and "\b" would judge the boundary as if the text
                // began there.
                flags = flags | boost::match_prev_avail;
            }
            auto* matches = new MatchesObject(std::move(found));
            c.Return(static_cast<IDispatch*>(matches));
            matches->Release();
        });
        Table().Method(u"Replace", DISPID_UNKNOWN, VT_BSTR, {DispParam{VT_BSTR}, DispParam{VT_BSTR}}, [](DispCall& c) {
            auto* self = Self<RegExpObject>(c);
            const std::wstring text = ToU32(c.ArgStr(0));
            const std::wstring with = ToU32(c.ArgStr(1));
            // Perl format rules apply to the replacement, so $1 inserts the first group and $& the
            // whole match. Without Global only the first match is replaced; text that does not
            // match is copied through.
            auto flags = boost::format_perl;
            if (!self->global_) flags = flags | boost::format_first_only;
            const std::wstring out = boost::regex_replace(text, self->Compiled(), with, flags);
            c.Return(std::u16string_view(ToU16(out)));
        });
    }

private:
    // Gives the compiled expression, building it when a setter has dropped it or none exists yet.
    // The reference holds until the next write to Pattern, IgnoreCase or Multiline. A failed build
    // leaves nothing stored, so the next use tries again and raises the same error.
    const boost::wregex& Compiled()
    {
        if (!compiled_) {
            boost::regex::flag_type flags = boost::regex::perl;
            if (ignoreCase_) flags = flags | boost::regex::icase;
            // Boost lets ^ and $ match at line breaks inside the text by default, so the flag has
            // to be given when Multiline is off, not when it is on.
            if (!multiline_) flags = flags | boost::regex::no_mod_m;
            try {
                const std::wstring p = ToU32(pattern_);
                compiled_ = std::make_unique<boost::wregex>(p, flags);
            } catch (const std::exception&) {
                throw DispatchException::FromSCode(VbsErrorScode(5017), vbs::ErrorDescription(5017));
            }
        }
        return *compiled_;
    }

    std::u16string pattern_;
    bool ignoreCase_ = false;
    bool global_ = false;
    bool multiline_ = false;
    std::unique_ptr<boost::wregex> compiled_;
};

// ---------------------------------------------------------------------------
// Scripting.Dictionary: keys are variants; text keys compare binary (or
// without case under CompareMode 1), numbers by value.
class DictionaryObject;

}  // namespace

// The dictionaries now alive that were created with this list. The pointers are not counted
// references: each dictionary adds itself when built and takes itself out when destroyed. Each
// also shares ownership of the list, so the list outlasts its members. The lock guards the set,
// not the contents of the dictionaries.
struct DictionaryList {
    std::mutex lock;
    std::unordered_set<DictionaryObject*> live;
};

namespace {

// Entries live in two parallel vectors, keys_ with the key values and items_ with the stored
// values, both in order of insertion. index_ leads from a key's identity text, made by Key, to the
// position in both. Lookups go through Key first, so all members agree on which keys are equal.
class DictionaryObject : public DispatchObject {
public:
    explicit DictionaryObject(std::shared_ptr<DictionaryList> list) : list_(std::move(list))
    {
        // A dictionary made without a list works the same for scripts but is unknown to
        // EmptyUnreachableDictionaries.
        if (list_) {
            std::lock_guard guard(list_->lock);
            list_->live.insert(this);
        }
        Table().SetSource(u"Scripting.Dictionary");
        Table().Property(
            u"Item", DISPID_VALUE, VT_VARIANT,
            [](DispCall& c) {
                auto* self = Self<DictionaryObject>(c);
                const std::u16string key = self->Key(c.Arg(0));
                auto it = self->index_.find(key);
                if (it == self->index_.end()) {
                    // Reading a missing key adds it, empty.
                    self->Insert(key, c.Arg(0), Value());
                    return;
                }
                c.ReturnVariant(self->items_[it->second].second);
            },
            [](DispCall& c) {
                auto* self = Self<DictionaryObject>(c);
                const std::u16string key = self->Key(c.Arg(0));
                Value v(c.Value());
                // A reference to a variant is replaced by a copy of what it points to. Otherwise
                // the entry would follow the caller's variable, and point at nothing once that was
                // gone.
                if (v.vt == (VT_BYREF | VT_VARIANT)) v = Value(*v.pvarVal);
                auto it = self->index_.find(key);
                // A new key goes to the end, while an existing one gets its value replaced in
                // place and keeps its position in the order.
                if (it == self->index_.end()) self->Insert(key, c.Arg(0), std::move(v));
                else self->items_[it->second].second = std::move(v);
            },
            {DispParam{VT_VARIANT}});
        // Set d(key) = object
        Table().Add(DispMember{u"Item", DISPID_VALUE, DISPATCH_PROPERTYPUTREF, VT_EMPTY,
                               {DispParam{VT_VARIANT}, DispParam{VT_VARIANT}}, [](DispCall& c) {
                                   auto* self = Self<DictionaryObject>(c);
                                   const std::u16string key = self->Key(c.Arg(0));
                                   Value v(c.Value());
                                   if (v.vt == (VT_BYREF | VT_VARIANT)) v = Value(*v.pvarVal);
                                   auto it = self->index_.find(key);
                                   if (it == self->index_.end()) self->Insert(key, c.Arg(0), std::move(v));
                                   else self->items_[it->second].second = std::move(v);
                               }});
        Table().Method(u"Add", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_VARIANT}, DispParam{VT_VARIANT}},
                       [](DispCall& c) {
                           auto* self = Self<DictionaryObject>(c);
                           const std::u16string key = self->Key(c.Arg(0));
                           // Unlike assigning through Item, Add refuses a key that exists. The
                           // check comes before any change, so a failed Add leaves the dictionary
                           // as it was.
                           if (self->index_.count(key))
                               throw DispatchException::FromSCode(VbsErrorScode(457), vbs::ErrorDescription(457));
                           Value v(c.Arg(1));
                           if (v.vt == (VT_BYREF | VT_VARIANT)) v = Value(*v.pvarVal);
                           self->Insert(key, c.Arg(0), std::move(v));
                       });
        Table().Method(u"Exists", DISPID_UNKNOWN, VT_BOOL, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            auto* self = Self<DictionaryObject>(c);
            // Only looks the key up; unlike reading Item, it does not add a missing one.
            c.Return(self->index_.count(self->Key(c.Arg(0))) != 0);
        });
        Table().Method(u"Remove", DISPID_UNKNOWN, VT_EMPTY, {DispParam{VT_VARIANT}}, [](DispCall& c) {
            auto* self = Self<DictionaryObject>(c);
            auto it = self->index_.find(self->Key(c.Arg(0)));
            if (it == self->index_.end())
                throw DispatchException::FromSCode(VbsErrorScode(32811), vbs::ErrorDescription(32811));
            self->Erase(it->second);
        });
        Table().Method(u"RemoveAll", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& c) {
            auto* self = Self<DictionaryObject>(c);
            self->items_.clear();
            self->keys_.clear();
            self->index_.clear();
        });
        Table().Property(u"Count", DISPID_UNKNOWN, VT_I4,
                         [](DispCall& c) { c.Return(static_cast<LONG>(Self<DictionaryObject>(c)->items_.size())); });
        Table().Method(u"Keys", DISPID_UNKNOWN, VT_VARIANT, {}, [](DispCall& c) {
            auto* self = Self<DictionaryObject>(c);
            // The array belongs to this handler, so it is cleared once it has been passed on as
            // the result.
            VARIANT a = self->ArrayOf(true);
            c.ReturnVariant(a);
            VariantClear(&a);
        });
        Table().Method(u"Items", DISPID_UNKNOWN, VT_VARIANT, {}, [](DispCall& c) {
            auto* self = Self<DictionaryObject>(c);
            VARIANT a = self->ArrayOf(false);
            c.ReturnVariant(a);
            VariantClear(&a);
        });
        Table().Property(
            u"CompareMode", DISPID_UNKNOWN, VT_I4, [](DispCall& c) { c.Return(Self<DictionaryObject>(c)->compareMode_); },
            [](DispCall& c) {
                auto* self = Self<DictionaryObject>(c);
                // Stored identities were made under the current mode, and a change would leave
                // them unmatched by new lookups. The mode can therefore be set only while the
                // dictionary is empty, which includes after RemoveAll.
                if (!self->items_.empty()) throw DispatchException::FromSCode(VbsErrorScode(5), vbs::ErrorDescription(5));
                self->compareMode_ = c.ArgI4(0);
            });
        Table().Property(
            u"Key", DISPID_UNKNOWN, VT_VARIANT, {},
            [](DispCall& c) {
                auto* self = Self<DictionaryObject>(c);
                auto it = self->index_.find(self->Key(c.Arg(0)));
                if (it == self->index_.end())
                    throw DispatchException::FromSCode(VbsErrorScode(32811), vbs::ErrorDescription(32811));
                // The position is copied out first because erasing the index entry makes the
                // iterator invalid. Both error checks come before the first change.
                const std::size_t i = it->second;
                const std::u16string newKey = self->Key(c.Value());
                if (self->index_.count(newKey))
                    throw DispatchException::FromSCode(VbsErrorScode(457), vbs::ErrorDescription(457));
                self->index_.erase(it);
                self->index_[newKey] = i;
                self->keys_[i] = Value(c.Value());
            },
            {DispParam{VT_VARIANT}});
        Table().Property(u"_NewEnum", DISPID_NEWENUM, VT_UNKNOWN, [](DispCall& c) {
            auto* self = Self<DictionaryObject>(c);
            IEnumVARIANT* e = nullptr;
            // Enumeration walks the keys, not the items, in the order of the vector.
            CreateEnumVariant(self->keys_.data(), static_cast<ULONG>(self->keys_.size()), &e);
            c.Return(static_cast<IUnknown*>(e));
            e->Release();
        });
    }

    // Calls `f` with every value the dictionary holds, keys and items.
    template <class F>
    void ForEachHeld(F&& f) const
    {
        // An object used as a key is held just as one stored as an item, so both vectors have to
        // be walked for the reference counts to come out right.
        for (const Value& k : keys_) f(static_cast<const VARIANT&>(k));
        for (const auto& item : items_) f(static_cast<const VARIANT&>(item.second));
    }
    // Lets go of everything it holds; the caller releases it.
    void TakeContents(std::vector<Value>& keys, std::vector<std::pair<std::u16string, Value>>& items)
    {
        // Swapping with the caller's empty vectors leaves the dictionary empty before any value is
        // released. If a release leads back here, it finds no half-destroyed entries.
        keys.swap(keys_);
        items.swap(items_);
        index_.clear();
    }

private:
    // The lock is held only for the destructor's body. The stored values are destroyed after it,
    // when the lock is free again; they may include other dictionaries of the same list, whose
    // destructors take this same non-recursive mutex.
    ~DictionaryObject() override
    {
        if (!list_) return;
        std::lock_guard guard(list_->lock);
        list_->live.erase(this);
    }

    // The identity of a key: its type class and text.
    std::u16string Key(const VARIANT& in)
    {
        Value v(in);
        if (v.vt & VT_BYREF) {
            Value d;
            VariantCopyInd(&d, &v);
            v = std::move(d);
        }
        switch (v.vt) {
        case VT_BSTR: {
            std::u16string k(v.Text());
            // Mode 1 folds the text so that case does not count. Any other mode value compares
            // exactly.
            if (compareMode_ == 1) k = vesk::com::FoldName(k);
            return u"s" + k;
        }
        case VT_DISPATCH: case VT_UNKNOWN: {
            IUnknown* unk = nullptr;
            // COM promises one fixed IUnknown pointer per object, whichever interface is asked, so
            // this pointer serves as the identity. It is needed only as text and is released at
            // once. Null objects all share one key.
            if (v.punkVal) v.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(unk));
            if (unk) unk->Release();
            return u"o" + std::u16string(buf, buf + std::strlen(buf));
        }
        case VT_EMPTY: return u"e";
        case VT_NULL: return u"n";
        default: {
            Value r;
            // Numeric types meet as doubles, so an integer 1 and a double 1.0 are the same key,
            // d1. What cannot be converted, such as an array, is a type mismatch. Seventeen
            // significant digits are enough to keep any two different doubles apart.
            if (FAILED(VariantChangeType(&r, &v, 0, VT_R8))) throw DispatchError{DISP_E_TYPEMISMATCH};
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", r.dblVal);
            return u"d" + std::u16string(buf, buf + std::strlen(buf));
        }
        }
    }
    // Adds an entry at the end; the caller must have checked that the key is not in the index yet.
    // The key value is stored without references, so it does not depend on the caller's variable.
    void Insert(const std::u16string& key, const VARIANT& keyValue, Value v)
    {
        Value k(keyValue);
        if (k.vt & VT_BYREF) {
            Value d;
            VariantCopyInd(&d, &k);
            k = std::move(d);
        }
        // The size before the push is the position the new entry will get: with two entries
        // present it is 2.
        index_[key] = items_.size();
        keys_.push_back(std::move(k));
        items_.emplace_back(key, std::move(v));
    }
    void Erase(std::size_t i)
    {
        index_.erase(items_[i].first);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
        // Entries behind the removed one have moved down by one in both vectors, so their
        // positions follow. Removing position 1 of three turns 2 into 1 and leaves 0 alone. This
        // makes a removal linear in the number of entries.
        for (auto& [k, idx] : index_)
            if (idx > i) --idx;
    }
    // Builds a zero-based array of variants from the keys or the items. SafeArrayPutElement copies
    // each element, so the array stands apart from the dictionary, and the caller must clear it.
    // An empty dictionary gives an array with no elements.
    VARIANT ArrayOf(bool keys)
    {
        SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items_.size()));
        for (LONG i = 0; i < static_cast<LONG>(items_.size()); ++i) {
            VARIANT& v = keys ? static_cast<VARIANT&>(keys_[i]) : static_cast<VARIANT&>(items_[i].second);
            SafeArrayPutElement(sa, &i, &v);
        }
        VARIANT out;
        VariantInit(&out);
        out.vt = VT_ARRAY | VT_VARIANT;
        out.parray = sa;
        return out;
    }

    // The stored values, each with the identity text it was inserted under.
    std::vector<std::pair<std::u16string, Value>> items_;
    // The key values themselves, given back by Keys and the enumerator; the identity text could
    // not restore their type or original case.
    std::vector<Value> keys_;
    std::map<std::u16string, std::size_t> index_;
    LONG compareMode_ = 0;
    std::shared_ptr<DictionaryList> list_;
};

// Calls `f` with every object a value holds, inside arrays too. A reference
// (VT_BYREF) borrows and holds nothing.
template <class F>
void ForEachObjectIn(const VARIANT& v, F& f)
{
    if (v.vt & VT_BYREF) return;
    // Both kinds are read through punkVal, as the two pointers share the same place in the
    // variant's union. The pointer is passed on as stored, without asking for another interface.
    if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) {
        if (v.punkVal) f(static_cast<const void*>(v.punkVal));
        return;
    }
    if (!(v.vt & VT_ARRAY) || !v.parray || !v.parray->pvData) return;
    const SAFEARRAY* sa = v.parray;
    // The element count is the product of all dimensions, so 3 by 4 gives 12, and an array without
    // dimensions gives 0. The data is then walked as one flat run.
    std::size_t count = sa->cDims ? 1 : 0;
    for (USHORT d = 0; d < sa->cDims; ++d) count *= sa->rgsabound[d].cElements;
    switch (v.vt & VT_TYPEMASK) {
    case VT_VARIANT:
        // Elements that are variants may hold objects or further arrays, so each goes through this
        // function again.
        for (std::size_t i = 0; i < count; ++i) ForEachObjectIn(static_cast<const VARIANT*>(sa->pvData)[i], f);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        for (std::size_t i = 0; i < count; ++i)
            if (IUnknown* p = static_cast<IUnknown* const*>(sa->pvData)[i]) f(static_cast<const void*>(p));
        break;
    default:
        break;
    }
}

}  // namespace

IDispatch* CreateVbsRegExp() { return new RegExpObject; }
// The list may be null, which leaves the dictionary untracked. The caller receives the object's
// first reference.
IDispatch* CreateVbsDictionary(const std::shared_ptr<DictionaryList>& list) { return new DictionaryObject(list); }
std::shared_ptr<DictionaryList> NewDictionaryList() { return std::make_shared<DictionaryList>(); }

// Frees dictionaries that keep only each other alive, which reference counting cannot do. If A and
// B hold each other and nothing else does, both counts are explained from inside and both are
// emptied. If a variable holds A, A stays, and B through it. A cycle through some other kind of
// object counts as held from outside and is kept.
void EmptyUnreachableDictionaries(DictionaryList& list)
{
    std::vector<DictionaryObject*> live;
    {
        // Only the copying is locked. Releasing dictionaries later runs destructors that take this
        // lock, so it must be free by then. The copied pointers hold no references, so the
        // dictionaries must not change or go away from elsewhere during the run.
        std::lock_guard guard(list.lock);
        live.assign(list.live.begin(), list.live.end());
    }
    if (live.empty()) return;
    // Each dictionary under every pointer a script may hold it by.
    std::unordered_map<const void*, std::size_t> which;
    for (std::size_t i = 0; i < live.size(); ++i) {
        DictionaryObject* d = live[i];
        // Different base interfaces can have different addresses within one object, so each is
        // entered. A reference held through an address not entered here is not subtracted below,
        // so it counts as outside and the dictionary is kept.
        which[static_cast<const void*>(static_cast<IDispatchEx*>(d))] = i;
        which[static_cast<const void*>(static_cast<IProvideClassInfo*>(d))] = i;
    }
    auto forEachListedIn = [&](const DictionaryObject* d, auto&& f) {
        // Runs once for each reference, not once for each dictionary. One stored under two keys is
        // reported twice, matching the two counts it holds.
        auto onObject = [&](const void* p) {
            const auto it = which.find(p);
            if (it != which.end()) f(it->second);
        };
        d->ForEachHeld([&](const VARIANT& v) { ForEachObjectIn(v, onObject); });
    };
    // References from outside the list: all of a dictionary's references
    // but those the listed dictionaries hold.
    std::vector<long> outside(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        // AddRef returns the count including the one just added, so 1 is taken off: a dictionary
        // with three references reports 4 and starts at 3.
        const ULONG refs = live[i]->AddRef();
        live[i]->Release();
        outside[i] = static_cast<long>(refs) - 1;
    }
    // A dictionary that holds itself is subtracted here too, so a self-reference alone does not
    // keep it.
    for (const DictionaryObject* d : live) forEachListedIn(d, [&](std::size_t i) { --outside[i]; });
    // What something outside holds keeps, with all it reaches.
    std::vector<bool> reached(live.size());
    std::deque<std::size_t> next;
    for (std::size_t i = 0; i < live.size(); ++i)
        if (outside[i] > 0) {
            reached[i] = true;
            next.push_back(i);
        }
    while (!next.empty()) {
        const std::size_t i = next.front();
        next.pop_front();
        forEachListedIn(live[i], [&](std::size_t j) {
            // Each dictionary is queued once at most, which ends the walk even when the references
            // run in circles.
            if (reached[j]) return;
            reached[j] = true;
            next.push_back(j);
        });
    }
    std::vector<DictionaryObject*> unreached;
    // What is left has no outside reference and is not held by any dictionary that stays, since
    // the walk would have reached it from there.
    for (std::size_t i = 0; i < live.size(); ++i)
        if (!reached[i]) unreached.push_back(live[i]);
    // All of them alive until every one is empty: emptying one releases others.
    for (DictionaryObject* d : unreached) d->AddRef();
    for (DictionaryObject* d : unreached) {
        std::vector<Value> keys;
        std::vector<std::pair<std::u16string, Value>> items;
        // The local vectors end with each pass of the loop, so the values are released when the
        // dictionary is already empty.
        d->TakeContents(keys, items);
    }
    // With the contents gone, the reference added above is the last one, and this destroys the
    // dictionary and takes it off the list.
    for (DictionaryObject* d : unreached) d->Release();
}
