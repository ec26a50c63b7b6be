#include "java/CBreakpointInfo.h"

#include "platform/com/oaidl.h"

CBreakpointInfo::CBreakpointInfo(IDispatch* breakpoint, CWnd* parent) : CDialog(IDD, parent), m_pBreakpoint(breakpoint)
{
    if (m_pBreakpoint) m_pBreakpoint->AddRef();
}

CBreakpointInfo::~CBreakpointInfo()
{
    if (m_pBreakpoint) m_pBreakpoint->Release();
}
