// The script object every script sees as "Java": questions about Java files
// and classes (the class and package a file declares, the root of its source
// or class tree, where a class's source or class file lies, which compiled
// class holds a line) and the code insight of the Java editor's scripts: the
// outline of a source as a token tree, the members of a class, the type of a
// variable or of the expression before the caret, and the declarations and
// references of a source. It keeps nothing between calls.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXJavaUtilities : public CCmdTarget {
    DECLARE_DYNCREATE(CXJavaUtilities)
public:
    // One reference, held by the creator.
    CXJavaUtilities();

    BSTR GetType();
    VARIANT GetClassName(const VARIANT& file);
    VARIANT CreateJavaPackage();
    BOOL SetMSJDebugMode();
    BOOL ClearMSJDebugMode();
    VARIANT CreateJavaFile(const VARIANT& callback, const VARIANT& templateName, const VARIANT& extension);
    VARIANT GetClassPath(const VARIANT& file);
    VARIANT OpenClassSource(LPCTSTR className, LPCTSTR folder, const VARIANT& folderList, const VARIANT& activate);
    VARIANT GetClassSourcePath(LPCTSTR className, LPCTSTR folder, const VARIANT& folderList);
    BSTR GetPackageName(const VARIANT& file);
    void LoadClass(LPCTSTR, const VARIANT&, const VARIANT&);
    void UnloadClass(LPCTSTR, const VARIANT&, const VARIANT&);
    void RunJDKStaticObjectMethod(LPCTSTR, LPCTSTR, const VARIANT&, const VARIANT&, const VARIANT&, const VARIANT&);
    void RunJDKStaticMainMethod(LPCTSTR, const VARIANT&, const VARIANT&);
    VARIANT Parse(const VARIANT& editor, const VARIANT& reportErrors, const VARIANT& includeFields);
    VARIANT GetClassMembers(const VARIANT& editor, LPCTSTR className, long modifierMasks, long options, const VARIANT& sourceFile,
                            const VARIANT& sourcePathList, const VARIANT& moreSourcePaths, const VARIANT& classPathList);
    VARIANT GetVariableType(const VARIANT& editor, const VARIANT& nameOrRange, const VARIANT& sourcePathList, const VARIANT& moreSourcePaths,
                            const VARIANT& classPathList, const VARIANT& ownerOfMethod);
    VARIANT GetClassnameForSource(long line, LPCTSTR sourceFile, LPCTSTR packageName, const VARIANT& classPathList);
    BSTR GetSourcefileName(LPCTSTR className, const VARIANT& classPathList);
    VARIANT NewJDKDebugger(LPCTSTR toolPath, LPCTSTR commandLine, const VARIANT& onCleanupHandlerPath, const VARIANT& verboseLevel,
                           const VARIANT& output, const VARIANT& jvmOptions);
    VARIANT GetFactors(const VARIANT& editor, const VARIANT& sourcePathList, const VARIANT& classPathList);

    DECLARE_DISPATCH_MAP()
};
