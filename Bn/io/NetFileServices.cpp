// The starts of the views' parts of the net file go through the view services, which
// do nothing while no view model is registered; freeing a net closes its views first.

#include "Bn/io/NetFileServices.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/io/NetFileReports.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "NetModel/ViewServices.h"

void InitVisualParseModule_bn(bool start) { ViewServices_bn().InitVisualParseModule_vn(start); }
void InitVisualPrintModule_bn() { ViewServices_bn().InitVisualPrintModule_vn(); }

// A view that will not close (a dialog stays open, or the user keeps unsaved changes)
// keeps its net: the net goes only once no view of it remains. A net that a question or a
// menu holds is not touched at all.
bool FreeNetWithViews_bn(bnet* net) {
    if (ASSERT_GIVES_UP_SY(net)) return false;
    if (RefuseFreeingHeldNet_bn(net)) return false;
    if (!ViewServices_bn().NetAboutToBeFreed_vn(net)) {
        showwarning_sy(WARNING_SY(netfilereport::NetNotFreed), net->name ? net->name : "");
        return false;
    }
    FreeBNet_bn(net);
    freemem_ut(net);
    return true;
}
