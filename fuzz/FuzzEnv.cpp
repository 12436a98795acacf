#include "fuzz/FuzzEnv.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "Basic/Error.h"
#include "Basic/FaceHooks.h"
#include "Basic/Memory.h"
#include "Basic/ParseErr.h"
#include "Basic/Types.h"
#include "Face/Display.h"
#include "Bn/env/Environ.h"

namespace {

// Larger blocks than this are refused as by a system out of memory.
constexpr size_t FUZZ_BLOCK_LIMIT = size_t{256} << 20;

// An internal error is the fuzzer's finding: the process ends on it.
[[noreturn]] void endoninternalerror(int32_t number, const char* text) {
    std::fprintf(stderr, "fuzz: internal error %ld: %s\n", static_cast<long>(number), text);
    std::abort();
}

// Nobody answers: boxes take their defaults, and an internal error ends the process.
class CrashingDisplay : public Display_fc {
  public:
    DisplayAnswer_fc MessageBox(int32_t, int32_t, int32_t, const char*, const char*, bool) override {
        return DisplayAnswer_fc::Ok;
    }
    DisplayAnswer_fc InternalError(int32_t number, const char* text, bool) override {
        endoninternalerror(number, text);
    }
    bool YesNo(const char*, const char*, bool dflt) override { return dflt; }
    void Sound(bool) override {}
    void MessagesText(const char*) override {}
    int TextKey() override { return EOF; }
};

bool toolarge(size_t size) { return size > FUZZ_BLOCK_LIMIT; }

// The face answers an internal error in a client's call itself (Skip, with nobody to ask),
// without the display: the fuzzers put their own question in its place, so that every
// internal error ends the process.
int crashoninternalerror(int32_t number, const char* fmt, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, args);
    endoninternalerror(number, text);
}

void crashoneveryinternalerror() {
    static facehooks_sy hooks = currentfacehooks_sy();
    hooks.InternalErrorDialog_fc = crashoninternalerror;
    setfacehooks_sy(&hooks);
}

environ_pz* start() {
    static CrashingDisplay display;
    SetDisplay_fc(&display);
    memsystemfails_ut = toolarge;
    environ_pz* env = NewTarvekEnviron_bn();
    char mesg[MESG_LEN_pz];
    if (InitTarvek_bn(env, mesg) < 0) {
        std::fprintf(stderr, "fuzz: couldn't start: %s\n", mesg);
        std::abort();
    }
    crashoneveryinternalerror();
    env->HasUserInteraction = 0;
    env->ConsoleOutput = 0;
    env->UserInteraction = 0;
    return env;
}

}  // namespace

environ_pz* FuzzEnviron() {
    static environ_pz* env = start();
    return env;
}

void ClearFuzzReports() {
    environ_pz* env = FuzzEnviron();
    if (env->rootgroup) env->rootgroup->clearmembers();
    clearparseerr_sy();
    abortstate_ut = 0;
}

std::string FuzzText(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    return text.substr(0, text.find('\0'));
}

FuzzInputFile::FuzzInputFile(const char* target, const char* suffix)
    : path_(std::string("/tmp/tarvek-") + target + "-fuzz-" + std::to_string(getpid()) + suffix) {}

FuzzInputFile::~FuzzInputFile() { std::remove(path_.c_str()); }

bool FuzzInputFile::write(const uint8_t* data, size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}
