#include "support/qt/RunTimeTls.h"

#include <link.h>

// Present only in a sanitized program; elsewhere no block is the checked allocator's.
extern "C" int __sanitizer_get_ownership(const volatile void* p) __attribute__((weak));

namespace {

int Collect(dl_phdr_info* info, size_t, void* found) {
    // dlpi_tls_data is this thread's block of the module, null until the thread first uses it.
    if (info->dlpi_tls_modid != 0 && info->dlpi_tls_data && __sanitizer_get_ownership(info->dlpi_tls_data))
        static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
    return 0;
}

} // namespace

std::vector<std::string> ModulesWithAllocatedTls() {
    std::vector<std::string> found;
    if (__sanitizer_get_ownership) dl_iterate_phdr(Collect, &found);
    return found;
}
