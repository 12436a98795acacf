// The table editor's record and working tables: loading from the node, cell texts, ending
// a cell's edit and applying.

#include "ViewModel/ProbEditTable.h"
#include "ViewModel/ViewDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/TableFuncs.h"
#include "NetModel/TableLayout.h"
#include "NetModel/ZeroRows.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "ViewModel/ViewModelReports.h"

// Keeps an editor's private copy of one node's table and moves it in and out of the node.
// LoadNodeTable_vn picks the kind of table and copies the values in, the text functions turn cells
// into what the grid draws, EndCellEdit_vn reads typed text back, and ApplyProbEdit_vn checks the
// rows and gives the node fresh copies. A null working table reads as all blank. Two flags drive
// applying: changed for edits that alter a drawn text or switch the kind, unshownedit for stored
// values that differ even where the drawn text does not.
bool StateNamesSetting_vn = false;
bool ParentNamesSetting_vn = false;

namespace {

const char* copytext(char* buffer, const char* text, size_t size) {
    strcpyend_ut(buffer, size, text);
    return buffer;
}

bool isaccepted(const rept* result) {
    // No report, noaction_sy and anything milder than ERROR_SEV count as success, so a warning
    // does not stop an apply.
    return !result || result == noaction_sy || result->severity < ERROR_SEV;
}

template <typename T> T* copyof(const T* table, int64_t count) {
    if (!realblock_ut(table) || count <= 0) return nullptr;
    auto* copy = static_cast<T*>(trynewmem_ut(static_cast<size_t>(count) * sizeof(T)));
    if (copy) std::memcpy(copy, table, static_cast<size_t>(count) * sizeof(T));
    return copy;
}

template <typename T> T* filled(int64_t count, T value) {
    // A count of 0 still asks for one element, so that a null result means no memory rather than
    // an empty table.
    auto* table = static_cast<T*>(trynewmem_ut(static_cast<size_t>(count > 0 ? count : 1) * sizeof(T)));
    if (table)
        for (int64_t i = 0; i < count; ++i)
            table[i] = value;
    return table;
}

template <typename T> bool allequal(const T* table, int64_t count, T value) {
    for (int64_t i = 0; i < count; ++i)
        if (table[i] != value) return false;
    return true;
}

template <typename T> void dropif(T*& table, int64_t count, T empty) {
    // A count of 0 passes allequal too, so a table without cells is dropped. The pointer comes in
    // by reference and is cleared with the block.
    if (table && allequal(table, count, empty)) {
        freemem_ut(table);
        table = nullptr;
    }
}

int32_t numstatesof(const ProbEdit* ed) { return ed->node ? ed->node->var.numstates : 0; }

// The node's CPT as fractions, one row per parent configuration; NULL when it has none
// that fits the rows.
float* copyofcpt(bnode* node, int64_t cells, bool* nomemory) {
    Potential& pot = node->rel.probs;
    if (!pot.table) return nullptr;
    if (!node->rel.probscurrent) node->rel.MakeProbsCurrent();
    if (ASSERT_GIVES_UP_SY(pot.table && pot.size == cells)) return nullptr;
    float* copy = static_cast<float*>(trynewmem_ut(static_cast<size_t>(cells) * sizeof(float)));
    // The flag tells this null apart from the null of a node without a usable table, which
    // LoadNodeTable_vn can answer with a blank one.
    if (!copy) {
        *nomemory = true;
        return nullptr;
    }
    for (int64_t i = 0; i < cells; ++i) {
        // Negative cells are marks and must not be scaled; the others are, so 30 with a factor of
        // 0.01 becomes 0.3.
        float cell = pot.table[i];
        copy[i] = cell < 0 ? cell : static_cast<float>(cell * pot.factor);
    }
    return copy;
}

}  // namespace

// ---- The kind of table ----

int32_t ProbEditDataType_vn(const bnode* node) {
    const Variable& var = node->var;
    const rel& relation = node->rel;
    // The order decides: a node without states is edited as reals whatever else it holds, and so
    // is a continuous one with real values, even if it has states. After that an existing table
    // settles the kind, and only a node without tables falls back on its chance setting.
    if ((var.IsContinuous() && realblock_ut(relation.realfunctable)) || var.numstates == 0 ||
        (var.IsContinuous() && var.numstates == 1))
        return CONTIN_DATA;
    if (realblock_ut(relation.functable)) return DETERMIN_DATA;
    if (relation.probs.table) return PROB_DATA;
    if (relation.chance == CHANCE || relation.chance == UNKNOWN_CHANCE) return PROB_DATA;
    return var.IsContinuous() ? CONTIN_DATA : DETERMIN_DATA;
}

bool CheckTableEditable_vn(const bnode* node) {
    if (node->kind == CONSTANT_NODE) {
        showerror_sy(ERROR_SY(viewmodelreport::TableOfConstant), node->var.name);
        return false;
    }
    for (int32_t i = 0; i < node->preds.count; ++i) {
        const bnode* parent = node->preds.items[i];
        if (parent->var.numstates == 0) {
            showerror_sy(ERROR_SY(viewmodelreport::TableParentContinuous), node->var.name,
                         parent->var.name);
            return false;
        }
    }
    return true;
}

// ---- The record ----

ProbEdit* NewProbEdit_vn(bnode* node) {
    auto* ed = new ProbEdit;
    ed->node = node;
    ed->datatype = ProbEditDataType_vn(node);
    ed->chance = ed->datatype == PROB_DATA ? CHANCE : DETERMIN;
    ed->numformat = defaultnumformat_sy;
    ed->numformat.sigdigits = 5;
    ed->statenames = StateNamesSetting_vn;
    ed->parentnames = ParentNamesSetting_vn;
    return ed;
}

void DropProbEditTables_vn(ProbEdit* ed) {
    freemem_ut(ed->probs);
    freemem_ut(ed->experience);
    freemem_ut(ed->determin);
    freemem_ut(ed->reals);
    // The pointers are cleared because LoadNodeTable_vn tests them to decide whether a working
    // table is still there, and the cell texts read null as blank.
    ed->probs = ed->experience = ed->reals = nullptr;
    ed->determin = nullptr;
}

void FreeProbEdit_vn(ProbEdit* ed) {
    if (!ed) return;
    DropProbEditTables_vn(ed);
    freemem_ut(ed->parentstates);
    ed->type = DELETED_TYPE;
    delete ed;
}

int32_t ProbEditNumRows_vn(const ProbEdit* ed) {
    // A configuration count of zero or below becomes no rows, so the sizes computed from it are
    // not negative.
    int rows = NumConfigs_bn(ed->node->preds);
    return rows > 0 ? rows : 0;
}

int32_t ProbEditNumColumns_vn(const ProbEdit* ed) {
    return ed->datatype == PROB_DATA ? numstatesof(ed) : 1;
}

// ---- Loading ----

bool LoadNodeTable_vn(bnode* node, ProbEdit* ed) {
    ed->node = node;
    ed->datatype = ProbEditDataType_vn(node);
    ed->chance = ed->datatype == PROB_DATA ? CHANCE : DETERMIN;
    const int64_t rows = ProbEditNumRows_vn(ed);
    bool nomemory = false;
    switch (ed->datatype) {
    case PROB_DATA: {
        const int64_t cells = rows * node->var.numstates;
        // A copy replaces the working table. If the node has no table, an existing working table
        // is kept and a missing one is made blank. Running out of memory for the copy also leaves
        // the working table alone.
        if (float* copy = copyofcpt(node, cells, &nomemory)) {
            MarkZeroRowsImposs_bn(copy, node->var.numstates, rows);
            freemem_ut(ed->probs);
            ed->probs = copy;
        } else if (!ed->probs && !nomemory) {
            ed->probs = filled(cells, UNDEF_FLT);
            nomemory = !ed->probs;
        }
        break;
    }
    case DETERMIN_DATA:
        if (realblock_ut(node->rel.functable)) {
            freemem_ut(ed->determin);
            ed->determin = copyof(node->rel.functable, rows);
        } else if (!ed->determin) {
            ed->determin = filled(rows, MISSING_FUNC_STATE_vn);
        }
        nomemory = !ed->determin;
        break;
    default:
        freemem_ut(ed->reals);
        ed->reals = realblock_ut(node->rel.realfunctable) ? copyof(node->rel.realfunctable, rows)
                                                          : filled(rows, UNDEF_FLT);
        if (ed->reals) TinyToImposs_bn(ed->reals, rows);
        nomemory = !ed->reals;
        break;
    }
    freemem_ut(ed->parentstates);
    // One element more than there are parents, so a node without parents still gets a block.
    // ProbEditParentText_vn uses it as scratch space.
    ed->parentstates = static_cast<intstate*>(trynewzeromem_ut(node->preds.count + 1, sizeof(intstate)));
    ed->changed = ed->unshownedit = false;
    if (nomemory || !ed->parentstates) {
        NOMEMORY_SY(viewmodelreport::TableEditMemory, 0, node->var.name);
        return false;
    }
    return true;
}

int32_t LoadProbEdit_vn(bnode* node, ProbEdit* ed, int32_t kind) {
    // Kind 1 offers to apply pending edits and stops with -12 if AskApplyProbEdit_vn returns
    // false; kind 5 discards them unasked; kind 0 loads without dropping first, so a working table
    // can survive where the node has none. A failed load gives -1, and an unlisted kind does
    // nothing.
    switch (kind) {
    case 1:
        if (!AskApplyProbEdit_vn(ed, "switching")) return -12;
        DropProbEditTables_vn(ed);
        return LoadNodeTable_vn(node, ed) ? 0 : -1;
    case 0:
        return LoadNodeTable_vn(node, ed) ? 0 : -1;
    case 5:
        DropProbEditTables_vn(ed);
        return LoadNodeTable_vn(node, ed) ? 0 : -1;
    default:
        return 0;
    }
}

// ---- Cell texts ----

const char* ProbCellFormat_vn(float value, int32_t mode, char* buffer, size_t size) {
    if (value == UNDEF_FLT) return copytext(buffer, "", size);
    if (value == IMPOSS_FLT) return copytext(buffer, "x", size);
    const bool drawing = mode != PROB_EDIT_MODE_vn;
    // Stored values are fractions and shown ones percents, so the ranges below are in percent:
    // 0.25 gives 25.000 when drawn and 25 for editing.
    const double a = 100.0 * value;
    const char* format;
    bool shorten = false;
    if (a == 0) {
        format = drawing ? " %-.3f" : " %-.5g";
    } else if (a < 1e-9) {
        format = drawing ? "%-.1e" : "%-.3e";
    } else if (a < 0.01) {
        format = drawing ? "%-.2e" : "%-.4e";
        shorten = true;
    } else if (a < 0.1) {
        format = drawing ? " %-.4f" : " %-.5g";
    } else if (a < 10) {
        // The leading space stands where a number from 10 up has its tens digit, so 5.000 lines up
        // under 25.000.
        format = drawing ? " %-.3f" : " %-.5g";
    } else if (a < 100) {
        format = drawing ? "%-.3f" : "%-.5g";
    } else {
        format = drawing ? "%-.2f" : "%-.5g";
    }
    snprintf(buffer, size, format, a);
    // Exponents in this range have one leading zero, which is cut: 5.00e-03 becomes 5.00e-3.
    // Source and target overlap, hence memmove, and the terminator moves along.
    if (shorten)
        if (char* e = strstr(buffer, "e-0")) memmove(e + 2, e + 3, strlen(e + 3) + 1);
    return buffer;
}

const char* ProbEditNodeTitle_vn(const bnode* node, char* buffer, int32_t count) {
    return PrintNodeTitle_bn(node, buffer, count);
}

const char* ProbEditStateLabel_vn(const ProbEdit* ed, const bnode* node, intstate state, char* buffer) {
    // Interval text is tried first if asked for; without any, the name or label is used. The
    // buffer must hold STATE_LABEL_BUF_bn characters, and callers use the returned pointer.
    if (ed->statelevels && node->var.HasReadableLevels())
        if (const char* text = StateLevelText_bn(state, node, ShortIntervalWords_bn, buffer)) return text;
    return StateNameOrLabel_bn(state, node, buffer, STATE_LABEL_BUF_bn - 1, ed->statenames);
}

const char* ProbEditParentLabel_vn(const ProbEdit* ed, int32_t parent, char* buffer) {
    const bnode* node = ed->node;
    const char* const* inputs = node->rel.inputs;
    // An input's name wins over the parent's own name or title; a single input may have none,
    // hence the test of its slot.
    if (ed->inputnames && realblock_ut(inputs) && inputs[parent])
        return copytext(buffer, inputs[parent], STATE_LABEL_BUF_bn);
    const bnode* pnode = node->preds.items[parent];
    if (ed->parentnames) return copytext(buffer, pnode->var.name, STATE_LABEL_BUF_bn);
    return ProbEditNodeTitle_vn(pnode, buffer, STATE_LABEL_BUF_bn - 1);
}

const char* ProbEditValueText_vn(ProbEdit* ed, int32_t column, int32_t row, int32_t mode, char* buffer,
                                 size_t size) {
    if (ASSERT_GIVES_UP_SY(row >= 0 && row < ProbEditNumRows_vn(ed) && column >= 0 &&
                           column < ProbEditNumColumns_vn(ed)))
        return copytext(buffer, "error", size);
    switch (ed->datatype) {
    case PROB_DATA:
        if (!ed->probs) return copytext(buffer, "", size);
        // Rows lie one after another: with 3 states, row 2 and column 1 is element 7. The cast
        // keeps the product in 64 bits.
        return ProbCellFormat_vn(ed->probs[static_cast<int64_t>(row) * numstatesof(ed) + column], mode, buffer,
                                 size);
    case DETERMIN_DATA: {
        intstate state = ed->determin ? ed->determin[row] : MISSING_FUNC_STATE_vn;
        if (state == MISSING_FUNC_STATE_vn) return copytext(buffer, "", size);
        if (state == IMPOSS_FUNC_STATE_vn) return copytext(buffer, "x", size);
        // The label gets a buffer of the size the label functions expect, since the caller's may
        // be smaller.
        char label[STATE_LABEL_BUF_bn];
        return copytext(buffer, ProbEditStateLabel_vn(ed, ed->node, state, label), size);
    }
    default: {
        float value = ed->reals ? ed->reals[row] : UNDEF_FLT;
        if (value == UNDEF_FLT) return copytext(buffer, "", size);
        if (value == IMPOSS_FLT) return copytext(buffer, "x", size);
        return formatnum_sy(value, buffer, size, ed->numformat);
    }
    }
}

const char* ProbEditParentText_vn(ProbEdit* ed, int32_t column, int32_t row, char* buffer) {
    const bndlist& parents = ed->node->preds;
    if (ASSERT_GIVES_UP_SY(column >= 0 && column < parents.count && ed->parentstates))
        return copytext(buffer, "error", STATE_LABEL_BUF_bn);
    // Decodes the row number into one state per parent, overwriting the shared parentstates on
    // every call; a row that cannot be decoded shows as an error text.
    if (!IndexToConfig_bn(row, parents, ed->parentstates)) return copytext(buffer, "error", STATE_LABEL_BUF_bn);
    return ProbEditStateLabel_vn(ed, parents.items[column], ed->parentstates[column], buffer);
}

// ---- Editing a cell ----

void TrimRowRounding_vn(float* row, int32_t n) {
    // Mends a row whose typed decimals just miss 1 and leaves larger gaps for checkrows. Three
    // cells of 0.33333 sum to 0.99999, off by 0.00001, and are divided by the sum; three of 0.3333
    // are off by 0.0001 and stay.
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A negative cell is a mark for missing or impossible, so the row has no plain sum to
        // correct.
        if (row[i] < 0) return;
        sum += row[i];
    }
    double off = std::fabs(sum - 1);
    if (off < 2e-6 || off >= 0.00002) return;
    for (int32_t i = 0; i < n; ++i)
        row[i] = static_cast<float>(row[i] / sum);
}

namespace {

char* trimmedcopy(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    size_t length = strlen(text);
    while (length > 0 && strchr(" \t\r\n", text[length - 1]))
        --length;
    char* copy = newarray_ut<char>(length + 1);
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// The text read as a real (as a float when `single`); false after showing the reader's
// refusal.
bool readcelltext(const char* text, bool single, double* num) {
    char* trimmed = trimmedcopy(text);
    rept* fault;
    if (single) {
        // The float reader has its own marks for missing and impossible. They are turned into the
        // double ones, so that num carries the same marks whichever reader ran.
        float value = UNDEF_FLT;
        fault = strtofloat_sy(trimmed, &value);
        *num = value == UNDEF_FLT ? UNDEF_DBL : value == IMPOSS_FLT ? IMPOSS_DBL : value;
    } else {
        fault = strtoreal_sy(trimmed, num);
    }
    freemem_ut(trimmed);
    if (!fault) return true;
    if (fault->displayed < DIALOG_BOX) fault->show(DIALOG_BOX);
    return false;
}

bool storeprob(ProbEdit* ed, int32_t column, int32_t row, double num) {
    float value;
    if (num == UNDEF_DBL) {
        value = UNDEF_FLT;
    } else if (num == IMPOSS_DBL) {
        value = IMPOSS_FLT;
    } else {
        // Written as a negation, the test refuses a NaN too.
        if (!(num >= 0 && num <= 100)) {
            showerror_sy(ERROR_SY(viewmodelreport::ProbabilityOutOfRange), num);
            return false;
        }
        if (num > 0 && num / 100 < 4.7019774e-38)
            showwarning_sy(WARNING_SY(viewmodelreport::ProbabilityTiny), num);
        value = static_cast<float>(num / 100);
    }
    const int32_t n = numstatesof(ed);
    float* cells = ed->probs + static_cast<int64_t>(row) * n;
    // Trimming can alter every cell of the row, so the whole row is kept and compared to see
    // whether anything changed.
    float* before = static_cast<float*>(dupblock_ut(cells, n * sizeof(float)));
    cells[column] = value;
    TrimRowRounding_vn(cells, n);
    if (memcmp(before, cells, n * sizeof(float)) != 0) ed->unshownedit = true;
    freemem_ut(before);
    return true;
}

// The cell's text as the grid draws it.
std::string shownvalue(ProbEdit* ed, int32_t column, int32_t row) {
    char buffer[64];
    const int32_t mode = ed->datatype == PROB_DATA ? PROB_DRAW_MODE_vn : REAL_CELL_MODE_vn;
    return ProbEditValueText_vn(ed, column, row, mode, buffer, sizeof buffer);
}

bool storecell(ProbEdit* ed, int32_t column, int32_t row, double num) {
    if (ed->datatype == PROB_DATA) {
        if (!ed->probs) {
            ed->probs = filled(static_cast<int64_t>(ProbEditNumRows_vn(ed)) * numstatesof(ed), UNDEF_FLT);
            if (!ed->probs) return false;
        }
        return storeprob(ed, column, row, num);
    }
    if (!ed->reals) {
        ed->reals = filled(static_cast<int64_t>(ProbEditNumRows_vn(ed)), UNDEF_FLT);
        if (!ed->reals) return false;
    }
    float value = dbltoflt_ut(num);
    if (memcmp(&ed->reals[row], &value, sizeof value) != 0) ed->unshownedit = true;
    ed->reals[row] = value;
    return true;
}

}  // namespace

bool EndCellEdit_vn(ProbEdit* ed, int32_t column, int32_t row, const char* text) {
    if (ASSERT_GIVES_UP_SY(ed->datatype != DETERMIN_DATA && row >= 0 && row < ProbEditNumRows_vn(ed) &&
                           column >= 0 && column < ProbEditNumColumns_vn(ed)))
        return true;
    double num;
    if (!readcelltext(text, ed->datatype != PROB_DATA, &num)) return false;
    // The drawn text is taken before and after storing. Typing 25.0001 over 25 alters the stored
    // fraction but still draws 25.000, so only unshownedit is set: ApplyProbEdit_vn will give the
    // value to the node, while AskApplyProbEdit_vn asks nothing.
    const std::string before = shownvalue(ed, column, row);
    if (!storecell(ed, column, row, num)) return false;
    if (shownvalue(ed, column, row) != before) ed->changed = true;
    return true;
}

// ---- Applying ----

namespace {

// The first probability row with a flag other than for impossible or missing entries is
// shown and refused.
bool checkrows(ProbEdit* ed) {
    if (!ed->probs) return true;
    const int32_t n = numstatesof(ed);
    const int32_t rows = ProbEditNumRows_vn(ed);
    for (int32_t r = 0; r < rows; ++r) {
        int32_t flags = ProbVectorFlags_bn(ed->probs + static_cast<int64_t>(r) * n, n) & ~(PROB_IMPOSS | PROB_UNDEF);
        if (!flags) continue;
        char words[PROB_FLAGS_TEXT_LEN];
        ProbFlagsText_bn(flags, true, words, sizeof words);
        std::string said = words;
        // The editor shows and takes percents: someone who typed 0.2 and 0.8 learns why the
        // row does not add up.
        if (flags & PROB_SUM_NOT_ONE) said += ": the cells here are percents, a row adding up to 100";
        if (ed->screen) ed->screen->GoToRow(r);
        showerror_sy(ERROR_SY(viewmodelreport::AppliedRowBad), said.c_str());
        return false;
    }
    return true;
}

// The working table of the editor's kind, as a copy for the node.
rept* givetable(ProbEdit* ed, bnode* node) {
    const int64_t rows = ProbEditNumRows_vn(ed);
    if (ed->datatype == CONTIN_DATA) {
        float* reals = copyof(ed->reals, rows);
        // The conversion is done on the copy, so the working table keeps its marks if the node
        // refuses it.
        if (reals) ImpossToTiny_bn(reals, rows);
        return SetNodeFuncReals_bn(node, reals, true);
    }
    // A deterministic table that was dropped as blank is null here and falls through to the CPT
    // calls below.
    if (ed->determin) return SetNodeFuncStates_bn(node, copyof(ed->determin, rows), true);
    const int32_t n = node->var.numstates;
    float* probs = copyof(ed->probs, rows * n);
    if (probs) ImpossToZero_bn(probs, n, rows);
    rept* result = SetNodeCPTArray_bn(node, probs, true, true);
    if (!isaccepted(result)) return result;
    // The experience follows only once the probabilities are accepted; if it is refused, nothing
    // here takes the probabilities back.
    rept* experience = SetNodeExperienceTable_bn(node, copyof(ed->experience, rows), true);
    return isaccepted(experience) ? result : experience;
}

}  // namespace

bool ApplyProbEdit_vn(ProbEdit* ed, bnode* node, bool closing) {
    // Nothing typed, nothing given: the node keeps its tables and its experience.
    if (!ed->changed && !ed->unshownedit) return true;
    const int64_t rows = ProbEditNumRows_vn(ed);
    // Tables holding nothing but empty entries become null before the checks, so the node is given
    // no table instead of one full of blanks. The cell texts show null as blank, so the grid looks
    // the same if the apply is then refused.
    dropif(ed->probs, rows * numstatesof(ed), UNDEF_FLT);
    dropif(ed->reals, rows, UNDEF_FLT);
    dropif(ed->determin, rows, MISSING_FUNC_STATE_vn);
    dropif(ed->experience, rows, -1.0f);
    if (!checkrows(ed)) return false;
    rept* result = givetable(ed, node);
    if (!isaccepted(result)) {
        if (result->displayed < DIALOG_BOX) result->show(DIALOG_BOX);
        return false;
    }
    // Dropping first matters: LoadNodeTable_vn would otherwise keep an old working table where the
    // node has none.
    DropProbEditTables_vn(ed);
    rel& relation = node->rel;
    // A node left without a table records its kind only in chance, which ProbEditDataType_vn reads
    // during the reload below, so this must come before it.
    if (!relation.probs.table && !realblock_ut(relation.functable) && !realblock_ut(relation.realfunctable))
        relation.chance = ed->chance;
    ed->changed = ed->unshownedit = false;
    if (!closing) LoadNodeTable_vn(node, ed);
    return true;
}

bool AskApplyProbEdit_vn(ProbEdit* ed, const char* before) {
    if (!ed->changed) return true;
    if (RefuseUnaskedApply_vn(ed->node, "table editor", before)) return false;
    char what[MAX_ERR_LEN];
    snprintf(what, sizeof what, " to node '%s' of network '%s'", ed->node->var.name,
             ed->node->innet && ed->node->innet->name ? ed->node->innet->name : "");
    bool apply = false;
    if (!AskApplyChanges_fc(what, before, &apply)) return false;
    // Declining to apply still returns true and leaves the edits in the record, so the caller goes
    // on; a failed apply returns false and stops it.
    return !apply || ApplyProbEdit_vn(ed, ed->node, false);
}

// ---- Switching the kind of table ----

namespace {

bool tochance(ProbEdit* ed) {
    bnode* node = ed->node;
    const int32_t n = node->var.numstates;
    // A node without states has no columns for probabilities, and the refusal comes before
    // anything is changed.
    if (n == 0) {
        showerror_sy(ERROR_SY(viewmodelreport::TableOfContinuous), node->var.name);
        return false;
    }
    const int64_t rows = ProbEditNumRows_vn(ed);
    if (ed->reals) {
        // Real values first become the states they fall in.
        freemem_ut(ed->determin);
        ed->determin = filled(rows, MISSING_FUNC_STATE_vn);
        // Without levels the real values cannot be placed in states, so every row stays missing.
        if (node->var.HasLevels()) node->rel.DiscretizeFuncReals(ed->reals, ed->determin);
        freemem_ut(ed->reals);
        ed->reals = nullptr;
        ed->datatype = DETERMIN_DATA;
    }
    if (!ed->probs) ed->probs = filled(rows * n, UNDEF_FLT);
    if (ed->determin) {
        FuncTableToCPT_bn(ed->determin, node->preds_self, ed->probs);
        freemem_ut(ed->determin);
        ed->determin = nullptr;
    }
    ed->datatype = PROB_DATA;
    return true;
}

bool todetermin(ProbEdit* ed) {
    bnode* node = ed->node;
    const int64_t rows = ProbEditNumRows_vn(ed);
    // The result is built apart, so that answering no below leaves the record as it was.
    intstate* states = filled(rows, MISSING_FUNC_STATE_vn);
    // The first call fails on probabilities that are not just 0 or 1; only with the user's consent
    // does the second call, with its last argument true, settle on the most likely states.
    if (ed->probs && !CPTToFuncTable_bn(ed->probs, node->preds_self, states, false)) {
        if (!AskYesNo_fc(true,
                         "The probabilities are not deterministic (i.e. just 0 or 1).  Do you want %s to set each "
                         "belief vector to its most likely state?",
                         PRODUCT_NAME_pz)) {
            freemem_ut(states);
            return false;
        }
        CPTToFuncTable_bn(ed->probs, node->preds_self, states, true);
    }
    // Existing states with no probabilities to convert are kept, and the new blank table goes.
    if (ed->determin && !ed->probs) {
        freemem_ut(states);
    } else {
        freemem_ut(ed->determin);
        ed->determin = states;
    }
    freemem_ut(ed->probs);
    ed->probs = nullptr;
    ed->datatype = DETERMIN_DATA;
    return true;
}

}  // namespace

bool SetProbEditChance_vn(ProbEdit* ed, int32_t chance) {
    if (chance == ed->chance) return true;
    // Any value other than CHANCE goes to todetermin. A refused switch leaves chance and changed
    // alone, and the node learns of a switch only from ApplyProbEdit_vn.
    if (!(chance == CHANCE ? tochance(ed) : todetermin(ed))) return false;
    ed->chance = chance;
    ed->changed = true;
    return true;
}
