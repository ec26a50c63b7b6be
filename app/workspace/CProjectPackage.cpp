/*
 * Gives package classes the runtime base that CWorkspaceDoc::CreatePackage tests before creating
 * one.
 */
#include "app/workspace/CProjectPackage.h"

IMPLEMENT_DYNAMIC(CProjectPackage, CCmdTarget)
