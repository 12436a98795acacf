// Until net views can be drawn into pictures, copying one says so.

#include "Net_Edit/NetPictures.h"

#include "Face/Messages.h"

void CopyPicture_vn(vnet*, const vnodelist*) { NotYetAvailable_fc(); }
