// A script's own stop entry as a script object: the script asks
// continueOperation as it loops and ends with clear. Without a key nothing
// is listed and the script always goes on.
#pragma once

#include "editor/dialogs/CXStop.h"
#include "platform/mfc/afxdisp.h"

#include <atomic>
#include <memory>

class CXStopCommand : public CCmdTarget, private IXStopOwner {
    DECLARE_DYNAMIC(CXStopCommand)
public:
    CXStopCommand(LPCTSTR name, LPCTSTR key);
    ~CXStopCommand() override;

    // False once the user chose the entry; serves the program's windows first.
    BOOL ContinueOperation();
    // The same answer, and the entry goes from the list.
    BOOL Clear();
    BSTR GetType();

    CString Key() const { return m_key; }
    // The entry while it is listed (tests compare it).
    CXStop* Entry() const { return m_entry.load(); }
    DECLARE_DISPATCH_MAP()

private:
    // The entry was chosen: the main window deletes it.
    void ForgetStopEntry(CXStop* entry) override;
    void Release();
    std::atomic<CXStop*> m_entry{nullptr};
    std::shared_ptr<CXStop::Link> m_link;
    bool m_listed = false;
    CString m_key;
};
