/*
 * Gives the JavaScript source view the page callbacks in m_callbacks, which it reaches through the
 * popup editor messages.
 */
#include "languages/views/popup/CMiniJavascriptEdit.h"

#include "languages/views/popup/MiniEditMessages.h"

#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CMiniJavascriptEdit, CJScriptEdit)

BEGIN_MESSAGE_MAP(CMiniJavascriptEdit, CJScriptEdit)
    ON_MESSAGE(UM_MINIEDIT_COMMIT, OnMiniEditCommit)
    ON_MESSAGE(UM_MINIEDIT_COMMIT_IF_CHANGED, OnMiniEditCommitIfChanged)
    ON_MESSAGE(UM_MINIEDIT_CLOSED, OnMiniEditClosed)
    ON_WM_CONTEXTMENU()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMiniJavascriptEdit::CMiniJavascriptEdit(CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data)
    : m_callbacks(owner, load, save, data)
{
}

void CMiniJavascriptEdit::OnDestroy()
{
    // WM_DESTROY arrives while the window handle is still valid, so the callbacks get their turn
    // before CJScriptEdit handles it.
    m_callbacks.Destroying(*this);
    CJScriptEdit::OnDestroy();
}
