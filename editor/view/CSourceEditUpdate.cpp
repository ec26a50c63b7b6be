/*
 * Supplies the runtime class information that MFC type checks use for the hint.
 */
#include "editor/view/CSourceEditUpdate.h"

IMPLEMENT_DYNAMIC(CSourceEditUpdate, CObject)
