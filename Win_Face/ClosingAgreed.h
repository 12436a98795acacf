// The documents whose questions before closing an Exit has already asked. Exit asks every
// question first, before any window closes, so that a Cancel at any of them keeps them all
// open; the windows then close without asking again. Forgotten once the Exit ends.
#pragma once

void AgreeToClose_fc(const void* document);
bool ClosingAgreed_fc(const void* document);
void ForgetClosingAgreed_fc();
