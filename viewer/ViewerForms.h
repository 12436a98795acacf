// What the viewer's forms share: the names of the node pictures, the colours of the
// explanations, and the two ways an event ends early: the viewer ends (a file could not
// be opened or written) or the window being loaded unloads itself (too many nodes or
// arrows). Both are thrown past every handler to the event's outermost frame.
#pragma once

#include "Platform/forms/Forms.h"
#include "viewer/model/ViewerServices.h"

#include <string>

namespace pf = platform::forms;

inline constexpr const char* kNodePicture = "Node.bmp";
inline constexpr const char* kRoadSignPicture = "NodeRoadSign.bmp";
inline constexpr const char* kRoadSignUpPicture = "NodeRoadSignUp.bmp";
inline constexpr const char* kNoSignPicture = "NodeNoSign.bmp";
// The picture the node template carries, which a freshly drawn net shows.
inline constexpr const char* kTemplatePicture = "NodeTemplate.png";

inline constexpr pf::ColorValue kBlack = pf::rgb(0, 0, 0);
inline constexpr pf::ColorValue kRed = pf::rgb(255, 0, 0);
inline constexpr pf::ColorValue kLightBlue = pf::rgb(128, 128, 255);
inline constexpr pf::ColorValue kBlue = pf::rgb(0, 0, 255);

// The viewer ends: its files are closed and the application told to quit.
struct ViewerEnding {};
// The window being loaded unloads itself; nothing touches it afterwards.
struct WindowUnloading {};

// Turns a model procedure's answer into the early ends above.
inline void Check(ViewerStatus status) {
    if (status == ViewerStatus::EndViewer) throw ViewerEnding{};
    if (status == ViewerStatus::UnloadWindow) throw WindowUnloading{};
}

// A message with an OK button, as most of the viewer's messages are.
inline void ShowMessage(const std::string& text) { pf::msgBox(text); }
