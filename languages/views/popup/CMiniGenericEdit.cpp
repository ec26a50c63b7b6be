/*
 * Connects the popup editor messages to the page callbacks held in m_callbacks, on top of the
 * generic source view.
 */
#include "languages/views/popup/CMiniGenericEdit.h"

#include "languages/views/popup/MiniEditMessages.h"

#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CMiniGenericEdit, CGenericEdit)

BEGIN_MESSAGE_MAP(CMiniGenericEdit, CGenericEdit)
    ON_MESSAGE(UM_MINIEDIT_COMMIT, OnMiniEditCommit)
    ON_MESSAGE(UM_MINIEDIT_COMMIT_IF_CHANGED, OnMiniEditCommitIfChanged)
    ON_MESSAGE(UM_MINIEDIT_CLOSED, OnMiniEditClosed)
    ON_WM_CONTEXTMENU()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMiniGenericEdit::CMiniGenericEdit(CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data)
    : m_callbacks(owner, load, save, data)
{
}

void CMiniGenericEdit::OnDestroy()
{
    // The callbacks are told first, while the window handle is still valid and before the base
    // class handles the destruction.
    m_callbacks.Destroying(*this);
    CGenericEdit::OnDestroy();
}
