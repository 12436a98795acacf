// The interpreter of programming-interface calls sent as text on the exchange topic
// "API_Text": one call a text, its arguments read from the quoted names and the numbers
// after its commas, its answer a new text. Nothing lives from one text to the next.
#pragma once

// Runs the call; a new text with its answer (the caller frees it), or NULL when the call
// answers nothing or was refused with a report. Reports thrown by the call pass through.
char* RunApiTextCommand_fc(const char* text);
