/*
 * Passes its arguments on; the added fields keep their header defaults.
 */
#include "projects/views/ClassTreeData.h"

ClassTreeData::ClassTreeData(LPCTSTR label, const FILETIME& stamp, IPackage* package, int rank)
    : ProjectTreeData(label, stamp, package, rank)
{
}
