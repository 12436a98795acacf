// The stage table of the environment: every module's start routine in the order the
// stages run them, and the stop routines by the stage a close enters at.

#include "Bn/env/EnvironStages.h"

#include <cstdio>
#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "Basic/EnvironRecord.h"
#include "Basic/File.h"
#include "Basic/Functions.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/MultiArray.h"
#include "Basic/OutChan.h"
#include "Basic/Parser.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Basic/Types.h"
#include "Bn/env/Engine.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/Undo.h"
#include "Bn/inference/Absorb.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/Sensitivity.h"
#include "Bn/inference/TableThreads.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/core/NetTexts.h"
#include "Bn/io/NetWrite.h"
#include "Bn/io/VisualFieldNames.h"
#include "NetModel/FieldTables.h"
#include "NetModel/Net.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateNames.h"
#include "NetModel/TableWalks.h"
#include "NetModel/Units.h"
#include "NetModel/ViewServices.h"
#include "Face/CommandNames.h"
#include "Face/CommandNumbers.h"
#include "Face/FaceServices.h"
#include "Face/FaceStart.h"
#include "Face/Files.h"
#include "NetModel/expr/EquationServices.h"

// ---- The message position

MesgPos_pz::MesgPos_pz(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    // A buffer of size 0 is never written to. In any other, the text ends in a NUL from the start,
    // and `length_` stays below `size_` between calls.
    if (size_ > 0) buffer_[0] = '\0';
}

void MesgPos_pz::Printf(const char* fmt, ...) {
    // `Room()` counts the place of the NUL, so it is 0 only for a buffer of size 0.
    if (Room() == 0) {
        cut_ = true;
        return;
    }
    va_list args;
    va_start(args, fmt);
    int written = std::vsnprintf(Pos(), Room(), fmt, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf answers the length the whole text would have had, without the NUL. With 6 bytes of
    // room, a text of 5 characters fits, while one of 6 is cut to 5 and the position moves to the
    // last byte of the buffer.
    if (static_cast<size_t>(written) >= Room()) {
        cut_ = true;
        length_ = size_ - 1;
    } else {
        length_ += static_cast<size_t>(written);
    }
}

void MesgPos_pz::MoveToEnd() {
    // The search is bounded by the room, so a missing NUL does not lead it past the buffer. A
    // routine that wrote nothing leaves the old NUL at Pos(), and 0 is added.
    size_t added = strnlen(Pos(), Room());
    length_ += added;
    if (length_ == size_) {  // a routine filled the room without its NUL
        cut_ = true;
        // In a buffer of 256 bytes the length would be 256 here; it goes back to 255, and the last
        // character gives way to the NUL.
        length_ = size_ - 1;
        buffer_[length_] = '\0';
    }
}

namespace {

// ---- Start routines, wrapped to the one form of the table

int32_t starttypes(environ_pz*, MesgPos_pz*) {
    inittypes_sy();
    return 0;
}
int32_t startengineservices(environ_pz*, MesgPos_pz*) {
    // No stop row takes this registration back, so a start after a close registers the same static
    // tables again.
    RegisterEngine_bn();
    return 0;
}
int32_t startspecialvals1(environ_pz*, MesgPos_pz*) {
    // Special values start in two parts, told apart by the number passed; the matching stop
    // routine must pass the same one.
    initspecialvals_ut(true, 10);
    return 0;
}
int32_t startcommandnames(environ_pz*, MesgPos_pz*) {
    InitCommandNames_fc();
    return 0;
}
int32_t startfunctions(environ_pz*, MesgPos_pz*) {
    initfunctions_ut();
    return 0;
}
int32_t startface(environ_pz* env, MesgPos_pz* mesg, int32_t part) {
    // The routine writes straight into the message buffer, or gets NULL when there is no room.
    // MoveToEnd then takes its text in, without which the next Printf would overwrite it. The
    // result is passed on, so a negative one ends the start.
    int32_t result = InitFace_fc(true, part, env, mesg->Room() > 0 ? mesg->Pos() : nullptr);
    mesg->MoveToEnd();
    return result;
}
int32_t startface1(environ_pz* env, MesgPos_pz* mesg) { return startface(env, mesg, 1); }
int32_t startface2(environ_pz* env, MesgPos_pz* mesg) { return startface(env, mesg, 2); }
int32_t checkversion(environ_pz*, MesgPos_pz* mesg) {
    // The message is handled as in startface, and a negative answer ends the start here too.
    int32_t result = CheckWindowsVersion_fc(mesg->Room() > 0 ? mesg->Pos() : nullptr);
    mesg->MoveToEnd();
    return result;
}
int32_t startmemory(environ_pz*, MesgPos_pz*) {
    initmemory_ut(true);
    return 0;
}
int32_t startspecialvals2(environ_pz*, MesgPos_pz*) {
    initspecialvals_ut(true, MESSAGES_UP_STAGE);
    return 0;
}
int32_t startmessageswindow(environ_pz*, MesgPos_pz*) {
    NewTextEditor_fc(true, false, nullptr);
    return 0;
}
int32_t startmessages(environ_pz* env, MesgPos_pz*) {
    initmessages_sy(true, env);
    return 0;
}
int32_t startfiles(environ_pz* env, MesgPos_pz*) {
    initfiles_ut(true, env);
    return 0;
}
int32_t startprint(environ_pz* env, MesgPos_pz*) {
    initprint_sy(true, env);
    return 0;
}
int32_t startparse(environ_pz*, MesgPos_pz*) {
    initparse_sy(true);
    return 0;
}
int32_t starttypenames(environ_pz*, MesgPos_pz*) {
    InitTypeNames_fc();
    // Runs before the entry for SENSV_TYPE is set, so nothing it writes to the table can replace
    // that entry.
    InitTypeSizes_fc();
    // The engine's records the face's table cannot know.
    typesizes_sy[SENSV_TYPE] = static_cast<int32_t>(sizeof(sensv));
    return 0;
}
int32_t startvisualfieldnames(environ_pz*, MesgPos_pz*) {
    InitVisualFieldNames_vn();
    return 0;
}
int32_t startvisualprint(environ_pz*, MesgPos_pz*) {
    InitVisualPrintModule_bn();
    return 0;
}
// The view modules, through the table the view model registered (no views: nothing).
int32_t startviewutils(environ_pz*, MesgPos_pz*) {
    ViewServices_bn().InitViewUtilsModule_vn(true);
    return 0;
}
int32_t startnetface(environ_pz*, MesgPos_pz*) {
    ViewServices_bn().InitNetFaceModule_vn(true);
    return 0;
}
int32_t stampviewundo(environ_pz*, MesgPos_pz*) {
    ViewServices_bn().StampStaticVNUndoRecord_vn();
    return 0;
}
int32_t startnetprint(environ_pz*, MesgPos_pz*) {
    InitPrintModule_bn();
    return 0;
}
// The table threads are made with the environment: made at a net's compile they cost its
// first answer a tenth of a millisecond, more than a small net's whole first update, and a
// net whose findings leave small tables never wakes them. They sleep until work comes.
int32_t starttablethreads(environ_pz*, MesgPos_pz*) {
    StartTableThreads_bn();
    return 0;
}
int32_t startmenubar(environ_pz*, MesgPos_pz*) {
    SetMenuBar_fc(menubar::NoDocument);
    return 0;
}
// The file dialogs leave the folder of the last file chosen; a new start begins with none.
int32_t emptyfolder(environ_pz*, MesgPos_pz*) {
    SetLastFolder_fc("");
    return 0;
}
int32_t aftercommand(environ_pz*, MesgPos_pz*) {
    AfterCommandHook_fc();
    return 0;
}

// Modules whose one routine starts (true) and stops (false) them.
template <void (*init)(bool)>
int32_t startmodule(environ_pz*, MesgPos_pz*) {
    // The module's routine is a template argument, not a captured value, so each instance is a
    // plain function whose address fits StageStart_pz.
    init(true);
    return 0;
}
// The stop counterpart: a module with both rows must be named with the same routine in each.
template <void (*init)(bool)>
void stopmodule(environ_pz*) {
    init(false);
}

// Rows run from top to bottom, and their stage numbers must not fall, because `startstage` takes
// the number of the latest row and the close relies on it. Only the two face rows and the system
// version can answer negative; the other wrappers return 0. A failed start therefore ends at stage
// 10, 20 or 30.
const StartStep_pz START_STEPS[] = {
    {0, "type registry", starttypes},
    {0, "engine services of the net model", startengineservices},
    {0, "special values, part 1", startspecialvals1},
    {0, "command names", startcommandnames},
    {0, "math function tables", startfunctions},
    {10, "face, part 1", startface1},
    {20, "system version", checkversion},
    {20, "memory reserve", startmemory},
    {20, "special values, part 2", startspecialvals2},
    {20, "Messages window", startmessageswindow},
    {25, "message system", startmessages},
    {25, "file types and file specs", startfiles},
    {30, "face, part 2", startface2},
    {30, "printing", startprint},
    {30, "input channels", startparse},
    {30, "parser objects", startmodule<initparser_sy>},
    {30, "random generator", startmodule<initrandom_ut>},
    {30, "measurement units", startmodule<InitUnits_bn>},
    {30, "equation library", startmodule<InitEquationLib_pz>},
    {30, "type names and sizes", starttypenames},
    {30, "visual block field names", startvisualfieldnames},
    {30, "visual net utilities", startviewutils},
    {30, "visual block writer", startvisualprint},
    {30, "visual block reader", startmodule<InitVisualParseModule_bn>},
    {30, "view undo stamps", stampviewundo},
    {30, "probability vector scratch", startmodule<InitProbUtils_bn>},
    {30, "standard state-name lists", startmodule<InitVariables_bn>},
    {30, "static name arrays of nets", startmodule<InitBNUtils_bn>},
    {30, "field tables and templates", startmodule<InitFields_bn>},
    {30, "net file writer", startnetprint},
    {30, "net file reader", startmodule<InitParseModule_bn>},
    {30, "table walk work object", startmodule<InitMultiArray2_bn>},
    {30, "table threads", starttablethreads},
    {30, "undo", startmodule<InitUndo_bn>},
    {30, "prototype nodes", startmodule<InitNodePrototypes_bn>},
    {30, "view face to the net model", startnetface},
    {30, "menu bar", startmenubar},
    {30, "last folder", emptyfolder},
    {30, "after-command hook", aftercommand},
};

// ---- Stop routines

void stopwalkarrays(environ_pz*) { setnumdimns_ar(0); }
void stopnetface(environ_pz*) { ViewServices_bn().InitNetFaceModule_vn(false); }
void stopviewutils(environ_pz*) { ViewServices_bn().InitViewUtilsModule_vn(false); }
// No start row sets up the clique numbers; they appear only in the stop table.
void stopcliqueids(environ_pz*) { FreeCliqueIds_bn(false); }
void stopparse(environ_pz*) { initparse_sy(false); }
void stopprint(environ_pz* env) { initprint_sy(false, env); }
// A stop routine has no message position to offer, so the face gets NULL for its text.
void stopface2(environ_pz* env) { InitFace_fc(false, 2, env, nullptr); }
void stopfiles(environ_pz* env) { initfiles_ut(false, env); }
void stopmessages(environ_pz* env) { initmessages_sy(false, env); }
// Passes the same number as startspecialvals2, so this stops part 2 and leaves part 1 to its own
// row.
void stopspecialvals2(environ_pz*) { initspecialvals_ut(false, MESSAGES_UP_STAGE); }
void stopmemory(environ_pz*) { initmemory_ut(false); }
void stopface1(environ_pz* env) { InitFace_fc(false, 1, env, nullptr); }
void stopspecialvals1(environ_pz*) { initspecialvals_ut(false, 10); }

// A row is marked with the stage after the one that started its module, because reaching the next
// stage proves that the earlier one finished. Face part 1 starts in stage 10 and is marked 20; the
// memory reserve starts in stage 20 and is marked 25. If face part 2 fails in stage 30, the rows
// marked 40 are passed over, its own among them, and the close begins with the files. Some start
// rows, such as the command names and the menu bar, have no row here.
const StopStep_pz STOP_STEPS[] = {
    {40, "walk arrays", stopwalkarrays},
    {40, "view face to the net model", stopnetface},
    {40, "prototype nodes", stopmodule<InitNodePrototypes_bn>},
    {40, "dropped decision parents", stopmodule<InitAbsorbModule_bn>},
    {40, "undo", stopmodule<InitUndo_bn>},
    {40, "table walk work object", stopmodule<InitMultiArray2_bn>},
    {40, "net file reader", stopmodule<InitParseModule_bn>},
    {40, "field tables and templates", stopmodule<InitFields_bn>},
    {40, "static name arrays of nets", stopmodule<InitBNUtils_bn>},
    {40, "standard state-name lists", stopmodule<InitVariables_bn>},
    {40, "probability vector scratch", stopmodule<InitProbUtils_bn>},
    {40, "clique numbers", stopcliqueids},
    {40, "visual block reader", stopmodule<InitVisualParseModule_bn>},
    {40, "visual net utilities", stopviewutils},
    {40, "equation library", stopmodule<InitEquationLib_pz>},
    {40, "measurement units", stopmodule<InitUnits_bn>},
    {40, "random generator", stopmodule<initrandom_ut>},
    {40, "parser objects", stopmodule<initparser_sy>},
    {40, "input channels", stopparse},
    {40, "printing", stopprint},
    {40, "face, part 2", stopface2},
    {30, "file types and file specs", stopfiles},
    {30, "message system", stopmessages},
    {25, "special values, part 2", stopspecialvals2},
    {25, "memory reserve", stopmemory},
    {20, "face, part 1", stopface1},
    {10, "special values, part 1", stopspecialvals1},
};

// The counts come from the arrays themselves, so adding a row needs no change here.
const EnvironStages_pz TARVEK_STAGES = {START_STEPS, std::size(START_STEPS), STOP_STEPS,
                                        std::size(STOP_STEPS)};

// NULL stands for the standard table.
const EnvironStages_pz* currentstages = nullptr;
}  // namespace

bool IsEnvironStage_pz(int32_t stage) {
    // Must hold each stage number used in START_STEPS. If a new one were left out, CloseTarvek_bn
    // would refuse a record that stopped at that stage and run no stop routine for it.
    for (int32_t known : {0, 10, 20, 25, 30, FULLY_STARTED_STAGE})
        if (stage == known) return true;
    return false;
}

// The start and the close each ask for the table anew, so a table exchanged between them would
// have its stop rows run for modules that the other one started.
const EnvironStages_pz& CurrentEnvironStages_pz() {
    return currentstages ? *currentstages : TARVEK_STAGES;
}

// Only the pointer is kept, so the table must live until another, or NULL, is set in its place.
void SetEnvironStages_pz(const EnvironStages_pz* stages) { currentstages = stages; }
