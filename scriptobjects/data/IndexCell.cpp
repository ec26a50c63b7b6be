/*
 * Takes the memory for new cells from the CXIndexFileManager instance.
 */
#include "scriptobjects/data/IndexCell.h"

#include "scriptobjects/data/CXIndexFileManager.h"

void* IndexCell::Allocate(size_t bytes) { return CXIndexFileManager::Instance().Allocate(bytes); }
