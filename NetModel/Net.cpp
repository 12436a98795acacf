// Net records: construction with every field's starting value, destruction of a net with
// all it owns (tag 1 afterwards), the purge of unused parent placeholders, unique labels,
// unique node names of at most MAX_NAME_LEN_SY characters, and the registry of static name
// arrays. A registered array is shared by reference and never freed or written.

#include "NetModel/ModelReports.h"
#include "NetModel/Net.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>

#include "Basic/FreeNotices.h"
#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/ViewServices.h"
#include "NetModel/EngineServices.h"
#include "NetModel/Node.h"
#include "NetModel/NodeGroups.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/expr/Equation.h"

namespace {

void freenamingruns(const bnet* net);
}  // namespace

// ---- Construction and destruction ----

void InitBNet_bn(bnet* net, const bnet* model, char* name, environ_pz* env) {
    new (net) bnet();
    net->name = name;
    net->env = env;
    if (model) net->whenchanged = static_cast<int64_t>(std::time(nullptr));
    net->eqncontext = NewEqnContext_pz(RootEqnContext_pz());
    net->elimorder.count = -1;
    net->savedstamp = zerotik_ut;
    newtik_ut(&net->curstamp);
    newtik_ut(&net->secondstamp);
}

bnet* NewBNet_bn(const bnet* model, char* name, environ_pz* env) {
    bnet* net = static_cast<bnet*>(newmem_ut(sizeof(bnet)));
    InitBNet_bn(net, model, name, env);
    return net;
}

namespace {

// The net's views go with it; their visual nodes leave the nodes' lists first. The undo
// history goes before them, since its view steps name their visual nodes.
void freeviews(bnet* net) {
    if (!net->visnet) return;
    while (net->visnet->count > 0)
        ViewServices_bn().FreeVNet_vn(net->visnet->items[net->visnet->count - 1], true);
    freemem_ut(net->visnet->items);
    freemem_ut(net->visnet);
    net->visnet = nullptr;
}

// Undo steps come with the undo history; until then a net never holds one.
void freeinference(bnet* net, const engineservices_bn& engine) {
    for (Potential& pot : net->workpots)
        pot.FreePot();
    net->jointprobs.FreePot();
    net->jointnodes.freearray();
    engine.FreeCliques_bn(net->cliques);
    net->cliques = nullptr;
    freemem_ut(net->inferblock);
    net->inferblock = nullptr;
}

void freelinkswitches(bnet* net) {
    linkswitches_bn& switches = net->linkswitches;
    for (int32_t i = 0; i < switches.count; ++i) {
        if (!switches.items[i]) continue;
        freemem_ut(switches.items[i]->block);
        freemem_ut(switches.items[i]);
    }
    freemem_ut(switches.items);
    switches = linkswitches_bn();
}

// The CPTs' node lists name nodes of the other lists, so every CPT is emptied before any
// node goes.
void clearcpts(const bndlist& list) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i]) list.items[i]->rel.probs.ClearPot();
}

void freestring(char*& text) {
    freemem_ut(text);
    text = nullptr;
}

}  // namespace

void FreeBNet_bn(bnet* net) {
    NoteRecordFreed_sy(net);
    const engineservices_bn& engine = EngineServices_bn();
    engine.DetachAllSensitivities_bn(net);
    engine.FreeUndoHistory_bn(net);
    freeviews(net);
    freeinference(net, engine);

    freelinkswitches(net);
    FreeEqnContext_pz(net->eqncontext);
    net->eqncontext = nullptr;
    freesymtab_sy(net->nametable);
    net->nametable = nullptr;
    freenamingruns(net);
    freemem_ut(net->subnets);
    net->subnets = nullptr;
    net->numsubnets = 0;

    FreeNetGroups_bn(net);
    clearcpts(net->nodes);
    clearcpts(net->stubs);
    clearcpts(net->definenodes);
    FreeBNodes_bn(&net->nodes, false);
    FreeBNodes_bn(&net->stubs, false);
    FreeBNodes_bn(&net->definenodes, false);
    net->auxnodes.freearray();

    engine.FreeCaseFileIndex_bn(net->caseindex);
    freemem_ut(net->caseindex);
    net->caseindex = nullptr;
    if (net->elimorder.count >= 0) net->elimorder.freearray();
    net->elimorder.items = nullptr;
    net->elimorder.count = -1;
    freemem_ut(net->readstate);
    net->readstate = nullptr;
    freemem_ut(net->workints);
    net->workints = nullptr;
    freestring(net->filename);
    freestring(net->comment);
    freestring(net->title);
    freestring(net->name);

    net->type = DELETED_TYPE;
    for (Potential& pot : net->workpots)
        pot.FreePot();
    net->fields.FreeUserFields_bn();
}

void FreeBNodes_bn(bndlist* list, bool unlinkviews) {
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        if (node && node->rel.probs.owns) node->rel.probs.FreePotTable();
    }
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        if (!node) continue;
        if (unlinkviews && !node->IsStub()) ViewServices_bn().UnlinkVNodes_vn(node->vns);
        DeleteBNode_bn(node);
    }
    list->freearray();
}

void PurgeUnmarkedNodes_bn(bnet* net) {
    int64_t label = NewUniqueLabel_bn();
    for (const bndlist* list : {&net->nodes, &net->definenodes})
        for (int32_t i = 0; i < list->count; ++i) {
            const bndlist& parents = list->items[i]->preds;
            for (int32_t j = 0; j < parents.count; ++j)
                if (parents.items[j] && parents.items[j]->IsStub()) parents.items[j]->label = label;
        }

    bndlist& stubs = net->stubs;
    int32_t kept = 0;
    for (int32_t i = 0; i < stubs.count; ++i) {
        bnode* stub = stubs.items[i];
        if (stub->label == label) {
            stubs.items[kept++] = stub;
            continue;
        }
        // Only the table's own entry for this placeholder goes, never a namesake's.
        if (net->nametable) removesymobj_sy(net->nametable, stub->var.name, stub);
        DeleteBNode_bn(stub);
    }
    stubs.count = kept;
    stubs.trim(2);
}

// ---- Unique labels ----

namespace {
constexpr int64_t FIRST_UNIQUE_LABEL = 100;
constexpr int64_t RECYCLE_WARNING_LABEL = INT64_MAX - 10000000;
constexpr int64_t RECYCLE_LABEL = INT64_MAX - 100;
int64_t nextlabel = FIRST_UNIQUE_LABEL;
}  // namespace

int64_t NewUniqueLabel_bn() {
    if (nextlabel == RECYCLE_WARNING_LABEL) notice_sy(NOTICE_SY(modelreport::LabelsRecycleSoon));
    if (nextlabel >= RECYCLE_LABEL) nextlabel = FIRST_UNIQUE_LABEL;
    return nextlabel++;
}

void SetUniqueLabelCounter_bn(int64_t next) { nextlabel = next; }

// ---- Unique node names ----

namespace {

constexpr size_t NAME_BUFFER_SIZE = MAX_NAME_LEN_SY + 1;
int64_t netlessnumber = 0;  // numbers of method 9

bool nameisfree(const char* name, const bnet* net) {
    return !net || !FindNodeNamed_bn(name, net);
}

// The name cut so that `suffix` fits after it, then the suffix.
void appendfitting(char* buffer, const char* suffix) {
    size_t room = MAX_NAME_LEN_SY - strlen(suffix);
    if (strlen(buffer) > room) buffer[room] = '\0';
    strcat(buffer, suffix);
}

void appendnumber(char* buffer, int64_t number) {
    char digits[24];
    snprintf(digits, sizeof digits, "%ld", static_cast<long>(number));
    appendfitting(buffer, digits);
}

bool isexcludedletter(char c) { return c == 'I' || c == 'O' || c == 'P'; }

// The first free letter from the model's on (a one-letter model); 0 when none is free.
char freeletter(char model, const bnet* net) {
    char letter = model;
    do {
        char name[2] = {letter, '\0'};
        if (!isexcludedletter(letter) && nameisfree(name, net)) return letter;
        letter = nextletter_ut(letter);
    } while (letter != model);
    return '\0';
}

// Strips the trailing digits; the number after their value (1 when none, or too large).
int64_t stripnumber(char* buffer) {
    size_t end = strlen(buffer);
    size_t start = end;
    while (start > 0 && cisdigit_ut(buffer[start - 1]))
        --start;
    int64_t value = 0;
    for (size_t i = start; i < end; ++i) {
        int digit = buffer[i] - '0';
        if (value > (INT64_MAX - 1 - digit) / 10) return buffer[start] = '\0', 1;
        value = value * 10 + digit;
    }
    buffer[start] = '\0';
    return value + 1;
}

char* numberedname(char* buffer, int64_t start, const bnet* net) {
    UniqueNodeNumber_bn(buffer, start, net);
    return newstr_ut(buffer);
}

}  // namespace

// Naming many copies of one node numbers the same name again and again; testing every
// number from the start each time would make that quadratic. A run remembers, per name,
// numbers [from, next) that the name table held the last time; until the table loses a
// name (its removal count moves on) each of them still names a node, so numbering from
// anywhere in the run goes on from `next`. Only what the table holds is remembered: a name
// taken by a node being copied in may be given up without the table knowing.
struct namingruns_bn {
    struct run {
        int64_t from;
        int64_t next;
    };
    // Past this many names the runs start afresh, so that they never hold more than a few
    // hundred kilobytes.
    static constexpr size_t MAX_RUNS = 4096;

    const symtab_sy* table = nullptr;
    int64_t removals = 0;
    std::unordered_map<std::string, run> runs;
};

namespace {

void freenamingruns(const bnet* net) {
    delete net->namingruns;
    net->namingruns = nullptr;
}

// The run of the name that numbering from `start` can go on with: one that holds `start`,
// else a new empty run at `start`. NULL when the net has no name table.
namingruns_bn::run* numberingrun(const bnet* net, const char* name, int64_t start) {
    const symtab_sy* table = net ? net->nametable : nullptr;
    if (!table) return nullptr;
    if (!net->namingruns) net->namingruns = new namingruns_bn();
    namingruns_bn& known = *net->namingruns;
    if (known.table != table || known.removals != table->removals ||
        known.runs.size() >= namingruns_bn::MAX_RUNS) {
        known.runs.clear();
        known.table = table;
        known.removals = table->removals;
    }
    namingruns_bn::run& run = known.runs[name];
    if (run.from > start || run.next < start) run = {start, start};
    return &run;
}

}  // namespace

int64_t UniqueNodeNumber_bn(char* buffer, int64_t start, const bnet* net) {
    int64_t* counter = nullptr;
    if (net && streql(buffer, "Node")) counter = &net->nodecounter;
    if (net && streql(buffer, "Param")) counter = &net->paramcounter;
    if (counter && start <= 1) start = *counter;
    if (start < 0) start = 0;

    char base[NAME_BUFFER_SIZE];
    strcpyend_ut(base, sizeof base, buffer);
    namingruns_bn::run* run = numberingrun(net, base, start);
    int64_t number = run ? run->next : start;
    for (;; ++number) {
        strcpyend_ut(buffer, NAME_BUFFER_SIZE, base);
        appendnumber(buffer, number);
        if (nameisfree(buffer, net)) break;
        if (run && run->next == number && findsymobj_sy(net->nametable, buffer)) ++run->next;
    }
    if (counter) *counter = number;
    return number;
}

char* UniqueNodeName_bn(const char* model, const bnet* net, int32_t method) {
    ASSERT_OR_RETURN_SY(model, newstr_ut("error"));
    const bnet* bnn = net;
    ASSERT_OR_RETURN_SY(bnn || method == 9, newstr_ut("error"));

    // Every answer is a legal length, the model's own included.
    char buffer[NAME_BUFFER_SIZE];
    strcpyend_ut(buffer, sizeof buffer, model);

    switch (method) {
        case 0:
        case 1:
            if (method == 0 && nameisfree(buffer, net)) return newstr_ut(buffer);
            if (strlen(buffer) == 1 && cisalpha_ut(buffer[0])) {
                char letter[2] = {freeletter(buffer[0], net), '\0'};
                if (letter[0]) return newstr_ut(letter);
            }
            return numberedname(buffer, 1, net);
        case 6:
        case 5:
            if (method == 6 && nameisfree(buffer, net)) return newstr_ut(buffer);
            return numberedname(buffer, stripnumber(buffer), net);
        case 9:
            appendnumber(buffer, ++netlessnumber);
            return newstr_ut(buffer);
        default:
            return numberedname(buffer, 1, net);
    }
}

// ---- Static name arrays ----

namespace {

struct staticnames {
    char** names;
    int32_t length;
};

constexpr int MAX_STATIC_ARRAYS = 20;
constexpr int NUM_INDEXED_NAMES = 21;  // "x0" .. "x20"

staticnames registry[MAX_STATIC_ARRAYS];
int numregistered = 0;
char** defaultargnames = nullptr;

// The texts live as long as the process; the arrays end with NULL.
char indexedtexts[4][NUM_INDEXED_NAMES][8];
char* indexedarrays[4][NUM_INDEXED_NAMES + 1];
char lettertexts[2][6][2];
char* letterarrays[2][6 + 1];

void registerarray(char** names, int32_t length) {
    ASSERT_OR_RETURN_SY(numregistered < MAX_STATIC_ARRAYS);
    registry[numregistered++] = {names, length};
}

void buildarrays() {
    const char* const prefixes[4] = {"x", "X", "arg", "Arg"};
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < NUM_INDEXED_NAMES; ++i) {
            snprintf(indexedtexts[p][i], sizeof indexedtexts[p][i], "%s%d", prefixes[p], i);
            indexedarrays[p][i] = indexedtexts[p][i];
        }
        indexedarrays[p][NUM_INDEXED_NAMES] = nullptr;
    }
    const char* const letters[2] = {"xyzuvw", "XYZUVW"};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 6; ++i) {
            lettertexts[c][i][0] = letters[c][i];
            lettertexts[c][i][1] = '\0';
            letterarrays[c][i] = lettertexts[c][i];
        }
        letterarrays[c][6] = nullptr;
    }
}

const staticnames* findregistered(char* const* names) {
    for (int i = 0; i < numregistered; ++i)
        if (registry[i].names == names) return &registry[i];
    return nullptr;
}

bool ismarker(char* const* names) {
    return isblockmarker_ut(names);
}

// A private copy of `count` names; entries past a registered array's end are NULL.
char** deepcopy(char* const* names, int32_t count, int32_t available) {
    if (count <= 0) return nullptr;
    char** copy = static_cast<char**>(newzeromem_ut(static_cast<size_t>(count), sizeof(char*)));
    for (int32_t i = 0; i < count && i < available; ++i)
        copy[i] = names[i] ? newstr_ut(names[i]) : nullptr;
    return copy;
}

void freeowned(char** names, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        freemem_ut(names[i]);
    freemem_ut(names);
}

}  // namespace

void InitBNUtils_bn(bool start) {
    numregistered = 0;
    defaultargnames = nullptr;
    if (!start) {
        ResetNodeSerials_bn();
        return;
    }
    buildarrays();
    for (char** array : indexedarrays)
        registerarray(array, NUM_INDEXED_NAMES);
    for (char** array : indexedarrays)
        registerarray(array + 1, NUM_INDEXED_NAMES - 1);
    for (char** array : letterarrays)
        registerarray(array, 6);
    defaultargnames = indexedarrays[3];
}

bool IsStaticNameArray_bn(char* const* names) { return names && findregistered(names); }

char* const* DefaultArgNames_bn() { return defaultargnames; }

char** UseStaticNames_bn(char** names, int32_t count) {
    if (!names || ismarker(names) || IsStaticNameArray_bn(names)) return names;
    bool allnull = true;
    for (int32_t i = 0; i < count; ++i)
        if (names[i]) allnull = false;
    if (count <= 0 || allnull) {
        freeowned(names, count > 0 ? count : 0);
        return nullptr;
    }
    for (int r = 0; r < numregistered; ++r) {
        const staticnames& entry = registry[r];
        if (entry.length < count) continue;
        int32_t i = 0;
        while (i < count && names[i] && streql(names[i], entry.names[i]))
            ++i;
        if (i == count) {
            freeowned(names, count);
            return entry.names;
        }
    }
    return names;
}

char** PrivateStaticNames_bn(char** names, int32_t count) {
    const staticnames* entry = names ? findregistered(names) : nullptr;
    return entry ? deepcopy(names, count, entry->length) : names;
}

bool FreeNameArray_bn(char** names, int32_t count) {
    if (!names || ismarker(names)) return false;
    if (IsStaticNameArray_bn(names)) return true;
    freeowned(names, count);
    return false;
}

char** CopyOrShareArray_bn(char** names, int32_t count, int32_t mode) {
    ASSERT_OR_RETURN_SY(count >= 0, nullptr);
    if (!names || ismarker(names)) {
        if (mode == 0) return names;
        return count > 0 ? static_cast<char**>(newzeromem_ut(static_cast<size_t>(count), sizeof(char*)))
                         : nullptr;
    }
    const staticnames* entry = findregistered(names);
    if (mode == 2) return deepcopy(names, count, entry ? entry->length : count);
    if (mode == 0) return entry ? names : deepcopy(names, count, count);
    return entry ? deepcopy(names, count, entry->length) : names;
}
