// Printing a net view: its page set-up, the page size the printer gives it, and print jobs
// whose pages cut the nodes' rectangle into the view's page grid, column by column.
#pragma once

struct vnet;
struct window_fc;

// The window a view draws through while it prints or records a picture: its own, or, for a
// view without one, a window record made for the while and disposed of at the end.
class OutputWindow_vn {
  public:
    explicit OutputWindow_vn(vnet* view);
    ~OutputWindow_vn();
    OutputWindow_vn(const OutputWindow_vn&) = delete;
    OutputWindow_vn& operator=(const OutputWindow_vn&) = delete;

  private:
    vnet* view_;
    window_fc* temporary_ = nullptr;
};

// The view's page size from its printer's printable page (nothing when no printer answers),
// with the page breaks redrawn when they are shown and the size changed.
void RefreshPrintPageSize_vn(vnet* view);
