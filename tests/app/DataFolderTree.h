// A temporary tree whose "data" folder is the program's data folder, where
// the map files (enabled types, file encodings, ...) are kept; written back
// and forgotten at the end of each test.
#pragma once

#include "app/shell/AppFolders.h"
#include "app/shared/CXMapFile.h"

#include "tests/platform/base/TempTree.h"

class DataFolderTree : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("data");
        g_dataPath = P("data").c_str();
        CXMapFile::SetHooks({});
    }
    void TearDown() override
    {
        FlushMapFiles();
        g_dataPath.Empty();
        TempTree::TearDown();
    }
};
