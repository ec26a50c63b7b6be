/*
 * Defines the runtime class record that MFC type checks use for IPackage.
 */
#include "projects/IPackage.h"

IMPLEMENT_DYNAMIC(IPackage, CProjectPackage)
