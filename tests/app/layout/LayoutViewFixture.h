// Layout documents opened into layout views of a main MDI frame: a layout
// type (resource 10, the layout frame) in a test application whose profile
// lies in the test's folder. Each test sets the layout views' script-object
// maker it needs; it is cleared after the test.
#pragma once

#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEdit.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "mainframe/frames/CLayoutFrame.h"

#include "tests/app/MdiTestApp.h"
#include "tests/platform/base/TempTree.h"

#include <memory>

class LayoutViewFixture : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        env = std::make_unique<MdiTestApp>(P("test.ini"));
        layout = new CEditorMultiDocTemplate(10, RUNTIME_CLASS(COleLayoutDoc), RUNTIME_CLASS(CLayoutFrame),
                                             RUNTIME_CLASS(COleLayoutEdit), FALSE);
        env->app->AddDocTemplate(layout);
    }
    void TearDown() override
    {
        env.reset();
        g_pfnCreateLayoutScriptObject = nullptr;
        TempTree::TearDown();
    }
    // The first view of the document opened from `path` (a new one for null).
    COleLayoutEdit* Open(LPCTSTR path = nullptr)
    {
        CDocument* doc = layout->OpenFileDocument(path, TRUE, TRUE, 0);
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        return dynamic_cast<COleLayoutEdit*>(pos ? doc->GetNextView(pos) : nullptr);
    }

    std::unique_ptr<MdiTestApp> env;
    CEditorMultiDocTemplate* layout = nullptr;
};
