// Who may be asked: while a client's call runs (an automation member, an exchange
// transaction) or a run nobody watches, nobody is. Every question of the face passes the
// current display, so the display given out meanwhile answers them all at once, and the
// halt of a long operation is the call's own. The guard nests; the outermost one decides.
#pragma once

#include <cstdint>

class Display_fc;

// While one lives, nobody is asked anything:
// - every question of the display takes the answer of a display that has no such question
//   (OK, Skip, the question's default, Cancel, no text, no file, no font, the end of input),
//   and what a box would have said goes to the Messages text;
// - the halt poll answers "go on": a gesture of the person belongs to the person's command,
//   which finds it still there when it polls next;
// - the abort state is the call's own: the one found is put aside and given back at the end,
//   so the person's halt does not stop the call and the call's does not stop the person's
//   command.
class NobodyToAsk_fc {
  public:
    NobodyToAsk_fc();
    ~NobodyToAsk_fc();
    // Whether one lives now.
    static bool Active();
    NobodyToAsk_fc(const NobodyToAsk_fc&) = delete;
    NobodyToAsk_fc& operator=(const NobodyToAsk_fc&) = delete;
};

// The display to use now: `shown` itself while somebody may be asked, else one that asks
// nobody and passes everything that is not a question on to `shown`.
Display_fc& DisplayAsking_fc(Display_fc& shown);
