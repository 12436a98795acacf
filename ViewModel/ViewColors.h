// The colours of a view: the one-entry defaults of a new view and the full default set
// (eight node colours by kind and finding state, two link colours). The defaults are the
// face's permanent standard colours, shared, never copied.
#pragma once

struct vnet;

// A new view's colours: node colour (1, 0.981, 0.94), link colour black, white background,
// page breaks (0.65, 0.79, 0.94).
void SetDefaultViewColors_vn(vnet* view);
// The full default colours; the view's old colours are freed.
void ResetViewColors_vn(vnet* view);
