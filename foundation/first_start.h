// The licence and the disclaimer: the two information boxes of a first
// start (the service's, and the settings program's when it finds no suite
// key) and the paragraphs of the settings program's About page.
#pragma once

#include "platform/types.h"

extern const WCHAR* const kLicenceText;
extern const WCHAR* const kDisclaimerText;

// Two modal boxes with an OK button only, in front of everything: the
// licence ("FREEWARE LICENSE"), then the disclaimer ("DISCLAIMER").
void ShowFirstStartBoxes();
