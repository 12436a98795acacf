// The program's open nets as the exchange service finds them: the walk goes over the nets
// the program lists, which for the program are those of its net windows in window order.
#include "Win_Face/FC_Misc/OpenNets.h"

#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "Win_Face/FC_Misc/FCMiscReports.h"

#include <cstdlib>
#include <cstring>

namespace {

OpenNetServices_fc services;

const std::vector<bnet*>& nonets() {
    static const std::vector<bnet*> none;
    return none;
}

bool samefilename(const char* a, const char* b) {
    if (!a || !b) return false;
    if (std::strlen(a) == std::strlen(b) && strncmpi_ut(a, b, std::strlen(a)) == 0) return true;
    char* ra = realpath(a, nullptr);
    char* rb = realpath(b, nullptr);
    bool same = ra && rb && std::strcmp(ra, rb) == 0;
    std::free(ra);
    std::free(rb);
    return same;
}

bool matches(const bnet* net, const char* name, const char* filename) {
    return (name && net->name && std::strcmp(net->name, name) == 0) || samefilename(net->filename, filename);
}

} // namespace

void SetOpenNetServices_fc(const OpenNetServices_fc& given) { services = given; }

const OpenNetServices_fc& GetOpenNetServices_fc() { return services; }

namespace {
// The first net that matches, and whether a different one matches too.
bnet* firstmatch(const char* name, const char* filename, bool* another) {
    const std::vector<bnet*>& nets = services.WindowedNets_fc ? services.WindowedNets_fc() : nonets();
    bnet* found = nullptr;
    *another = false;
    for (bnet* net : nets) {
        if (!net || net == found || !matches(net, name, filename)) continue;
        if (found) {
            *another = true;
            break;
        }
        found = net;
    }
    return found;
}
} // namespace

bnet* FindNetByName_fc(const char* name, const char* filename, bool complain) {
    bool another = false;
    bnet* found = firstmatch(name, filename, &another);
    if (another && complain) showwarning_sy(WARNING_SY(fcmiscreport::NetNameTwice), name ? name : filename);
    return found;
}

bool NetNameAmbiguous_fc(const char* name, const char* filename) {
    bool another = false;
    firstmatch(name, filename, &another);
    return another;
}

bnet* ReadOpenNet_fc(const char* path, bool withwindows) {
    return services.ReadProgramNet_fc ? services.ReadProgramNet_fc(path, withwindows) : nullptr;
}

void CloseOpenNet_fc(bnet* net) {
    if (services.CloseProgramNet_fc) services.CloseProgramNet_fc(net);
    else FreeNetWithViews_bn(net);
}
