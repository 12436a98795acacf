/*
 * Checks the arguments of the two learning calls inside the full frame, then hands the work to
 * LearnFromCaseFile_bn or LearnFindingsAsCase_bn. Both calls test the node list first, then the
 * updating argument and the degree, with the file spec checked right after the list where there is
 * one. The first refusal ends the chain, and no learning starts.
 */
#include "Bn/api/LearnCasesApi.h"

#include <cmath>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/EditReports.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/io/LearnCases.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"

namespace {

// `refused` is one of the entries "argument 'updating' must be 0 with this version of %s (it
// is %g)".
bool checkupdating(const ReportDef& refused, int32_t updating, const char* name) {
    (void)name;
    // Below QuickCheck any value passes and has no effect, since it is not handed on to the
    // learning.
    if (!checkingat_pz(QuickCheck) || updating == 0) return true;
    return refuseargument_pz(refused.num, refused.text, "Tarvek", double(updating));
}

bool checkdegree(double degree) {
    // The special values are compared one by one as well, so a marker is refused even where it is
    // stored as a finite number.
    if (std::isfinite(degree) && degree != INFINITY_DBL && degree != NEG_INFINITY_DBL && degree != UNDEF_DBL) return true;
    return refuseargument_pz(ERROR_SY(editreport::DegreeNotFinite), degree);
}

bool filledlist(const bndlist* nodes) { return nodes && nodes->num() > 0; }

}  // namespace

void CaseFileRevisesProbs_bn(filespec* file, const bndlist* nodes, int32_t updating, double degree) {
    ApiCallVoid_bn(
        "CaseFileRevisesProbs_bn", FULL_FRAME,
        [&] {
            if (!nodes) return CheckNodeListPassed_pz(nodes);
            // An empty list ends the call here without a report, as there are no tables to revise.
            if (!filledlist(nodes)) return false;
            return CheckNodeListPassed_pz(nodes) && CheckFileSpecPassed_pz(file) &&
                   checkupdating(editreport::FileUpdatingNotZero, updating, "CaseFileRevisesProbs_bn") && checkdegree(degree);
        },
        [&] {
            // The net is taken from the list; without one nothing is learned.
            if (bnet* net = nodes->firstnet()) LearnFromCaseFile_bn(net, *nodes, file, degree);
        });
}

void CaseRevisesProbs_bn(const bndlist* nodes, int32_t updating, double degree) {
    ApiCallVoid_bn(
        "CaseRevisesProbs_bn", FULL_FRAME,
        [&] {
            if (!nodes) return CheckNodeListPassed_pz(nodes);
            if (!filledlist(nodes)) return false;
            return CheckNodeListPassed_pz(nodes) && checkupdating(editreport::UpdatingNotZero, updating, "CaseRevisesProbs_bn") &&
                   checkdegree(degree);
        },
        [&] { LearnFindingsAsCase_bn(*nodes, degree); });
}
