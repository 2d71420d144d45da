// Quarter-turn walks for the image transforms: how a row-by-row reading of a
// picture is written so that the copy comes out turned.
#pragma once

#include "foundation/gfx_display.h"
#include "platform/types.h"

// On entry the walk copies a width x height picture row by row into a
// buffer: start the buffer, xStep the element size, yStep one row, in bytes.
// On return the same reading writes the picture turned clockwise by the
// rotation (1 a quarter, 2 a half, 4 three quarters; any other code keeps the
// walk); width and height are exchanged for 1 and 4. Returns the new start.
BYTE* GfxSetupRotation(LONG& width, LONG& height, LONG& xStep, LONG& yStep, BYTE*& start, ScreenRotation rotation);
