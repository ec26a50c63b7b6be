// A script-defined tag rule: what a document type's colouring script answers
// for a word so that the generic language makes a custom tag there. The rule
// holds the script's colouring handler (called as its default member) and
// an optional indentation handler, a symmetric flag the tag copies when it
// is made, an end position and named values. Scripts make one with the
// Editor's newCustomMetaTag; it answers no `type`.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/com/DispatchObject.h"

class ICustomMetaTag;

class CXCustomMetaTag : public DispatchObject {
public:
    // One reference, held by the creator. The handlers get a reference each;
    // the end handler may be null.
    CXCustomMetaTag(IDispatch* startHandler, IDispatch* endHandler, const CString& name);

    // The rule object behind a script value; null for anything else.
    static CXCustomMetaTag* FromVariant(const VARIANT& value);
    // The interface the custom tag of a line holds (its references keep this object).
    ICustomMetaTag* Rule();

    const CString& GetName() const { return m_name; }
    bool IsSymmetric() const { return m_symmetric != 0; }
    int EndLine() const { return m_endLine; }
    int EndCharacter() const { return m_endChar; }
    void SetSymmetric(bool symmetric);
    void SetEnd(int line, int character);
    // A copy of `value` under the name, replacing (and freeing) an older one.
    void SetProperty(const CString& name, const VARIANT& value);
    // A copy of the stored value, empty when there is none; for the empty
    // name a new Map over every stored value.
    VARIANT GetProperty(const CString& name);

private:
    ~CXCustomMetaTag() override;
    class RuleInterface;
    friend class RuleInterface;

    IDispatch* m_startHandler = nullptr;
    IDispatch* m_endHandler = nullptr;
    CString m_name;
    int m_symmetric = 0;
    int m_endLine = -1;
    int m_endChar = -1;
    // Heap VARIANTs owned here; a Map over the whole set keeps this object alive.
    CMapStringToPtr m_properties;
    RuleInterface* m_rule = nullptr;
};

// Installs the colouring hook that runs a document type's
// "onSyntaxColor.script" for the generic language (done once, by the script
// objects' start).
void InstallSyntaxColorScriptHook();
