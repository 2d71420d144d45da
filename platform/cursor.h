// The cursor a program shows: the system's arrow, or its wait cursor while
// the program is busy. The device keeps each program's cursor and shows the
// front program's in `status`.
#pragma once

#include "platform/library.h"
#include "platform/types.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_WAIT MAKEINTRESOURCE(32514)

// The system's cursors only (instance null, IDC_ARROW or IDC_WAIT); null
// with ERROR_INVALID_PARAMETER for any other.
HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name);
// Shows the cursor (null: none); returns the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
