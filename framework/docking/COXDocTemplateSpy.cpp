/*
 * Gives the class its runtime type and an empty framework base.
 */
#include "framework/docking/COXDocTemplateSpy.h"

IMPLEMENT_DYNAMIC(COXDocTemplateSpy, CDocTemplate)

COXDocTemplateSpy::COXDocTemplateSpy() : CDocTemplate(0, nullptr, nullptr, nullptr) {}
