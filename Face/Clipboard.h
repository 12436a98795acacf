// The clipboard's text, through the display (Face/Display.h): copying a text with its line
// feeds made into CR LF (unless raw), pasting it back as a new string, and asking whether
// there is any. Every failure is reported at display level 3 and leaves the caller's data
// as it was.
#pragma once

// True when the clipboard offers text.
bool ClipboardHasText_fc();
// The clipboard's text as a new string (the caller frees it), or NULL after a report:
// -2422 the clipboard is busy, -2423 it holds no text, -2424 no memory for the copy.
char* PasteText_fc();
// Puts the text on the clipboard, each "\n" as "\r\n" unless `raw`; NULL is empty text.
// -2194 no memory for the copy, -2425 the clipboard is busy, -2288 the system refused it.
void CopyText_fc(const char* text, bool raw);
// Puts a recorded picture on the clipboard, which then owns it; the caller keeps it after a
// report: -2289 the clipboard is busy, -2290 the system refused it.
struct picture_fc;
void CopyPicture_fc(picture_fc* pict);
