// Pictures: drawing recorded as a display list of device operations, to be played back
// into any context or exported as SVG or PNG. A picture has a frame, the rectangle of the
// recording device it covers; playing maps that frame onto a rectangle of the target, and
// every operation is drawn through the target again (a headless replay is recorded, and a
// replay into a recording context records).
#pragma once

#include "Platform/Draw.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

using PictureId = Handle<struct PictureTag>;

// Starts recording with the device of `reference` (the screen's when none); the frame in
// its device pixels, none for the bounds of what gets drawn.
ContextId beginPicture(ContextId reference, std::optional<Rect> frame);
// Ends the recording (the context goes): the picture, none when `recording` was no picture's.
PictureId endPicture(ContextId recording);
bool isPicture(PictureId picture);
void deletePicture(PictureId picture);
const std::vector<DrawOp>& pictureOps(PictureId picture);
// The frame in device pixels of the recording device; empty for an empty picture.
Rect pictureFrame(PictureId picture);
// Plays the picture so that its frame fills `logical` (the target's logical units).
void playPicture(ContextId target, PictureId picture, Rect logical);
// Plays the picture at the device pixels it was recorded at, unscaled: played into a
// context with the mapping it was recorded with, it draws what the recording drew, raster
// ops included, so a picture of XOR drawing played twice leaves the target as it was.
void playPictureInPlace(ContextId target, PictureId picture);
// An operation moved and scaled from the device rectangle `from` onto `to`.
DrawOp mapOp(const DrawOp& op, Rect from, Rect to);
// The picture as an SVG document (millimetre view box) and as a PNG at `dpi` on white;
// empty without a backend that can write them.
std::string pictureSvg(PictureId picture);
std::string picturePng(PictureId picture, int32_t dpi);
// Forgets every picture (the platform's stop).
void resetPictures();

} // namespace platform
