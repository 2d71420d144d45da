// The two information boxes of a first start: the licence, then the
// disclaimer. Each is a modal box with an OK button only.
#pragma once

void ShowFirstStartBoxes();
