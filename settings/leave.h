// How the settings program ends: LeaveSettings after the current message
// (Save, a confirmed Cancel, a loaded theme), ExitSettings at once (the end
// keys, WM_CLOSE, a rebuild that failed). While the phone is locked the
// exit waits, the window hidden, for the unlock, and only then puts the
// taskbar back.
#pragma once

// Shows the CallerID notice when CallerID was just saved off, then ends the
// program on the next turn of its loop.
void LeaveSettings();
void ExitSettings();
