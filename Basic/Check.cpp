// Record checks: range checks of int, enum, real, flag and point fields, and the checks of
// names and name lists. A check changes nothing of a legal field; an illegal one is
// reported and, in repair mode, set to its default. Name repairs edit the caller's texts.

#include "Basic/Check.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "Basic/BasicReports.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Strings.h"

const char* const* checkfields_sy = nullptr;
const char* checkkind_sy = nullptr;
const char* checkobject_sy = nullptr;
bool checkrepair_sy = true;

checkscope_sy::checkscope_sy(const char* const* fields, const char* kind, const char* object,
                             bool repair)
    : fields_(checkfields_sy), kind_(checkkind_sy), object_(checkobject_sy),
      repair_(checkrepair_sy) {
    checkfields_sy = fields;
    checkkind_sy = kind;
    checkobject_sy = object;
    checkrepair_sy = repair;
}

checkscope_sy::~checkscope_sy() {
    checkfields_sy = fields_;
    checkkind_sy = kind_;
    checkobject_sy = object_;
    checkrepair_sy = repair_;
}

const char* CheckFieldName_sy(int fieldindex) {
    if (!checkfields_sy || fieldindex < 0) return "?";
    const char* name = checkfields_sy[fieldindex];
    return name ? name : "?";
}

const char* CheckKindWord_sy() { return checkkind_sy ? checkkind_sy : ""; }
const char* CheckObjectName_sy() { return checkobject_sy ? checkobject_sy : ""; }

namespace {

// ---- Field checks ----

// Standard messages of a value outside its range; each takes the field name, the kind,
// the object name, the value and the bound.
struct RangeTexts {
    const char* shouldbe;  // min = max
    const char* toosmall;
    const char* toolarge;
};

const RangeTexts INT_TEXTS = {
    "`%s` of %s '%s' is %d, but it should be %d",
    "`%s` of %s '%s' is too small (= %d, but minimum is %d)",
    "`%s` of %s '%s' is too large (= %d, but maximum is %d)",
};
const RangeTexts REAL_TEXTS = {
    "`%s` of %s '%s' is %.30g, but it should be %.30g",
    "`%s` of %s '%s' is too small (= %.30g, but minimum is %.30g)",
    "`%s` of %s '%s' is too large (= %.30g, but maximum is %.30g)",
};
const RangeTexts X_TEXTS = {
    "X component of `%s` in %s '%s' is %d, but it should be %d",
    "X component of `%s` in %s '%s' is too small (= %d, but minimum is %d)",
    "X component of `%s` in %s '%s' is too large (= %d, but maximum is %d)",
};
const RangeTexts Y_TEXTS = {
    "Y component of `%s` in %s '%s' is %d, but it should be %d",
    "Y component of `%s` in %s '%s' is too small (= %d, but minimum is %d)",
    "Y component of `%s` in %s '%s' is too large (= %d, but maximum is %d)",
};

// The report of a value outside min..max: from the caller's format when given, else the
// standard text that fits. A value that is not >= min (a NaN included) is too small.
template <typename T>
rept* outofrange(const RangeTexts& texts, T value, T min, T max, int32_t num, int fieldindex,
                 const char* fmt, va_list args) {
    if (fmt) return vshowerror_sy(num, fmt, args);
    const char* field = CheckFieldName_sy(fieldindex);
    if (min == max)
        return showerror_sy(num, texts.shouldbe, field, CheckKindWord_sy(), CheckObjectName_sy(), value, min);
    if (!(value >= min))
        return showerror_sy(num, texts.toosmall, field, CheckKindWord_sy(), CheckObjectName_sy(), value, min);
    return showerror_sy(num, texts.toolarge, field, CheckKindWord_sy(), CheckObjectName_sy(), value, max);
}

// In repair mode, stores the default and marks the report patched. Permanent standard
// reports are shared by the whole process and never marked.
template <typename T> rept* repair(rept* report, T* field, T def) {
    if (!report || !checkrepair_sy) return report;
    *field = def;
    if (!report->IsPermanent()) report->fixstate = WAS_PATCHED;
    return report;
}

rept* checkcomponent(const RangeTexts& texts, int32_t* component, int32_t min, int32_t max,
                     int32_t def, int32_t num, int fieldindex, const char* fmt,
                     va_list args) {
    int32_t value = *component;
    if (value >= min && value <= max) return nullptr;
    return repair(outofrange(texts, value, min, max, num, fieldindex, fmt, args), component,
                  def);
}

// Signed enum fields of 1, 2 or 4 bytes; false for any other size.
bool readenum(const void* field, int size, int32_t* value) {
    switch (size) {
    case 1: { int8_t v; std::memcpy(&v, field, 1); *value = v; return true; }
    case 2: { int16_t v; std::memcpy(&v, field, 2); *value = v; return true; }
    case 4: { int32_t v; std::memcpy(&v, field, 4); *value = v; return true; }
    default: return false;
    }
}

void writeenum(void* field, int size, int32_t value) {
    switch (size) {
    case 1: { auto v = static_cast<int8_t>(value); std::memcpy(field, &v, 1); break; }
    case 2: { auto v = static_cast<int16_t>(value); std::memcpy(field, &v, 2); break; }
    default: std::memcpy(field, &value, 4); break;
    }
}

}  // namespace

rept* checkint(int32_t* field, int32_t min, int32_t max, int32_t def, int32_t num,
               int fieldindex, const char* fmt, ...) {
    if (ASSERT_GIVES_UP_SY(max >= min)) return nullptr;
    va_list args;
    va_start(args, fmt);
    rept* report = checkcomponent(INT_TEXTS, field, min, max, def, num, fieldindex, fmt, args);
    va_end(args);
    return report;
}

rept* checkenum(void* field, int size, int32_t min, int32_t count, int32_t def, int32_t errnum,
                int fieldindex, const char* fmt, ...) {
    const int64_t num = count;  // wide, so that the bound below cannot overflow
    if (ASSERT_GIVES_UP_SY(num-1 >= min)) return nullptr;
    int32_t value = 0;
    if (!readenum(field, size, &value)) {
        internalerror_sy(INTERNAL_SY(basicreport::UnsupportedEnumSize), size);
        return intfailure_sy;
    }
    if (value >= min && value < num) return nullptr;
    va_list args;
    va_start(args, fmt);
    const int32_t max = static_cast<int32_t>(num - 1);
    rept* report = outofrange(INT_TEXTS, value, min, max, errnum, fieldindex, fmt, args);
    va_end(args);
    if (report && checkrepair_sy) {
        writeenum(field, size, def);
        if (!report->IsPermanent()) report->fixstate = WAS_PATCHED;
    }
    return report;
}

rept* checkreal(double* field, double min, double max, double def, int32_t num,
                int fieldindex, const char* fmt, ...) {
    if (ASSERT_GIVES_UP_SY(max >= min)) return nullptr;
    double value = *field;
    if (value >= min && value <= max) return nullptr;
    va_list args;
    va_start(args, fmt);
    rept* report = outofrange(REAL_TEXTS, value, min, max, num, fieldindex, fmt, args);
    va_end(args);
    return repair(report, field, def);
}

rept* checkbool(uint8_t* flag, uint8_t def, int32_t num, int fieldindex, const char* fmt, ...) {
    if (*flag <= 1) return nullptr;
    rept* report;
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        report = vshowerror_sy(num, fmt, args);
        va_end(args);
    } else {
        report = showerror_sy(num, "%s '%s' has illegal `%s` (= %d)", CheckKindWord_sy(), CheckObjectName_sy(),
                              CheckFieldName_sy(fieldindex), static_cast<int>(*flag));
    }
    return repair(report, flag, def);
}

rept* checkcoord(coord* field, int32_t minx, int32_t miny, int32_t maxx, int32_t maxy,
                 int32_t defx, int32_t defy, int32_t num, int fieldindex, const char* fmt, ...) {
    const coord min{minx, miny};
    const coord max{maxx, maxy};
    if (ASSERT_GIVES_UP_SY(max.x >= min.x) || ASSERT_GIVES_UP_SY(max.y >= min.y))
        return nullptr;
    va_list xargs;
    va_start(xargs, fmt);
    va_list yargs;
    va_copy(yargs, xargs);
    rept* xreport =
        checkcomponent(X_TEXTS, &field->x, min.x, max.x, defx, num, fieldindex, fmt, xargs);
    rept* yreport = nullptr;
    if (!xreport || abortstate_ut != USER_ABORT)
        yreport = checkcomponent(Y_TEXTS, &field->y, min.y, max.y, defy, num, fieldindex, fmt,
                                 yargs);
    va_end(yargs);
    va_end(xargs);
    if (!xreport) return yreport;
    // One report for the field: the Y report leaves the current group for the X report.
    // Shared permanent reports (past the message cap) are never made groups.
    if (yreport && yreport != xreport && !xreport->IsPermanent() && !yreport->IsPermanent()) {
        yreport->removefromgroup();
        xreport->adoptmembers(&yreport, 1);
    }
    return xreport;
}

// ---- Name checks ----

namespace {

// Writes a name message into a NAME_MSG_LEN_SY buffer, replacing what it held.
void namemessage(char* buffer, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
void namemessage(char* buffer, const char* fmt, ...) {
    if (!buffer) return;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, NAME_MSG_LEN_SY, fmt, args);
    va_end(args);
}

bool isnamechar(char c) { return cisalnum_ut(c) || c == '_'; }

void illegalcharmessage(char* buffer, const char* name, char c) {
    switch (c) {
    case ' ': namemessage(buffer, "'%.30s' contains a space", name); return;
    case '\t': namemessage(buffer, "'%.30s' contains a tab", name); return;
    case '\r': namemessage(buffer, "'%.30s' contains a 'return' character", name); return;
    case '\n': namemessage(buffer, "'%.30s' contains a 'new-line' character", name); return;
    default: break;
    }
    if (cisprint_ut(c))
        namemessage(buffer, "'%.30s' contains the illegal character '%c'", name, c);
    else
        namemessage(buffer, "'%.30s' contains an illegal character (ascii code %u)", name,
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
}

// Each byte that may not stand in a name replaces the message; without repair the scan
// stops at the first, with repair each becomes '_'. Bytes of UTF-8 characters are illegal.
int32_t scanillegalchars(char* name, char* buffer, bool repair) {
    int32_t found = 0;
    for (char* p = name; *p; ++p) {
        if (isnamechar(*p)) continue;
        illegalcharmessage(buffer, name, *p);
        found = NAME_ILLEGAL_CHAR;
        if (!repair) break;
        *p = '_';
    }
    return found;
}

bool ismarker(const void* p) { return p == NADDR || p == UNDEF_PTR; }

// The names of a list's entries so far, as they stand, so that a repeat is found without
// comparing every pair: a node may have thousands of states. Missing and empty names
// never count.
class NamesSoFar {
  public:
    static bool counts(const char* name) { return name && !ismarker(name) && *name; }
    bool holds(const char* name) const { return counts(name) && names_.count(name) > 0; }
    void add(const char* name) {
        if (counts(name)) names_.insert(name);
    }

  private:
    std::unordered_set<std::string_view> names_;
};

// The message of the first problem of a list; later ones are not written.
class FirstMessage {
  public:
    FirstMessage(char* buffer, size_t bufsize) : buffer_(bufsize ? buffer : nullptr),
                                                 bufsize_(bufsize) {
        if (buffer_) buffer_[0] = '\0';
    }
    void write(const char* fmt, ...) PRINTF_LIKE_SY(2, 3) {
        if (!buffer_ || written_) return;
        written_ = true;
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(buffer_, bufsize_, fmt, args);
        va_end(args);
    }

  private:
    char* buffer_;
    size_t bufsize_;
    bool written_ = false;
};

}  // namespace

int32_t checkname(char* name, int32_t flags, char* buffer, bool repair) {
    if (buffer) buffer[0] = '\0';
    if (!name || name == NADDR) {
        if (!(flags & NAME_MISSING)) return 0;
        namemessage(buffer, "is missing");
        return NAME_MISSING;
    }
    if (name == UNDEF_PTR) {
        if (!(flags & NAME_UNDEFINED)) return 0;
        namemessage(buffer, "is undefined");
        return NAME_UNDEFINED;
    }
    int32_t found = 0;
    if (flags & NAME_ILLEGAL_CHAR) found |= scanillegalchars(name, buffer, repair);
    const size_t length = std::strlen(name);
    if (length > MAX_NAME_LEN_SY && (flags & NAME_TOO_LONG)) {
        namemessage(buffer, "'%.31s...' is too long (%d characters, maximum is %d)", name,
                    static_cast<int>(std::min<size_t>(length, INT_MAX)), MAX_NAME_LEN_SY);
        found |= NAME_TOO_LONG;
        if (repair) name[MAX_NAME_LEN_SY] = '\0';
    }
    if (length == 0) {
        if (!(flags & NAME_EMPTY)) return found;
        namemessage(buffer, "is empty (contains no characters)");
        return found | NAME_EMPTY;
    }
    if (!cisalpha_ut(name[0]) && (flags & NAME_NOT_ALPHA_START)) {
        if (!found)
            namemessage(buffer, "'%.30s' starts with non-alphabetic character '%c'", name,
                        name[0]);
        if (repair) name[0] = 'x';
        found |= NAME_NOT_ALPHA_START;
    }
    return found;
}

int32_t checknames(char** names, int count, int32_t flags, char* buffer, size_t bufsize,
                   bool repair) {
    FirstMessage message(buffer, bufsize);
    if (!names || names == NADDR) {
        if (!(flags & NAMES_MISSING)) return 0;
        message.write("names are missing");
        return NAMES_MISSING;
    }
    if (names == UNDEF_PTR) {
        if (!(flags & NAMES_UNDEFINED)) return 0;
        message.write("names are undefined");
        return NAMES_UNDEFINED;
    }
    if (ASSERT_GIVES_UP_SY(count >= 0)) return 0;
    int32_t found = 0;
    NamesSoFar before;
    for (int i = 0; i < count; ++i) {
        char namemsg[NAME_MSG_LEN_SY];
        int32_t bits = checkname(names[i], flags & SINGLE_NAME_BITS, namemsg, repair);
        if (bits) {
            char ordinal[BUF_ordinal_to_str];
            message.write("the %s name %s", ordinalof_sy(i, ordinal), namemsg);
        }
        if (repair && (bits & NAME_EMPTY)) {
            freemem_ut(names[i]);
            names[i] = nullptr;
        }
        if ((flags & NAMES_REPEATED) && before.holds(names[i])) {
            message.write("name '%s' is repeated", names[i]);
            bits |= NAMES_REPEATED;
            if (repair) {
                char* fresh = nextname_ut(names[i], names, i);
                freemem_ut(names[i]);
                names[i] = fresh;
            }
        }
        if (flags & NAMES_REPEATED) before.add(names[i]);
        found |= bits;
    }
    return found;
}
