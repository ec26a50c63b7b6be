// The framework's string table: the prompt of a bar drag and the items of a
// sizeable bar's menu. It registers itself at start-up; a class that loads
// these strings calls EnsureFrameworkStrings so the table is linked in.
#pragma once

void EnsureFrameworkStrings();
