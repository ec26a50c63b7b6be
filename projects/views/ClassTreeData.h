// The data of one item of a class tree: besides what every project tree
// item carries, whether it stands for a source file (or a member read from
// one), whether a parse script added it, and the line it opens at.
#pragma once

#include "projects/views/ProjectTreeData.h"

class ClassTreeData : public ProjectTreeData {
public:
    ClassTreeData(LPCTSTR label, const FILETIME& stamp, IPackage* package, int rank);

    // 1: the item is a source file or a member read from one, and its path
    // is that file; 0: folder, package, group or root.
    int m_fileFlag = 0;
    // 1: a parse script added the item; it has no path of its own and opens
    // the file of its nearest ancestor with the file flag.
    int m_leaf = 0;
    // The member's line in its file; -1 for none.
    int m_line = -1;
    // Set when made: an item mapped under a bare file name with the mark set
    // makes that file be skipped once (the view's own items are mapped under
    // full paths and so are never skipped).
    int m_skipOnce = 1;
    // The picture the item shows (its type).
    int m_image = 0;

protected:
    ~ClassTreeData() override = default;
};
