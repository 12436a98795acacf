// Case files through the programming interface. Writing appends to a file whose header
// it maps, or makes the file; an append that fails is cut back off, so the file is as it
// was. Reading moves through a file by the positions the caller and the file spec keep.
#include "Bn/api/CaseFileApi.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/OutChan.h"
#include "Bn/api/ApiReports.h"
#include "Bn/evidence/Case.h"
#include "Bn/io/CaseCommands.h"
#include "Bn/io/CaseFileIndex.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/CaseFileWrite.h"
#include "Bn/io/NetFileReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/Environ.h"
#include "Bn/env/ListChecks.h"

namespace {

// ---- Settings ----

std::string printable(char c) { return charstr_sy(static_cast<unsigned char>(c)); }

bool delimiterallowed(char c) {
    if (c == ',') return true;
    if (c != '\t' && c != ' ')
        return refuseargument_pz(ERROR_SY(apireport::DelimiterChar), printable(c).c_str());
    if (MissingDataChar_pz != 0 && MissingDataChar_pz != ' ') return true;
    return refuseargument_pz(ERROR_SY(apireport::DelimiterNotComma), printable(c).c_str(),
                             printable(MissingDataChar_pz).c_str());
}

bool missingallowed(char c) {
    if (c == '*' || c == '?') return true;
    if (c != 0 && c != ' ')
        return refuseargument_pz(ERROR_SY(apireport::MissingDataChar), printable(c).c_str());
    if (CaseFileDelimChar_pz == ',') return true;
    return refuseargument_pz(ERROR_SY(apireport::MissingDataCharBesideDelimiter), printable(c).c_str(),
                             printable(CaseFileDelimChar_pz).c_str());
}

// Runs a setter: below QuickCheck the value is taken as it is.
char setcharsetting(const char* name, char* setting, char newchar, environ_pz* env, bool (*allowed)(char)) {
    const char previous = *setting;
    ApiCallVoid_bn(
        name, LIGHT_FRAME,
        [&] { return !checkingat_pz(QuickCheck) || (CheckEnvironPassed_pz(env) && allowed(newchar)); },
        [&] { *setting = newchar; });
    return previous;
}

// ---- Checks ----

bool checkcaselist(const bndlist* nodes) { return CheckNodeListPassed_pz(nodes); }

bool checkwritecase(const bndlist* nodes, filespec* fs, int64_t id, double count) {
    if (!checkcaselist(nodes) || !CheckFileSpecPassed_pz(fs)) return false;
    // Below QuickCheck a bad ID or count is taken as none.
    if (!checkingat_pz(QuickCheck)) return true;
    if (id < -1) return refuseargument_pz(ERROR_SY(apireport::CaseIdBelowMinusOne), static_cast<long>(id));
    if (count < 0 && count != -1)
        return refuseargument_pz(ERROR_SY(apireport::NegativeCaseCount), count);
    return true;
}

bnet* netoflist(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]) return nodes.items[i]->innet;
    return nullptr;
}

// The columns of `columns` whose nodes are not among `nodes` hold none afterwards.
void blankothers(bndlist* columns, const bndlist& nodes) {
    const int64_t stamp = label_some(nodes, NewUniqueLabel_bn());
    for (int32_t i = 0; i < columns->count; ++i)
        if (columns->items[i] && columns->items[i]->label != stamp) columns->items[i] = nullptr;
}

bool isregularfile(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// ---- Writing ----

// One case being written: where it goes and what the file's columns are.
struct casewrite {
    filespec* fs;
    bool wasopen;
    bnet* net;
    bndlist columns;  // owned array
    FILE* file = nullptr;
    bool appending = false;
    int64_t id;
    double count;

    ~casewrite() { columns.freearray(); }
};

// The file's last byte is a line end, or the file is empty.
bool endswithlineend(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t size = ftello(file);
    if (size <= 0) return true;
    if (fseeko(file, -1, SEEK_END) != 0) return false;
    const int last = std::fgetc(file);
    fseeko(file, 0, SEEK_END);
    return last == '\n' || last == '\r';
}

// Opens the existing file and maps its header to the nodes; false when it could not be
// opened. A file without columns is written as a new one on the open channel.
bool openforappend(casewrite& w, const bndlist& nodes) {
    inchanrec_sy* chan = OpenCaseFileForReading_bn(w.fs, true, nullptr);
    if (!chan) return false;
    int32_t idcolumn = -1, countcolumn = -1;
    ReadCaseFileHeader_bn(chan, w.net, &w.columns, &idcolumn, &countcolumn, DONT_ADD_NEW, nullptr);
    w.file = inchanstream_sy(chan);
    if (w.columns.count == 0) {
        w.columns.freearray();
        return true;
    }
    if (idcolumn != 0) w.id = -1;
    if (countcolumn != (idcolumn == 0 ? 1 : 0)) w.count = -1;
    blankothers(&w.columns, nodes);
    w.appending = true;
    return true;
}

// The columns of a new file: none for IDnum and NumCases when written, then the nodes.
void newfilecolumns(casewrite& w, const bndlist& nodes) {
    w.columns.freearray();
    if (w.id >= 0) w.columns.add(nullptr);
    if (w.count >= 0) w.columns.add(nullptr);
    for (int32_t i = 0; i < nodes.count; ++i) w.columns.add(nodes.items[i]);
}

// Puts an appended file back to `length` bytes after a failed write.
void cutback(FILE* file, int64_t length) {
    std::clearerr(file);
    std::fflush(file);
    if (ftruncate(fileno(file), static_cast<off_t>(length)) == 0) fseeko(file, length, SEEK_SET);
}

int64_t writecase(const bndlist& nodes, filespec* fs, int64_t id, double count) {
    casewrite w{fs, fs->isopen(), netoflist(nodes), {}, nullptr, false, id < 0 ? -1 : id, count < 0 ? -1 : count};
    const int32_t exists = filespecexists_ut(fs, true);
    if (exists != FILE_READABLE && exists != FILE_MISSING) {
        showerror_sy(ERROR_SY(netfilereport::CantWriteCases), fs->name ? fs->name : "");
        return -1;
    }
    // Only a file that can be read back and added to is appended to; a device is written.
    const bool append = exists == FILE_READABLE && (w.wasopen || isregularfile(fs->name));
    if (append && !openforappend(w, nodes)) return -1;
    int64_t oldlength = -1;
    if (w.appending) {
        oldlength = fseeko(w.file, 0, SEEK_END) == 0 ? ftello(w.file) : -1;
        if (oldlength < 0) {
            showerror_sy(ERROR_SY(netfilereport::CantWriteCases), fs->name ? fs->name : "");
            if (!w.wasopen) fs->close();
            return -1;
        }
        if (!endswithlineend(w.file)) std::fputc('\n', w.file);
    } else {
        if (w.file) fseeko(w.file, 0, SEEK_END);
        newfilecolumns(w, nodes);
        w.file = OpenCaseFileForWriting_bn(fs, nodes, w.id >= 0, w.count >= 0);
        if (!w.file) {
            if (!w.wasopen) fs->close();
            if (exists == FILE_MISSING && !w.wasopen) std::remove(fs->name);
            return -1;
        }
    }
    if (w.net) w.net->caseposn = -1;
    const int64_t position = ftello(w.file);
    bool failed = WriteFindingsCaseLine_bn(w.columns, w.file, w.id, w.count >= 0 ? &w.count : nullptr) != 0;
    if (failed || std::fflush(w.file) != 0 || std::ferror(w.file)) {
        failed = true;
        if (oldlength >= 0) cutback(w.file, oldlength);
    }
    if (CloseCaseFileForWriting_bn(fs, w.file) != 0) failed = true;
    if (!w.wasopen) fs->close();
    // A file made for this case and not written whole would read as damaged: it goes.
    if (failed && exists == FILE_MISSING && !w.wasopen) std::remove(fs->name);
    if (failed) return -1;
    if (w.net) SetNetCaseIndex_bn(w.net, NewCaseFileIndex_bn(fs->name));
    return position;
}

// ---- Reading ----

// Moves to the case the position names; false after the report of why not. The channel
// stands at `headerend`, just after the header.
bool gotocase(int64_t* caseposn, filespec* fs, inposn_sy headerend) {
    // A spec that has read no case of this file yet remembers a place in its header: its
    // next case is the first.
    if (caseposn && *caseposn == NEXT_CASE && fs->nextcaseposn >= 0 && fs->nextcaseposn < headerend)
        *caseposn = FIRST_CASE;
    if (!caseposn || *caseposn == FIRST_CASE) {
        SkipCaseBlanks_bn();
        const int64_t here = getinposn_sy(nullptr);
        if (caseposn) *caseposn = here;
        return true;
    }
    if (*caseposn == NO_MORE_CASES) {
        showerror_sy(ERROR_SY(apireport::NoMoreCasesPassed), fs->name);
        return false;
    }
    if (*caseposn == NEXT_CASE) {
        const inposn_sy next = fs->nextcaseposn;
        if (next < 0 || !setinposn_sy(&next)) {
            showerror_sy(ERROR_SY(apireport::NextCaseUnreachable), fs->name, static_cast<long>(next));
            return false;
        }
        SkipCaseBlanks_bn();
        *caseposn = getinposn_sy(nullptr);
        return true;
    }
    const inposn_sy there = *caseposn;
    if (there < 0 || !setinposn_sy(&there)) {
        showerror_sy(ERROR_SY(apireport::CaseUnreachable), fs->name, static_cast<long>(there));
        return false;
    }
    return true;
}

// The net's index stays when it is for this file; else a fresh one for it.
void keepindexfor(bnet* net, const char* path) {
    if (net->caseindex && net->caseindex->filename == (path ? path : "")) return;
    SetNetCaseIndex_bn(net, NewCaseFileIndex_bn(path));
}

void readcase(int64_t* caseposn, filespec* fs, const bndlist& nodes, int64_t* idout, double* countout) {
    const bool wasopen = fs->chan != nullptr;
    bnet* net = netoflist(nodes);
    inchanrec_sy* chan = OpenCaseFileForReading_bn(fs, false, nullptr);
    if (!chan) return;
    bndlist columns;
    Case icase;
    int64_t id = -1;
    double count = -1;
    bool countread = false;
    try {
        int32_t idcolumn = -1, countcolumn = -1;
        ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, DONT_ADD_NEW, nullptr);
        inchan_sy = chan;
        if (gotocase(caseposn, fs, getinposn_sy(nullptr))) {
            blankothers(&columns, nodes);
            InitCase_bn(&icase, &columns, false);
            const int32_t result = ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &id, &count, 1);
            countread = countcolumn >= 0 && result != NO_MORE_CASES;
            if (result == NO_MORE_CASES) {
                if (!caseposn)
                    showerror_sy(ERROR_SY(apireport::NoCases), fs->name);
                else
                    *caseposn = NO_MORE_CASES;
            } else if (result == 0 || result == CASE_VALUES_SKIPPED_bn) {
                fs->nextcaseposn = getinposn_sy(nullptr);
                if (net) {
                    EnterReadCase_bn(net, icase, nullptr, false, nullptr, nullptr, -1);
                    keepindexfor(net, fs->name);
                }
            }
        }
    } catch (...) {
        FreeCaseValueArray_bn(&icase);
        columns.freearray();
        if (!wasopen) fs->close();
        throw;
    }
    if (idout && id >= 0) *idout = id;
    if (countout && countread && count >= 0) *countout = count;
    FreeCaseValueArray_bn(&icase);
    columns.freearray();
    if (!wasopen) fs->close();
}

}  // namespace

char SetCaseFileDelimChar_pz(char newchar, environ_pz* env) {
    return setcharsetting("SetCaseFileDelimChar_pz", &CaseFileDelimChar_pz, newchar, env, delimiterallowed);
}

char SetMissingDataChar_pz(char newchar, environ_pz* env) {
    return setcharsetting("SetMissingDataChar_pz", &MissingDataChar_pz, newchar, env, missingallowed);
}

int64_t WriteCase_bn(const bndlist* nodes, filespec* file, int64_t id, double count) {
    return ApiCall_bn<int64_t>(
        "WriteCase_bn", LIGHT_FRAME, -1, [&] { return checkwritecase(nodes, file, id, count); },
        [&] { return writecase(*nodes, file, id, count); });
}

void ReadCase_bn(int64_t* caseposn, filespec* file, const bndlist* nodes, int64_t* id, double* count) {
    const bndlist none;
    ApiCallVoid_bn(
        "ReadCase_bn", FULL_FRAME,
        [&] { return (!nodes || checkcaselist(nodes)) && CheckFileSpecPassed_pz(file); },
        [&] { readcase(caseposn, file, nodes ? *nodes : none, id, count); });
}
