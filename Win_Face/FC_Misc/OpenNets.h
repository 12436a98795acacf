// The nets the program has open, in window order, as the exchange service and the search
// for a file's window see them: the program registers how to list them, read one (with
// its windows or without) and close one. With nothing registered no net is open and none
// can be read.
#pragma once

#include <vector>

struct bnet;

struct OpenNetServices_fc {
    const std::vector<bnet*>& (*WindowedNets_fc)() = nullptr;
    // Reads a net file and keeps the net open; NULL after a shown report.
    bnet* (*ReadProgramNet_fc)(const char* path, bool withwindows) = nullptr;
    // Closes the net's windows and frees it.
    void (*CloseProgramNet_fc)(bnet* net) = nullptr;
};

void SetOpenNetServices_fc(const OpenNetServices_fc& services);
const OpenNetServices_fc& GetOpenNetServices_fc();

// The open net named `name` exactly, or read from the file `filename` (compared without
// letter case, or as the same file). Further views of the first net found do not count;
// a different net that also matches gives, with `complain`, warning -2339, and the first
// net stays the answer. NULL when none matches; either name may be NULL.
bnet* FindNetByName_fc(const char* name, const char* filename, bool complain);
// Whether a different net than the first found matches too: the name does not tell them apart.
bool NetNameAmbiguous_fc(const char* name, const char* filename);
// Reads a net file through the program; NULL when none is registered or the read failed.
bnet* ReadOpenNet_fc(const char* path, bool withwindows);
// Closes an open net through the program.
void CloseOpenNet_fc(bnet* net);
