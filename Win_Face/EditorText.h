// The text of an editor as its edit control holds it: bytes with CR LF line ends (a lone
// LF also ends a line, as files from elsewhere have them), positions counting bytes, one
// selection, and one level of undo that a second undo takes back. `EditText_fc` is what the
// editors ask of a control; `EditBuffer_fc` keeps it all in memory, with no display, and
// `ControlText_fc` is a multi-line edit control of the platform.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>
#include <functional>
#include <string>

enum class EditNotice_fc : uint8_t { Changed, Full };

class EditText_fc {
  public:
    virtual ~EditText_fc() = default;
    virtual const std::string& text() const = 0;
    int32_t length() const { return static_cast<int32_t>(text().size()); }
    virtual void setText(const std::string& text) = 0;
    virtual void selection(int32_t* start, int32_t* end) const = 0;
    // Positions are kept within the text, start before end.
    virtual void select(int32_t start, int32_t end) = 0;
    // Replaces the selection by `text` and puts the caret after it. `typed` text obeys the
    // limit: what would pass it is refused whole, with the Full notice.
    virtual bool replaceSelection(const std::string& text, bool undoable, bool typed = false) = 0;
    virtual bool canUndo() const = 0;
    virtual void undo() = 0;
    virtual void setLimit(int32_t limit) = 0;
    // Brings the caret into view; text in memory has no view.
    virtual void scrollToCaret() {}
    // The notices the owner gets: every change, and typing refused at the limit.
    std::function<void(EditNotice_fc)> notify;

    // Lines, from 0.
    int32_t lineCount() const;
    int32_t lineOf(int32_t position) const;
    int32_t lineStart(int32_t line) const;
    // The line without its end.
    std::string line(int32_t line) const;
};

class EditBuffer_fc : public EditText_fc {
  public:
    const std::string& text() const override { return text_; }
    void setText(const std::string& text) override;
    void selection(int32_t* start, int32_t* end) const override;
    void select(int32_t start, int32_t end) override;
    bool replaceSelection(const std::string& text, bool undoable, bool typed = false) override;
    bool canUndo() const override { return canundo_; }
    void undo() override;
    void setLimit(int32_t limit) override { limit_ = limit; }

  private:
    void changed();

    std::string text_;
    int32_t start_ = 0, end_ = 0;
    int32_t limit_ = 30000;
    // The last undoable replacement: where its text stands and what it replaced.
    bool canundo_ = false;
    int32_t undoat_ = 0;
    std::string undoinserted_, undoremoved_;
};

// The control tells its parent of changes and of typing refused at its limit; the parent
// passes those notices on (`notify` is not called by this class for changes).
class ControlText_fc : public EditText_fc {
  public:
    explicit ControlText_fc(platform::WindowId control) : control_(control) {}
    platform::WindowId control() const { return control_; }
    const std::string& text() const override;
    void setText(const std::string& text) override;
    void selection(int32_t* start, int32_t* end) const override;
    void select(int32_t start, int32_t end) override;
    bool replaceSelection(const std::string& text, bool undoable, bool typed = false) override;
    bool canUndo() const override;
    void undo() override;
    void setLimit(int32_t limit) override;
    void scrollToCaret() override;

  private:
    platform::WindowId control_;
    mutable std::string text_; // the control's text as last asked for
    int32_t limit_ = 30000;
};
