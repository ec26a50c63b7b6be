/*
 * Builds a command's menu texts once from its name, taking a null name as empty.
 */
#include "browser/webedit/CWebEditCommand.h"

CWebEditCommand::CWebEditCommand(LPCTSTR name, BOOL repeatable)
    : m_bRepeatable(repeatable), m_strName(name ? name : u""), m_strRepeatText(u"&Repeat " + m_strName),
      m_strUndoText(u"&Undo " + m_strName), m_strRedoText(u"&Redo " + m_strName)
{
}
