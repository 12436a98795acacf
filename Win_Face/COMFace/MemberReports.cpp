// The reports of each automation member, made of the refusals each kind of object and
// argument brings and the member's own, all named by their entries so that the page shows
// the registry's numbers and texts.
#include "Win_Face/COMFace/MemberReports.h"

#include <initializer_list>
#include <string_view>

#include "Bn/api/ApiReports.h"
#include "Bn/edit/EditReports.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/ModelReports.h"
#include "Platform/automation/Dispatch.h"
#include "Bn/env/TarvekReports.h"
#include "Win_Face/COMFace/ComReports.h"

using platform::Get;
using platform::Method;
using platform::Put;

namespace {

using Reports = std::initializer_list<const ReportDef*>;

// ---- The object called: gone, or a list whose owner is gone

const Reports netObject{&tarvekreport::DamagedNet};
const Reports nodeObject{&tarvekreport::DamagedNode};
// A list brings three reports, its own and those of the net and nodes behind it. The group also
// stands for a list given as an argument, in the put of `BNet.ElimOrder` and in
// `BNode.NewSensitivity`, where it follows the report of the object called.
const Reports listObject{&tarvekreport::DamagedNet, &tarvekreport::NullNodeList, &tarvekreport::DamagedNode};
// For members that depend on the net and nodes behind the condition as well as on its setting.
// `Condition.Delete` names `DamagedSetting` alone instead of using this group.
const Reports conditionObject{&tarvekreport::DamagedSetting, &tarvekreport::DamagedNet, &tarvekreport::DamagedNode};
const Reports measurerObject{&tarvekreport::DamagedSensv};
const Reports streamerObject{&tarvekreport::DamagedFileSpec};

// ---- Arguments

const Reports name{&tarvekreport::EmptyName, &tarvekreport::BadName};
// A name that no text (the empty argument) leaves NULL, where the member passes none on.
const Reports nameOrNone{&tarvekreport::NullName, &tarvekreport::EmptyName, &tarvekreport::BadName};
const Reports fileName{&comreport::FileNameNotFullPath};
// These match the two ways `StreamerFileArg_fc` ends without a file: null with `gone` clear, when
// the argument is no streamer or holds no file record, and `gone` set, when the record it held is
// no longer there.
const Reports streamer{&tarvekreport::NullFileSpec, &tarvekreport::DamagedFileSpec};
// These arise while an argument is turned into a state, before its range is looked at. A row adds
// the range check that fits it: often `stateInside`, but the put of `StateFuncTable` has its own
// `FuncState` reports and the get of `level` its own index reports.
const Reports state{&comreport::NotBooleanNode, &comreport::NoStateNamed, &comreport::RealForState,
                    &comreport::NotStateArgument};
const Reports stateInside{&tarvekreport::StateOfNodeWithoutStates, &tarvekreport::StateOutOfBounds};
const Reports node{&comreport::NotANode, &comreport::NoNodeNamedInNet, &comreport::NotNodeArgument};
const Reports nodes{&comreport::NotNodeOrNodes,       &comreport::NotNodesArgument, &comreport::NodesArrayDimensions,
                    &comreport::NodesArrayAccess,     &comreport::NodesArrayType,   &comreport::NotANode};
const Reports parent{&comreport::BadParentObject, &comreport::NotAParent, &comreport::NoParentNamed,
                     &comreport::BadParentIndex, &tarvekreport::ParentIndexOutOfBounds};
// Covers turning the argument into a place in the list. The bounds are not here because each
// member has its own pair: `NthIndexNegative` and `NthIndexPastEnd` for getting an item,
// `SetNthIndexNegative` and `SetNthIndexPastEnd` for putting one, and another pair for `Remove`.
const Reports listIndex{&comreport::BadListIndexObject, &comreport::NodeNotInList, &comreport::NoListNodeNamed,
                        &comreport::BadListIndex};
// `states` below names these same four entries one by one, because a `Reports` holds pointers to
// reports and not other groups. A change here has to be made there too.
const Reports ints{&comreport::NotIntsVector, &comreport::IntsVectorDimensions, &comreport::IntsVectorCount,
                   &comreport::IntsVectorAccess};
const Reports reals{&comreport::NotRealsVector, &comreport::RealsVectorDimensions, &comreport::RealsVectorCount,
                    &comreport::RealsVectorAccess};
// A condition, a text of state names or an array of integers, one state per node.
const Reports states{&comreport::NotACondition, &comreport::NullCondition, &comreport::NotConditionArgument,
                     &tarvekreport::NullInList, &comreport::NotIntsVector, &comreport::IntsVectorDimensions,
                     &comreport::IntsVectorCount, &comreport::IntsVectorAccess};
// The programming interface's check of one state per parent of the node.
const Reports parentStatesInside{&tarvekreport::NullParentStates,       &tarvekreport::ParentStatesNotDiscrete,
                                 &tarvekreport::ParentStatesUndefined,  &tarvekreport::ParentStatesImpossible,
                                 &tarvekreport::ParentStatesEveryState, &tarvekreport::ParentStatesNegative,
                                 &tarvekreport::ParentStatesTooLarge};
// Its check of one state per node of a list.
const Reports statesInside{&tarvekreport::StatesNotDiscrete, &tarvekreport::StatesUndefined,
                           &tarvekreport::StatesImpossible,  &tarvekreport::StatesEveryState,
                           &tarvekreport::StatesNegative,    &tarvekreport::StatesTooLarge};
// A list's entries as the programming interface checks them: of one net, and where the
// function says so, without empty entries or repeats.
const Reports listEntries{&tarvekreport::ListOfTwoNets};
// Holds the one entry of `listEntries` and two more, so a row takes one of the two groups and not
// both. `Absorb` and `JointProbability` take this one.
const Reports strictListEntries{&tarvekreport::NullInList, &tarvekreport::ListOfTwoNets,
                                &tarvekreport::DuplicateInList};
const Reports caseContents{&tarvekreport::NullCaseContents, &tarvekreport::CaseCount};

// Joins shared groups and single reports, the latter written as inner braces, into the vector a
// row keeps. The copy is needed: an `initializer_list` does not own its elements, and the array
// behind an inner brace such as `{&modelreport::NetHeld}` lives only until the end of the full
// expression.
std::vector<const ReportDef*> of(std::initializer_list<Reports> groups) {
    std::vector<const ReportDef*> all;
    // Groups are appended in the order given, since that is the order the page prints. Repeats
    // stay in: `BNodes.DuplicateNodes` gets 3 + 1 + 1 = 5 entries with `DamagedNet` twice, and it
    // is `reportNumbers` that shows it once.
    for (const Reports& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

// No group for the object called opens the `Application` rows, so many of them are empty. An empty
// row still has to be there: the lookup then finds the member, whereas one left out gives null.
// The get and the put of a property are separate rows.
std::vector<MemberReports_fc> applicationMembers() {
    return {
        {"Application", "Version", Get, {}},
        {"Application", "VersionString", Get, {}},
        {"Application", "UndefDbl", Method, {}},
        {"Application", "Infinity", Method, {}},
        {"Application", "ArgumentChecking", Get, {}},
        {"Application", "ArgumentChecking", Put, {&tarvekreport::BadCheckingLevel}},
        {"Application", "Quit", Method, {}},
        {"Application", "CaseFileDelimChar", Get, {}},
        {"Application", "CaseFileDelimChar", Put, {&apireport::DelimiterChar, &apireport::DelimiterNotComma}},
        {"Application", "MissingDataChar", Get, {}},
        {"Application", "MissingDataChar", Put,
         {&apireport::MissingDataChar, &apireport::MissingDataCharBesideDelimiter}},
        {"Application", "UserControl", Get, {}},
        {"Application", "Visible", Get, {}},
        {"Application", "Visible", Put, {}},
        {"Application", "FileNamed", Method, of({fileName})},
        {"Application", "NewBNet", Method, of({{&editreport::NetNameRefused}, nameOrNone})},
        {"Streamer", "ReadBNet", Method, of({streamerObject})},
    };
}

// Every row opens with `netObject`, followed by the refusals of the arguments and then the
// member's own. `NewNode`, for example, has `DamagedNet`, the two of `name`, then a taken name, a
// negative state count and too many states: 1 + 2 + 3 = 6 entries.
std::vector<MemberReports_fc> netMembers() {
    return {
        {"BNet", "Nodes", Get, of({netObject})},
        {"BNet", "Name", Get, of({netObject})},
        {"BNet", "Name", Put, of({netObject, name})},
        {"BNet", "AutoUpdate", Get, of({netObject})},
        {"BNet", "AutoUpdate", Put, of({netObject, {&apireport::AutoUpdateOutOfBounds}})},
        {"BNet", "ElimOrder", Get, of({netObject})},
        {"BNet", "ElimOrder", Put, of({netObject, {&comreport::NotNodes}, listObject, listEntries})},
        {"BNet", "title", Get, of({netObject})},
        {"BNet", "title", Put, of({netObject})},
        {"BNet", "Comment", Get, of({netObject})},
        {"BNet", "Comment", Put, of({netObject})},
        {"BNet", "UserField", Get, of({netObject, name})},
        {"BNet", "UserField", Put, of({netObject, name})},
        {"BNet", "NewNode", Method,
         of({netObject, name,
             {&apireport::NodeNameTaken, &apireport::NegativeStateCount, &apireport::TooManyStates}})},
        {"BNet", "SaveAs", Method, of({netObject, fileName})},
        {"BNet", "Write", Method, of({netObject, streamer})},
        {"BNet", "Delete", Method, of({netObject, {&modelreport::NetHeld}})},
        {"BNet", "Compile", Method, of({netObject})},
        {"BNet", "RetractFindings", Method, of({netObject})},
        {"BNet", "GetCaseProbability", Method, of({netObject})},
        {"BNet", "NewNodeList", Method, of({netObject, nodes})},
    };
}

// The table members put the conversion in `states` before the check in `parentStatesInside`, as an
// argument must become states before they can be checked against the parents. The put of `CPTable`
// has the longest row: 1 for the node, 8 from `states`, 4 from `reals`, 1 for a node without
// states, 7 from `parentStatesInside` and 2 for the probabilities make 23 entries.
std::vector<MemberReports_fc> nodeMembers() {
    return {
        {"BNode", "Net", Get, of({nodeObject})},
        {"BNode", "Name", Get, of({nodeObject})},
        {"BNode", "Name", Put, of({nodeObject, nameOrNone})},
        {"BNode", "Discrete", Get, of({nodeObject})},
        {"BNode", "Kind", Get, of({nodeObject})},
        {"BNode", "Kind", Put,
         of({nodeObject, {&apireport::DisconnectKind, &apireport::AdversaryKind, &apireport::KindOutOfBounds}})},
        {"BNode", "NumberStates", Get, of({nodeObject})},
        {"BNode", "GetStateNumber", Method,
         of({nodeObject, {&tarvekreport::NullName, &tarvekreport::EmptyName, &apireport::NoStateNamed}})},
        {"BNode", "StateName", Get, of({nodeObject, stateInside})},
        {"BNode", "StateName", Put, of({nodeObject, stateInside, name})},
        {"BNode", "StateNames", Get, of({nodeObject})},
        {"BNode", "StateNames", Put,
         of({nodeObject, {&comreport::TooFewStateNames, &comreport::TooManyStateNames}, name})},
        {"BNode", "StateTitle", Get, of({nodeObject, state, stateInside})},
        {"BNode", "StateTitle", Put, of({nodeObject, state, stateInside})},
        {"BNode", "level", Get,
         of({nodeObject, state, {&apireport::LevelIndexOutOfBounds, &apireport::ThresholdIndexOutOfBounds}})},
        {"BNode", "level", Put, of({nodeObject, state})},
        {"BNode", "InputName", Get, of({nodeObject, {&tarvekreport::ParentIndexOutOfBounds}})},
        {"BNode", "InputName", Put, of({nodeObject, {&tarvekreport::ParentIndexOutOfBounds}, name})},
        {"BNode", "title", Get, of({nodeObject})},
        {"BNode", "title", Put, of({nodeObject})},
        {"BNode", "Comment", Get, of({nodeObject})},
        {"BNode", "Comment", Put, of({nodeObject})},
        {"BNode", "VisualCenter", Get, of({nodeObject})},
        {"BNode", "VisualCenter", Put, of({nodeObject, ints, {&apireport::NegativeCenterX}})},
        {"BNode", "UserField", Get, of({nodeObject, nameOrNone})},
        {"BNode", "UserField", Put, of({nodeObject, nameOrNone})},
        {"BNode", "Delete", Method, of({nodeObject, {&modelreport::NodeHeld}})},
        {"BNode", "Parents", Get, of({nodeObject})},
        {"BNode", "Children", Get, of({nodeObject})},
        {"BNode", "AddLink", Method, of({nodeObject, node})},
        {"BNode", "DeleteLink", Method, of({nodeObject, parent})},
        {"BNode", "SwitchParent", Method, of({nodeObject, parent, node})},
        {"BNode", "GetInputIndex", Method, of({nodeObject, parent})},
        {"BNode", "Equation", Get, of({nodeObject})},
        {"BNode", "Equation", Put, of({nodeObject})},
        {"BNode", "EquationToTable", Method,
         of({nodeObject, {&apireport::TooFewSamples, &apireport::SampleUncertaintyFlag}})},
        {"BNode", "IsDeterministic", Method, of({nodeObject})},
        {"BNode", "HasTable", Method, of({nodeObject})},
        {"BNode", "CPTable", Get, of({nodeObject, states, parentStatesInside})},
        {"BNode", "CPTable", Put,
         of({nodeObject, states, reals, {&apireport::ProbsOfNodeWithoutStates}, parentStatesInside,
             {&tarvekreport::NullProbVector, &tarvekreport::BadProbVector}})},
        {"BNode", "StateFuncTable", Get, of({nodeObject, states, parentStatesInside})},
        {"BNode", "StateFuncTable", Put,
         of({nodeObject, states, state, parentStatesInside,
             {&apireport::FuncStateOfContinuous, &apireport::FuncStateOutOfBounds}})},
        {"BNode", "RealFuncTable", Get, of({nodeObject, states, parentStatesInside})},
        {"BNode", "RealFuncTable", Put,
         of({nodeObject, states, parentStatesInside, {&apireport::FuncRealOfDiscrete}})},
        {"BNode", "ExperTable", Get, of({nodeObject, states, parentStatesInside})},
        {"BNode", "ExperTable", Put,
         of({nodeObject, states, parentStatesInside, {&apireport::NegativeExperience}})},
        {"BNode", "FadeCPTable", Method,
         of({nodeObject, {&apireport::FadeDegreeOutOfBounds, &apireport::NoProbTable}})},
        {"BNode", "DeleteTable", Method, of({nodeObject})},
        {"BNode", "ReverseLink", Method, of({nodeObject, parent, {&apireport::LinkNotReversible}})},
    };
}

// More `BNode` rows. Keeping them apart from `nodeMembers` does not affect the lookup, since each
// row carries its class name. That name is needed: `RetractFindings` belongs to both `BNet` and
// `BNode`, with a different report for each.
std::vector<MemberReports_fc> findingMembers() {
    return {
        {"BNode", "EnterFinding", Method, of({nodeObject, state, stateInside})},
        {"BNode", "EnterFindingNot", Method, of({nodeObject, state, stateInside})},
        {"BNode", "EnterValue", Method, of({nodeObject})},
        {"BNode", "EnterLikelihood", Method, of({nodeObject, reals})},
        {"BNode", "RetractFindings", Method, of({nodeObject})},
        {"BNode", "GetFinding", Method, of({nodeObject, {&apireport::FindingOfNodeWithoutStates}})},
        {"BNode", "GetValueEntered", Method, of({nodeObject, {&apireport::ValueEnteredWithoutLevels}})},
        {"BNode", "GetLikelihood", Method, of({nodeObject, state, stateInside})},
        {"BNode", "GetCalcState", Method, of({nodeObject, {&apireport::CalcStateWithoutStates}})},
        {"BNode", "GetCalcValue", Method, of({nodeObject, {&apireport::CalcValueWithoutLevels}})},
        {"BNode", "GetBelief", Method, of({nodeObject, state, stateInside})},
        {"BNode", "GetExpectedUtils", Method, of({nodeObject, state, stateInside})},
        {"BNode", "IsBeliefUpdated", Method, of({nodeObject})},
        {"BNode", "NewSensitivity", Method,
         of({nodeObject, listObject, listEntries, {&apireport::FindingNodesOfOtherNet}})},
    };
}

// `Item` put, `Add`, `Remove` and `Absorb` name their `ConstantList` report right after the
// object's, ahead of the arguments'. `JointProbability` shows how groups add up: 3 for the list, 8
// from `states`, 3 from `strictListEntries`, `NullStates` and 6 from `statesInside` make 21
// entries, with `NullInList` in there twice, from `states` and from `strictListEntries`.
std::vector<MemberReports_fc> listMembers() {
    return {
        {"BNodes", "_NewEnum", Get, of({listObject})},
        {"BNodes", "Count", Get, of({listObject, listEntries})},
        {"BNodes", "Item", Get,
         of({listObject, listIndex, listEntries, {&apireport::NthIndexNegative, &apireport::NthIndexPastEnd}})},
        {"BNodes", "Item", Put,
         of({listObject, {&tarvekreport::ConstantListPut}, listIndex, node, listEntries,
             {&apireport::SetNthIndexNegative, &apireport::SetNthIndexPastEnd}})},
        {"BNodes", "Add", Method,
         of({listObject, {&tarvekreport::ConstantListAdd}, node, listEntries,
             {&apireport::AddIndexNegative, &apireport::AddIndexPastEnd}})},
        {"BNodes", "Remove", Method,
         of({listObject, {&tarvekreport::ConstantListRemove}, listIndex, listEntries,
             {&apireport::RemoveIndexNegative, &apireport::RemoveIndexPastEnd}})},
        {"BNodes", "Delete", Method, {}},
        {"BNodes", "DuplicateNodes", Method, of({listObject, netObject, listEntries})},
        {"BNodes", "Absorb", Method, of({listObject, {&tarvekreport::ConstantListRemove, &modelreport::NodeHeld}, strictListEntries})},
        {"BNodes", "ReadCase", Method,
         of({listObject, streamer, listEntries,
             {&apireport::NoMoreCasesPassed, &apireport::NextCaseUnreachable, &apireport::CaseUnreachable,
              &apireport::NoCases, &comreport::IntegerTooLarge}})},
        {"BNodes", "WriteCase", Method,
         of({listObject, streamer, listEntries, {&apireport::CaseIdBelowMinusOne, &apireport::NegativeCaseCount}})},
        {"BNodes", "RandomCase", Method,
         of({listObject, listEntries, {&inferencereport::BadSamplingMethod, &inferencereport::BadMaxTries}})},
        {"BNodes", "CaseRevisesCPTs", Method,
         of({listObject, listEntries, {&editreport::UpdatingNotZero, &editreport::DegreeNotFinite}})},
        {"BNodes", "CaseFileRevisesCPTs", Method,
         of({listObject, streamer, listEntries, {&editreport::FileUpdatingNotZero, &editreport::DegreeNotFinite}})},
        {"BNodes", "JointProbability", Method,
         of({listObject, states, strictListEntries, {&apireport::NullStates}, statesInside})},
        {"BNodes", "NewCondition", Method, of({listObject, listEntries})},
    };
}

// `SetState` lists the conversion of the node and the state before the case contents and the
// state's range: 3 + 3 + 4 + 2 + 2 = 14 entries. In the `Sensitivity` rows the object comes before
// `node`, as `measure` asks for the measurer before it converts the finding node.
std::vector<MemberReports_fc> conditionAndMeasurerMembers() {
    return {
        {"Condition", "SetState", Method, of({conditionObject, node, state, caseContents, stateInside})},
        {"Condition", "GetState", Method,
         of({conditionObject, node, caseContents, {&comreport::NodeNotInCondition}})},
        {"Condition", "Zero", Method, of({conditionObject, caseContents})},
        {"Condition", "Next", Method, of({conditionObject, caseContents})},
        {"Condition", "Delete", Method, of({{&tarvekreport::DamagedSetting}})},
        {"Condition", "MostProbable", Method, of({conditionObject, caseContents, {&apireport::NthMostProbable}})},
        {"Sensitivity", "MutualInfo", Method, of({measurerObject, node})},
        {"Sensitivity", "VarianceOfReal", Method, of({measurerObject, node})},
        {"Sensitivity", "Delete", Method, of({measurerObject})},
    };
}

}  // namespace

// Built on the first call and kept until the program ends; the language runs a static's
// initialiser once even when threads arrive together. The vector is constant afterwards, which
// lets `AutomationMemberReportsOf_fc` hand out pointers into it.
const std::vector<MemberReports_fc>& AutomationMemberReports_fc() {
    static const std::vector<MemberReports_fc> all = [] {
        std::vector<MemberReports_fc> rows;
        // The braces hold plain function pointers, so all parts need the same signature. A new
        // part has to be added here, or its rows reach neither the lookup nor the page's list of
        // reports.
        for (auto part : {applicationMembers, netMembers, nodeMembers, findingMembers, listMembers,
                          conditionAndMeasurerMembers}) {
            // Kept in a variable because `part()` makes a new vector at each call: a `begin` and
            // an `end` taken from two calls would belong to different vectors.
            std::vector<MemberReports_fc> some = part();
            rows.insert(rows.end(), some.begin(), some.end());
        }
        return rows;
    }();
    return all;
}

// Names are compared with regard to case, unlike in `Invoke`, so `level` and `title` must be spelt
// as in the rows. The access must be equal, not just share a bit: `Get` for `BNode.Name` finds the
// row with `DamagedNode` alone, `Put` the one that adds the three of `nameOrNone`. Neither name
// may be null, since each is read as a C string.
const MemberReports_fc* AutomationMemberReportsOf_fc(const char* className, const char* member, uint8_t access) {
    // A plain scan from the top in which the first fit wins. A second row with the same class,
    // member and access would never be found here, though `addReports` would still list its
    // reports.
    for (const MemberReports_fc& row : AutomationMemberReports_fc())
        if (std::string_view(row.className) == className && std::string_view(row.member) == member &&
            row.access == access)
            return &row;
    return nullptr;
}
