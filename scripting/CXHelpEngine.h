// The help engine object of pages (and the script host's shared one): its
// three members do nothing until the help engine has loaded its indexes.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXHost;

class CXHelpEngine : public CCmdTarget {
    DECLARE_DYNAMIC(CXHelpEngine)
public:
    explicit CXHelpEngine(bool restricted = false);
    ~CXHelpEngine() override;
    bool Restricted() const { return m_restricted; }
    CXHost& Context() { return *m_context; }
    DECLARE_DISPATCH_MAP()

private:
    bool m_restricted;
    CXHost* m_context;
};
