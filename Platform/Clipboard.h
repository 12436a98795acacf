// The clipboard's text. Text is stored as given (callers add their own line ends); what
// comes back is exactly the data's bytes, however another program left them: a missing
// terminator is never assumed, and bytes that are not UTF-8 are read as Latin-1.
#pragma once

#include "Platform/Picture.h"
#include "Platform/backend/Backend.h"

#include <string>
#include <string_view>

namespace platform::clipboard {

// `why` gets the system's reason for Busy or Failed.
ClipStatus putText(std::string_view text, std::string* why = nullptr);
bool hasText();
// The picture as SVG and as PNG (at its recording resolution).
ClipStatus putPicture(PictureId picture, std::string* why = nullptr);
// Ok with the text, Busy, Failed or NoText.
ClipStatus getText(std::string& text, std::string* why = nullptr);

// Valid UTF-8 as it stands; otherwise every byte taken as a Latin-1 character.
std::string textOfBytes(std::string_view bytes);

} // namespace platform::clipboard
