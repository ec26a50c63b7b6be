// The program's writer of output text: writes, clears, counts and navigates
// one output.
#pragma once

#include "platform/base/CString.h"

class COutputEdit;

// The interface is purely abstract, so code holding a COutput pointer depends on no particular
// writer or editor window. The virtual destructor lets a concrete writer such as COutput3 be
// deleted correctly through a pointer to this type.
class COutput {
public:
    virtual ~COutput() = default;
    virtual void Write(LPCTSTR text, int kind) = 0;
    virtual void WriteLocated(LPCTSTR path, int line, LPCTSTR text, int kind) = 0;
    virtual void Clear() = 0;
    virtual int GetWriteCount() const = 0;
    virtual void ApplyFont() = 0;
    virtual BOOL GoToNextError() = 0;
    virtual BOOL GoToPrevError() = 0;
    virtual void Activate() = 0;
    virtual void SetClickHandlerScript(LPCTSTR path) = 0;
    virtual COutputEdit* GetEditor() const = 0;
    virtual int GetAutoActivate() const = 0;
    virtual int GetAutoShow() const = 0;
};
