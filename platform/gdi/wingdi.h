// The graphics layer: everything program code calls to paint.
#pragma once

#include "platform/gdi/gdidefs.h"
#include "platform/gdi/region.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/printing.h"
