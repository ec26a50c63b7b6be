// The package classes older project files name in a package's class tag
// (the plain package and its Java application and applet kinds). They hold
// nothing: the project reader reads the record that follows such a tag into
// a CXPackage, whose source registers them.
#pragma once

#include "platform/mfc/CCmdTarget.h"

class CPackage : public CCmdTarget {
    DECLARE_SERIAL(CPackage)
};

// The two kinds only mark the tag; they add nothing to the plain package.
class CJavaApplicationPackage : public CPackage {
    DECLARE_SERIAL(CJavaApplicationPackage)
};

class CJavaAppletPackage : public CPackage {
    DECLARE_SERIAL(CJavaAppletPackage)
};
