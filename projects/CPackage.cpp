/*
 * Registers the three empty package classes for serialization, with schema 1.
 */
#include "projects/CPackage.h"

IMPLEMENT_SERIAL(CPackage, CCmdTarget, 1)
IMPLEMENT_SERIAL(CJavaApplicationPackage, CPackage, 1)
IMPLEMENT_SERIAL(CJavaAppletPackage, CPackage, 1)
