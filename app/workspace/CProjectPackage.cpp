#include "app/ProjectPackage.h"

IMPLEMENT_DYNAMIC(CProjectPackage, CObject)
