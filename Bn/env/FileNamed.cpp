// FileNamed_pz: the programming interface's file spec. The file spec owns a copy of the
// caller's name and sits in the environment's list until it is freed or the environment
// closes, so a client that forgets it leaks nothing past the close.

#include "Bn/env/FileNamed.h"

#include "Basic/BasicReports.h"
#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Face/Files.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"

namespace {

constexpr size_t FILENAME_REASON_LEN = 64;

// A NULL or empty name would make a file spec over nothing (NULL stands for the last
// folder chosen), so it is refused at every level, and reported from QuickCheck up.
bool filenamepassed(const char* filename) {
    char reason[FILENAME_REASON_LEN];
    if (!checkfilename(filename, reason)) return true;
    return refuseargument_pz(ERROR_SY(basicreport::BadFileName), reason);
}

filespec* newlistedfilespec(const char* filename, environ_pz* env) {
    filespec* fs = newfilespec_ut(newstr_ut(filename), env);
    if (fs) listfilespec_ut(fs);
    return fs;
}

}  // namespace

// A file spec names a file on this machine or the application's, so link environments
// are accepted here.
filespec* FileNamed_pz(const char* filename, environ_pz* env) {
    return ApiCall_bn<filespec*>(
        "FileNamed_pz", LIGHT_FRAME, nullptr,
        [&] { return CheckEnvironPassed_pz(env, LINK_USE_ACCEPTED) && filenamepassed(filename); },
        [&] { return newlistedfilespec(filename, env); });
}
