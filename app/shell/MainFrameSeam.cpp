/*
 * Holds the single seam object, which starts out empty.
 */
#include "app/shell/MainFrameSeam.h"

MainFrameSeam g_mainFrameSeam;
