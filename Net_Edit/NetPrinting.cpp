// Printing a net view. The printed area is the nodes' rectangle from the drawing's corner;
// its pages are cut by the view's page size and printed in page-number order, each mapped
// so that its origin fills the printable page.

#include "Net_Edit/NetPrinting.h"

#include <algorithm>
#include <string>

#include "Basic/Error.h"
#include "NetModel/Net.h"
#include "Net_Edit/NetEditReports.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewUndo.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Printing.h"

namespace {

// The pages the print dialog or the view's arithmetic chose.
struct PageRun {
    int32_t first = 1, last = 1, copies = 1;
    bool collate = true;
};

int32_t pagecount(const vnet* view, const rect& area) {
    int32_t across = 0, down = 0;
    view->PageCount(area, &across, &down);
    return across * down;
}

// One page: started, mapped to its origin, drawn and ended; the first negative result.
int32_t printpage(vnet* view, const rect& area, int32_t page) {
    int32_t result = StartPrintPage_fc(view->Window);
    if (result < 0) return result;
    const coord origin = view->PageOrigin(page, area);
    result = SetPrintPageMapping_fc(view->printersetting, view->pagesize.x, view->pagesize.y, origin.x, origin.y);
    if (result >= 0) view->Draw(nullptr);
    const int32_t ended = EndPrintPage_fc(view->Window);
    return result < 0 ? result : ended;
}

// Collated copies repeat the whole run; uncollated ones repeat each page in place.
int32_t printpages(vnet* view, const rect& area, const PageRun& run) {
    const int32_t passes = run.collate ? run.copies : 1, repeats = run.collate ? 1 : run.copies;
    for (int32_t pass = 0; pass < passes; ++pass)
        for (int32_t page = run.first; page <= run.last; ++page)
            for (int32_t copy = 0; copy < repeats; ++copy) {
                const int32_t result = printpage(view, area, page);
                if (result < 0) return result;
            }
    return 0;
}

}  // namespace

OutputWindow_vn::OutputWindow_vn(vnet* view) : view_(view) {
    if (!view_->Window) view_->Window = temporary_ = NewWindowRecord_fc(view_);
}

OutputWindow_vn::~OutputWindow_vn() {
    if (!temporary_) return;
    view_->Window = nullptr;
    DisposeWindow_fc(temporary_);
}

void RefreshPrintPageSize_vn(vnet* view) {
    coord dots{0, 0}, dpi{0, 0};
    if (GetPrintPageSize_fc(view->printersetting, &dots, nullptr, &dpi, false) < 0) return;
    if (dpi.x <= 0 || dpi.y <= 0) return;
    const coord size{static_cast<int32_t>(dots.x * view->resolution / dpi.x),
                     static_cast<int32_t>(dots.y * view->resolution / dpi.y)};
    // A page of no size would cut the drawing into no pages at all.
    if (size.x <= 0 || size.y <= 0) return;
    if (size.x == view->pagesize.x && size.y == view->pagesize.y) return;
    if (view->showpagebreaks) view->DrawPageBreaks(false);
    view->pagesize = size;
    if (view->showpagebreaks) view->DrawPageBreaks(true);
}

void vnet::PageSetup() {
    PageSetupDialog_fc(printersetting);
    RefreshPageSize();
    RenewViewStamp_vn(this);
}

void vnet::Print(bool ask) {
    OutputWindow_vn drawing(this);
    const std::string document = Title();
    RefreshPageSize();
    rect area{};
    NodesBounds(&area);
    if (area.right <= area.left || area.bottom <= area.top) {
        notice_sy(NOTICE_SY(neteditreport::NothingToPrint));
        return;
    }
    area.left = area.top = 0;
    PageRun run;
    run.last = pagecount(this, area);
    if (ask && PrintDialog_fc(nullptr, printersetting, &run.first, &run.last, &run.copies, &run.collate) < 0) return;
    // The printer chosen may have another page.
    RefreshPageSize();
    run.last = std::min(run.last, pagecount(this, area));
    const std::string file = rlnet && rlnet->filename ? rlnet->filename : "";
    const size_t slash = file.rfind('/');
    PrintDocumentFolder_fc = file.empty() ? "" : slash == std::string::npos ? "." : file.substr(0, std::max<size_t>(slash, 1));
    const int32_t started = StartPrintJob_fc(document.c_str(), printersetting, nullptr);
    PrintDocumentFolder_fc.clear();
    if (started < 0) {
        if (NowPrinting_fc) EndPrintJob_fc();
        return;
    }
    printpages(this, area, run);
    EndPrintJob_fc();
}
