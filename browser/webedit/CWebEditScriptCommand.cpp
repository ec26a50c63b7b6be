/*
 * Holds a page's data and its two functions as variants and calls the functions through IDispatch.
 * Doing and redoing are the same call. A clone refers to the same function objects.
 */
#include "browser/webedit/CWebEditScriptCommand.h"

#include "platform/com/oaidl.h"

CWebEditScriptCommand::CWebEditScriptCommand(LPCTSTR name, BOOL repeatable, const VARIANT& data,
                                             const VARIANT& doFunction, const VARIANT& undoFunction)
    : CWebEditCommand(name, repeatable)
{
    // VariantCopyInd clears its destination first, so the three must be valid variants before the
    // copies.
    VariantInit(&m_data);
    VariantInit(&m_do);
    VariantInit(&m_undo);
    // The Ind form follows VT_BYREF, so the command holds the value itself and not a pointer to a
    // variable of the caller.
    VariantCopyInd(&m_data, const_cast<VARIANT*>(&data));
    VariantCopyInd(&m_do, const_cast<VARIANT*>(&doFunction));
    VariantCopyInd(&m_undo, const_cast<VARIANT*>(&undoFunction));
}

CWebEditScriptCommand::~CWebEditScriptCommand()
{
    VariantClear(&m_data);
    VariantClear(&m_do);
    VariantClear(&m_undo);
}

CWebEditCommand* CWebEditScriptCommand::Clone() const
{
    return new CWebEditScriptCommand(m_strName, m_bRepeatable, m_data, m_do, m_undo);
}

void CWebEditScriptCommand::Call(const VARIANT& function) const
{
    if (function.vt != VT_DISPATCH || !function.pdispVal) return;
    VARIANT arg;
    VariantInit(&arg);
    VariantCopy(&arg, const_cast<VARIANT*>(&m_data));
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    function.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0x400, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    VariantClear(&arg);
}

BOOL CWebEditScriptCommand::Do(CWebEdit*)
{
    Call(m_do);
    return TRUE;
}

void CWebEditScriptCommand::Undo(CWebEdit*) { Call(m_undo); }

void CWebEditScriptCommand::Redo(CWebEdit*) { Call(m_do); }
