// Writers of foreign net texts from nets read in tests, so that the readers of those
// formats can be checked against the shared nets: DSC (a `default` row, then every row)
// and Ergo (counts, parents, tables, names, state names, positions).
#pragma once

#include <cstdio>
#include <string>

#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Potential.h"

// Turns the records of a net into file text by appending to one string. DscText and ErgoText walk
// the nodes in the net's order and take table rows from ForeignRow, which prints each cell through
// ForeignNumber with nine significant digits, enough for a float to read back as the same float.
// The net is only read, and its nodes must already have tables, because the number of rows comes
// from the table size.
inline std::string ForeignNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The row of CPT cells at parent configuration `row`.
inline std::string ForeignRow(const bnode* node, int32_t row, const char* separator) {
    // A row's cells lie next to one another, the node's own state running fastest: with 3 states,
    // row 2 is cells 6 to 8.
    std::string text;
    const int32_t n = node->var.numstates;
    for (int32_t s = 0; s < n; ++s) {
        if (s) text += separator;
        text += ForeignNumber(node->rel.probs.table[row * n + s]);
    }
    return text;
}

// A table of 12 cells for a node of 3 states has 4 rows. The node must have at least one state, or
// this divides by zero.
inline int32_t ForeignRows(const bnode* node) { return node->rel.probs.size / node->var.numstates; }

inline std::string DscText(const bnet* net) {
    std::string text = "// written for a test\nbelief network \"" + std::string(net->name) + "\"\n";
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        text += "node " + std::string(node->var.name) + " {\n  type : discrete [ " +
                std::to_string(node->var.numstates) + " ] = { ";
        for (int32_t s = 0; s < node->var.numstates; ++s)
            text += std::string(s ? ", \"" : "\"") + node->var.states[s] + "\"";
        text += " };\n  position : (" + std::to_string(100 + 50 * i) + ", 100);\n}\n";
    }
    // A second pass, so that each node is declared before a probability block names it as a child
    // or parent.
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        text += "probability ( " + std::string(node->var.name);
        for (int32_t p = 0; p < node->preds.count; ++p)
            text += std::string(p ? ", " : " | ") + node->preds.items[p]->var.name;
        text += " ) {\n";
        // Without parents there is one row and no configuration to write before it, so the block
        // is closed here.
        if (node->preds.count == 0) {
            text += "  " + ForeignRow(node, 0, ", ") + ";\n}\n";
            continue;
        }
        // The default takes the numbers of the last row. The loop below still writes each
        // configuration, so a reader that lets explicit rows win ends with the node's own table.
        text += "  default : " + ForeignRow(node, ForeignRows(node) - 1, ", ") + ";\n";
        for (int32_t row = 0; row < ForeignRows(node); ++row) {
            // The parents' states of the row, last parent fastest.
            std::string states;
            int32_t rest = row;
            // Takes the row number apart from the last parent back, putting each state in front of
            // those found. With parents of 2 and 3 states, row 4 gives 4 % 3 = 1 for the last and
            // then 1 % 2 = 1 for the first, so "(1, 1)".
            for (int32_t p = node->preds.count - 1; p >= 0; --p) {
                const int32_t k = node->preds.items[p]->var.numstates;
                states = std::to_string(rest % k) + (states.empty() ? "" : ", ") + states;
                rest /= k;
            }
            text += "  (" + states + ") : " + ForeignRow(node, row, ", ") + ";\n";
        }
        text += "}\n";
    }
    return text;
}

// Nodes are identified by position alone, so each section has to list them in the same net order;
// sorting one section would give tables or names to the wrong nodes.
inline std::string ErgoText(const bnet* net) {
    const int32_t n = net->nodes.count;
    std::string text = std::to_string(n) + "\r\n";
    for (int32_t i = 0; i < n; ++i)
        text += std::to_string(net->nodes.items[i]->var.numstates) + (i + 1 < n ? "\t" : "\n");
    text += "\n";
    // Positions count from 1. A parent that is not in the net's node list, such as a placeholder,
    // comes out as 0.
    const auto indexof = [net](const bnode* node) {
        for (int32_t i = 0; i < net->nodes.count; ++i)
            if (net->nodes.items[i] == node) return i + 1;
        return 0;
    };
    for (int32_t i = 0; i < n; ++i) {
        const bnode* node = net->nodes.items[i];
        text += std::to_string(node->preds.count);
        for (int32_t p = 0; p < node->preds.count; ++p)
            text += " " + std::to_string(indexof(node->preds.items[p]));
        text += "\n";
    }
    for (int32_t i = 0; i < n; ++i) {
        const bnode* node = net->nodes.items[i];
        // The cell count goes before the rows: a node of 2 states with one parent of 3 states
        // writes 6, then three lines of two numbers.
        text += "\n" + std::to_string(node->rel.probs.size) + "\n";
        for (int32_t row = 0; row < ForeignRows(node); ++row) text += ForeignRow(node, row, " ") + "\n";
    }
    for (int32_t i = 0; i < n; ++i) text += std::string(net->nodes.items[i]->var.name) + "\n";
    for (int32_t i = 0; i < n; ++i) {
        const bnode* node = net->nodes.items[i];
        for (int32_t s = 0; s < node->var.numstates; ++s) text += std::string(node->var.states[s]) + " ";
        text += "\n";
    }
    for (int32_t i = 0; i < n; ++i) text += std::to_string(100 + 20 * i) + " " + std::to_string(60) + "\n";
    return text;
}
