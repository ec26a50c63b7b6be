/*
 * Backs the automation object with a Host of its own that belongs to no script, so that Host does
 * not report itself stopped.
 */
#include "scripting/CXHelpEngine.h"

#include "scripting/CXHost.h"
#include "scripting/objects/ApplicationMemberTable.h"

IMPLEMENT_DYNAMIC(CXHelpEngine, CCmdTarget)

const DispatchTable* CXHelpEngine::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXHelpEngine::GetThisDispatchTable()
{
    static const DispatchTable table = MakeHelpEngineDispatchTable();
    return table;
}

CXHelpEngine::CXHelpEngine(bool restricted) : m_restricted(restricted), m_context(new CXHost(nullptr))
{
    EnableAutomation();
}

// GetIDispatch(FALSE) adds no reference, so this Release gives back the one from `new`.
CXHelpEngine::~CXHelpEngine() { m_context->GetIDispatch(FALSE)->Release(); }
