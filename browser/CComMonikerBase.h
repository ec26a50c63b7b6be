// A moniker whose display names begin with one of two names followed by
// ':' (its class's prefixes). Such a name is parsed into a new moniker of
// the class holding it; a class with empty prefixes parses no name.
#pragma once

#include "browser/CComMonikerRootBase.h"

class CComMonikerBase : public CComMonikerRootBase {
public:
    HRESULT ParseDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR name, ULONG* eaten,
                             IMoniker** result) override;
    using CComMonikerRootBase::ParseDisplayName;

protected:
    // The two prefixes, without their ':'; empty ones never match.
    virtual LPCOLESTR GetPrefix() const { return u""; }
    virtual LPCOLESTR GetAlternatePrefix() const { return u""; }
    // A new moniker of the class for a parsed name (null: not parsed).
    virtual IMoniker* CreateParsedMoniker(LPCOLESTR) { return nullptr; }
};
