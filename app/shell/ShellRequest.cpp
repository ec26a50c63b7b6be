#include "app/shell/ShellRequest.h"

#include "app/shell/CEditorsCommandLineInfo.h"

#include <climits>
#include <string_view>

namespace {

using View = std::u16string_view;

constexpr View kOpen = u"[open(\"";
constexpr View kExec = u"[exec(\"";
constexpr View kSeparator = u"\",\"";
constexpr View kEnd = u"\")]";

bool StartsWithNoCase(View text, View prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i], b = prefix[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (a != b) return false;
    }
    return true;
}

// Decimal text as a 32-bit number: an optional minus and at least one digit.
bool ParseNumber(View text, int& out)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative) ++i;
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

CString Text(View value) { return CString(value.data(), static_cast<int>(value.size())); }

// The body between the opening quote of the first value and the closing
// quote of the last one, or false when the text does not end in `")]`.
bool Body(View text, View prefix, View& body)
{
    if (text.size() < prefix.size() + kEnd.size()) return false;
    if (text.substr(text.size() - kEnd.size()) != kEnd) return false;
    body = text.substr(prefix.size(), text.size() - prefix.size() - kEnd.size());
    return true;
}

bool ParseOpen(View text, CEditorsCommandLineInfo& info)
{
    View body;
    if (!Body(text, kOpen, body)) return false;
    // path [ "," row [ "," column ] ]; no value but the last may hold a quote.
    const size_t first = body.find(kSeparator);
    const View path = body.substr(0, first);
    if (path.empty() || path.find(u'"') != View::npos) return false;
    int row = -1, column = -1;
    if (first != View::npos) {
        View rest = body.substr(first + kSeparator.size());
        const size_t second = rest.find(kSeparator);
        if (!ParseNumber(rest.substr(0, second), row)) return false;
        if (second != View::npos && !ParseNumber(rest.substr(second + kSeparator.size()), column)) return false;
    }
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    info.m_strFileName = Text(path);
    info.m_nRow = row;
    info.m_nColumn = column;
    return true;
}

bool ParseExec(View text, CEditorsCommandLineInfo& info)
{
    View body;
    if (!Body(text, kExec, body)) return false;
    // script "," function "," parameter "," flag; the parameter is what lies
    // between the second separator and the last one.
    const size_t first = body.find(kSeparator);
    if (first == View::npos) return false;
    const size_t second = body.find(kSeparator, first + kSeparator.size());
    if (second == View::npos) return false;
    const size_t parameterStart = second + kSeparator.size();
    // The last separator must lie wholly after the second (no flag otherwise).
    const size_t last = body.rfind(kSeparator);
    if (last == View::npos || last < parameterStart) return false;
    const View script = body.substr(0, first);
    const View function = body.substr(first + kSeparator.size(), second - first - kSeparator.size());
    const View parameter = body.substr(parameterStart, last - parameterStart);
    const View flag = body.substr(last + kSeparator.size());
    if (script.empty() || script.find(u'"') != View::npos) return false;
    if (function.empty() || function.find(u'"') != View::npos) return false;
    if (flag != u"0" && flag != u"1") return false;
    info.m_nShellCommand = CCommandLineInfo::FileNothing;
    info.m_bExec = 1;
    info.m_strFileName = Text(script);
    info.m_strMethod = Text(function);
    info.m_strParameter = Text(parameter);
    info.m_bActivate = flag == u"1" ? 1 : 0;
    return true;
}

} // namespace

ShellRequestKind ParseShellRequest(LPCTSTR text, CEditorsCommandLineInfo& info)
{
    const View request = text ? View(text) : View();
    info.m_nShellCommand = CCommandLineInfo::FileDDE;
    const bool open = StartsWithNoCase(request, kOpen);
    const bool exec = !open && StartsWithNoCase(request, kExec);
    if (!open && !exec) return ShellRequestKind::notOurs;
    // Only the exact lower-case form is ours to carry out.
    if (open) {
        if (request.substr(0, kOpen.size()) != kOpen || !ParseOpen(request, info)) {
            info.m_nShellCommand = CCommandLineInfo::FileDDE;
            return ShellRequestKind::malformed;
        }
        return ShellRequestKind::open;
    }
    if (request.substr(0, kExec.size()) != kExec || !ParseExec(request, info)) {
        info.m_nShellCommand = CCommandLineInfo::FileDDE;
        info.m_bExec = 0;
        return ShellRequestKind::malformed;
    }
    return ShellRequestKind::exec;
}
