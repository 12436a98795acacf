/*
 * Runs a net check and then the compile inside the interface frame.
 */
#include "Bn/api/CompileApi.h"

#include "Basic/EnvironRecord.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/NetChecks.h"
#include "Bn/inference/Compile.h"
#include "Bn/io/LinkForwarding.h"
#include "NetModel/Net.h"

void CompileNet_bn(bnet* net) {
    ApiCallVoid_bn(
        "CompileNet_bn", FULL_FRAME, [&] { return CheckNetPassed_pz(net, LINK_USE_ACCEPTED); },
        [&] {
            // `env` may be NULL; such a net is compiled here.
            if (net->env && net->env->isappl) RemoteCompileNet_fc(net);
            else CompileNetAndUpdate_bn(net);
        });
}
