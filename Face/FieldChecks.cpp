// Checks of colour and font fields. A field is sound when it points at a record of the
// right type; the report names the field, the kind of record and the record from the check
// context, as every field check does. A repair never stores the default itself unless it
// is permanent, so that the record and the default's owner each free their own.

#include "Face/FieldChecks.h"

#include <cstdarg>

#include "Basic/Check.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"

namespace {

// The report of an unsound field: from the caller's format when given, else the missing
// text (NULL field) or the wrong-type text, which may show the type code found.
rept* badfield(const void* value, int typecode, const char* missing, const char* wrongtype,
               int32_t errnum, int fieldindex, const char* fmt, va_list args) {
    if (fmt) return vshowerror_sy(errnum, fmt, args);
    if (!value)
        return showerror_sy(errnum, missing, CheckFieldName_sy(fieldindex), CheckKindWord_sy(), CheckObjectName_sy());
    return showerror_sy(errnum, wrongtype, CheckFieldName_sy(fieldindex), CheckKindWord_sy(), CheckObjectName_sy(),
                        typecode);
}

bool repairing(const rept* report) { return report && checkrepair_sy; }

template <typename T> void patch(rept* report, T** field, T* copy) {
    *field = copy;
    if (!report->IsPermanent()) report->fixstate = WAS_PATCHED;
}

// Styles 0..6: bold, italic and underline all together (7) is refused.
constexpr int32_t STYLE_COUNT = 7;

}  // namespace

rept* CheckColorField_fc(brush** field, brush* def, int32_t errnum, int fieldindex,
                         const char* fmt, ...) {
    const brush* color = *field;
    if (color && TYPEOF(color) == BRUSH_TYPE) return nullptr;
    va_list args;
    va_start(args, fmt);
    rept* report = badfield(color, color ? TYPEOF(color) : 0,
                            "`%s` of %s '%s' is missing its color",
                            "`%s` of %s '%s' is not a legal color", errnum, fieldindex, fmt, args);
    va_end(args);
    if (repairing(report)) patch(report, field, IsPermanentColor_fc(def) ? def : CopyColor_fc(def));
    return report;
}

rept* CheckFontField_fc(font** field, font* def, int32_t errnum, int fieldindex,
                        const char* fmt, ...) {
    const font* fo = *field;
    rept* report = nullptr;
    if (!fo || TYPEOF(fo) != FONT_TYPE) {
        va_list args;
        va_start(args, fmt);
        report = badfield(fo, fo ? TYPEOF(fo) : 0, "`%s` of %s '%s' is missing its font",
                          "`%s` of %s '%s' has damaged font (type = %d)", errnum, fieldindex,
                          fmt, args);
        va_end(args);
        if (repairing(report)) patch(report, field, CopyFont_fc(def));
        if (report && report->severity > WARNING_SEV) return report;
    }
    font* checked = *field;
    if (!checked || TYPEOF(checked) != FONT_TYPE) return report;
    return checkenum(&checked->spec.style, sizeof checked->spec.style, 0, STYLE_COUNT, 0, errnum,
                     fieldindex);
}
