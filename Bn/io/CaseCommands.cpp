// The Save Case and Read Case commands of a net window. The net's case-file index names
// the file the net's findings came from and how many cases it holds; a file of more than
// one case, or of cases not yet counted, is never re-created without asking. Save Case
// writes a new file beside the old one and renames it over it, so a failed save leaves the
// old file whole.
#include "Bn/io/CaseCommands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/FilePath.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Strings.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/evidence/Case.h"
#include "Bn/evidence/Findings.h"
#include "Bn/evidence/WholeCase.h"
#include "Bn/io/CaseFileIndex.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/CaseFileWrite.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/FileQuestions.h"
#include "Face/Files.h"
#include "Face/Messages.h"
#include "Face/Questions.h"

namespace {

constexpr double LARGEST_ID = 2147483647;

// A file spec made here for one command; freed with it.
struct ownedspec {
    filespec* fs = nullptr;
    ~ownedspec() { freefilespec_ut(fs); }
};

// A file spec of the path; of the folder last chosen when the path is empty.
filespec* newspec(const std::string& path, environ_pz* env) {
    return newfilespec_ut(path.empty() ? nullptr : newstr_ut(path.c_str()), env);
}

void abortcommand() { abortstate_ut = USER_ABORT; }

// Counts the cases of the index's file into it; false when the file can't be read.
bool countcases(bnet* net, casefileindex* index) {
    ownedspec spec{newspec(index->filename, net->env)};
    inchanrec_sy* chan = OpenCaseFileForReading_bn(spec.fs, false, nullptr);
    if (!chan) return false;
    ReadIndexHeader_bn(index, chan, net, DONT_ADD_NEW, &index->unknownnames);
    return IndexCases_bn(index, chan);
}

// Whether Save Case must ask for its file: always unless the net's findings came from the
// one case of the file its index names.
bool mustaskforfile(bnet* net, bool saveas) {
    casefileindex* index = net->caseindex;
    if (saveas || net->caseposn == -2 || !index) return true;
    if (!index->indexed() && !countcases(net, index)) return true;
    return index->numcases > 1;
}

// The file Save Case writes, asked for; empty when the question was cancelled.
std::string askcasefile(bnet* net) {
    std::string proposal = net->caseindex ? net->caseindex->filename : std::string(LastFolder_fc()) + "Untitled.cas";
    SetNetCaseIndex_bn(net, nullptr);
    net->caseposn = -2;
    filespec* fs = AskSaveFile_fc(newspec(proposal, net->env), "CASEALLL", ".cas", ".case", true, "Save case as:");
    if (!fs) return {};
    std::string path = fs->name;
    freefilespec_ut(fs);
    return path;
}

// Writes the nodes' findings as a one-case file at `path`, through a new file renamed over
// the old one. False after the report of a failure.
bool writeonecase(const std::string& path, const bndlist& nodes, environ_pz* env) {
    char* folder = dirpart_ut(path.c_str());
    char* temppath = uniquefilename_ut(folder, ".case-", ".tmp");
    freemem_ut(folder);
    if (!temppath) {
        showerror_sy(ERROR_SY(netfilereport::CantWriteCases), path.c_str());
        return false;
    }
    bool written = false;
    {
        ownedspec temp{newfilespec_ut(temppath, env)};
        FILE* file = OpenCaseFileForWriting_bn(temp.fs, nodes, false, false);
        if (file) {
            const bool lineok = WriteFindingsCaseLine_bn(nodes, file, -1, nullptr) == 0;
            written = CloseCaseFileForWriting_bn(temp.fs, file) == 0 && lineok;
        }
        if (written) written = replacefile_ut(temp.fs->name, path.c_str()) == 0;
        if (!written) std::remove(temp.fs->name);
    }
    return written;
}

// ---- Read Case ----

// The case the command reads (0-based), before any question.
int32_t casetoread(bnet* net, const std::string& path, bool nextcase, CaseReadPrefix_bn* prefix) {
    const casefileindex* index = net->caseindex;
    if (!index || index->filename != path || net->caseposn < 0 || !index->indexed() || index->numcases <= 1)
        return 0;
    const int32_t c = net->caseposn + 1;
    if (c < index->numcases) return c;
    if (nextcase) {
        char word[BUF_ordinal_to_str];
        prefix->suspend();
        message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy,
                   WARNING_SY(netfilereport::StartingOverCases), ordinal_sy(index->numcases, word),
                   path.c_str());
        prefix->resume();
    }
    return 0;
}

// The index of the file with its header read and its cases counted; NULL when that was
// halted or memory ran short. A new index stays the caller's until the case is entered.
casefileindex* indexfor(bnet* net, const std::string& path, inchanrec_sy* chan) {
    casefileindex* index = net->caseindex;
    if (!index || index->filename != path) index = NewCaseFileIndex_bn(path.c_str());
    if (index->numcolumns < 0 || index->positions.empty())
        ReadIndexHeader_bn(index, chan, net, DONT_ADD_NEW, &index->unknownnames);
    if (!index->indexed() && !IndexCases_bn(index, chan)) {
        if (index != net->caseindex) {
            FreeCaseFileIndex_bn(index);
            freemem_ut(index);
        }
        return nullptr;
    }
    return index;
}

// Asks which case to read, by ID when the file has IDs. False when cancelled.
bool askwhichcase(const casefileindex& index, int32_t* c) {
    if (index.idcolumn < 0) {
        double answer = *c + 1;
        if (!AskNumber_fc(&answer, nullptr, 1, index.numcases, false, "Enter case index (1-%d)",
                          static_cast<int>(index.numcases)))
            return false;
        *c = static_cast<int32_t>(std::lround(answer)) - 1;
        return true;
    }
    double answer = static_cast<double>(index.ids[*c]);
    for (;;) {
        if (!AskNumber_fc(&answer, nullptr, 0, LARGEST_ID, false, "Enter ID number of case")) return false;
        const int64_t wanted = std::llround(answer);
        for (int32_t i = 0; i < index.numcases; ++i)
            if (index.ids[i] == wanted) {
                *c = i;
                return true;
            }
        showerror_sy(ERROR_SY(netfilereport::CaseNotInFile), static_cast<long>(wanted),
                     index.filename.c_str());
        if (abortstate_ut == USER_ABORT) return false;
    }
}

void reportcaseread(const casefileindex& index, int32_t c, int64_t id, bool nextcase, bool selected, bool had,
                    bool changed, const bnet* net) {
    const char* path = index.filename.c_str();
    char word[BUF_ordinal_to_str];
    if (index.numcases > 1 && nextcase) {
        if (index.idcolumn >= 0)
            ConsolePrintf_fc("Case %ld read from file %s (%d/%d)\n", static_cast<long>(id), path, c + 1,
                             static_cast<int>(index.numcases));
        else
            ConsolePrintf_fc("%s case read from file %s (out of %d)\n", ordinalabbr_sy(c + 1, word), path,
                             static_cast<int>(index.numcases));
    }
    const char* ordinal = index.numcases > 1 ? ordinal_sy(c + 1, word) : "";
    const char* which = selected ? "selected " : "";
    if (!had) {
        message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
                   NOTICE_SY(netfilereport::CaseWithoutInformation), ordinal, path, which);
        if (!index.unknownnames.empty()) {
            ConsolePrintf_fc("Case file '%s' referred to these nodes not in net '%s':\n", path,
                             net->name ? net->name : "");
            ConsolePrintf_fc("  %s\n", index.unknownnames.c_str());
        }
    } else if (!changed) {
        message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
                   NOTICE_SY(netfilereport::CaseWithoutNewInformation), ordinal, path, which);
    }
}

// Reads case c of the file on `chan` into a case over the index's columns that are among
// `nodes`; the line's result.
int32_t readcasenumber(const casefileindex& index, int32_t c, inchanrec_sy* chan, const bndlist& nodes,
                       bndlist* columns, Case* icase, int64_t* id) {
    columns->copy(index.columns);
    const int64_t stamp = label_some(nodes, NewUniqueLabel_bn());
    for (int32_t i = 0; i < columns->count; ++i)
        if (columns->items[i] && columns->items[i]->label != stamp) columns->items[i] = nullptr;
    inchan_sy = chan;
    const inposn_sy posn = index.positions[c];
    if (!setinposn_sy(&posn)) return -1;
    InitCase_bn(icase, columns, false);
    double count = 1;
    return ReadCaseLine_bn(icase, chan, *columns, index.idcolumn, index.countcolumn, id, &count, 1);
}

void readcasecommand(bnet* net, const bndlist* nodes, bool nextcase) {
    casefileindex* known = net->caseindex;
    if (!known || net->caseposn == -2 || (known->indexed() && known->numcases <= 1)) nextcase = false;
    std::string path = known ? known->filename : std::string();
    if (!nextcase) {
        filespec* asked = AskOpenFile_fc(newspec(path, net->env), "CASETEXTALLL", "Read case from file");
        if (!asked) return abortcommand();
        path = asked->name;
        freefilespec_ut(asked);
    }
    ownedspec spec{newspec(path, net->env)};
    CaseReadPrefix_bn prefix;
    inchanrec_sy* chan = OpenCaseFileForReading_bn(spec.fs, false, &prefix);
    if (!chan) return;
    SkipCaseBlanks_bn();
    int32_t c = casetoread(net, path, nextcase, &prefix);
    casefileindex* index = indexfor(net, path, chan);
    if (!index) return;
    bool indexowned = index != net->caseindex;
    auto dropindex = [&] {
        if (indexowned) {
            FreeCaseFileIndex_bn(index);
            freemem_ut(index);
        }
    };
    if (index->numcases == 0) {
        showerror_sy(ERROR_SY(netfilereport::FileWithoutCases));
        return dropindex();
    }
    if (c >= index->numcases) c = 0;
    if (index->numcases > 1 && !nextcase) {
        prefix.suspend();
        const bool chosen = askwhichcase(*index, &c);
        prefix.resume();
        if (!chosen) {
            dropindex();
            return abortcommand();
        }
    }
    const bndlist& list = nodes ? *nodes : net->nodes;
    bndlist columns;
    Case icase;
    int64_t id = -1;
    const int32_t result = readcasenumber(*index, c, chan, list, &columns, &icase, &id);
    bool had = false, changed = false;
    if (result != -1 && result != USER_ABORT && result != NO_MORE_CASES) {
        // The index becomes the net's inside the step, so that the step covers the command.
        if (indexowned) SetNetCaseIndex_bn(net, index);
        indexowned = false;
        EnterReadCase_bn(net, icase, &list, true, &had, &changed, c);
    }
    FreeCaseValueArray_bn(&icase);
    columns.freearray();
    prefix.restore();
    if (result == -1 || result == USER_ABORT || result == NO_MORE_CASES) return dropindex();
    reportcaseread(*index, c, id, nextcase, nodes != nullptr, had, changed, net);
    if (had && changed && nodes && !nextcase)
        message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
                   NOTICE_SY(netfilereport::CaseEnteredForSelected),
                   static_cast<int>(nodes->count));
}

void savecasecommand(bnet* net, const bndlist* nodes, bool saveas) {
    std::string path;
    if (mustaskforfile(net, saveas)) {
        path = askcasefile(net);
        if (path.empty()) return abortcommand();
    } else {
        path = net->caseindex->filename;
    }
    const bndlist& list = nodes ? *nodes : net->nodes;
    bndlist collected;
    AppendStateFindingNodes_bn(list, &collected);
    if (collected.empty()) {
        collected.freearray();
        showerror_sy(ERROR_SY(netfilereport::NoFindingsToSave), " (nonlikelihood)",
                     nodes ? " for the selected nodes" : "");
        return;
    }
    if (!writeonecase(path, collected, net->env)) {
        collected.freearray();
        return;
    }
    if (!net->caseindex || net->caseindex->filename != path) SetNetCaseIndex_bn(net, NewCaseFileIndex_bn(path.c_str()));
    SetOneCaseIndex_bn(net->caseindex, collected);
    net->caseposn = 0;
    collected.freearray();
    if (nodes)
        message_sy(false, WARNING_SOUND, NOTICE_SEV, env_sy,
                   NOTICE_SY(netfilereport::CaseSavedForSelected), static_cast<int>(nodes->count));
}

}  // namespace

void EnterReadCase_bn(bnet* net, const Case& icase, const bndlist* list, bool skipconstants, bool* had,
                      bool* changed, int32_t caseposn) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    undorec* compound = BeginCompoundUndo_bn(net, READ_CASE_CMD_bn);
    EndCompoundUndoGuard_bn endcompound(&compound);
    if (compound) RecordCasePositionUndo_bn(net, READ_CASE_CMD_bn);
    net->caseposn = -1;
    EnterICase_bn(icase, list, CASE_UNDO_BY_NET, skipconstants, had, changed);
    net->caseposn = caseposn;
    EndCompoundUndo_bn(compound);
    compound = nullptr;
}

void SaveCaseCommand_bn(bnet* net, const bndlist* nodes, bool saveas) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    savecasecommand(net, nodes, saveas);
}

void ReadCaseCommand_bn(bnet* net, const bndlist* nodes, bool nextcase) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    readcasecommand(net, nodes, nextcase);
}
