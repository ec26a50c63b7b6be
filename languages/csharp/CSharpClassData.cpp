/*
 * Supplies the parts of a parse sink that every parse shares: the raw storage the parser works in
 * and default answers to its calls. The namespace and using calls record what they are given and
 * answer 1, while the other defaults answer a fixed 0 or 1 and change nothing. Two helpers turn
 * parameter records back into modifier, type and name.
 */
#include "languages/csharp/CSharpClassData.h"

namespace {

// Allocates bytes without running constructors, which is why the destructor releases them with a
// plain ::operator delete[] and not with a delete[] expression.
CSharpParseValue* RawValues() { return static_cast<CSharpParseValue*>(::operator new[](sizeof(CSharpParseValue) * CSharpClassData::kStackSize)); }

} // namespace

CSharpClassData::CSharpClassData() : ValuePool(RawValues()), ValueStack(RawValues()), StateStack(new int[kStackSize]) {}

CSharpClassData::~CSharpClassData()
{
    ::operator delete[](ValuePool);
    ::operator delete[](ValueStack);
    delete[] StateStack;
}

int CSharpClassData::GetResult(CString&) { return 0; }

int CSharpClassData::BeginNamespace(const CSharpParseValue& name)
{
    Namespaces.push_back(NameOf(name));
    return 1;
}

int CSharpClassData::EndNamespace(const CSharpParseValue&)
{
    if (!Namespaces.empty()) Namespaces.pop_back();
    return 1;
}

int CSharpClassData::AddUsingAlias(LPCTSTR alias, LPCTSTR fullName)
{
    Aliases[alias] = fullName;
    return 1;
}

int CSharpClassData::AddUsingNamespace(LPCTSTR name)
{
    UsingNamespaces.emplace_back(name);
    return 1;
}

int CSharpClassData::CheckIdentifier(const CSharpParseValue&) { return 1; }
int CSharpClassData::GetEndToken() { return 0; }
int CSharpClassData::IsResolved() { return 1; }

CSharpParameter SplitCSharpParameter(const CSharpParseValue& record)
{
    const std::u16string text = NameOf(record);
    CSharpParameter p;
    // For "ref int x" the last space yields the name "x" and the type "ref int", from which the
    // loop then takes "ref". Text without a space is all name.
    const size_t space = text.find_last_of(u' ');
    if (space == std::u16string::npos) {
        p.name = text;
        return p;
    }
    p.name = text.substr(space + 1);
    p.type = text.substr(0, space);
    for (const char16_t* modifier : {u"ref", u"out", u"params"}) {
        const std::u16string m(modifier);
        // The space after the modifier must match too, so a type such as "refs" stays whole.
        if (p.type.size() > m.size() && p.type.compare(0, m.size(), m) == 0 && p.type[m.size()] == u' ') {
            p.modifier = m;
            p.type.erase(0, m.size() + 1);
            break;
        }
    }
    return p;
}

std::vector<const CSharpParseValue*> CSharpParameterRecords(const CSharpParseValue* list)
{
    std::vector<const CSharpParseValue*> records;
    if (!list) return records;
    for (const CSharpParseValue* r = list->Next; r && records.size() < CSharpClassData::kStackSize; r = r->Next) records.push_back(r);
    return records;
}
