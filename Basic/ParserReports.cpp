// Reports made through a parser: stamped with a position in its source and finished with
// the reading context (line, file, object and field). A parser's worst report only ever
// rises in severity. Standard reports handed back past the message caps are shared by the
// whole process, so they are kept as the worst but never stamped, renamed or re-texted.

#include <cstdio>

#include "Basic/EnvironRecord.h"
#include "Basic/Parser.h"
#include "Basic/Strings.h"

namespace {

// The parser's current position, or posn when one is given (posn >= 0).
rept* makeparserrept(parser* p, int64_t posn, int32_t severity, int32_t num, const char* fmt,
                     va_list args) {
    // Made at NOT_SHOWN because the text is still incomplete; addcontext appends the line and file
    // and then shows it. If p fails the check below, the report goes back without context and
    // still hidden.
    rept* report = vmessage_sy(false, NOT_SHOWN, severity, env_sy, num, fmt, args);
    if (ASSERT_GIVES_UP_SY(p) || !report) return report;
    if (!report->IsPermanent()) report->posn = posn >= 0 ? posn : p->getposn();
    p->addcontext(report);
    return report;
}

// True for a report whose text addcontext must leave alone, which makes repeated addcontext calls
// on one report harmless.
bool contextadded(const rept* report) {
    return report->displayed != NOT_SHOWN || (report->flags & READING_CONTEXT_FLAG) ||
           report->IsPermanent();
}

// Notices counted against the limit: this number and field, not yet past the display levels.
int32_t countlimitednotices(int32_t num, const char* fieldname) {
    // With no environment or root group the count is 0, so no limit applies.
    const rept* root = env_sy ? env_sy->rootgroup : nullptr;
    if (!root) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < root->nummembers; ++i) {
        const rept* r = root->members[i];
        if (r->number == num && r->severity >= NOTICE_SEV && r->displayed >= 0 &&
            r->displayed <= 4 && streql(r->fieldname, fieldname))
            ++count;
    }
    return count;
}
}  // namespace

rept* parsererr_sy(parser* p, int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = makeparserrept(p, -1, ERROR_SEV, num, fmt, args);
    va_end(args);
    return report;
}

// For faults noticed after the place they began: quotedtext passes the position just after the
// opening quote. A negative posn falls back to the current position.
rept* parsererrat_sy(parser* p, int64_t posn, int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = makeparserrept(p, posn, ERROR_SEV, num, fmt, args);
    va_end(args);
    return report;
}

rept* parserwarn_sy(parser* p, int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = makeparserrept(p, -1, WARNING_SEV, num, fmt, args);
    va_end(args);
    return report;
}

rept* parsernotice_sy(parser* p, int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = makeparserrept(p, -1, NOTICE_SEV, num, fmt, args);
    va_end(args);
    return report;
}

rept* parserrewrite_sy(parser* p, rept* report, const char* fmt, ...) {
    if (ASSERT_GIVES_UP_SY(p && report)) return report;
    if (!report->IsPermanent()) {
        char text[MAX_ERR_LEN];
        va_list args;
        va_start(args, fmt);
        // Expanded here because remessage_sy takes its own argument list; passing the result
        // through "%s" keeps a percent sign in it from being read as a format.
        vformatmessage_sy(text, fmt, args);
        va_end(args);
        remessage_sy(report, NOT_SHOWN, "%s", text);
        // Left set, the flag would make addcontext skip the new text, which would then get no
        // context and stay hidden.
        report->flags &= ~READING_CONTEXT_FLAG;
        report->posn = p->getposn();
    }
    p->addcontext(report);
    return report;
}

rept* parsernoticelimited_sy(parser* p, const char* fieldname, int32_t num, const char* fmt,
                             ...) {
    if (ASSERT_GIVES_UP_SY(p)) return nullptr;
    int32_t earlier = countlimitednotices(num, fieldname);
    // With 0 or 1 earlier notices the text goes out as given, with 2 it gets the "More notices"
    // prefix, and from 3 on nothing is made. A null return is therefore not always a failure.
    if (earlier > 2) return nullptr;
    va_list args;
    va_start(args, fmt);
    rept* report = vmessage_sy(false, NOT_SHOWN, NOTICE_SEV, env_sy, num, fmt, args);
    va_end(args);
    if (!report) return report;
    if (!report->IsPermanent()) {
        if (earlier == 2) remessage_sy(report, NOT_SHOWN, "More notices of the form: %s", report->text);
        report->posn = p->getposn();
        // The report owns its field name, so the old one is freed and a copy stored. Later calls
        // count by this stored name.
        freemem_ut(report->fieldname);
        report->fieldname = fieldname ? newstr_ut(fieldname) : nullptr;
    }
    p->addcontext(report);
    return report;
}

rept* parserlasterr_sy(parser* p) {
    if (ASSERT_GIVES_UP_SY(p)) return nullptr;
    const rept* root = env_sy ? env_sy->rootgroup : nullptr;
    if (!root) return nullptr;
    // The search covers the environment's root group, not a list kept by this parser, so the
    // report found may become this parser's worst through addcontext.
    rept* report = root->findnext(nullptr, -1, -1, ERROR_SEV, 0, 4);
    if (report) p->addcontext(report);
    return report;
}

void parser::keepworst(rept* report) {
    // On equal severity the earlier report stays, and the new one is not stamped either.
    if (!report || (worst && worst->severity >= report->severity)) return;
    worst = report;
    if (!report->IsPermanent() && report->posn < 0) report->posn = getposn();
}

int32_t parser::addcontext(rept* err) {
    if (ASSERT_GIVES_UP_SY(err)) return abortstate_ut;
    if (!worst || worst->severity < err->severity) worst = err;
    if (!contextadded(err)) {
        // The longest case is 10 characters of wording, 20 for a 64-bit number and the NUL, 31 in
        // all.
        char linepart[48] = "";
        if (err->posn >= 0)
            std::snprintf(linepart, sizeof linepart, ", on line %ld",
                          static_cast<long>(linenum(err->posn, nullptr)));
        char filepart[MAX_ERR_LEN] = "";
        if (*srcname())
            std::snprintf(filepart, sizeof filepart, err->posn >= 0 ? " of file '%s'" : ", in file '%s'",
                          srcname());
        int32_t level = err->severity < WARNING_SEV ? PRINTED : DIALOG_BOX;
        err->flags |= READING_CONTEXT_FLAG;
        if (what && objname && fieldname)
            remessage_sy(err, level, "%s, while reading field `%s` of %s '%s'%s%s", err->text,
                         fieldname, what, objname, linepart, filepart);
        else if (what && objname)
            remessage_sy(err, level, "%s, while reading %s '%s'%s%s", err->text, what, objname,
                         linepart, filepart);
        else if (what)
            remessage_sy(err, level, "%s, while reading a %s%s%s", err->text, what, linepart,
                         filepart);
        else
            remessage_sy(err, level, "%s%s%s", err->text, linepart, filepart);
    }
    // Outside the block above, so a pending user abort is acted on even when the report already
    // had its context or is permanent.
    if (abortstate_ut == USER_ABORT) throwrept_sy(aborted_sy);
    return abortstate_ut;
}
