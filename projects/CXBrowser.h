// The script object every script sees as "Browser": hands packages (and
// builds) to the project panel's trees, which show them until they are
// taken back. It holds a reference to each package it handed over and
// lets go of them all when it goes.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <vector>

class IPackage;

class CXBrowser : public CCmdTarget {
    DECLARE_DYNCREATE(CXBrowser)
public:
    // One reference, held by the creator.
    CXBrowser();
    ~CXBrowser() override;

    BSTR GetType();
    // False without a panel or for a package already handed over.
    BOOL AddPackage(const VARIANT& package);
    BOOL RemovePackage(const VARIANT& package);
    // A List of the packages handed over, in order.
    VARIANT GetPackageList();

    // The maker the script host asks for the process-wide object.
    static IDispatch* Make();

    DECLARE_DISPATCH_MAP()

private:
    std::vector<IPackage*> m_packages;
};
