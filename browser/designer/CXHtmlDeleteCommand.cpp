#include "browser/designer/CXHtmlDeleteCommand.h"

#include "browser/designer/CXHtmlEditor.h"
#include "platform/html/DesignTableSizing.h"
#include "platform/html/WebBrowserControl.h"

namespace {

// The record of the body and of a selection that is not empty; "" when
// there is nothing selected.
constexpr char16_t kRecord[] =
    u"(function(){var s=getSelection();if(!s.rangeCount||s.isCollapsed)return '';var r=s.getRangeAt(0);"
    u"function path(n){var p=[];while(n&&n!==document.body){var i=0,c=n;while((c=c.previousSibling))i++;"
    u"p.unshift(i);n=n.parentNode;}return n?p:null;}"
    u"var a=path(r.startContainer),b=path(r.endContainer);if(!a||!b)return '';"
    u"return JSON.stringify({html:document.body.innerHTML,a:a,ao:r.startOffset,b:b,bo:r.endOffset});})()";

} // namespace

bool CXHtmlDeleteCommand::Execute(CXHtmlEditor* designer)
{
    vesk::html::WebBrowserControl* control = designer ? designer->GetControl() : nullptr;
    if (!control) return false;
    // Cells selected in a table go as a whole: their rows close up.
    if (vesk::html::DesignTableSizing::SelectedCells(*control) > 0) {
        m_cells = vesk::html::DesignTableSizing::RemoveSelectedCells(*control);
        return !m_cells.empty();
    }
    if (!control->RunScript(kRecord, &m_record) || m_record.empty()) return false;
    control->ExecEditingCommand(EngineCommand());
    return true;
}

void CXHtmlDeleteCommand::Undo(CXHtmlEditor* designer)
{
    vesk::html::WebBrowserControl* control = designer ? designer->GetControl() : nullptr;
    if (control && !m_cells.empty()) {
        vesk::html::DesignTableSizing::RestoreCells(*control, m_cells);
        return;
    }
    if (!control || m_record.empty()) return;
    // The record is the page's own JSON text: handed back as a literal.
    std::u16string script = u"(function(d){document.body.innerHTML=d.html;"
                            u"function node(p){var n=document.body;for(var i=0;i<p.length&&n;i++)n=n.childNodes[p[i]];"
                            u"return n;}var a=node(d.a),b=node(d.b);if(!a||!b)return 'lost';var r=document.createRange();"
                            u"r.setStart(a,d.ao);r.setEnd(b,d.bo);var s=getSelection();s.removeAllRanges();s.addRange(r);"
                            u"(a.nodeType==1?a:a.parentNode).scrollIntoView({block:'nearest'});return 'ok';})(";
    script += m_record;
    script += u")";
    control->RunScript(script);
}
