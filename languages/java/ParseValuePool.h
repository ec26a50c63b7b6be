// The records a parse takes for the chains of its values (parameter lists):
// a fixed array owned by the sink, handed out one record at a time and given
// back when a sink has read a chain. Both source parsers use it.
#pragma once

#include "languages/java/JavaParseValue.h"

class ParseValuePool {
public:
    // Every record of the array is free again; records given out before are forgotten.
    void Reset(JavaParseValue* records, int count);
    // Appends a record holding a copy of value (and so its chain) to the end
    // of chain's chain, unless no more than `reserve` records are left.
    void Append(JavaParseValue& chain, const JavaParseValue& value, int reserve = 0);
    // Gives the records of value's chain back.
    void Release(const JavaParseValue& value);

private:
    JavaParseValue* m_records = nullptr;
    int m_count = 0;
    JavaParseValue* m_head = nullptr; // records given back
    int m_used = 0;                   // records given out at least once
    int m_free = 0;
};
