// What the viewer's model asks of the screen: message boxes, the width of a label's text and
// the date and time of the log's start line. The program fills it at start; tests use a
// recording stand-in.
#pragma once

#include <string>

enum class MsgIcon { None, Warning };
enum class MsgButtons { Ok, OkCancel };
enum class MsgAnswer { Ok, Cancel };

class ViewerServices {
  public:
    virtual ~ViewerServices() = default;
    // Shows a modal message box and answers the button pressed. An empty title shows the
    // program's own.
    virtual MsgAnswer messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    // Width in twips of `text` in the node labels' font, as the printer measures it. A blank
    // measures more than 0.
    virtual float textWidth(const std::string& text) = 0;
    // Today's date and the time of day in the system's short forms.
    virtual std::string dateText() = 0;
    virtual std::string timeText() = 0;
};

// What a procedure tells its caller to do after it returns: go on, unload the net window
// it worked for, or close every file and end the viewer. A procedure that answers one of
// the last two has touched nothing after deciding so.
enum class ViewerStatus { Continue, UnloadWindow, EndViewer };
