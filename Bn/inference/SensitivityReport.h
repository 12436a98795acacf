// The text report of a query node's sensitivity to findings at a list of nodes, written to
// the console (the Messages window and the log): a detail section per finding node that can
// change the query, then a summary table. Levels a question replaced for the report, and the
// measurer it made, are put back and freed on every exit.
#pragma once

struct bndlist;
struct bnode;
struct rept;
struct wait_fc;

// Under a wait "finding sensitivity"; a halt or a cancelled question becomes -2328. Returns
// the report's error, or NULL.
rept* ReportFindingSensitivity_bn(bnode* query, const bndlist& nodes);
// The report itself, its progress going to `wait` (may be NULL); returns its error or NULL.
rept* WriteFindingSensitivity_bn(bnode* query, const bndlist& nodes, wait_fc* wait);
