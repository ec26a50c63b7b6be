/*
 * Works on the page's selection by running scripts in the control and reading back short text
 * answers. The kind of selection and the search rely on functions the page may lack; each script
 * tests for them first, and a missing one reads as no selection or no match. A script that fails
 * to run gives the same negative results.
 */
#include "platform/html/PageSelection.h"

#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"

#include <string>

namespace vesk::html {

namespace {

// Decimal digits are ASCII, so each char widens to the same UTF-16 unit.
std::u16string Number(unsigned n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Typed as the user types: the engine's history takes it back.
constexpr char16_t kReplace[] =
    u"(function(t){var a=document.activeElement;"
    u"if(document.designMode!=='on'&&!(a&&a.isContentEditable))return 'no';"
    u"var s=getSelection();if(!s.rangeCount||s.getRangeAt(0).collapsed)return 'no';"
    u"return document.execCommand(t===''?'delete':'insertText',false,t)?'yes':'no';})";

} // namespace

PageSelection::Type PageSelection::GetType()
{
    // The page's document members answer it (see PageDocument).
    std::u16string answer;
    // Only one character from '0' to '3' is accepted, which keeps the cast below within Type; '2',
    // for instance, becomes Text.
    if (!control_.RunScript(u"window.__veskSelectionKind ? __veskSelectionKind() : ''", &answer) ||
        answer.size() != 1 || answer[0] < u'0' || answer[0] > u'3')
        return Type::None;
    return static_cast<Type>(answer[0] - u'0');
}

std::u16string PageSelection::GetText()
{
    std::u16string text;
    // The kind is asked first, so a caret or a control selection gives an empty string without the
    // second script.
    if (GetType() != Type::Text || !control_.RunScript(u"String(getSelection())", &text)) return {};
    return text;
}

bool PageSelection::Find(std::u16string_view text, bool forward, unsigned flags, bool fromSelection)
{
    if (text.empty()) return false;
    // Flags other than the two search options are masked off below: 7 is passed to the page as 6.
    const auto flag = [](bool on) { return std::u16string(on ? u"true" : u"false"); };
    // The search of the page's text ranges (see PageDocument).
    const std::u16string script = u"window.__veskFindFromSelection ? __veskFindFromSelection(" +
                                  PageBridge::ScriptLiteral(text) + u"," + flag(forward) + u"," +
                                  Number(flags & (WholeWord | MatchCase)) + u"," + flag(fromSelection) + u") : 'no'";
    std::u16string answer;
    return control_.RunScript(script, &answer) && answer == u"yes";
}

bool PageSelection::ReplaceText(std::u16string_view text)
{
    // The text goes in as a script literal, so quotes in it cannot end the argument. An empty text
    // makes the script delete the selection.
    const std::u16string script = std::u16string(kReplace) + u"(" + PageBridge::ScriptLiteral(text) + u")";
    std::u16string answer;
    return control_.RunScript(script, &answer) && answer == u"yes";
}

} // namespace vesk::html
