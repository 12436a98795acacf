// The codes of the net's undo steps: the code an edit opens its step with, which the
// edit's apply and release dispatchers recognise, and the command numbers that open
// compound steps. Every code is listed once here, so an edit and its undo cannot disagree;
// the command-name table names each of them for the undo and redo messages.
#pragma once

#include "Face/CommandNumbers.h"

#include <cstdint>

enum UndoCode_bn : int32_t {
    // ---- Node attributes and tables ----
    NODE_NAME_UNDO = 4100,
    NODE_KIND_UNDO = 4105,
    LINK_NAME_UNDO = 4150,
    LINK_NAMES_UNDO = 4155,
    CPT_ROW_UNDO = 4210,
    EXPERIENCE_AT_UNDO = 4212,
    FUNC_STATE_AT_UNDO = 4214,
    FUNC_REAL_AT_UNDO = 4216,
    LEARN_CASE_UNDO = 4217,
    CPT_UNDO = 4220,
    CPT_ARRAY_UNDO = 4221,
    REVISE_CPT_UNDO = 4222,
    EXPERIENCE_UNDO = 4230,
    FUNC_STATES_UNDO = 4232,
    FUNC_REALS_UNDO = 4235,
    NODE_TITLE_UNDO = 4300,
    NODE_COMMENT_UNDO = 4310,
    NODE_AUTHOR_UNDO = 4320,
    NODE_USERFIELD_UNDO = 4360,
    NODE_USERFIELDS_UNDO = 4361,
    NODE_EQUATION_UNDO = 4430,
    NODE_MEASURE_UNDO = 4110,
    NODE_LOCKED_UNDO = 4350,
    NODE_USER_POINTER_UNDO = 4365,

    // ---- States and levels ----
    NODE_DISCRETE_UNDO = 4108,
    NODE_NUMSTATES_UNDO = 4112,
    STATE_NAMES_UNDO = 4125,
    STATE_NAME_UNDO = 4127,
    STATE_TITLES_UNDO = 4130,
    STATE_TITLE_UNDO = 4132,
    NODE_LEVEL_UNDO = 4135,
    NODE_LEVELS_UNDO = 4140,
    REORDER_STATES_UNDO = 5300,

    // ---- Net attributes ----
    NET_NAME_UNDO = 4700,
    NET_AUTOUPDATE_UNDO = 4710,
    NET_MPE_UNDO = 4715,
    NET_ELIMORDER_UNDO = 4720,
    NET_TITLE_UNDO = 4800,
    NET_COMMENT_UNDO = 4810,
    NET_AUTHOR_UNDO = 4820,
    NET_LOCKED_UNDO = 4850,
    NET_USERFIELD_UNDO = 4860,
    NET_USER_POINTER_UNDO = 4865,

    // ---- Structure ----
    LINK_DELAYS_UNDO = 4260,
    ADD_NODES_UNDO = 5000,
    REMOVE_NODES_UNDO = 5020,
    CHANGE_LINKS_UNDO = 5600,
    SWITCH_PARENTS_UNDO = 5700,

    // ---- Findings and cases ----
    STATE_FINDING_UNDO_bn = 4410,
    VALUE_FINDING_UNDO_bn = 4415,
    LIKELIHOOD_FINDING_UNDO_bn = 4417,
    CASE_ENTRY_UNDO_bn = 5730,

    // ---- Link reversal, whose handlers come with arc reversal ----
    REVERSE_LINK_UNDO = 1455,

    // ---- Command numbers of compound steps: a menu command's own number where one opens it ----
    READ_CASE_CMD_bn = cmd::GetCase,  // a case read into a net; also the code of its position step
    REMOVE_FINDINGS_CMD_bn = cmd::RemoveFindings,  // also the code of its position step
    ADD_CASE_FILE_NODES_CMD_bn = cmd::AddCaseFileNodes,
    SHOW_SENSITIVITY_COMPOUND = cmd::SensitivityToFindings,  // dropped unapplied once the computation is done
    LINK_DELAYS_COMPOUND = cmd::DelayLinks,
    REMOVE_TABLES_COMPOUND = cmd::RemoveRelation,
    EQUATIONS_TO_TABLES_CMD_bn = cmd::EquationToTable,
    DECOMPOSE_EQUATIONS_CMD_bn = cmd::DecomposeEquations,
    UNIFORM_TABLES_COMPOUND = cmd::UniformProbabilities,
    RANDOMIZE_TABLES_COMPOUND = cmd::Randomize,
    ABSORB_NODES_COMPOUND = cmd::AbsorbNodes,
    REVERSE_LINKS_COMPOUND = cmd::ReverseLinks,
    ADD_NO_FORGET_LINKS_COMPOUND = cmd::AddNoForgetLinks,
    ABSORB_NODE_COMPOUND = 1610,        // one absorbed node, inside Absorb Nodes' step
    OPTIMIZE_DECISION_COMPOUND = 1620,  // one decision node, inside Optimize Decisions' step
    REVISE_CPTS_COMPOUND = 4223,
    DELETE_NODES_COMPOUND = 5010,
    ADD_CHILDREN_COMPOUND = 5610,
    DELETE_LINKS_COMPOUND = 5630,
    DISCONNECT_LINKS_COMPOUND = 5710,
    DISCONNECT_PARENTS_COMPOUND = 5720,
    REMOVE_NULL_LINKS_COMPOUND = 8000,
};
