// WriteNet_bn: the net and the file spec checked by the level in force (NULL and type
// codes at every level, silently below QuickCheck), then the save.

#include "Bn/api/NetFileApi.h"

#include "Bn/io/NetFiles.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/NetChecks.h"

void WriteNet_bn(bnet* net, filespec* file) {
    ApiCallVoid_bn(
        "WriteNet_bn", LIGHT_FRAME, [&] { return CheckNetPassed_pz(net) && CheckFileSpecPassed_pz(file); },
        [&] { WriteNetFile_bn(net, file); });
}
