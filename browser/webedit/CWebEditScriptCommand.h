// A page's own undoable command: the page keeps the data and gives the two
// functions that do and undo it; each is called with the data.
#pragma once

#include "browser/webedit/CWebEditCommand.h"
#include "platform/com/oleauto.h"

class CWebEditScriptCommand : public CWebEditCommand {
public:
    CWebEditScriptCommand(LPCTSTR name, BOOL repeatable, const VARIANT& data, const VARIANT& doFunction,
                          const VARIANT& undoFunction);
    ~CWebEditScriptCommand() override;

    CWebEditCommand* Clone() const override;
    BOOL Do(CWebEdit* view) override;
    void Undo(CWebEdit* view) override;
    void Redo(CWebEdit* view) override;

private:
    // Calls a function object's default member with the data; nothing
    // unless the value holds an object.
    void Call(const VARIANT& function) const;
    VARIANT m_data;
    VARIANT m_do;
    VARIANT m_undo;
};
