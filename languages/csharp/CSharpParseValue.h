// The semantic value of one symbol of the C# parser: the same record as the
// Java parser's (token text and position, modifiers, a name of at most 259
// characters built by the actions, a link for chains in the value pool), so
// both parsers share the driver and the pool.
#pragma once

#include "languages/java/JavaParseValue.h"

#include <memory>
#include <vector>

using CSharpParseValue = JavaParseValue;

// Heap copies of values the parser collects for a sink (the base types of a
// header, the later declarators of a declaration).
using CSharpValueList = std::vector<std::unique_ptr<CSharpParseValue>>;
