// The pictograms the theme draws in many places (handset, envelope, bell,
// arrows ...), each fitted into a square box of `size` base pixels centred
// on (cx, cy) and painted in one colour. Line weights grow with the size so
// that a glyph reads the same on a 16-pixel status bar and a 40-pixel key.
#pragma once

#include "tools/themegen/canvas.h"

enum class Direction { Left, Right };

// A phone handset; `angle` in degrees turns it (0: the usual slant with the
// earpiece at the top right, 135: lying, ready to hang up).
void GlyphHandset(cairo_t* cr, double cx, double cy, double size, double angle, Rgba colour);
void GlyphEnvelope(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphSpeechBubble(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphPicture(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphVoicemail(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphExpressMail(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphBuddies(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphBell(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphChecklist(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphMissedCall(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphPower(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphChevron(cairo_t* cr, double cx, double cy, double size, Direction direction, double weight, Rgba colour);
void GlyphPerson(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphBolt(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphAirplane(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphBackspace(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphAsterisk(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphCross(cairo_t* cr, double cx, double cy, double size, double weight, Rgba colour);
void GlyphArrow(cairo_t* cr, double cx, double cy, double size, Direction direction, Rgba colour);
void GlyphMenu(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphMagnifier(cairo_t* cr, double cx, double cy, double size, bool plus, Rgba colour);
void GlyphFolder(cairo_t* cr, double cx, double cy, double size, Rgba back, Rgba front);
void GlyphPlay(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphPause(cairo_t* cr, double cx, double cy, double size, Rgba colour);
void GlyphSkip(cairo_t* cr, double cx, double cy, double size, bool forward, Rgba colour);

// The small status-bar pictograms, drawn into a cell of the status strip
// whose left edge is x and whose top is y (16 base pixels high).
void StatusSpeaker(cairo_t* cr, double x, double y, bool waves, bool muted, Rgba colour);
void StatusVibrate(cairo_t* cr, double x, double y, Rgba colour);
void StatusBluetooth(cairo_t* cr, double cx, double y, double height, Rgba colour);
void StatusWifi(cairo_t* cr, double x, double y, Rgba colour);
void StatusPadlock(cairo_t* cr, double x, double y, Rgba colour);
void StatusAlarm(cairo_t* cr, double x, double y, Rgba colour);
void StatusHeadphones(cairo_t* cr, double x, double y, double width, Rgba colour);
void StatusEarpiece(cairo_t* cr, double x, double y, Rgba colour);
void StatusData(cairo_t* cr, double x, double y, Rgba colour);
void StatusAirplane(cairo_t* cr, double x, double y, Rgba colour);
