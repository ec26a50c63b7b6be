// The framework's data transfer and drag and drop in one include.
#pragma once

#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/COleDropSource.h"
#include "platform/mfc/COleDropTarget.h"
