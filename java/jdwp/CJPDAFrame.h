// One stack frame of a stopped thread: its identifier, where it stands, and
// its class and method once looked up.
#pragma once

#include "java/jdwp/CJPDAIdentifier.h"
#include "java/jdwp/CJPDALocation.h"

#include "platform/base/CString.h"

#include <string>

class CJPDAClass;
class CJPDAMethod;
class CXTreeNode;

class CJPDAFrame {
public:
    CJPDAFrame() : m_frameId(JDWPIDKind::Frame) {}

    // Loads the frame's class by its identifier when it is not known yet
    // (socket thread: waits while serving the connection); null when the
    // VM does not name it.
    CJPDAClass* EnsureFrameClass();
    // "Cls.method(int, java.lang.String) line N", or empty without a class,
    // a method or a line.
    CString FormatFrameText();
    // The locals tree of the frame's method with the rows in scope at the
    // frame's place shown; null without a class or method.
    CXTreeNode* BuildFrameLocals();

    CJPDAIdentifier m_frameId;
    CJPDALocation m_location;
    CJPDAClass* m_class = nullptr;
    CJPDAMethod* m_method = nullptr;
};

// The readable parameters and result of a JNI method signature:
// "(ILjava/lang/String;)V" gives "(int, java.lang.String)".
std::string FormatMethodSignature(const std::string& signature);
// The readable type of one JNI type signature: "[[I" gives "int[][]",
// "Ljava/util/Date;" gives "java.util.Date".
std::string FormatTypeSignature(const std::string& signature);
