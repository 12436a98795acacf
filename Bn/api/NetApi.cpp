// FreeNet_bn: a net in use by a remote client is told of first; a view that will not close
// keeps its net (Bn/io/NetFileServices.h).

#include "Bn/api/NetApi.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Types.h"
#include "Bn/io/LinkForwarding.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"

void FreeNet_bn(bnet* net) {
    ApiCallVoid_bn(
        "FreeNet_bn", LIGHT_FRAME,
        [&] {
            // A deleted net is refused at every level: freeing it twice would corrupt memory.
            if (!net) return false;
            if (TYPEOF(net) != BNET_TYPE)
                return refuseargument_pz(ERROR_SY(tarvekreport::DamagedNet));
            return CheckNetFully_pz(net);
        },
        [&] { FreeHeldNet_bn(net); });
}

void FreeHeldNet_bn(bnet* net) {
    if (net->env && net->env->isappl) RemoteFreeNet_fc(net);
    FreeNetWithViews_bn(net);
}
