/*
 * Draws the theme's pictograms as cairo vector paths, so one set of shapes serves any size. The
 * Glyph functions enter a 1 x 1 box around the requested centre, build paths with coordinates from
 * about 0 to 1, paint them and restore the context on leaving. The Status functions work in base
 * pixels from the corner of a 16-pixel cell and save nothing, so apart from the airplane they
 * leave their colour and line width set on the context. cairo_stroke and cairo_fill clear the
 * current path, and the shapes rely on that to start afresh after each painting call. Caps and
 * joins mostly come from the context as the caller set it up.
 */
#include "tools/themegen/glyphs.h"

#include <cmath>

namespace {

// Cairo takes radians, and with y growing downwards positive angles turn clockwise: 0 points
// right, 90 down, 180 left and -90 up. The arcs below are to be read that way.
constexpr double kDegree = M_PI / 180.0;

// Moves the origin to the box's top-left corner and scales the box to 1 x 1,
// so the glyph paths below are written in unit coordinates.
void EnterUnitBox(cairo_t* cr, double cx, double cy, double size)
{
    // Paired with the restore in LeaveUnitBox. Colour, line width, cap, operator and matrix
    // changed in between are undone there, so a return between the two would leave the box's scale
    // on the context.
    cairo_save(cr);
    // The move comes before the scaling because it is given in base pixels. With cx 20 and size 16
    // the origin goes to 12, and unit 0.5 then lands on 12 + 8 = 20.
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    // The size must not be zero: cairo rejects a matrix that cannot be inverted and the context
    // stops drawing from then on.
    cairo_scale(cr, size, size);
}

// Must be called once for each EnterUnitBox, after the last paint, since the line width is scaled
// by the matrix in force when the stroke is made.
void LeaveUnitBox(cairo_t* cr) { cairo_restore(cr); }

// Strokes the current path and clears it. The width is in unit coordinates, so 0.1 gives 4 pixels
// in a 40-pixel box and 1.6 in a 16-pixel one.
void StrokeUnit(cairo_t* cr, double width, Rgba colour)
{
    cairo_set_line_width(cr, width);
    SetColour(cr, colour);
    cairo_stroke(cr);
}

// Fills the current path and clears it, so a following arc has no current point to be joined to.
void FillUnit(cairo_t* cr, Rgba colour)
{
    SetColour(cr, colour);
    cairo_fill(cr);
}

}  // namespace

// Draws the handle as one thin arc and the two pads as short thick arcs about the same centre, all
// turned together by the angle.
void GlyphHandset(cairo_t* cr, double cx, double cy, double size, double angle, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    // Turns about the middle of the box instead of its corner: the origin goes to the centre, the
    // axes rotate, and the origin moves back so that the coordinates below stay in 0 to 1.
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, angle * kDegree);
    cairo_translate(cr, -0.5, -0.5);
    // The handle is a quarter ring from the earpiece (top left) to the
    // mouthpiece (bottom right), bulging to the bottom left; the pads are
    // thicker pieces of ring at both ends that stand out towards its centre.
    const double cx0 = 0.86, cy0 = 0.14, radius = 0.64;
    const double handle = 0.15, pad = 0.30;
    // cairo_arc draws a line from the current point if there is one, so a path left over from the
    // caller has to go first.
    cairo_new_path(cr);
    cairo_arc(cr, cx0, cy0, radius - 0.02, 98 * kDegree, 172 * kDegree);
    // Flat ends keep the handle from reaching beyond its 98 to 172 degrees; the pads cover both
    // ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    StrokeUnit(cr, handle, colour);
    // Makes the outer edges of pad and handle meet. The radius is 0.64 - 0.075 - 0.02 = 0.545, so
    // the pad reaches out to 0.545 + 0.15 = 0.695, just as the handle does with 0.62 + 0.075. The
    // extra thickness all goes inwards, to 0.395 against 0.545.
    const double padRadius = radius - (pad - handle) / 2 - 0.02;
    // The pads run from 94 to 114 and from 156 to 176 degrees; their round caps lengthen them
    // further at both ends.
    for (double from : {90.0, 152.0}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx0, cy0, padRadius, (from + 4) * kDegree, (from + 24) * kDegree);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        StrokeUnit(cr, pad, colour);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    LeaveUnitBox(cr);
}

// Fills the body on a separate layer, erases a V-shaped line from it and then paints the layer
// onto the picture.
void GlyphEnvelope(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    // Drawn on a layer of its own, so the cut-out flap does not cut what lies
    // under the glyph.
    cairo_push_group(cr);
    RoundedRectPath(cr, 0.12, 0.24, 0.76, 0.54, 0.07);
    FillUnit(cr, colour);
    // The flap is cut out of the filled body.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_move_to(cr, 0.17, 0.30);
    cairo_line_to(cr, 0.50, 0.55);
    cairo_line_to(cr, 0.83, 0.30);
    // Under the clear operator only the shape of the stroke counts; the colour passed here has no
    // effect.
    StrokeUnit(cr, 0.075, colour);
    // The operator goes back to normal before the layer is popped; popping also restores the state
    // saved by the push.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    LeaveUnitBox(cr);
}

// Builds body and tail on a layer, as the envelope does, and punches three round holes so that the
// background shows through as dots.
void GlyphSpeechBubble(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_push_group(cr);
    RoundedRectPath(cr, 0.12, 0.18, 0.76, 0.52, 0.16);
    FillUnit(cr, colour);
    // The upper corners of the tail, at y 0.62 and 0.66, lie inside the body, which ends at 0.18 +
    // 0.52 = 0.70, so no seam shows between the two.
    cairo_move_to(cr, 0.26, 0.62);
    cairo_line_to(cr, 0.22, 0.86);
    cairo_line_to(cr, 0.46, 0.66);
    cairo_close_path(cr);
    FillUnit(cr, colour);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (double x : {0.33, 0.50, 0.67}) {
        // The dots sit at half the body's height, 0.18 + 0.26 = 0.44. Filling inside the loop
        // clears the path, which keeps one dot from being joined to the next.
        cairo_arc(cr, x, 0.44, 0.052, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    LeaveUnitBox(cr);
}

// A stroked frame with a filled mountain outline and a sun inside it.
void GlyphPicture(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    RoundedRectPath(cr, 0.14, 0.2, 0.72, 0.6, 0.08);
    StrokeUnit(cr, 0.075, colour);
    // The frame's line reaches 0.0375 inwards, to 0.7625 at the bottom and 0.1775 at the left. The
    // mountains stop at 0.74 and 0.20, which leaves a gap of 0.0225 on both sides.
    cairo_move_to(cr, 0.20, 0.74);
    cairo_line_to(cr, 0.40, 0.48);
    cairo_line_to(cr, 0.55, 0.64);
    cairo_line_to(cr, 0.64, 0.55);
    cairo_line_to(cr, 0.80, 0.74);
    cairo_close_path(cr);
    FillUnit(cr, colour);
    cairo_arc(cr, 0.66, 0.36, 0.07, 0, 2 * M_PI);
    FillUnit(cr, colour);
    LeaveUnitBox(cr);
}

// Two rings joined by a bar along their lowest points.
void GlyphVoicemail(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_new_path(cr);
    cairo_arc(cr, 0.29, 0.5, 0.15, 0, 2 * M_PI);
    // Without a new sub-path cairo would draw a line from the end of the first ring at (0.44, 0.5)
    // to the start of the second at (0.86, 0.5).
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.71, 0.5, 0.15, 0, 2 * M_PI);
    StrokeUnit(cr, 0.085, colour);
    // 0.65 is the ring centre 0.5 plus the radius 0.15, so the bar touches both rings at the
    // bottom.
    cairo_move_to(cr, 0.29, 0.65);
    cairo_line_to(cr, 0.71, 0.65);
    StrokeUnit(cr, 0.085, colour);
    LeaveUnitBox(cr);
}

// A smaller envelope moved to the right, with three speed lines in the space that frees on the
// left.
void GlyphExpressMail(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    // Called before the unit box is entered, because GlyphEnvelope takes base pixels and enters a
    // box of its own. Its body then starts at 0.23 + 0.12 * 0.78, about 0.32 in this glyph's
    // units, clear of the lines that end at 0.24.
    GlyphEnvelope(cr, cx + size * 0.12, cy, size * 0.78, colour);
    EnterUnitBox(cr, cx, cy, size);
    for (double y : {0.36, 0.5, 0.64}) {
        // The exact comparison holds because y is the very literal from the list. The middle line
        // starts further left than the other two.
        cairo_move_to(cr, y == 0.5 ? 0.04 : 0.10, y);
        cairo_line_to(cr, 0.24, y);
    }
    StrokeUnit(cr, 0.07, colour);
    LeaveUnitBox(cr);
}

namespace {

// Adds a head and shoulders to the current path without clearing or painting it, so the caller
// starts the path and chooses how to paint. The head spans 0 to 0.34 of the scale below `top`, the
// shoulders 0.40 to 0.80, which leaves a neck gap of 0.06.
void PersonPath(cairo_t* cr, double cx, double top, double scale)
{
    // Keeps the head's arc from being joined to whatever the path already holds.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, top + 0.17 * scale, 0.17 * scale, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - 0.33 * scale, top + 0.80 * scale);
    cairo_curve_to(cr, cx - 0.31 * scale, top + 0.48 * scale, cx - 0.16 * scale, top + 0.40 * scale, cx,
                   top + 0.40 * scale);
    cairo_curve_to(cr, cx + 0.16 * scale, top + 0.40 * scale, cx + 0.31 * scale, top + 0.48 * scale, cx + 0.33 * scale,
                   top + 0.80 * scale);
    cairo_close_path(cr);
}

}  // namespace

// Paints the rear figure, erases a band along the front figure's outline and fills the front
// figure over it, all on one layer so that the erasing stays within the glyph.
void GlyphBuddies(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    // The friend behind, then the one in front, cut free by a thin gap.
    cairo_push_group(cr);
    cairo_new_path(cr);
    PersonPath(cr, 0.66, 0.16, 0.78);
    // The rear figure gets 70 percent of the given opacity, so it stays fainter than the front one
    // at any alpha.
    FillUnit(cr, WithAlpha(colour, colour.a * 0.7));
    cairo_new_path(cr);
    PersonPath(cr, 0.40, 0.22, 0.92);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The erased band is centred on the outline: 0.06 falls outside and becomes the gap, and the
    // 0.06 inside is covered by the fill that follows.
    cairo_set_line_width(cr, 0.12);
    // The preserving form keeps the path, since the same outline is filled below.
    cairo_stroke_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    FillUnit(cr, colour);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    LeaveUnitBox(cr);
}

// Three filled parts: the body, the clapper below it and the knob on top.
void GlyphBell(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.5, 0.15);
    // The right side runs down to the rim and the left side comes back up with the same points
    // mirrored about x = 0.5, such as 0.74 and 0.26. A change to one side needs its mirror image
    // on the other.
    cairo_curve_to(cr, 0.70, 0.15, 0.74, 0.32, 0.74, 0.48);
    cairo_curve_to(cr, 0.74, 0.60, 0.80, 0.66, 0.86, 0.72);
    cairo_line_to(cr, 0.14, 0.72);
    cairo_curve_to(cr, 0.20, 0.66, 0.26, 0.60, 0.26, 0.48);
    cairo_curve_to(cr, 0.26, 0.32, 0.30, 0.15, 0.5, 0.15);
    cairo_close_path(cr);
    FillUnit(cr, colour);
    // From 0 to 180 degrees is the lower half of the circle. Its flat top at 0.80 leaves a gap of
    // 0.08 under the rim at 0.72.
    cairo_arc(cr, 0.5, 0.80, 0.09, 0, M_PI);
    FillUnit(cr, colour);
    cairo_arc(cr, 0.5, 0.13, 0.06, 0, 2 * M_PI);
    FillUnit(cr, colour);
    LeaveUnitBox(cr);
}

// Two rows, each a tick with a line beside it. The second row is the first moved down by 0.36, for
// the ticks as for the lines.
void GlyphChecklist(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.13, 0.30);
    cairo_line_to(cr, 0.21, 0.38);
    cairo_line_to(cr, 0.35, 0.22);
    StrokeUnit(cr, 0.075, colour);
    cairo_move_to(cr, 0.13, 0.66);
    cairo_line_to(cr, 0.21, 0.74);
    cairo_line_to(cr, 0.35, 0.58);
    StrokeUnit(cr, 0.075, colour);
    for (double y : {0.31, 0.67}) {
        cairo_move_to(cr, 0.47, y);
        cairo_line_to(cr, 0.86, y);
        StrokeUnit(cr, 0.085, colour);
    }
    LeaveUnitBox(cr);
}

// A handset at 80 percent size, shifted left and down to free the top right corner for the arrow.
void GlyphMissedCall(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    // Drawn in base pixels before the box is entered, as the handset enters its own. Its box
    // covers 0.04 to 0.84 across and 0.18 to 0.98 down in this glyph's units.
    GlyphHandset(cr, cx - size * 0.06, cy + size * 0.08, size * 0.80, 0, colour);
    EnterUnitBox(cr, cx, cy, size);
    // A small bent arrow at the top right: the call that went by.
    cairo_move_to(cr, 0.56, 0.14);
    cairo_line_to(cr, 0.72, 0.32);
    cairo_line_to(cr, 0.90, 0.12);
    StrokeUnit(cr, 0.075, colour);
    // The arrowhead has its corner at (0.90, 0.12), exactly where the bent line ends.
    cairo_move_to(cr, 0.78, 0.12);
    cairo_line_to(cr, 0.90, 0.12);
    cairo_line_to(cr, 0.90, 0.24);
    StrokeUnit(cr, 0.075, colour);
    LeaveUnitBox(cr);
}

// An open ring with a bar standing in its gap.
void GlyphPower(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_new_path(cr);
    // Sweeps 300 degrees clockwise from the upper right round the bottom to the upper left,
    // leaving 60 degrees open, centred on the top where the bar goes.
    cairo_arc(cr, 0.5, 0.54, 0.30, -60 * kDegree, 240 * kDegree);
    StrokeUnit(cr, 0.10, colour);
    cairo_move_to(cr, 0.5, 0.14);
    cairo_line_to(cr, 0.5, 0.50);
    StrokeUnit(cr, 0.10, colour);
    LeaveUnitBox(cr);
}

// Unlike most glyphs, this one takes its line weight in base pixels, so it does not grow with the
// size.
void GlyphChevron(cairo_t* cr, double cx, double cy, double size, Direction direction, double weight, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_translate(cr, 0.5, 0.5);
    // The shape is drawn pointing right about the origin. Half a turn makes it point left, and as
    // it is symmetric top to bottom nothing else changes.
    if (direction == Direction::Left) cairo_rotate(cr, M_PI);
    cairo_move_to(cr, -0.18, -0.34);
    cairo_line_to(cr, 0.16, 0.0);
    cairo_line_to(cr, -0.18, 0.34);
    // Dividing by the size cancels the box's scale: weight 2 at size 20 is 0.1 units, which is 2
    // pixels again.
    StrokeUnit(cr, weight / size, colour);
    LeaveUnitBox(cr);
}

void GlyphPerson(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    // The head ends at 0.36 + 0.18 = 0.54 and the shoulders begin at 0.58, so a thin gap separates
    // them.
    cairo_arc(cr, 0.5, 0.36, 0.18, 0, 2 * M_PI);
    FillUnit(cr, colour);
    cairo_move_to(cr, 0.14, 0.92);
    cairo_curve_to(cr, 0.16, 0.66, 0.32, 0.58, 0.5, 0.58);
    cairo_curve_to(cr, 0.68, 0.58, 0.84, 0.66, 0.86, 0.92);
    cairo_close_path(cr);
    FillUnit(cr, colour);
    LeaveUnitBox(cr);
}

// A single zigzag outline; the two inner corners at x 0.47 and 0.53 give the bolt its kink.
void GlyphBolt(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.60, 0.04);
    cairo_line_to(cr, 0.22, 0.56);
    cairo_line_to(cr, 0.47, 0.56);
    cairo_line_to(cr, 0.38, 0.96);
    cairo_line_to(cr, 0.78, 0.42);
    cairo_line_to(cr, 0.53, 0.42);
    cairo_close_path(cr);
    FillUnit(cr, colour);
    LeaveUnitBox(cr);
}

// Drawn nose up about the origin and turned 45 degrees clockwise, so the nose points to the top
// right. The left half repeats the right half's points in reverse with x negated, and both must
// change together.
void GlyphAirplane(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, 45 * kDegree);
    cairo_move_to(cr, 0.0, -0.46);
    cairo_curve_to(cr, 0.06, -0.46, 0.06, -0.38, 0.06, -0.30);
    cairo_line_to(cr, 0.06, -0.10);
    cairo_line_to(cr, 0.42, 0.10);
    cairo_line_to(cr, 0.42, 0.20);
    cairo_line_to(cr, 0.06, 0.10);
    cairo_line_to(cr, 0.06, 0.30);
    cairo_line_to(cr, 0.18, 0.40);
    cairo_line_to(cr, 0.18, 0.46);
    cairo_line_to(cr, 0.0, 0.40);
    cairo_line_to(cr, -0.18, 0.46);
    cairo_line_to(cr, -0.18, 0.40);
    cairo_line_to(cr, -0.06, 0.30);
    cairo_line_to(cr, -0.06, 0.10);
    cairo_line_to(cr, -0.42, 0.20);
    cairo_line_to(cr, -0.42, 0.10);
    cairo_line_to(cr, -0.06, -0.10);
    cairo_line_to(cr, -0.06, -0.30);
    cairo_curve_to(cr, -0.06, -0.38, -0.06, -0.46, 0.0, -0.46);
    cairo_close_path(cr);
    FillUnit(cr, colour);
    LeaveUnitBox(cr);
}

// An outlined key shape pointing left with a cross inside it.
void GlyphBackspace(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.30, 0.24);
    cairo_line_to(cr, 0.88, 0.24);
    cairo_line_to(cr, 0.88, 0.76);
    cairo_line_to(cr, 0.30, 0.76);
    cairo_line_to(cr, 0.08, 0.5);
    cairo_close_path(cr);
    StrokeUnit(cr, 0.07, colour);
    cairo_move_to(cr, 0.46, 0.38);
    cairo_line_to(cr, 0.70, 0.62);
    // A second move keeps both arms in one path. A single stroke covers their crossing once, so a
    // translucent colour does not darken there.
    cairo_move_to(cr, 0.70, 0.38);
    cairo_line_to(cr, 0.46, 0.62);
    StrokeUnit(cr, 0.07, colour);
    LeaveUnitBox(cr);
}

void GlyphAsterisk(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    // Three lines through the centre at 90, 150 and 210 degrees give six arms 60 degrees apart.
    // The first runs from (0.5, 0.86) to (0.5, 0.14). They are stroked together after the loop, so
    // the centre is painted once.
    for (int spoke = 0; spoke < 3; ++spoke) {
        const double a = (90 + spoke * 60) * kDegree;
        cairo_move_to(cr, 0.5 + 0.36 * std::cos(a), 0.5 + 0.36 * std::sin(a));
        cairo_line_to(cr, 0.5 - 0.36 * std::cos(a), 0.5 - 0.36 * std::sin(a));
    }
    StrokeUnit(cr, 0.13, colour);
    LeaveUnitBox(cr);
}

void GlyphCross(cairo_t* cr, double cx, double cy, double size, double weight, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.2, 0.2);
    cairo_line_to(cr, 0.8, 0.8);
    cairo_move_to(cr, 0.8, 0.2);
    cairo_line_to(cr, 0.2, 0.8);
    // The weight is in base pixels, converted to unit coordinates as in GlyphChevron.
    StrokeUnit(cr, weight / size, colour);
    LeaveUnitBox(cr);
}

void GlyphArrow(cairo_t* cr, double cx, double cy, double size, Direction direction, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_translate(cr, 0.5, 0.5);
    // This shape is drawn pointing left, the opposite of GlyphChevron, so here it is Right that
    // needs the half turn.
    if (direction == Direction::Right) cairo_rotate(cr, M_PI);
    cairo_move_to(cr, 0.34, 0.0);
    // The shaft stops 0.01 short of the head's corner at -0.33, so its end does not stick out past
    // the tip.
    cairo_line_to(cr, -0.32, 0.0);
    cairo_move_to(cr, -0.06, -0.27);
    cairo_line_to(cr, -0.33, 0.0);
    cairo_line_to(cr, -0.06, 0.27);
    StrokeUnit(cr, 0.10, colour);
    LeaveUnitBox(cr);
}

void GlyphMenu(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    for (double y : {0.28, 0.5, 0.72}) {
        cairo_move_to(cr, 0.2, y);
        cairo_line_to(cr, 0.8, y);
    }
    StrokeUnit(cr, 0.09, colour);
    LeaveUnitBox(cr);
}

// A ring with a handle, and a minus sign in the lens that becomes a plus when `plus` is set.
void GlyphMagnifier(cairo_t* cr, double cx, double cy, double size, bool plus, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_new_path(cr);
    cairo_arc(cr, 0.43, 0.43, 0.25, 0, 2 * M_PI);
    StrokeUnit(cr, 0.085, colour);
    // This point is about 0.27 from the lens centre, inside the ring's line, which covers 0.2075
    // to 0.2925, so the handle joins the ring without a gap.
    cairo_move_to(cr, 0.62, 0.62);
    cairo_line_to(cr, 0.84, 0.84);
    StrokeUnit(cr, 0.12, colour);
    cairo_move_to(cr, 0.32, 0.43);
    cairo_line_to(cr, 0.54, 0.43);
    if (plus) {
        cairo_move_to(cr, 0.43, 0.32);
        cairo_line_to(cr, 0.43, 0.54);
    }
    StrokeUnit(cr, 0.075, colour);
    LeaveUnitBox(cr);
}

// The back, with its tab, is painted first; the front panel then covers it from y 0.38 down,
// leaving a strip of the back visible above.
void GlyphFolder(cairo_t* cr, double cx, double cy, double size, Rgba back, Rgba front)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.06, 0.22);
    cairo_line_to(cr, 0.38, 0.22);
    cairo_line_to(cr, 0.46, 0.30);
    cairo_line_to(cr, 0.94, 0.30);
    cairo_line_to(cr, 0.94, 0.82);
    cairo_line_to(cr, 0.06, 0.82);
    cairo_close_path(cr);
    FillUnit(cr, back);
    RoundedRectPath(cr, 0.06, 0.38, 0.88, 0.46, 0.05);
    FillUnit(cr, front);
    LeaveUnitBox(cr);
}

void GlyphPlay(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    cairo_move_to(cr, 0.34, 0.22);
    cairo_line_to(cr, 0.80, 0.5);
    cairo_line_to(cr, 0.34, 0.78);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 0.06);
    SetColour(cr, colour);
    // The stroke adds 0.03 all round the triangle and lets the context's line join shape the
    // corners. It keeps the path for the fill.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    LeaveUnitBox(cr);
}

void GlyphPause(cairo_t* cr, double cx, double cy, double size, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    // The bars cover 0.28 to 0.43 and 0.57 to 0.72, symmetric about the middle.
    FillRoundedRect(cr, 0.28, 0.22, 0.15, 0.56, 0.04, colour);
    FillRoundedRect(cr, 0.57, 0.22, 0.15, 0.56, 0.04, colour);
    LeaveUnitBox(cr);
}

void GlyphSkip(cairo_t* cr, double cx, double cy, double size, bool forward, Rgba colour)
{
    EnterUnitBox(cr, cx, cy, size);
    if (!forward) {
        // Mirrors the box by mapping x to 1 - x: the bar at 0.76 to 0.85 moves to 0.15 to 0.24,
        // and the triangles point left.
        cairo_translate(cr, 1, 0);
        cairo_scale(cr, -1, 1);
    }
    // Each triangle is 0.32 wide, so the first ends at 0.46, just inside the second, and the
    // second ends at 0.76, where the bar begins.
    for (double x : {0.14, 0.44}) {
        cairo_move_to(cr, x, 0.27);
        cairo_line_to(cr, x + 0.32, 0.5);
        cairo_line_to(cr, x, 0.73);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 0.05);
        SetColour(cr, colour);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    FillRoundedRect(cr, 0.76, 0.27, 0.09, 0.46, 0.02, colour);
    LeaveUnitBox(cr);
}

// Status-bar pictograms: hand placed on the 16-pixel grid so that the
// 96 dpi strip stays crisp; half-pixel coordinates put 1-pixel lines on
// whole pixels.

void StatusSpeaker(cairo_t* cr, double x, double y, bool waves, bool muted, Rgba colour)
{
    cairo_move_to(cr, x + 1, y + 6);
    cairo_line_to(cr, x + 4, y + 6);
    cairo_line_to(cr, x + 8, y + 2.5);
    cairo_line_to(cr, x + 8, y + 13.5);
    cairo_line_to(cr, x + 4, y + 10);
    cairo_line_to(cr, x + 1, y + 10);
    cairo_close_path(cr);
    SetColour(cr, colour);
    cairo_fill(cr);
    // The two flags are independent; with both set, waves and cross are drawn over each other.
    // Both use the colour set for the body.
    if (waves) {
        cairo_new_path(cr);
        cairo_arc(cr, x + 8, y + 8, 3.5, -50 * kDegree, 50 * kDegree);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + 8, y + 8, 6.5, -50 * kDegree, 50 * kDegree);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
    if (muted) {
        cairo_move_to(cr, x + 11, y + 5.5);
        cairo_line_to(cr, x + 16, y + 10.5);
        cairo_move_to(cr, x + 16, y + 5.5);
        cairo_line_to(cr, x + 11, y + 10.5);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
}

void StatusVibrate(cairo_t* cr, double x, double y, Rgba colour)
{
    RoundedRectPath(cr, x + 5.5, y + 2.5, 7, 11, 1.5);
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, colour);
    cairo_stroke(cr);
    // A zigzag on each side of the phone, 2.5 pixels away from its outline; `dir` makes the two
    // bend outwards.
    for (double side : {0.0, 1.0}) {
        const double base = side == 0 ? x + 3 : x + 15;
        const double dir = side == 0 ? -1 : 1;
        cairo_move_to(cr, base, y + 4.5);
        cairo_line_to(cr, base + dir * 1.5, y + 6.5);
        cairo_line_to(cr, base, y + 8.5);
        cairo_line_to(cr, base + dir * 1.5, y + 10.5);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
}

// Takes the centre as x, unlike its neighbours. The sign is scaled by `height` and centred in the
// 16-pixel cell: height 12 starts at y + 2 and spans 3.6 pixels to either side.
void StatusBluetooth(cairo_t* cr, double cx, double y, double height, Rgba colour)
{
    const double h = height, top = y + (16 - h) / 2;
    const double w = h * 0.30;
    // The whole rune is one unbroken line, from the upper left across to the lower right, down to
    // the foot, up the stem and back across to the lower left.
    cairo_move_to(cr, cx - w, top + h * 0.28);
    cairo_line_to(cr, cx + w, top + h * 0.70);
    cairo_line_to(cr, cx, top + h);
    cairo_line_to(cr, cx, top);
    cairo_line_to(cr, cx + w, top + h * 0.30);
    cairo_line_to(cr, cx - w, top + h * 0.72);
    cairo_set_line_width(cr, h * 0.10);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    SetColour(cr, colour);
    cairo_stroke(cr);
    // The join is left at round, whatever it was before, because this function does not save the
    // context.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void StatusWifi(cairo_t* cr, double x, double y, Rgba colour)
{
    const double cx = x + 10.5, cy = y + 13.5;
    SetColour(cr, colour);
    for (double radius : {4.5, 7.5, 10.5}) {
        cairo_new_path(cr);
        // Each arc covers the quarter circle facing up, so the three radii form a fan above the
        // dot.
        cairo_arc(cr, cx, cy, radius, -135 * kDegree, -45 * kDegree);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, cy - 0.5, 1.5, 0, 2 * M_PI);
    cairo_fill(cr);
}

void StatusPadlock(cairo_t* cr, double x, double y, Rgba colour)
{
    SetColour(cr, colour);
    cairo_new_path(cr);
    // From 180 to 360 degrees is the upper half circle, ending on the right. The next line extends
    // it into the right leg, while the left leg needs a move of its own.
    cairo_arc(cr, x + 4, y + 6.5, 2.2, M_PI, 2 * M_PI);
    cairo_line_to(cr, x + 6.2, y + 8);
    cairo_move_to(cr, x + 1.8, y + 6.5);
    cairo_line_to(cr, x + 1.8, y + 8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The body starts at y + 7.5 and the legs reach y + 8, so they overlap and no gap shows.
    RoundedRectPath(cr, x + 0.5, y + 7.5, 7, 5.5, 1);
    cairo_fill(cr);
}

void StatusAlarm(cairo_t* cr, double x, double y, Rgba colour)
{
    SetColour(cr, colour);
    const double cx = x + 5.5, cy = y + 8.5;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 4.1, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - 2.3);
    cairo_line_to(cr, cx, cy);
    cairo_line_to(cr, cx + 1.8, cy + 1.2);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // The outer edge of the left bell is 5.5 - 3.8 - 1.7 = 0, exactly the cell's left edge;
        // the right one ends at x + 11.
        cairo_arc(cr, cx + side * 3.8, cy - 4.2, 1.7, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The feet start inside the ring's line, so they look attached to it.
    cairo_move_to(cr, cx - 3, cy + 3.5);
    cairo_line_to(cr, cx - 4, cy + 5);
    cairo_move_to(cr, cx + 3, cy + 3.5);
    cairo_line_to(cr, cx + 4, cy + 5);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
}

void StatusHeadphones(cairo_t* cr, double x, double y, double width, Rgba colour)
{
    SetColour(cr, colour);
    // The width must be above 4 for a positive radius. At width 16 the centre is x + 8 and the
    // radius 6, and the cups cover x + 0.8 to x + 4.4 and x + 11.6 to x + 15.2.
    const double cx = x + width / 2, radius = width / 2 - 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx, y + 9, radius, M_PI, 2 * M_PI);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    RoundedRectPath(cr, cx - radius - 1.2, y + 8.5, 3.6, 5.5, 1.2);
    cairo_fill(cr);
    RoundedRectPath(cr, cx + radius - 2.4, y + 8.5, 3.6, 5.5, 1.2);
    cairo_fill(cr);
}

void StatusEarpiece(cairo_t* cr, double x, double y, Rgba colour)
{
    SetColour(cr, colour);
    cairo_new_path(cr);
    cairo_arc(cr, x + 5, y + 6, 3.2, 0, 2 * M_PI);
    cairo_fill(cr);
    // The cable starts inside the disc, which reaches down to y + 9.2.
    cairo_move_to(cr, x + 5, y + 8);
    cairo_curve_to(cr, x + 5, y + 12, x + 3, y + 13, x + 2, y + 14);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
}

void StatusData(cairo_t* cr, double x, double y, Rgba colour)
{
    SetColour(cr, colour);
    // Up arrow on the left, down arrow on the right.
    cairo_move_to(cr, x + 5.5, y + 13.5);
    cairo_line_to(cr, x + 5.5, y + 3);
    cairo_move_to(cr, x + 2.5, y + 6);
    // The head's corner lies 0.2 beyond the end of the shaft, here as on the down arrow, so the
    // shaft stays behind the tip.
    cairo_line_to(cr, x + 5.5, y + 2.8);
    cairo_line_to(cr, x + 8.5, y + 6);
    cairo_move_to(cr, x + 12.5, y + 2.5);
    cairo_line_to(cr, x + 12.5, y + 13);
    cairo_move_to(cr, x + 9.5, y + 10);
    cairo_line_to(cr, x + 12.5, y + 13.2);
    cairo_line_to(cr, x + 15.5, y + 10);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

// A 15-pixel glyph centred in the 16-pixel cell, which leaves half a pixel on each side.
void StatusAirplane(cairo_t* cr, double x, double y, Rgba colour) { GlyphAirplane(cr, x + 8, y + 8, 15, colour); }
