// Table editors in tests: an owning pointer that frees the editor, and a screen that only
// records the rows the editor asks to be shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ViewModel/ProbEditTable.h"

struct ProbEditFreer {
    void operator()(ProbEdit* ed) const { FreeProbEdit_vn(ed); }
};
using Editor = std::unique_ptr<ProbEdit, ProbEditFreer>;

struct RowRecorder : ProbEditScreen_vn {
    std::vector<int32_t> rows;
    void GoToRow(int32_t row) override { rows.push_back(row); }
};
