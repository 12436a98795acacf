// Writing case files: header, findings lines and sampled-values lines. A line is built
// whole in a buffer and handed to the stream in one write, so a failure never leaves half
// of a field behind it unreported; the stream's error state is read at the close.
#include "Bn/io/CaseFileWrite.h"

#include <unistd.h>

#include <cstring>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/OutChan.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "Bn/core/EnvironSettings.h"

namespace {

constexpr int SHORT_DIGITS = 6;
constexpr int MOST_DIGITS = 17;

// What one column holds on a line.
enum class Field { MISSING, STATE, REAL };

void appenddelimiter(CharBuf* line, bool last) { line->push(last ? '\n' : CaseFileDelimChar_pz); }

void appendmissing(CharBuf* line) {
    if (MissingDataChar_pz) line->push(MissingDataChar_pz);
}

// A state text the reader would split or take for something else goes in double quotes.
bool needsquotes(const char* text) {
    if (!text[0] || std::strchr("(<>~/", text[0])) return true;
    for (const char* p = text; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == ',' || *p == '\n' || *p == '\r') return true;
    return false;
}

void appendstate(CharBuf* line, const char* text) {
    const bool quoted = needsquotes(text) && !std::strchr(text, '"');
    if (quoted) line->push('"');
    line->append(text);
    if (quoted) line->push('"');
}

void appendfield(CharBuf* line, const bnode* node, Field kind, intstate state, double value) {
    if (kind == Field::REAL) {
        AppendCaseReal_bn(line, node, value);
    } else if (kind == Field::STATE) {
        char buffer[STATE_NUM_BUF_bn];
        appendstate(line, StateNumText_bn(state, node->var.states, buffer));
    } else {
        appendmissing(line);
    }
}

// A finding as a field: a continuous node's real value, else a state; a likelihood and no
// finding are missing.
void appendfinding(CharBuf* line, const bnode* node) {
    const Value& finding = node->finding;
    if (node->var.IsContinuous() && finding.value != UNDEF_DBL)
        appendfield(line, node, Field::REAL, UNDEF_STATE, finding.value);
    else if (finding.state >= 0 && finding.state < node->var.numstates)
        appendfield(line, node, Field::STATE, finding.state, UNDEF_DBL);
    else
        appendmissing(line);
}

// The value drawn last for the node.
void appendsample(CharBuf* line, const bnode* node) {
    if (node->var.IsContinuous() && node->curvalue != UNDEF_DBL)
        appendfield(line, node, Field::REAL, UNDEF_STATE, node->curvalue);
    else if (node->state39 >= 0 && node->state39 < node->var.numstates)
        appendfield(line, node, Field::STATE, node->state39, UNDEF_DBL);
    else
        appendmissing(line);
}

// The ID and count fields that open a line, before `after` more columns.
void appendspecials(CharBuf* line, int64_t id, const double* count, int32_t after) {
    if (id >= 0) {
        line->appendf("%ld", static_cast<long>(id));
        appenddelimiter(line, !count && after == 0);
    }
    if (count) {
        line->appendf("%g", *count);
        appenddelimiter(line, after == 0);
    }
}

// In a findings line the ID and count take the first columns, which hold no node; the
// index of the first node column, or -1 when a column meant for them holds a node.
int32_t firstnodecolumn(const bndlist& columns, int64_t id, const double* count) {
    const int32_t first = (id >= 0 ? 1 : 0) + (count ? 1 : 0);
    for (int32_t i = 0; i < first; ++i)
        if (ASSERT_GIVES_UP_SY(i < columns.count && !columns.items[i])) return -1;
    return first;
}

int32_t writeline(CharBuf* line, FILE* file) {
    if (line->failed || !file) return -1;
    return std::fwrite(line->begin, 1, line->size(), file) == line->size() ? 0 : -1;
}

// A sampled line, each field missing with probability `missing` (0: never).
int32_t writesampled(const bndlist& nodes, FILE* file, int64_t id, const double* count, double missing) {
    CharBuf line;
    appendspecials(&line, id, count, nodes.count);
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (ASSERT_GIVES_UP_SY(node)) return -1;
        if (missing > 0 && rand01_ut() < missing)
            appendmissing(&line);
        else
            appendsample(&line, node);
        appenddelimiter(&line, i == nodes.count - 1);
    }
    if (line.empty()) line.push('\n');
    return writeline(&line, file);
}

bool readsbackinstate(const Variable& var, const char* text, intstate state) {
    return var.StateOfValue(strtodbl_ut(text, nullptr, 10)) == state;
}

}  // namespace

void AppendCaseReal_bn(CharBuf* out, const bnode* node, double value) {
    char text[40];
    int digits = SHORT_DIGITS;
    formatc_sy(text, sizeof text, "%.*g", digits, value);
    const Variable& var = node->var;
    if (var.numstates > 0 && var.HasReadableLevels()) {
        const intstate state = var.StateOfValue(value);
        while (state >= 0 && digits < MOST_DIGITS && !readsbackinstate(var, text, state))
            formatc_sy(text, sizeof text, "%.*g", ++digits, value);
    }
    out->append(text);
}

FILE* OpenCaseFileForWriting_bn(filespec* fs, const bndlist& nodes, bool withid, bool withcount) {
    if (ASSERT_GIVES_UP_SY(fs)) return nullptr;
    const char* path = fs->name ? fs->name : "";
    FILE* file = nullptr;
    if (fs->chan && fs->chan->file) {
        file = inchanstream_sy(fs->chan);
    } else if (fs->filenum >= 0) {
        const int copy = dup(fs->filenum);
        file = copy >= 0 ? fdopen(copy, "w") : nullptr;
        if (!file && copy >= 0) close(copy);
    } else {
        file = std::fopen(path, "w");
    }
    if (!file) {
        showerror_sy(ERROR_SY(netfilereport::CantWriteCases), path);
        return nullptr;
    }
    CharBuf header;
    const int32_t columns = (withid ? 1 : 0) + (withcount ? 1 : 0) + nodes.count;
    int32_t written = 0;
    if (withid) {
        header.append(" IDnum");
        appenddelimiter(&header, ++written == columns);
    }
    if (withcount) {
        header.append("NumCases");
        appenddelimiter(&header, ++written == columns);
    }
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        header.append(node && node->var.name ? node->var.name : "");
        appenddelimiter(&header, ++written == columns);
    }
    if (columns == 0) header.push('\n');
    writeline(&header, file);
    return file;
}

int32_t CloseCaseFileForWriting_bn(filespec* fs, FILE* file) {
    if (!file) return -1;
    const bool owned = !(fs && fs->chan && fs->chan->file == file);
    bool failed = std::ferror(file) != 0;
    if (std::fflush(file) != 0) failed = true;
    if (owned && std::fclose(file) != 0) failed = true;
    if (!failed) return 0;
    showerror_sy(ERROR_SY(netfilereport::DiskWriteError), fs && fs->name ? fs->name : "");
    return -1;
}

int32_t WriteFindingsCaseLine_bn(const bndlist& columns, FILE* file, int64_t id, const double* count) {
    int32_t i = firstnodecolumn(columns, id, count);
    if (i < 0) return -1;
    CharBuf line;
    appendspecials(&line, id, count, columns.count - i);
    for (; i < columns.count; ++i) {
        const bnode* node = columns.items[i];
        if (node)
            appendfinding(&line, node);
        else
            appendmissing(&line);
        appenddelimiter(&line, i == columns.count - 1);
    }
    if (line.empty()) line.push('\n');
    return writeline(&line, file);
}

int32_t WriteSampledCaseLine_bn(const bndlist& nodes, FILE* file, int64_t id, const double* count) {
    return writesampled(nodes, file, id, count, 0);
}

int32_t WriteSampledCaseLineMissing_bn(const bndlist& nodes, FILE* file, int64_t id, const double* count,
                                       double missing) {
    return writesampled(nodes, file, id, count, missing);
}
