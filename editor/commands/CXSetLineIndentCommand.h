// A script's setting of one line's indentation to a level. Undo puts the
// old indentation text back; the caret on the line moves with the text.
#pragma once

#include "editor/commands/CXSourceEditCommand.h"
#include "platform/base/CString.h"

#include <cstdint>

class CXSetLineIndentCommand : public CXSourceEditCommand {
public:
    CXSetLineIndentCommand(int32_t line, int32_t level) : m_nLine(line), m_nLevel(level) {}

    // 0 when the editor refuses: the document is not enabled for editing,
    // the line does not exist, the level is negative or nothing changed.
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    LPCTSTR GetUndoText() override { return u"&Undo XSetLineIndent"; }
    LPCTSTR GetRedoText() override { return u"&Redo XSetLineIndent"; }

private:
    int32_t m_nLine;
    int32_t m_nLevel;
    CString m_strOldIndent;
};
