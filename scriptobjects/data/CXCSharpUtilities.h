// The script object every script sees as "CSharp": C# code insight for
// scripts. It parses an editor's text (or a file) and answers the outline
// of its classes and members as a token tree, the members of one class,
// and the type of a variable or of the expression before a point. It keeps
// nothing between calls and raises no errors of its own: a wrong editor, a
// missing window, file or text gives an empty answer.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXCSharpUtilities : public CCmdTarget {
    DECLARE_DYNCREATE(CXCSharpUtilities)
public:
    // One reference, held by the creator.
    CXCSharpUtilities();

    BSTR GetType();
    VARIANT Parse(const VARIANT& editor, const VARIANT& reportErrors, const VARIANT& includeFields);
    VARIANT GetVariableType(const VARIANT& editor, const VARIANT& nameOrRange, const VARIANT& sourcePaths, const VARIANT& assemblies);
    VARIANT GetClassMembers(const VARIANT& editor, LPCTSTR className, long modifierMasks, long options, const VARIANT& file,
                            const VARIANT& sourcePaths, const VARIANT& assemblies);
    BOOL AddAssemblyList(const VARIANT& list);
    void Reset(const VARIANT& first, const VARIANT& second);
    void UpdateSourcePathList(const VARIANT& list);

    DECLARE_DISPATCH_MAP()
};
