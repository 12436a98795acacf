// The viewer's rich text box as a model: a text with a bold flag and a colour per character,
// a selection, and a search that ignores ASCII case. Positions and lengths count characters
// (code points), never bytes; the selection always lies inside the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::forms {

// A colour as the forms hold it: red in the low byte, then green, then blue.
using ColorValue = int32_t;
constexpr ColorValue rgb(int red, int green, int blue) { return red | green << 8 | blue << 16; }

class RichText {
  public:
    // One run of characters sharing their marks.
    struct Span {
        int start = 0;
        int length = 0;
        bool bold = false;
        ColorValue color = 0;
        bool operator==(const Span&) const = default;
    };

    const std::string& Text() const { return text_; }
    // Replaces the whole text; every character becomes plain and black, the selection empty at 0.
    void setText(const std::string& text);
    int length() const { return static_cast<int>(bold_.size()); }

    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    // Both clamp to the text, as the control does.
    void setSelStart(int start);
    void setSelLength(int length);
    void setSelBold(bool bold);
    void setSelColor(ColorValue color);

    // Position of the first occurrence of `what` at or after `from`, comparing ASCII letters
    // without case; -1 when there is none (or `what` is empty).
    int Find(const std::string& what, int from = 0) const;

    ColorValue colorAt(int position) const { return color_.at(position); }
    // The runs of equal marks from the first character to the last.
    std::vector<Span> spans() const;
    // The characters of one run, as UTF-8.
    std::string textOf(int start, int length) const;
    // Changes since the mirror last looked: a screen mirror redraws when this moved.
    unsigned generation() const { return generation_; }

  private:
    std::string text_;
    std::vector<int> offsets_{0}; // byte offset of each character, and of the end
    std::vector<bool> bold_;
    std::vector<ColorValue> color_;
    int selStart_ = 0;
    int selLength_ = 0;
    unsigned generation_ = 0;
};

} // namespace platform::forms
