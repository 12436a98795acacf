// How a services table that calls up a layer is filled: with designated initialisers, each
// entry by the function of the entry's own name. The compiler then refuses two entries
// swapped (designators must keep the declaration's order), an entry left out (the build's
// -Wmissing-field-initializers), and a body named otherwise than its entry (the name
// written once is both), and a search for an entry's name finds its body.
//
//     const viewservices_bn table = {FILLED_BY_NAME(UpdateTitle_vn), FILLED_BY_NAME(Redraw_vn), ...};
//
// The stand-in table a lower layer keeps until the higher one fills its own is designated
// too (`.Redraw_vn = onview`): one stand-in may answer several entries alike.
#pragma once

#define FILLED_BY_NAME(entry) .entry = entry
