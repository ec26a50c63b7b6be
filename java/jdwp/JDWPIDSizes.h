// The byte widths of the five identifier kinds of the connection, one set
// for the program (one debugging connection runs at a time). Each is 8 until
// the VM's IDSizes reply replaces them.
#pragma once

enum class JDWPIDKind { Field, Method, Object, ReferenceType, Frame };

class JDWPIDSizes {
public:
    static int Size(JDWPIDKind kind);
    // Takes the sizes of an IDSizes reply, in its order (field, method,
    // object, reference type, frame). False, changing nothing, when one of
    // them is not between 1 and 64 bytes.
    static bool Set(int field, int method, int object, int referenceType, int frame);
    static void Reset();
    static constexpr int kMaxSize = 64;
};
