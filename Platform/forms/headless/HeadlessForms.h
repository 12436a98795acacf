// The forms' toolkit for tests: message boxes are recorded and answered from a script (OK
// when it is empty), the open dialog answers from its own script (a cancel when empty),
// printed forms are recorded, and metrics are the headless ones.
#pragma once

#include "Platform/forms/Forms.h"

#include <deque>

namespace platform::forms {

struct ShownBox {
    std::string text;
    BoxButtons buttons;
    BoxIcon icon;
    std::string title;
};

struct PrintedForm {
    std::string caption;
    std::string documentName;
};

class HeadlessToolkit : public Toolkit {
  public:
    HeadlessToolkit() { useToolkit(this); }
    ~HeadlessToolkit() override { useToolkit(nullptr); }
    HeadlessToolkit(const HeadlessToolkit&) = delete;
    HeadlessToolkit& operator=(const HeadlessToolkit&) = delete;

    BoxAnswer msgBox(const std::string& text, BoxButtons buttons, BoxIcon icon, const std::string& title) override;
    std::optional<std::string> showOpen(const OpenRequest& request) override;
    float textWidth(const Font& font, const std::string& text) override { return headlessTextWidth(font, text); }
    float screenWidth() override { return 1280 * kTwipsPerPixel; }
    float screenHeight() override { return 1024 * kTwipsPerPixel; }
    bool printForm(Form& form, const std::string& documentName) override;

    // The texts of the boxes shown so far, in order.
    std::vector<std::string> texts() const;

    std::vector<ShownBox> boxes;
    std::deque<BoxAnswer> boxAnswers;
    std::deque<std::optional<std::string>> openAnswers;
    std::vector<OpenRequest> openRequests;
    std::vector<PrintedForm> printed;
};

} // namespace platform::forms
