#include "platform/html/PageSelection.h"

#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"

namespace vesk::html {

namespace {

// The selection's type: one replaced element alone is a control selection.
constexpr char16_t kType[] =
    u"(function(){var s=getSelection();if(!s||!s.rangeCount)return '0';var r=s.getRangeAt(0);"
    u"if(r.collapsed)return '1';"
    u"if(r.startContainer===r.endContainer&&r.endOffset-r.startOffset===1){"
    u"var n=r.startContainer.childNodes[r.startOffset];"
    u"if(n&&n.nodeType===1&&/^(IMG|INPUT|HR|IFRAME|OBJECT|EMBED|VIDEO|CANVAS|SELECT|TEXTAREA|BUTTON)$/"
    u".test(n.nodeName))return '3';}"
    u"return '2';})()";

// The search over the body's text nodes taken as one text: the selection's
// edge gives the place to search from, the match is mapped back onto the
// text nodes it starts and ends in. Arguments: text, forward, whole word,
// match case, from the selection.
constexpr char16_t kFind[] =
    u"(function(t,fwd,whole,mc,fromSel){var b=document.body;if(!b||!t)return 'no';"
    u"var w=document.createTreeWalker(b,NodeFilter.SHOW_TEXT),nodes=[],starts=[],all='';"
    u"for(var n=w.nextNode();n;n=w.nextNode()){nodes.push(n);starts.push(all.length);all+=n.data;}"
    u"var sel=getSelection(),from;"
    u"if(fromSel&&sel.rangeCount){var r=sel.getRangeAt(0),c=fwd?r.endContainer:r.startContainer;"
    u"if(b.contains(c)){var q=document.createRange();q.setStart(b,0);"
    u"q.setEnd(c,fwd?r.endOffset:r.startOffset);from=q.toString().length;}}"
    u"if(from===undefined)from=fwd?0:all.length;"
    u"var hay=mc?all:all.toLowerCase(),needle=mc?t:t.toLowerCase(),len=t.length;"
    u"function word(ch){return ch!==''&&/[0-9A-Za-z_\\u00C0-\\uFFFF]/.test(ch);}"
    u"function ok(i){return !whole||(!word(all.charAt(i-1))&&!word(all.charAt(i+len)));}"
    u"function next(i){return fwd?hay.indexOf(needle,i):(i<0?-1:hay.lastIndexOf(needle,i));}"
    u"var i=next(fwd?from:from-len);"
    u"while(i>=0&&!ok(i))i=next(fwd?i+1:i-1);"
    u"if(i<0)return 'no';"
    u"function place(p,end){for(var k=0;k<nodes.length;k++){var a=starts[k],e=a+nodes[k].length;"
    u"if(end?(p>a&&p<=e):(p>=a&&p<e))return [nodes[k],p-a];}return null;}"
    u"var s0=place(i,false),s1=place(i+len,true);if(!s0||!s1)return 'no';"
    u"var m=document.createRange();m.setStart(s0[0],s0[1]);m.setEnd(s1[0],s1[1]);"
    u"sel.removeAllRanges();sel.addRange(m);"
    u"var el=s0[0].parentElement;if(el&&el.scrollIntoView)el.scrollIntoView({block:'nearest',inline:'nearest'});"
    u"return 'yes';})";

// Typed as the user types: the engine's history takes it back.
constexpr char16_t kReplace[] =
    u"(function(t){var a=document.activeElement;"
    u"if(document.designMode!=='on'&&!(a&&a.isContentEditable))return 'no';"
    u"var s=getSelection();if(!s.rangeCount||s.getRangeAt(0).collapsed)return 'no';"
    u"return document.execCommand(t===''?'delete':'insertText',false,t)?'yes':'no';})";

} // namespace

PageSelection::Type PageSelection::GetType()
{
    std::u16string answer;
    if (!control_.RunScript(kType, &answer) || answer.size() != 1 || answer[0] < u'0' || answer[0] > u'3')
        return Type::None;
    return static_cast<Type>(answer[0] - u'0');
}

std::u16string PageSelection::GetText()
{
    std::u16string text;
    if (GetType() != Type::Text || !control_.RunScript(u"String(getSelection())", &text)) return {};
    return text;
}

bool PageSelection::Find(std::u16string_view text, bool forward, unsigned flags, bool fromSelection)
{
    if (text.empty()) return false;
    const auto flag = [](bool on) { return std::u16string(on ? u"true" : u"false"); };
    const std::u16string script = std::u16string(kFind) + u"(" + PageBridge::ScriptLiteral(text) + u"," +
                                  flag(forward) + u"," + flag(flags & WholeWord) + u"," + flag(flags & MatchCase) +
                                  u"," + flag(fromSelection) + u")";
    std::u16string answer;
    return control_.RunScript(script, &answer) && answer == u"yes";
}

bool PageSelection::ReplaceText(std::u16string_view text)
{
    const std::u16string script = std::u16string(kReplace) + u"(" + PageBridge::ScriptLiteral(text) + u")";
    std::u16string answer;
    return control_.RunScript(script, &answer) && answer == u"yes";
}

} // namespace vesk::html
