// The resource text format's reader.
#include "Platform/Resources.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace platform {

namespace {

// The one set in use, empty until useResources is called, so that every lookup gives null before
// then.
Resources current;

// One reader is handed by reference through all nested readers, so a block goes on where its
// header line stopped. It only views the text, which must outlive it.
struct LineReader {
    std::string_view text;
    size_t pos = 0;
    int32_t line = 0;

    // The next line with content, cut into words; a quoted word keeps its blanks and
    // "\t" in it stands for a tab.
    bool next(std::vector<std::string>& words, ErrorList& errors) {
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view l = text.substr(pos, end - pos);
            // After a last line without a newline this is one past the size, which the loop's test
            // takes as the end.
            pos = end + 1;
            // Blank, comment and faulty lines count too, so the number in an error is the line's
            // place in the text.
            ++line;
            words.clear();
            if (!split(l, words)) {
                errors.push_back("line " + std::to_string(line) + ": missing closing quote");
                continue;
            }
            // A word is never empty, since a quoted one carries its mark, so words[0][0] is there
            // to read. Only a # that starts the first word makes a comment.
            if (!words.empty() && words[0][0] != '#') return true;
        }
        return false;
    }

    static bool split(std::string_view l, std::vector<std::string>& words) {
        size_t i = 0;
        while (i < l.size()) {
            if (std::isspace(static_cast<unsigned char>(l[i]))) {
                ++i;
                continue;
            }
            std::string word;
            if (l[i] == '"') {
                size_t j = ++i;
                for (; j < l.size() && l[j] != '"'; ++j) {
                    // \t is the only escape: any other backslash is kept as it stands, and a quote
                    // after one still closes the word.
                    if (l[j] == '\\' && j + 1 < l.size() && l[j + 1] == 't') {
                        word += '\t';
                        ++j;
                    } else {
                        word += l[j];
                    }
                }
                if (j >= l.size()) return false;
                // The opening quote stays as a mark, so that the readers can demand a quoted text
                // and tell "end" in quotes from the keyword. An empty text is the mark alone.
                words.push_back("\"" + word);
                i = j + 1;
                continue;
            }
            // A bare word runs to the next blank, and a quote inside it is an ordinary character.
            size_t j = i;
            while (j < l.size() && !std::isspace(static_cast<unsigned char>(l[j]))) ++j;
            words.emplace_back(l.substr(i, j - i));
            i = j;
        }
        return true;
    }
};

bool quoted(const std::string& w) { return !w.empty() && w[0] == '"'; }
std::string unquoted(const std::string& w) { return quoted(w) ? w.substr(1) : w; }

// The whole word must be a decimal number that fits, with a minus allowed but no plus. On false
// the value may have changed all the same: "12x" leaves 12 in it.
bool number(const std::string& w, int32_t& value) {
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
    return ec == std::errc() && end == w.data() + w.size();
}

std::string at(const LineReader& r) { return "line " + std::to_string(r.line) + ": "; }

// Reads entries up to the matching "end".
bool readMenuEntries(LineReader& r, std::vector<MenuSpec::Entry>& entries, ErrorList& errors) {
    std::vector<std::string> w;
    while (r.next(w, errors)) {
        // This can only be the end of the present level, since the call for a popup has taken its
        // own.
        if (w[0] == "end") return true;
        MenuSpec::Entry e;
        int32_t id = 0;
        if (w[0] == "separator") {
            e.kind = MenuSpec::Entry::Separator;
        } else if (w[0] == "popup" && w.size() == 2 && quoted(w[1])) {
            e.kind = MenuSpec::Entry::Popup;
            e.text = unquoted(w[1]);
            // The text ran out inside the popup. The inner call has reported it, so returning at
            // once keeps it to one error at any depth.
            if (!readMenuEntries(r, e.entries, errors)) return false;
        } else if (w[0] == "item" && w.size() == 3 && number(w[1], id) && quoted(w[2])) {
            e.command = id;
            e.text = unquoted(w[2]);
        } else {
            errors.push_back(at(r) + "not a menu entry");
            // A faulty entry is reported and left out, while the rest of the menu is still read.
            continue;
        }
        entries.push_back(std::move(e));
    }
    errors.push_back(at(r) + "menu without end");
    return false;
}

bool readAccelerators(LineReader& r, std::vector<AccelSpec>& table, ErrorList& errors) {
    std::vector<std::string> w;
    while (r.next(w, errors)) {
        if (w[0] == "end") return true;
        int32_t id = 0;
        std::optional<AccelSpec> a = parseAcceleratorKey(w[0]);
        if (w.size() != 2 || !a || !number(w[1], id)) {
            errors.push_back(at(r) + "not an accelerator");
            continue;
        }
        // parseAcceleratorKey fills in only the key and modifiers, so the command is added here.
        a->command = id;
        table.push_back(*a);
    }
    errors.push_back(at(r) + "accelerators without end");
    return false;
}

// Names must match exactly; for an unknown one `kind` keeps its value.
bool itemKind(const std::string& w, DialogItemSpec::Kind& kind) {
    static const std::pair<const char*, DialogItemSpec::Kind> kinds[] = {
        {"text", DialogItemSpec::Text}, {"edit", DialogItemSpec::Edit}, {"button", DialogItemSpec::Button},
        {"icon", DialogItemSpec::Icon}, {"frame", DialogItemSpec::Frame}, {"control", DialogItemSpec::Control}};
    for (auto& [name, k] : kinds)
        if (w == name) return kind = k, true;
    return false;
}

bool readDialogItems(LineReader& r, DialogSpec& dialog, ErrorList& errors) {
    std::vector<std::string> w;
    while (r.next(w, errors)) {
        if (w[0] == "end") return true;
        DialogItemSpec item;
        if (w[0] == "control" && w.size() >= 3 && quoted(w[2])) { // the class name before the text
            item.className = unquoted(w[2]);
            // With the class name taken out, a control has its words where the other kinds have
            // them: control 5 "Grid" "" 1 2 30 40 becomes control 5 "" 1 2 30 40.
            w.erase(w.begin() + 2);
        }
        // The count is tested first because it guards the indexes after it. itemKind sets
        // item.kind, which the multiline test below needs.
        bool ok = w.size() >= 7 && itemKind(w[0], item.kind) && number(w[1], item.id) && quoted(w[2]) &&
                  number(w[3], item.x) && number(w[4], item.y) && number(w[5], item.width) &&
                  number(w[6], item.height);
        for (size_t i = 7; ok && i < w.size(); ++i) {
            if (w[i] == "default") item.isDefault = true;
            else if (w[i] == "centre") item.centred = true;
            else if (w[i] == "multiline" && item.kind == DialogItemSpec::Edit) item.multiLine = true;
            else ok = false;
        }
        // Beyond the failed checks this refuses a control whose class name is empty; the other
        // kinds never have one set.
        if (!ok || (item.kind == DialogItemSpec::Control) == item.className.empty()) {
            errors.push_back(at(r) + "not a dialog item");
            continue;
        }
        item.text = unquoted(w[2]);
        dialog.items.push_back(std::move(item));
    }
    errors.push_back(at(r) + "dialog without end");
    return false;
}

// The caller makes sure that four bytes follow `at`. Without the unsigned cast a byte from 0x80 up
// could be sign-extended and spoil the bytes already shifted in. 00 00 01 00 gives 256.
uint32_t bigEndian(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

bool pngSize(const std::string& png, ImageSpec& image) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The signature takes 8 bytes, the first chunk's length 4 and its type 4, then width and
    // height follow at 16 and 20, so 24 bytes are needed. Nothing past them is checked.
    if (png.size() < 24 || png.compare(0, 8, signature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) return false;
    image.width = static_cast<int32_t>(bigEndian(png, 16));
    image.height = static_cast<int32_t>(bigEndian(png, 20));
    return true;
}

// The named PNG file of the files given, with its size; false after an error.
bool readImage(const LineReader& r, const std::string& name, const std::map<std::string, std::string>& files,
               ImageSpec& image, ErrorList& errors) {
    // Set before the lookup because the error below names it. A hot spot already in `image` is
    // left alone.
    image.file = name;
    auto file = files.find(image.file);
    if (file == files.end() || !pngSize(file->second, image)) {
        errors.push_back(at(r) + "image " + image.file + " is not a PNG file given");
        return false;
    }
    image.png = file->second;
    return true;
}

struct KeyName {
    const char* name;
    KeyCode key;
};
const KeyName KEY_NAMES[] = {
    {"Backspace", key::Backspace}, {"Tab", key::Tab},       {"Enter", key::Enter},   {"Esc", key::Esc},
    {"Space", key::Space},         {"PageUp", key::PageUp}, {"PageDown", key::PageDown}, {"End", key::End},
    {"Home", key::Home},           {"Left", key::Left},     {"Up", key::Up},         {"Right", key::Right},
    {"Down", key::Down},           {"Insert", key::Insert}, {"Delete", key::Delete}, {"Pause", key::Pause},
    {"period", key::Period},       {"comma", key::Comma},
};

} // namespace

// Strips modifiers from the front until no plus is left, then reads the rest as one key:
// "Ctrl+Shift+F9" sets both modifiers and leaves "F9". The command stays 0 for the caller to fill.
std::optional<AccelSpec> parseAcceleratorKey(std::string_view text) {
    AccelSpec a;
    for (;;) {
        size_t plus = text.find('+');
        // A plus at the very end separates nothing, so "Ctrl+" stays whole, matches no key and
        // gives nullopt.
        if (plus == std::string_view::npos || plus + 1 >= text.size()) break;
        std::string_view mod = text.substr(0, plus);
        if (mod == "Ctrl") a.mods |= CtrlMod;
        else if (mod == "Shift") a.mods |= ShiftMod;
        else if (mod == "Alt") a.mods |= AltMod;
        else return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    // Letters and digits use their character as key code. A lower-case letter is not taken here
    // and finds no name below either.
    if (text.size() == 1 && (std::isupper(static_cast<unsigned char>(text[0])) || std::isdigit(static_cast<unsigned char>(text[0])))) {
        a.key = static_cast<KeyCode>(text[0]);
        return a;
    }
    int32_t f = 0;
    if (text.size() >= 2 && text[0] == 'F' && number(std::string(text.substr(1)), f) && f >= 1 && f <= 12) {
        // Counts on the codes of F1 to F12 being consecutive: F9 is F1 + 8. "F13" falls through to
        // nullopt.
        a.key = static_cast<KeyCode>(key::F1 + f - 1);
        return a;
    }
    for (const KeyName& k : KEY_NAMES)
        if (text == k.name) {
            a.key = k.key;
            return a;
        }
    return std::nullopt;
}

// Each turn reads a statement's first line, and the block readers take the lines up to its end. A
// block is stored only if that end came, and a later statement of the same kind and name or number
// replaces the earlier one.
Resources Resources::parse(std::string_view text, ErrorList& errors, const std::map<std::string, std::string>& files) {
    Resources res;
    LineReader r{text};
    std::vector<std::string> w;
    while (r.next(w, errors)) {
        int32_t n = 0;
        if (w[0] == "menu" && w.size() == 2) {
            MenuSpec m;
            if (readMenuEntries(r, m.entries, errors)) res.menus_[w[1]] = std::move(m);
        } else if (w[0] == "accelerators" && w.size() == 2) {
            std::vector<AccelSpec> table;
            if (readAccelerators(r, table, errors)) res.accels_[w[1]] = std::move(table);
        } else if (w[0] == "dialog" && w.size() == 7 && number(w[1], n) && quoted(w[2]) && quoted(w[3])) {
            DialogSpec d;
            d.title = unquoted(w[2]);
            d.font = unquoted(w[3]);
            // Tested apart from the statement's form so that a bad size gets an error of its own.
            if (!number(w[4], d.points) || !number(w[5], d.width) || !number(w[6], d.height)) {
                errors.push_back(at(r) + "bad dialog size");
                continue;
            }
            if (readDialogItems(r, d, errors)) res.dialogs_[n] = std::move(d);
        } else if ((w[0] == "image" || w[0] == "bitmap") && w.size() == 3 && number(w[1], n) && quoted(w[2])) {
            ImageSpec image;
            if (readImage(r, unquoted(w[2]), files, image, errors))
                (w[0] == "image" ? res.images_ : res.bitmaps_)[n] = std::move(image);
        } else if (w[0] == "cursor" && w.size() == 5 && number(w[1], n) && quoted(w[2])) {
            ImageSpec image;
            if (!number(w[3], image.hotSpot.x) || !number(w[4], image.hotSpot.y)) {
                errors.push_back(at(r) + "bad cursor hot spot");
                continue;
            }
            if (!readImage(r, unquoted(w[2]), files, image, errors)) continue;
            // Possible only now that readImage has filled in the size. A width of 32 allows x from
            // 0 to 31.
            if (image.hotSpot.x < 0 || image.hotSpot.y < 0 || image.hotSpot.x >= image.width ||
                image.hotSpot.y >= image.height) {
                errors.push_back(at(r) + "cursor hot spot outside its image");
                continue;
            }
            res.cursors_[n] = std::move(image);
        } else {
            // Reading goes on with the next line, so one parse can report several errors.
            errors.push_back(at(r) + "unknown statement " + w[0]);
        }
    }
    return res;
}

// Null when there is no such menu. The pointer looks into this object's map, so it must not
// outlive the object or its contents; the same holds for the other lookups.
const MenuSpec* Resources::menu(const std::string& name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : &it->second;
}

const std::vector<AccelSpec>* Resources::accelerators(const std::string& name) const {
    auto it = accels_.find(name);
    return it == accels_.end() ? nullptr : &it->second;
}

const ImageSpec* Resources::image(int32_t number) const {
    auto it = images_.find(number);
    return it == images_.end() ? nullptr : &it->second;
}

// Images, bitmaps and cursors each have their own map, so one number may stand for one of each.
const ImageSpec* Resources::bitmap(int32_t number) const {
    auto it = bitmaps_.find(number);
    return it == bitmaps_.end() ? nullptr : &it->second;
}

const ImageSpec* Resources::cursor(int32_t number) const {
    auto it = cursors_.find(number);
    return it == cursors_.end() ? nullptr : &it->second;
}

const DialogSpec* Resources::dialog(int32_t number) const {
    auto it = dialogs_.find(number);
    return it == dialogs_.end() ? nullptr : &it->second;
}

// Replaces the whole set and merges nothing. Pointers got from the previous set are invalid
// afterwards, so they must be looked up again.
void useResources(Resources resources) { current = std::move(resources); }

// Refers to the store itself, so a reference kept across useResources shows the new set.
const Resources& currentResources() { return current; }

} // namespace platform
