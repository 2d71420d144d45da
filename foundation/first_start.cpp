// The licence and disclaimer texts of the first start.
#include "foundation/first_start.h"

#include "platform/msgbox.h"

// Holds the two texts as constants that other code can show as well, and puts them up in two modal
// boxes.
const WCHAR* const kLicenceText =
    u"Kelvo is freeware from Holvane. You may use it on any number of phones and pass it on to others free of "
    u"charge, as long as it stays complete and unchanged. You may not sell it or bundle it with anything that is "
    u"sold without Holvane's written permission.";
const WCHAR* const kDisclaimerText =
    u"Kelvo is provided as is, without warranty of any kind. Holvane is not liable for any damage or loss of data "
    u"that comes from using it, or from being unable to use it. Use it at your own risk.";

void ShowFirstStartBoxes()
{
    const UINT style = MB_OK | MB_SETFOREGROUND | MB_TOPMOST;
    // MessageBox returns only once the box is closed, so the disclaimer cannot appear before the
    // licence is dismissed. The result is ignored because OK is the only button.
    MessageBox(nullptr, kLicenceText, u"FREEWARE LICENSE", style);
    MessageBox(nullptr, kDisclaimerText, u"DISCLAIMER", style);
}
