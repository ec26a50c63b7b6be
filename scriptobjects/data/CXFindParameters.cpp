#include "scriptobjects/data/CXFindParameters.h"

#include "app/shared/EventScripts.h"
#include "editor/search/CBoostRegexInfo.h"

#include <algorithm>

namespace {
constexpr size_t kHistoryLength = 20;

void MoveToFront(std::vector<CString>& history, const CString& text)
{
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    if (history.size() > kHistoryLength) history.resize(kHistoryLength);
}

int HexValue(TCHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
} // namespace

CXFindParameters::CXFindParameters() = default;
CXFindParameters::~CXFindParameters() = default;

CRegexInfo* CXFindParameters::GetRegex()
{
    if (!regularExpression || findWhat.IsEmpty()) return nullptr;
    if (auto* kept = static_cast<CBoostRegexInfo*>(m_regex.get())) {
        // Whole word is a rule of the search, not of the pattern: a change
        // of it alone still needs an expression that applies it.
        if (kept->Pattern() == findWhat && kept->IsMatchCase() == caseSensitive && kept->IsWholeWord() == wholeWord)
            return kept;
        m_regex.reset();
    }
    m_regex.reset(CreateBoostRegexInfo(findWhat, caseSensitive, wholeWord));
    return m_regex.get();
}

void CXFindParameters::DropRegex() { m_regex.reset(); }

void CXFindParameters::SetFindWhat(const CString& text)
{
    if (text.IsEmpty() || text == findWhat) return;
    findWhat = text;
    RunNotifyScriptString(u"/EventHandlers/Updates/onUpdateFindWhat.script", text);
    DropRegex();
}

void CXFindParameters::SetReplaceWith(const CString& text)
{
    if (text == replaceWith) return;
    replaceWith = text;
    RunNotifyScriptString(u"/EventHandlers/Updates/onUpdateReplaceWith.script", text);
    replaceValue = ExpandEscapes(text);
}

void CXFindParameters::SetMatchCase(bool on)
{
    if (on != caseSensitive) DropRegex();
    caseSensitive = on;
}

void CXFindParameters::SetRegularExpression(bool on)
{
    if (on != regularExpression) DropRegex();
    regularExpression = on;
}

void CXFindParameters::AddToHistories(unsigned long flags)
{
    findFlags = flags;
    if (!findWhat.IsEmpty()) MoveToFront(findHistory, findWhat);
    MoveToFront(replaceHistory, replaceWith);
}

CString CXFindParameters::ExpandEscapes(const CString& text)
{
    CString out;
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        const TCHAR c = text[i];
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const TCHAR next = text[i + 1];
        if (next == u'\\') {
            out += u'\\';
            ++i;
        } else if (next == u'n') {
            out += u'\n';
            ++i;
        } else if (next == u't') {
            out += u'\t';
            ++i;
        } else if (next == u'{') {
            // \{hex}: a character code; anything else stays as written.
            int j = i + 2;
            unsigned value = 0;
            while (j < n && HexValue(text[j]) >= 0 && value <= 0x10FFFF) value = value * 16 + HexValue(text[j++]);
            if (j > i + 2 && j < n && text[j] == u'}' && value > 0 && value <= 0xFFFF) {
                out += static_cast<TCHAR>(value);
                i = j;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

CXFindParameters* GetFindParameters()
{
    static CXFindParameters parameters;
    return &parameters;
}
