// What every fuzz target shares: the system started once for the process, where every
// internal error (in a client's call too) is a crash (the fuzzer's finding), and the reports of
// one input cleared before the next. Allocations beyond a fuzzing budget fail as a full
// memory would, so that huge tables take the engine's out-of-memory road.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct environ_pz;

// The started environment; the first call starts it.
environ_pz* FuzzEnviron();
// Forgets the reports recorded so far and any pending parse error or halt.
void ClearFuzzReports();
// The input as text: a copy ending at its first NUL.
std::string FuzzText(const uint8_t* data, size_t size);

// The input as a file, for the readers that take a path: one file per process, named for
// the target, rewritten for each input and removed when the process ends.
class FuzzInputFile {
  public:
    FuzzInputFile(const char* target, const char* suffix);
    ~FuzzInputFile();
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const char* path() const { return path_.c_str(); }
    // False when the file could not be written whole.
    bool write(const uint8_t* data, size_t size) const;

  private:
    std::string path_;
};
