// Menus, accelerator tables and images as data, parsed from our small text format:
//   menu NAME / popup "text" / item ID "text" / separator / end,
//   accelerators NAME / KEY ID (KEY as Ctrl+Shift+Alt+name) / end,
//   image NUMBER "file" (bytes handed in beside the text), bitmap NUMBER "file" (the same, numbered
//   apart from the images, as icons and bitmaps of one number are different resources),
//   cursor NUMBER "file" X Y (an image with its hot spot, numbered apart from both),
//   dialog NUMBER "title" "font" POINTS WIDTH HEIGHT / KIND ID "text" X Y W H [default] [centre] / end
//   (sizes in dialog units; KIND text, edit, button, icon or frame; an icon's text is its image;
//   `control ID "class" "text" X Y W H` a control of a registered window class).
// Every error names its line; a parse with errors gives the parts that were whole.
#pragma once

#include "Platform/Message.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MenuSpec {
    struct Entry {
        enum Kind : uint8_t { Item, Separator, Popup } kind = Item;
        int32_t command = 0;
        std::string text;
        std::vector<Entry> entries; // of a popup
    };
    std::vector<Entry> entries;
};

struct AccelSpec {
    KeyCode key = 0;
    uint8_t mods = NoMods;
    int32_t command = 0;
};

struct ImageSpec {
    std::string file;
    int32_t width = 0, height = 0; // read from the PNG header
    std::string png;
    Point hotSpot; // of a cursor
};

struct DialogItemSpec {
    enum Kind : uint8_t { Text, Edit, Button, Icon, Frame, Control } kind = Text;
    int32_t id = 0;
    std::string text;
    std::string className; // of a Control
    int32_t x = 0, y = 0, width = 0, height = 0; // dialog units
    bool isDefault = false;
    bool centred = false;
    bool multiLine = false; // an edit of several lines
};

struct DialogSpec {
    std::string title;
    std::string font;
    int32_t points = 8;
    int32_t width = 0, height = 0; // dialog units
    std::vector<DialogItemSpec> items;
};

using ErrorList = std::vector<std::string>;

class Resources {
  public:
    // `files` gives the bytes of the image files the text names.
    static Resources parse(std::string_view text, ErrorList& errors,
                           const std::map<std::string, std::string>& files = {});
    const MenuSpec* menu(const std::string& name) const;
    const std::vector<AccelSpec>* accelerators(const std::string& name) const;
    const ImageSpec* image(int32_t number) const;
    const ImageSpec* bitmap(int32_t number) const;
    const ImageSpec* cursor(int32_t number) const;
    const DialogSpec* dialog(int32_t number) const;

  private:
    std::map<std::string, MenuSpec> menus_;
    std::map<std::string, std::vector<AccelSpec>> accels_;
    std::map<int32_t, ImageSpec> images_;
    std::map<int32_t, ImageSpec> bitmaps_;
    std::map<int32_t, ImageSpec> cursors_;
    std::map<int32_t, DialogSpec> dialogs_;
};

void useResources(Resources resources);
const Resources& currentResources();

// "Ctrl+Shift+F9" and the like; nullopt for a name we do not know.
std::optional<AccelSpec> parseAcceleratorKey(std::string_view text);

} // namespace platform
