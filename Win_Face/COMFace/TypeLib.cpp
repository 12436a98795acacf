// The type library's tables.
#include "Win_Face/COMFace/TypeLib.h"

#include "Win_Face/COMFace/ComIds.h"

using namespace platform;
namespace ids = comids_fc;

namespace {

// All sixteen members of this interface, the settings and Quit included, have a row in the table
// of members that leave the nets as they are, so the held-net guard lets them through before it
// looks at an argument. A member added here without such a row counts as one that changes nets.
// The guard compares class, name and access exactly, with case, so a renamed member needs the same
// new spelling in that table.
InterfaceInfo interfaceApplication() {
    // The fields of a row go by position: name, access, parameters, result type, result name, help
    // text and, in a few rows of other interfaces, a member id. A property that can be read and
    // written takes two rows of one name, a Get and a Put. The Put row has no result, and its last
    // parameter, with an empty name, is the new value. A string after Int32 names the enumeration
    // of the values: ArgumentChecking uses CheckingLevel, so QuickCheck travels as 24.
    InterfaceInfo i{"IApplication", ids::IID_IApplication, "Background environment for all Tarvek operations", false, {
            {"Version", Get, {}, {Kind::Int32}, "vers", "Version number of Tarvek (multiplied by 100, so version 1.34 would return 134)"},
            {"VersionString", Get, {}, {Kind::Text}, "vers", "Returns a string consisting of the full version number, a space, the platform code, a comma, the name of the program, and finally the features enabled (in parenthesis)"},
            {"UndefDbl", Method, {}, {Kind::Double}, "undef", "Returns a double floating point number used to represent unknown or nonexistant numeric values"},
            {"Infinity", Method, {}, {Kind::Double}, "Infinity", "Returns a double floating point number used to represent infinity.  The negative of this number represents negative infinity."},
            {"ArgumentChecking", Get, {}, {Kind::Int32, "CheckingLevel"}, "level", "To what degree Tarvek functions check their arguments"},
            {"ArgumentChecking", Put, {{"", {Kind::Int32, "CheckingLevel"}}}, {}, "", "To what degree Tarvek functions check their arguments"},
            {"Quit", Method, {}, {}, "", "Exit Tarvek (i.e. make it quit).  If a human user has entered unsaved changes, this will check with the user first."},
            {"CaseFileDelimChar", Get, {}, {Kind::Text}, "character", "The character to use as a delimeter when creating case files.  Must be one of tab, space or comma."},
            {"CaseFileDelimChar", Put, {{"", {Kind::Text}}}, {}, "", "The character to use as a delimeter when creating case files.  Must be one of tab, space or comma."},
            {"MissingDataChar", Get, {}, {Kind::Byte}, "character", "The character to use to indicate missing data when creating case files.  Must be one of tab, space or comma."},
            {"MissingDataChar", Put, {{"", {Kind::Byte}}}, {}, "", "The character to use to indicate missing data when creating case files.  Must be one of question-mark, space, star or absent."},
            {"UserControl", Get, {}, {Kind::Bool}, "prop", "'True' if a human user interacted directly (or started) this Tarvek Application, and 'False' if it was only controlled by program(s) (e.g. Automation clients)"},
            {"Visible", Get, {}, {Kind::Bool}, "prop", "Whether Tarvek is visible to the user, or \"minimized\" (to just a task bar icon)?"},
            {"Visible", Put, {{"", {Kind::Bool}}}, {}, "", "Whether Tarvek is visible to the user, or \"minimized\" (to just a task bar icon)?"},
            {"FileNamed", Method, {{"filename", {Kind::Text}}}, {Kind::Object, "IStreamer"}, "stream", "Create a new Streamer to represent the given file (for reading, writing, etc.)"},
            {"NewBNet", Method, {{"Name", {Kind::Text}}}, {Kind::Object, "IBNet"}, "Net", "Create a new empty BNet (i.e. Bayesian belief network or decision network)"},
    }};
    // No result is taken from this call, so what it does it does to i itself, and it has to run
    // once the rows are complete and before i is returned. Rows belong in the initializer above:
    // one appended after this line would miss the call.
    numberMembers(i);
    return i;
}

// ReadBNet is declared to leave the nets as they are, because it brings in a net of its own and
// does not touch one already there. It can therefore run while another net is held.
InterfaceInfo interfaceStreamer() {
    // An object type is given by the name of its interface, here IBNet, and that string has to
    // match the first field of the record that describes it. The display parameter carries no
    // optional mark or default, so a caller has to pass it.
    InterfaceInfo i{"IStreamer", ids::IID_IStreamer, "Stream (which may represent a file), used to read/write cases, belief nets, etc.  Create a new one with Application.FileNamed", true, {
            {"ReadBNet", Method, {{"display", {Kind::Int16}}}, {Kind::Object, "IBNet"}, "Net", "Read a BNet (Bayesian belief network) from this stream"},
    }};
    numberMembers(i);
    return i;
}

// The Get rows, NewNodeList, SaveAs and Write are declared to leave the net as it is. The Put
// rows, NewNode, Delete, Compile and RetractFindings are not, and are refused while the net is
// held. GetCaseProbability reads like a query but is refused too: the probability of the findings
// is computed on the junction tree, which a held command may be using.
InterfaceInfo interfaceBNet() {
    // Nodes ends with the id 0, which automation reserves for an object's default member, the one
    // meant when a client names the object without a member. An interface can have one default
    // only, so no other name here may take 0. The lower case of title is part of its name: the
    // guard's table spells it the same way, and a change of case on one side alone would turn
    // reading the title into a refused call on a held net.
    InterfaceInfo i{"IBNet", ids::IID_IBNet, "Bayesian belief network or decision network.  Create a new one with Application.NewBNet or Streamer.ReadBNet", true, {
            {"Nodes", Get, {}, {Kind::Object, "IBNodes"}, "Nodes", "A list consisting of all the nodes in this net", 0},
            {"Name", Get, {}, {Kind::Text}, "Name", "Restricted name of this net.  See also 'Title' property"},
            {"Name", Put, {{"", {Kind::Text}}}, {}, "", "Restricted name of this net.  See also 'Title' property"},
            {"AutoUpdate", Get, {}, {Kind::Int16}, "AutoUpdate", "If =1 then beliefs are automatically recalculated whenever a finding is entered into this net, if =0 they aren't"},
            {"AutoUpdate", Put, {{"", {Kind::Int16}}}, {}, "", "If =1 then beliefs are automatically recalculated whenever a finding is entered into this net, if =0 they aren't"},
            {"ElimOrder", Get, {}, {Kind::Object, "IBNodes"}, "order", "The \"Elimination order\" of all the nodes in this net, used to guide compiling to find an efficient junction tree"},
            {"ElimOrder", Put, {{"", {Kind::Object, "IBNodes"}}}, {}, "", "The \"Elimination order\" of all the nodes in this net, used to guide compiling to find an efficient junction tree"},
            {"title", Get, {}, {Kind::Text}, "tit", "Unrestricted label for this net.  See also 'Name' property."},
            {"title", Put, {{"", {Kind::Text}}}, {}, "", "Unrestricted label for this net.  See also 'Name' property."},
            {"Comment", Get, {}, {Kind::Text}, "Comment", "Documentation or description of this net"},
            {"Comment", Put, {{"", {Kind::Text}}}, {}, "", "Documentation or description of this net"},
            {"UserField", Get, {{"field_name", {Kind::Text}}}, {Kind::Text}, "data", "Attach user defined data to this net (under category 'field_name')"},
            {"UserField", Put, {{"field_name", {Kind::Text}}, {"", {Kind::Text}}}, {}, "", "Attach user defined data to this net (under category 'field_name')"},
            {"NewNode", Method, {{"Name", {Kind::Text}}, {"num_states", {Kind::Int32}}, {"style", {Kind::Int32}}}, {Kind::Object, "IBNode"}, "node", "Add a new node to this net"},
            {"SaveAs", Method, {{"filename", {Kind::Text}}}, {}, "", "Write this net to the indicated file (which may include directory path).  See also 'Write'."},
            {"Write", Method, {{"file", {Kind::Object, "IStreamer"}}}, {}, "", "Write this net to the given file.  See also 'SaveAs'."},
            {"Delete", Method, {}, {}, "", "Remove this net, freeing all resources it consumes (including memory)"},
            {"Compile", Method, {}, {}, "", "Compile this net for fast inference"},
            {"RetractFindings", Method, {}, {}, "", "Retract all findings entered in this net (from all nodes except 'constant' nodes)"},
            {"GetCaseProbability", Method, {}, {Kind::Double}, "probab", "Returns the joint probability of all the findings entered so far"},
            {"NewNodeList", Method, {{"Nodes", {Kind::Any}}}, {Kind::Object, "IBNodes"}, "list", "Create a new empty BNodes (i.e. list of BNode).  It will be initialized to 'nodes', which should be an array of BNodes, or empty."},
    }};
    numberMembers(i);
    return i;
}

// A list belongs to its client, so Item, Add, Remove and Delete are declared as leaving the nets
// alone, and so are WriteCase and NewCondition. DuplicateNodes, Absorb, ReadCase, RandomCase, both
// CPT revisions and JointProbability are not. For DuplicateNodes the guard looks at two nets, the
// one the list reaches and the one passed as Net, and refuses the call if either is held.
InterfaceInfo interfaceBNodes() {
    // The id -4 is automation's fixed number for the enumerator that For Each asks for, and 0
    // makes Item the default member, so that nodes(2) means nodes.Item(2), the third node. Both
    // Item rows carry 0, which lets the short form be read and assigned. Where a parameter is
    // marked true and followed by a value, that value stands in when the caller leaves it out: Add
    // without an index gets -1, which means the end, since real positions start at 0. In ReadCase
    // the false and {} are only there to reach the fifth field.
    InterfaceInfo i{"IBNodes", ids::IID_IBNodes, "A list of BNode (i.e. belief network nodes)", true, {
            {"_NewEnum", Get, {}, {Kind::Object, "IUnknown"}, "iter", "To support Visual Basic containers", -4, true},
            {"Count", Get, {}, {Kind::Int32}, "Count", "The number of nodes and empty entries in this list"},
            {"Item", Get, {{"index", {Kind::Any}}}, {Kind::Object, "IBNode"}, "nth", "The nth node in this list.  The index of the first is 0, and can also access by name string", 0},
            {"Item", Put, {{"index", {Kind::Any}}, {"", {Kind::Any}}}, {}, "", "Set the nth node in this list.  The index of the first is 0, and can also access by name string", 0},
            {"Add", Method, {{"node", {Kind::Any}}, {"index", {Kind::Int32}, true, Value::int32(-1)}}, {}, "", "Insert the given node at the given index.  Not passing 'index' adds it to the end."},
            {"Remove", Method, {{"index", {Kind::Any}, true, Value::int32(-1)}}, {Kind::Object, "IBNode"}, "removed_node", "Removes (and returns) the node at the position indicated by 'index' (an integer, BNode, or node name).  Not passing 'index' removes it from the end."},
            {"Delete", Method, {}, {}, "", "Remove this node list, freeing all resources it consumes (including memory)"},
            {"DuplicateNodes", Method, {{"Net", {Kind::Object, "IBNet"}}}, {Kind::Object, "IBNodes"}, "dups", "Duplicate the nodes in this list, putting the new nodes in passed 'net', and return a list of them.  To just duplicate the list, and not the nodes, use BNet.NewNodeList."},
            {"Absorb", Method, {}, {}, "", "Absorb these nodes, so that they are removed from the net, but the net's overall joint probabilities for the other nodes is unchanged"},
            {"ReadCase", Method, {{"case_posn", {Kind::Int32}, false, {}, true}, {"stream", {Kind::Object, "IStreamer"}}, {"IDnum", {Kind::Int32}, false, {}, true}}, {Kind::Double}, "freq", "Read a case from the given stream into this node list"},
            {"WriteCase", Method, {{"stream", {Kind::Object, "IStreamer"}}, {"IDnum", {Kind::Int32}, true, Value::int32(-1)}, {"freq", {Kind::Double}, true, Value::real8(-1.0)}}, {}, "", "Write a case from this node list to the given stream"},
            {"RandomCase", Method, {{"method", {Kind::Int32}, true, Value::int32(0)}, {"param", {Kind::Double}, true, Value::real8(0.0)}}, {Kind::Int32}, "result", "Generate a random case by simulation"},
            {"CaseRevisesCPTs", Method, {{"updating", {Kind::Int32}, true, Value::int32(0)}, {"degree", {Kind::Double}, true, Value::real8(1.0)}}, {}, "", "Revise the CPTs of these nodes, to account for the currently entered case"},
            {"CaseFileRevisesCPTs", Method, {{"file", {Kind::Object, "IStreamer"}}, {"updating", {Kind::Int32}, true, Value::int32(0)}, {"degree", {Kind::Double}, true, Value::real8(1.0)}}, {}, "", "Revise the CPTs of these nodes, to account for the cases in the given file"},
            {"JointProbability", Method, {{"node_states", {Kind::Any}}}, {Kind::Double}, "probab", "Returns the joint probability that these nodes are in the passed node states, given the findings currently entered in the net.  node_states must have one entry for each node in this BNodes, and in the same order."},
            {"NewCondition", Method, {{"load", {Kind::Bool}}}, {Kind::Object, "ICondition"}, "cas", "Create a 'condition' (i.e. case), to record the values of these nodes.  If 'load', then it is initialized to their current values, otherwise it is left empty"},
    }};
    // The case_posn of ReadCase is a plain Int32, since it takes either a position in the file or
    // a CasePosn code: -15 for the first case, -14 for the one after the last read. The code -13
    // reports that no case was left. A loop over a file starts with -15, goes on with -14 and ends
    // on -13.
    numberMembers(i);
    return i;
}

// Reads of names, states, links, tables and entered findings are declared to leave the net alone.
// GetBelief, GetExpectedUtils, GetCalcState, GetCalcValue and NewSensitivity have no such row, so
// the guard refuses them on a held net together with the edits, although they return values.
// IsBeliefUpdated is let through, so a client can still ask whether beliefs are ready. A new query
// that may start a computation on the junction tree should be left out of the guard's table in the
// same way.
InterfaceInfo interfaceBNode() {
    // Kind::Any marks an argument that comes in several forms, such as a state index or name, or a
    // parent given as input index, name or BNode. The form matters to the guard: a BNode passed to
    // AddLink adds the net of that node to the ones checked, while a name adds none and leaves
    // only the net of this node. VisualCenter's Put has the optional vname before the required
    // value. That works in automation because the new value of a property put is marked apart from
    // the positional arguments.
    InterfaceInfo i{"IBNode", ids::IID_IBNode, "A node (i.e. object which represents a variable) in a BNet (i.e. Bayesian belief network or decision network).  Create with BNet.NewNode", true, {
            {"Net", Get, {}, {Kind::Object, "IBNet"}, "Net", "The BNet that this node is part of"},
            {"Name", Get, {}, {Kind::Text}, "Name", "Restricted name of this node.  See also 'Title' property"},
            {"Name", Put, {{"", {Kind::Text}}}, {}, "", "Restricted name of this node.  See also 'Title' property"},
            {"Discrete", Get, {}, {Kind::Bool}, "Discrete", "Whether this node is for a discrete or continuous variable.  If you want to detect discrete variables and continuous variables that have been discretized, instead use NumberStates property not-equal zero."},
            {"Kind", Get, {}, {Kind::Int32, "NodeKind"}, "Kind", "How this node is being used (nature, decision, etc.)"},
            {"Kind", Put, {{"", {Kind::Int32, "NodeKind"}}}, {}, "", "How this node is being used (nature, decision, etc.)"},
            {"NumberStates", Get, {}, {Kind::Int32}, "num_states", "The number of states this node has (0 for undiscretized continuous nodes)"},
            {"GetStateNumber", Method, {{"state_name", {Kind::Text}}}, {Kind::Int32}, "state", "Get the index of the state with the given name (valid for this node only)"},
            {"StateName", Get, {{"state", {Kind::Int32}}}, {Kind::Text}, "Name", "The name of this node's state identified by the given index.  See also StateTitle."},
            {"StateName", Put, {{"state", {Kind::Int32}}, {"", {Kind::Text}}}, {}, "", "The name of this node's state identified by the given index.  See also StateTitle."},
            {"StateNames", Get, {}, {Kind::Text}, "names", "The names of this node's states separated by commas.  See also statename (just one state)."},
            {"StateNames", Put, {{"", {Kind::Text}}}, {}, "", "The names of this node's states separated by commas.  See also statename (just one state)."},
            {"StateTitle", Get, {{"state", {Kind::Any}}}, {Kind::Text}, "title", "The title of this node's state identified by the given index.  See also StateName."},
            {"StateTitle", Put, {{"state", {Kind::Any}}, {"", {Kind::Text}}}, {}, "", "The title of this node's state identified by the given index.  See also StateName."},
            {"level", Get, {{"state", {Kind::Any}}}, {Kind::Double}, "lev", "If this node is for a continuous variable, then this is a discretization threshold, otherwise it is an output level"},
            {"level", Put, {{"state", {Kind::Any}}, {"", {Kind::Double}}}, {}, "", "If this node is for a continuous variable, then this is a discretization threshold, otherwise it is an output level"},
            {"InputName", Get, {{"input", {Kind::Int32}}}, {Kind::Text}, "Name", "The name of this node's input (i.e. link) identified by the given index"},
            {"InputName", Put, {{"input", {Kind::Int32}}, {"", {Kind::Text}}}, {}, "", "The name of this node's input (i.e. link) identified by the given index"},
            {"title", Get, {}, {Kind::Text}, "tit", "Unrestricted label for this node.  See also 'Name' property."},
            {"title", Put, {{"", {Kind::Text}}}, {}, "", "Unrestricted label for this node.  See also 'Name' property."},
            {"Comment", Get, {}, {Kind::Text}, "Comment", "Documentation or description of this node"},
            {"Comment", Put, {{"", {Kind::Text}}}, {}, "", "Documentation or description of this node"},
            {"VisualCenter", Get, {{"vname", {Kind::Text}, true, Value::utf8("V1")}}, {Kind::Any}, "point", "The position of the center of the node in the net diagram."},
            {"VisualCenter", Put, {{"vname", {Kind::Text}, true, Value::utf8("V1")}, {"", {Kind::Any}}}, {}, "", "The position of the center of the node in the net diagram."},
            {"UserField", Get, {{"field_name", {Kind::Text}}}, {Kind::Text}, "data", "Attach user defined data to this node (under category 'field_name')"},
            {"UserField", Put, {{"field_name", {Kind::Text}}, {"", {Kind::Text}}}, {}, "", "Attach user defined data to this node (under category 'field_name')"},
            {"Delete", Method, {}, {}, "", "Remove this node, freeing all resources it consumes (including memory)"},
            {"Parents", Get, {}, {Kind::Object, "IBNodes"}, "Parents", "Parent nodes of this node.  That is, those nodes which are at the beginning of a link that enters this node."},
            {"Children", Get, {}, {Kind::Object, "IBNodes"}, "Children", "Child nodes of this node.  That is, those nodes which are at the end of a link that exits this node."},
            {"AddLink", Method, {{"new_parent", {Kind::Any}}}, {Kind::Int32}, "link_index", "Add a link from 'new_parent' node to this node.  For 'new_parent', you may pass its name or BNode."},
            {"DeleteLink", Method, {{"parent", {Kind::Any}}}, {}, "", "Delete the link entering this node from 'parent' node.  For 'parent' you may pass the input name, input index, parent BNode or parent name."},
            {"SwitchParent", Method, {{"parent", {Kind::Any}}, {"new_parent", {Kind::Any}}}, {}, "", "Switch the parent of the identified link with 'new_parent' node.  For 'parent' you may pass the input name, input index, parent BNode or parent name, and for 'new_parent', you may pass its name or BNode."},
            {"GetInputIndex", Method, {{"parent", {Kind::Any}}}, {Kind::Int32}, "index", "Return the input index of this node's 'parent' link.  For 'parent', you may pass the input name, input index, parent BNode or parent name."},
            {"Equation", Get, {}, {Kind::Text}, "eqn", "Equation giving the probability of this node conditioned on its parent nodes, or the value of this node as a function of its parents"},
            {"Equation", Put, {{"", {Kind::Text}}}, {}, "", "Equation giving the probability of this node conditioned on its parent nodes, or the value of this node as a function of its parents"},
            {"EquationToTable", Method, {{"num_samples", {Kind::Int32}}, {"samp_unc", {Kind::Bool}}, {"add_exist", {Kind::Bool}}}, {}, "", "Build this node's CPT based on its equation.  See also the Equation property."},
            {"IsDeterministic", Method, {}, {Kind::Bool}, "determin", "Whether the value of this node given its parents is deterministic (versus probabilistic)"},
            {"HasTable", Method, {}, {Kind::Bool}, "has", "Whether or not this node has a relation table (i.e. conditional probability table (CPT) or function table)"},
            {"CPTable", Get, {{"parent_states", {Kind::Any}}}, {Kind::Any}, "vector", "Probabilities for each state this node, conditioned on its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes, or a Condition."},
            {"CPTable", Put, {{"parent_states", {Kind::Any}}, {"", {Kind::Any}}}, {}, "", "Probabilities for each state this node, conditioned on its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes, or a Condition."},
            {"StateFuncTable", Get, {{"parent_states", {Kind::Any}}}, {Kind::Int32}, "state", "State value of this node as a function of its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes.  For continuous nodes, it is better to use RealFuncTable."},
            {"StateFuncTable", Put, {{"parent_states", {Kind::Any}}, {"", {Kind::Any}}}, {}, "", "State value of this node as a function of its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes.  For continuous nodes, it is better to use RealFuncTable."},
            {"RealFuncTable", Get, {{"parent_states", {Kind::Any}}}, {Kind::Double}, "value", "Real value of this node as a function of its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes.  For discrete nodes, it is better to use StateFuncTable."},
            {"RealFuncTable", Put, {{"parent_states", {Kind::Any}}, {"", {Kind::Double}}}, {}, "", "Real value of this node as a function of its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes.  For discrete nodes, it is better to use StateFuncTable."},
            {"ExperTable", Get, {{"parent_states", {Kind::Any}}}, {Kind::Double}, "exper", "Experience of this node as a function of its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes, or a Condition."},
            {"ExperTable", Put, {{"parent_states", {Kind::Any}}, {"", {Kind::Double}}}, {}, "", "Experience of this node as a function of its parent nodes.  For 'parent_states', pass a comma seperated string listing them in the same order as parents, or an array of their state indexes, or a Condition."},
            {"FadeCPTable", Method, {{"degree", {Kind::Double}}}, {}, "", "Reduce the confidence of this node's CPT to reflect the fact that the world has changed since the CPT was learned from it"},
            {"DeleteTable", Method, {}, {}, "", "Delete the CPT or function table for this node, if it has one"},
            {"ReverseLink", Method, {{"parent", {Kind::Any}}}, {}, "", "Reverse the direction of the link from 'parent', keeping the overall joint probabilities of the network unchanged.  For 'parent', you may pass the input name, input index, parent BNode or parent name."},
            {"EnterFinding", Method, {{"state", {Kind::Any}}}, {}, "", "Enter a finding for this node (as an int, boolean or string)"},
            {"EnterFindingNot", Method, {{"state", {Kind::Any}}}, {}, "", "Enter a negative finding for this node (as an int, boolean or string), indicating that it's not in the given state"},
            {"EnterValue", Method, {{"value", {Kind::Double}}}, {}, "", "Enter a real-valued finding for this node"},
            {"EnterLikelihood", Method, {{"vector", {Kind::Any}}}, {}, "", "Enter a likelihood vector for this node.  It is an array of one probability per state (that need not sum to 1)."},
            {"RetractFindings", Method, {}, {}, "", "Retract findings previously entered for this node (state, real-valued and likelihood findings)"},
            {"GetFinding", Method, {}, {Kind::Int32}, "state", "Get the state finding entered for this node (returns a 'SpecialFinding' code if another kind of finding is entered)"},
            {"GetValueEntered", Method, {}, {Kind::Double}, "value", "Get the real value finding entered for this node"},
            {"GetLikelihood", Method, {{"state", {Kind::Any}}}, {Kind::Double}, "likeli", "Returns the accumulated (likelihood and other) findings for this node as a likelihood for 'state'"},
            {"GetCalcState", Method, {}, {Kind::Int32}, "state", "Get this node's state calculated from neighboring nodes, if their values can be found, and the relationship with those nodes will allow it (e.g. is deterministic).  See also GetCalcValue, GetBelief"},
            {"GetCalcValue", Method, {}, {Kind::Double}, "value", "Get this node's value calculated from neighboring nodes, if their values can be found, and the relationship with those nodes will allow it (e.g. is deterministic).  See also GetCalcState"},
            {"GetBelief", Method, {{"state", {Kind::Any}}}, {Kind::Double}, "belief", "Get current belief for this node, taking into account all findings entered in the net.  See also GetCalcState, GetExpectedUtils"},
            {"GetExpectedUtils", Method, {{"state", {Kind::Any}}}, {Kind::Double}, "utility", "Get current expected utilities for this node, taking into account all findings entered in the net.  See also GetBelief"},
            {"IsBeliefUpdated", Method, {}, {Kind::Bool}, "updated", "Whether the beliefs for this node have already been calculated (by belief propagation)"},
            {"NewSensitivity", Method, {{"findings_nodes", {Kind::Object, "IBNodes"}}, {"what_calc", {Kind::Int32, "SensitivityMeasure"}}}, {Kind::Object, "ISensitivity"}, "sensv", "Create a sensitivity measurer to determine how much this node could be affected by new findings at certain other nodes"},
    }};
    // GetFinding returns one Int32 for two kinds of answer: 0 or more is the index of the state
    // entered, and a negative number is a SpecialFinding code. A result of 2 means the third
    // state, -8 that nothing was entered, -7 a negative finding and -6 a likelihood. A caller has
    // to test the sign before it uses the result as an index.
    numberMembers(i);
    return i;
}

// None of these members has a row in the guard's table, not even Delete, which the lists and
// conditions do have there. Sensitivities are computed on the junction tree, so each call here is
// refused while the net it reaches is held, and a client has to wait before it can delete the
// measurer.
InterfaceInfo interfaceSensitivity() {
    // Which of the two results can be asked for is settled earlier, by the what_calc given to
    // BNode.NewSensitivity. MutualInfo needs EntropyMeasure, 2. VarianceOfReal needs RealMeasure
    // and VarianceMeasure together, 4 + 256 = 260.
    InterfaceInfo i{"ISensitivity", ids::IID_ISensitivity, "Sensitivity measurer, which determines to what degree a new finding at one node can affect another node.  Create with BNode.NewSensitivity.", true, {
            {"MutualInfo", Method, {{"finding_node", {Kind::Any}}}, {Kind::Double}, "mutinfo", "The mutual information between the query node and finding_node.  This is the expected reduction in entropy of the query node if a finding was obtained for finding_node.  Pass EntropyMeasure to BNet.NewSensitivity for this to work."},
            {"VarianceOfReal", Method, {{"finding_node", {Kind::Any}}}, {Kind::Double}, "variance", "The expected change squared in the expected real value of the query node, if a finding was obtained for finding_node.  Pass RealMeasure+VarianceMeasure to BNet.NewSensitivity for this to work."},
            {"Delete", Method, {}, {}, "", "Remove this sensitivity measurer, freeing all resources it consumes (including memory)"},
    }};
    numberMembers(i);
    return i;
}

// SetState, GetState, Zero, Next and Delete work on the client's own list of states and are let
// through on a held net. MostProbable is the exception: it fills the same list but has no row in
// the guard's table, so it is refused there.
InterfaceInfo interfaceCondition() {
    // Zero and Next together walk through the combinations of states. For two nodes with 2 and 3
    // states there are 2 x 3 = 6 of them: after Zero, the first five calls of Next return False
    // and the sixth returns True, back at the start. The loop body therefore has to come before
    // the call of Next, or the first combination is passed over.
    InterfaceInfo i{"ICondition", ids::IID_ICondition, "A 'condition' (i.e. a 'case'), which lists some BNodes and their associated values.  Create with BNodes.NewCondition.", true, {
            {"SetState", Method, {{"node", {Kind::Any}}, {"state", {Kind::Any}}}, {}, "", "Set that 'node = state' in this condition"},
            {"GetState", Method, {{"node", {Kind::Any}}}, {Kind::Int32}, "state", "Return the state that node is set to in this condition, or 'UndefState' if its not set"},
            {"Zero", Method, {}, {}, "", "Set all variables of this condition to their first state (i.e. zero state)"},
            {"Next", Method, {}, {Kind::Bool}, "rollover", "Increment this condition, odometer style, and return TRUE if that causes it to \"roll over\" to all zeroes (i.e. every variable in its first state)"},
            {"Delete", Method, {}, {}, "", "Remove this 'condition' object, freeing all resources it consumes (including memory)"},
            {"MostProbable", Method, {{"nth", {Kind::Int32}, true, Value::int32(0)}}, {}, "", "Sets the states of this condition to their most probable configuration.  Currently it only works if the node list is BNet.Nodes."},
    }};
    numberMembers(i);
    return i;
}
// CheckingLevel, NodeKind and SensitivityMeasure are named as types in the member rows above, so
// renaming one here means renaming it there. The other three are named by no row, because the
// values they mark share an Int32 with ordinary positions or state indexes. Clients built against
// the library keep the numbers in their own code, so a value once given has to stay.
std::vector<EnumInfo> enumerations() {
    // The special codes are all negative and their groups do not overlap: -15 to -13 for case
    // positions, -8 to -6 for findings, -5 to -3 for states. None can be taken for a state index,
    // which starts at 0, nor for the -1 used as a default in the member rows. The three
    // sensitivity measures are separate bits, 2, 4 and 256, so a sum of them can be taken apart
    // again. A new measure needs a free bit, not the next number.
    return {
        {"CheckingLevel", "The degree to which Tarvek checks function calls.  See Application.ArgumentChecking.",
         {{"NoCheck", 23, "Turns off checking.  Final release versions should use QuickCheck instead."},
          {"QuickCheck", 24, "Only does checks that can be done very quickly.  Suitable for final release versions."},
          {"RegularCheck", 25,
           "Does suitable checking for software development, and final releases where speed is not significant"},
          {"CompleteCheck", 26, "Checks everything.  Use only for debugging (may be very slow)."}}},
        {"NodeKind", "How this BNode (i.e. variable) relates to the agent",
         {{"NatureNode", 0, "The value of this node is determined by nature (aka 'chance' or 'deterministic' node)"},
          {"ConstantNode", 1, "The value of this node is considered unchanging until the net is rebuilt"},
          {"DecisionNode", 2, "The value of this node can be controlled by the agent"},
          {"UtilityNode", 3, "This node specifies the agent's desires"},
          {"DisconnectedNode", 4,
           "This node is just a placeholder for a disconnected link, to indicate the type of parent it requires"},
          {"AdversaryNode", 5, "Not yet implemented"}}},
        {"SensitivityMeasure", "Indicates what a sensitivity measurer will calculate",
         {{"EntropyMeasure", 2, "Measure entropy or mutual information"},
          {"VarianceMeasure", 256, "Measure variance or mean squared change"},
          {"RealMeasure", 4, "Measure the effect on the real numeric value (rather than just the state)"}}},
        {"CasePosn", "Special values for the position of a case in a file",
         {{"FirstCase", -15, "Pass this to read the first case"},
          {"NextCase", -14, "Pass this to read the case following the last case read"},
          {"NoMoreCases", -13, "Returned by Tarvek when trying to read past the last case"}}},
        {"SpecialState", "Values used instead of state indexes to indicate special things",
         {{"EveryState", -5, "Indicates the set of all states"},
          {"ImpossState", -4,
           "Indicates that the state value is irrelevant, because it is for a condition that will never occur"},
          {"UndefState", -3, "Indicates that the state value is unknown or nonexistant"}}},
        {"SpecialFinding", "Special values returned to indicate what findings have been entered into a BNode",
         {{"NoFinding", -8, "The BNode has no finding entered"},
          {"NegativeFinding", -7, "The BNode has one or more negative findings entered"},
          {"LikelihoodFinding", -6, "The BNode has one or more likelihood findings entered"}}},
    };
}

std::vector<ClassInfo> classes() {
    return {
        {"Application", ids::CLSID_Application, "IApplication", "Background environment for all Tarvek operations", true},
        {"Streamer", ids::CLSID_Streamer, "IStreamer",
         "Stream (which may represent a file), used to read/write cases, belief nets, etc.", false},
        {"BNet", ids::CLSID_BNet, "IBNet", "Bayesian belief network or decision network", false},
        {"BNode", ids::CLSID_BNode, "IBNode",
         "A node (i.e. object which represents a variable) contained in a BNet (i.e. Bayesian belief network or "
         "decision network).  Create with BNet.NewNode", false},
        {"BNodes", ids::CLSID_BNodes, "IBNodes", "A list of BNodes (i.e. belief network nodes)", false},
        {"Condition", ids::CLSID_Condition, "ICondition",
         "A 'condition' (i.e. a 'case'), which lists some BNodes and their associated values.  Create with "
         "BNodes.NewCondition.", false},
        {"Sensitivity", ids::CLSID_Sensitivity, "ISensitivity",
         "Sensitivity measurer, which determines to what degree a new finding at one node can effect another node.  "
         "Create with BNode.NewSensitivity.", false},
    };
}

// Puts the whole description together from the functions above. It builds everything anew at each
// call, so it is left to TarvekTypeLibrary_fc, which calls it once and keeps the result.
TypeLibrary makeLibrary() {
    TypeLibrary lib;
    lib.name = "Tarvek";
    lib.id = ids::LIBRARY;
    lib.help = "Tarvek 0.9 Type Library (see the product's web site for the programming documentation)";
    // The order here is not the order of classes(): IBNodes comes before IBNode, and ISensitivity
    // before ICondition. The two lists are matched by name, never by position. An interface
    // function that is not called here stays unknown to the library, and a class that points to it
    // would have no record to find.
    lib.interfaces = {interfaceApplication(), interfaceStreamer(), interfaceBNet(),       interfaceBNodes(),
                      interfaceBNode(),       interfaceSensitivity(), interfaceCondition()};
    lib.enums = enumerations();
    lib.classes = classes();
    return lib;
}

} // namespace

// Hands out the one library the process uses. Callers get a reference to a constant object, so
// they can keep pointers to its records, as InterfaceOfClass_fc does with the reference it
// returns, without copying them.
const TypeLibrary& TarvekTypeLibrary_fc() {
    // A local static is built at the first call, and the language makes other threads wait until
    // it is complete. It then stays in place until the program ends, which is what keeps the
    // references handed out valid.
    static const TypeLibrary library = makeLibrary();
    return library;
}

// Goes from a class name without the I, such as BNode, to the record of its interface in two
// lookups: the class by its name, then the interface by the class's interfaceName. The reference
// points into the shared library, so the caller does not own it.
const InterfaceInfo& InterfaceOfClass_fc(const char* classname) {
    const TypeLibrary& lib = TarvekTypeLibrary_fc();
    // A name that is no class of the library gives a null pointer here, which the next line tests.
    const ClassInfo* c = lib.classNamed(classname);
    // An unknown class name gets the interface of Application instead of an error, so a misspelt
    // name shows up as the wrong members and not as a failure. The result of interfaceNamed is
    // dereferenced at once, so IApplication and each interfaceName in classes() must be present in
    // lib.interfaces.
    return *lib.interfaceNamed(c ? c->interfaceName : "IApplication");
}

// Builds the name under which automation registers a class, in the usual form of program, class
// and version: BNet gives Tarvek.BNet.1. The class name is not looked up, so any string is
// accepted, but it must not be null. The prefix is written out here and not taken from the
// library's name, so the two have to be changed together.
std::string ClassProgId_fc(const char* classname) { return std::string("Tarvek.") + classname + ".1"; }
