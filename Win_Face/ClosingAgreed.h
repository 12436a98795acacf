// The documents whose questions before closing an Exit or a Close All has already asked.
// Both ask every question first, before any window closes, so that a Cancel at any of them
// keeps them all open; the windows then close without asking again. Forgotten once the Exit
// or Close All ends.
#pragma once

void AgreeToClose_fc(const void* document);
bool ClosingAgreed_fc(const void* document);
void ForgetClosingAgreed_fc();
