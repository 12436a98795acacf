// Fuzz target: a net that the input's bytes build through the programming interface, with
// its views, is saved and read back; any error in either, or any difference between the
// two nets, ends the process with the difference, as a crash would.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Bn/io/NetFileServices.h"
#include "ViewModel/ViewModel.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/RoundTripNet.h"

namespace {

// Registered before the environment starts, as a program with views does.
const bool viewsregistered = [] {
    RegisterViewModel_vn();
    return true;
}();

// The file of the saves, in a folder of this process's own (where each save makes its new
// file beside it): in memory when the system has such a folder, since every save syncs.
class SaveFolder {
  public:
    SaveFolder() {
        std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/tarvek-roundtrip-XXXXXX";
        if (mkdtemp(pattern.data())) folder_ = pattern;
        path_ = folder_ + "/net.dne";
    }
    ~SaveFolder() {
        std::remove(path_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    const char* path() const { return path_.c_str(); }

  private:
    std::string folder_;
    std::string path_;
};
const SaveFolder saved;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    RoundTripBytes in(data, size);
    bnet* net = MakeRoundTripNet(in);
    ClearFuzzReports();
    if (!net) return 0;
    const std::string problem = RoundTripNet(net, saved.path());
    FreeNetWithViews_bn(net);
    ClearFuzzReports();
    if (!problem.empty()) {
        std::fprintf(stderr, "roundtrip: %s", problem.c_str());
        std::abort();
    }
    return 0;
}
