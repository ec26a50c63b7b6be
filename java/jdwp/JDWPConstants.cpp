/*
 * Turns the error code of a debug wire protocol reply into text for messages, using a fixed table.
 */
#include "java/jdwp/JDWPConstants.h"

#include <algorithm>
#include <iterator>

// Code 101 gives "ABSENT_INFORMATION" and 0 gives "NONE". A code missing from the table, such as
// 105, is no failure: it comes back as "Unknown error 105", so the result is never empty.
CString JDWPErrorName(int code)
{
    // The codes have gaps (14 is followed by 20), so they are stored beside the names and cannot
    // serve as array indexes. Being static, the table is set up once and not on each call.
    static const struct {
        int code;
        const char16_t* name;
    } names[] = {
        {0, u"NONE"},
        {10, u"INVALID_THREAD"},
        {11, u"INVALID_THREAD_GROUP"},
        {12, u"INVALID_PRIORITY"},
        {13, u"THREAD_NOT_SUSPENDED"},
        {14, u"THREAD_SUSPENDED"},
        {20, u"INVALID_OBJECT"},
        {21, u"INVALID_CLASS"},
        {22, u"CLASS_NOT_PREPARED"},
        {23, u"INVALID_METHODID"},
        {24, u"INVALID_LOCATION"},
        {25, u"INVALID_FIELDID"},
        {30, u"INVALID_FRAMEID"},
        {31, u"NO_MORE_FRAMES"},
        {32, u"OPAQUE_FRAME"},
        {33, u"NOT_CURRENT_FRAME"},
        {34, u"TYPE_MISMATCH"},
        {35, u"INVALID_SLOT"},
        {40, u"DUPLICATE"},
        {41, u"NOT_FOUND"},
        {50, u"INVALID_MONITOR"},
        {51, u"NOT_MONITOR_OWNER"},
        {52, u"INTERRUPT"},
        {60, u"INVALID_CLASS_FORMAT"},
        {61, u"CIRCULAR_CLASS_DEFINITION"},
        {62, u"FAILS_VERIFICATION"},
        {63, u"ADD_METHOD_NOT_IMPLEMENTED"},
        {64, u"SCHEMA_CHANGE_NOT_IMPLEMENTED"},
        {65, u"INVALID_TYPESTATE"},
        {99, u"NOT_IMPLEMENTED"},
        {100, u"NULL_POINTER"},
        {101, u"ABSENT_INFORMATION"},
        {102, u"INVALID_EVENT_TYPE"},
        {103, u"ILLEGAL_ARGUMENT"},
        {110, u"OUT_OF_MEMORY"},
        {111, u"ACCESS_DENIED"},
        {112, u"VM_DEAD"},
        {113, u"INTERNAL"},
        {115, u"UNATTACHED_THREAD"},
        {500, u"INVALID_TAG"},
        {502, u"ALREADY_INVOKING"},
        {503, u"INVALID_INDEX"},
        {504, u"INVALID_LENGTH"},
        {506, u"INVALID_STRING"},
        {507, u"INVALID_CLASS_LOADER"},
        {508, u"INVALID_ARRAY"},
        {509, u"TRANSPORT_LOAD"},
        {510, u"TRANSPORT_INIT"},
        {511, u"NATIVE_METHOD"},
        {512, u"INVALID_COUNT"},
    };
    // A linear search, so a new row may go anywhere; if a code were listed twice, the first row
    // would win.
    auto it = std::find_if(std::begin(names), std::end(names), [code](const auto& n) { return n.code == code; });
    if (it != std::end(names)) return CString(it->name);
    CString text;
    text.Format(u"Unknown error %i", code);
    return text;
}
