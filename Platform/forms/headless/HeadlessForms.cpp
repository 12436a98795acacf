// The scripted toolkit: each answer is used once, in order.
#include "Platform/forms/headless/HeadlessForms.h"

namespace platform::forms {

BoxAnswer HeadlessToolkit::msgBox(const std::string& text, BoxButtons buttons, BoxIcon icon, const std::string& title) {
    // The box is recorded before an answer is looked for, so texts() also holds boxes that got the
    // default OK.
    boxes.push_back({text, buttons, icon, title});
    if (boxAnswers.empty()) return BoxAnswer::Ok;
    BoxAnswer answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

std::optional<std::string> HeadlessToolkit::showOpen(const OpenRequest& request) {
    openRequests.push_back(request);
    if (openAnswers.empty()) return std::nullopt;
    // A queued nullopt scripts a cancel between two chosen files, while an empty queue cancels
    // every request.
    std::optional<std::string> answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

bool HeadlessToolkit::printForm(Form& form, const std::string& documentName) {
    // Only the caption and the document name are kept, and the call reports success, so no script
    // can make printing fail.
    printed.push_back({form.Caption, documentName});
    return true;
}

std::vector<std::string> HeadlessToolkit::texts() const {
    std::vector<std::string> all;
    for (const ShownBox& box : boxes)
        all.push_back(box.text);
    return all;
}

} // namespace platform::forms
