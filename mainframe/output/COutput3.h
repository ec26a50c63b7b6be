// The writer of the "Results" tab. It appends as the editor does, with its
// own counts: event names are not counted, and for kinds -3 and -4 the
// caret follows the text whether or not the editor has the focus.
#pragma once

#include "mainframe/output/COutput.h"

class COutput3 : public COutput {
public:
    explicit COutput3(COutputEdit* target) : m_pTarget(target) {}

    void Write(LPCTSTR text, int kind) override;
    // 'File "path" Line n: ' and the text, however long.
    void WriteLocated(LPCTSTR path, int line, LPCTSTR text, int kind) override;
    void Clear() override;
    int GetWriteCount() const override { return m_nWriteCount; }
    int GetTypedInsertCount() const { return m_nTypedCount; }
    void ApplyFont() override;
    BOOL GoToNextError() override;
    BOOL GoToPrevError() override;
    // The target takes the active look without taking the focus.
    void Activate() override;
    void SetClickHandlerScript(LPCTSTR path) override;
    COutputEdit* GetEditor() const override { return m_pTarget; }
    int GetAutoActivate() const override;
    int GetAutoShow() const override;

private:
    COutputEdit* m_pTarget;
    int m_nWriteCount = 0;
    int m_nTypedCount = 0;
};

// The one writer, for the "Results" tab; made and deleted by the output panel.
extern COutput3* g_pOutputWriter;
