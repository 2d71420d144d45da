// GDI text over FreeType: fonts by face, height and weight, measuring, and
// DrawText with its line breaking, alignment and ellipses. Glyphs are
// anti-aliased and blended into the target in its own pixel format.
// "Tahoma" is the Tahoma of Debian's fonts-wine (tahomabd.ttf for bold);
// other faces, and the characters Tahoma lacks, are DejaVu Sans.
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/gdi_surface.h"
#include "platform/path.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace gdi {

namespace {

constexpr const char* kTahoma = "/usr/share/wine/fonts/tahoma.ttf";
constexpr const char* kTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// FW_MEDIUM (500) and exactly 550 stay with the regular file, while FW_SEMIBOLD (600) and FW_BOLD
// (700) take the bold one.
constexpr int kBoldFrom = 550;  // weights above it take the bold face
constexpr int kDefaultEm = 12;  // pixels at 96 dpi, for a height of 0
// Bounds the height a program may ask for, in both directions, before RealizeFont derives the em
// from it.
constexpr int kMaxEm = 1024;
constexpr char32_t kEllipsis[] = U"...";

// One font file, loaded once for the life of the program.
struct Face {
    // Null marks a file that could not be loaded; the entry stays in LoadFace's table as a record
    // of the failure.
    FT_Face face = nullptr;
    int unitsPerEm = 2048;
    // In font units, both counted as positive distances from the baseline, so their sum is the
    // cell height.
    int winAscent = 0, winDescent = 0;  // the cell the platform measures by
    int averageWidth = 0;
};

// A glyph as GlyphOf caches it. Coverage holds width * rows bytes with no padding, 0 for untouched
// and 255 for fully covered. The default value takes no room and has no ink, which serves control
// characters and glyphs that fail to load.
struct Glyph {
    int advance = 0;
    // Top counts upwards from the baseline to the first row, so a larger value puts the glyph
    // higher on the screen.
    int left = 0, top = 0;  // bitmap offset from the pen on the baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;
};

// Also covers the face table and each font's glyph cache. It is not recursive and ~Font takes it,
// so the last reference to a Font must not be dropped while it is held.
std::mutex textLock;  // FreeType objects are not shared across threads

FT_Library Library()
{
    // Set up on the first call only; a failed start leaves null for good, and every LoadFace after
    // it fails.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

Face* LoadFace(const char* path)
{
    // Map nodes do not move as others are added, so the Face pointers handed out stay valid. A
    // failed path keeps its entry too, so a missing file is tried once and not for every font. The
    // caller holds textLock.
    static std::map<std::string, Face> faces;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second.face != nullptr ? &it->second : nullptr;
    Face& f = faces[path];
    if (Library() == nullptr || FT_New_Face(Library(), path, 0, &f.face) != 0) {
        f.face = nullptr;
        return nullptr;
    }
    // A face without scalable outlines can report 0 here, and Scale divides by this value.
    f.unitsPerEm = f.face->units_per_EM > 0 ? f.face->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    // RealizeFont divides by the sum of the two, so a table with both at zero is passed over. The
    // fallback flips the sign of FreeType's descender, which is normally negative below the
    // baseline.
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        f.winAscent = os2->usWinAscent;
        f.winDescent = os2->usWinDescent;
        f.averageWidth = os2->xAvgCharWidth;
    } else {
        f.winAscent = f.face->ascender;
        f.winDescent = -f.face->descender;
        f.averageWidth = f.unitsPerEm / 2;
    }
    return &f;
}

int Scale(int units, int em, int unitsPerEm)
{
    // Goes through double so that the product cannot overflow an int, and rounds to the nearest:
    // 1500 units at em 16 of 2048 are 11.72, so 12. RealizeFont also uses it the other way round,
    // from a cell height to an em.
    return static_cast<int>(std::lround(static_cast<double>(units) * em / unitsPerEm));
}

// UTF-16 to code points; a lone surrogate stands for itself.
std::u32string Decode(const WCHAR* text, size_t count)
{
    std::u32string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        // The low half is looked at only inside count, so a pair cut off by the end leaves its
        // high half alone. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600, and the
        // extra step skips the low half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += c;
    }
    return out;
}

size_t Length(LPCWSTR text, int count)
{
    // Any negative count, not just -1, means up to the terminator. A count of zero or more is
    // taken as given, so terminators inside it become characters of the text.
    if (count >= 0) return static_cast<size_t>(count);
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

// A realized font: faces shared with other fonts, but sizes, metrics and glyph cache of its own.
// The metrics are set in RealizeFont and only read afterwards; the glyph cache grows while
// measuring and drawing.
struct Font {
    Face* primary = nullptr;
    Face* fallback = nullptr;
    // One FT_Face serves fonts of many heights, so each font brings its own size objects and
    // activates one before loading a glyph.
    FT_Size primarySize = nullptr, fallbackSize = nullptr;
    int em = 0;
    int ascent = 0, descent = 0;
    int averageWidth = 0, maxWidth = 0;
    int weight = FW_NORMAL;
    // Filled on first use and kept for the font's life; references from GlyphOf stay valid while
    // more glyphs are added.
    std::map<char32_t, Glyph> glyphs;

    int Height() const { return ascent + descent; }

    ~Font()
    {
        std::lock_guard<std::mutex> guard(textLock);
        if (primarySize != nullptr) FT_Done_Size(primarySize);
        if (fallbackSize != nullptr) FT_Done_Size(fallbackSize);
    }

    // textLock held.
    const Glyph& GlyphOf(char32_t c)
    {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        // Entered before anything can fail, so a glyph that does not load is remembered as empty
        // and not tried again.
        Glyph& g = glyphs[c];
        if (c < 0x20 || primary == nullptr) return g;  // control characters take no room
        Face* face = primary;
        FT_Size size = primarySize;
        // Index 0 means that the face lacks the character. When the fallback lacks it too, index 0
        // stays and the primary face draws its own missing-glyph shape.
        FT_UInt index = FT_Get_Char_Index(primary->face, c);
        if (index == 0 && fallback != nullptr) {
            FT_UInt other = FT_Get_Char_Index(fallback->face, c);
            if (other != 0) {
                face = fallback;
                size = fallbackSize;
                index = other;
            }
        }
        // The active size belongs to the shared face, and another font may have switched it since
        // the last call; without this the glyph could come out at that font's height.
        FT_Activate_Size(size);
        // Outlines, not the fonts' embedded bitmaps: those are not anti-aliased.
        if (FT_Load_Glyph(face->face, index, FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(face->face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        FT_GlyphSlot slot = face->face->glyph;
        // FreeType gives the advance in 64ths of a pixel, rounded here to whole pixels: 500
        // becomes (500 + 32) >> 6 = 8. Whole advances keep the measured width equal to the
        // distance the pen moves when drawing.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        // The slot is overwritten by the next glyph loaded from the face, so the pixels are copied
        // out. They go row by row because the slot's pitch may be wider than the glyph.
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int y = 0; y < g.rows; ++y)
            std::memcpy(&g.coverage[static_cast<size_t>(y * g.width)], slot->bitmap.buffer + y * slot->bitmap.pitch,
                        static_cast<size_t>(g.width));
        return g;
    }
};

std::shared_ptr<Font> RealizeFont(const LOGFONT& log, int dpi)
{
    std::lock_guard<std::mutex> guard(textLock);
    auto font = std::make_shared<Font>();
    bool bold = log.lfWeight > kBoldFrom;
    // A name of 32 characters fills the array and has no terminator, so the scan is bounded by the
    // array as well.
    size_t nameLength = 0;
    while (nameLength < LF_FACESIZE && log.lfFaceName[nameLength] != 0) ++nameLength;
    bool tahoma = SameFileName(std::u16string_view(log.lfFaceName, nameLength), u"Tahoma");
    Face* dejaVu = LoadFace(bold ? kDejaVuBold : kDejaVu);
    font->primary = tahoma ? LoadFace(bold ? kTahomaBold : kTahoma) : nullptr;
    font->fallback = dejaVu;
    // Reached for another face name and also when the Tahoma file does not load. DejaVu Sans then
    // stands alone, since falling back to itself would find nothing new.
    if (font->primary == nullptr) {
        font->primary = dejaVu;
        font->fallback = nullptr;
    }
    font->weight = log.lfWeight == 0 ? FW_NORMAL : log.lfWeight;
    Face* face = font->primary;
    if (face == nullptr) return font;  // no font files: text takes no room
    int cell = face->winAscent + face->winDescent;
    // Heights from the program are kept to what a screen can show.
    int height = std::clamp(static_cast<int>(log.lfHeight), -kMaxEm, kMaxEm);
    if (height > 0) {
        // A positive height covers ascent and descent together, so the em is found by the share it
        // has of the cell. With 2048 units per em, a cell of 2560 and a height of 20, the em is
        // 16; a winAscent of 2048 then gives ascent 16, and the descent gets the remaining 4.
        font->em = std::max(1, Scale(height, face->unitsPerEm, cell));
    } else if (height < 0) {
        // A negative height names the em itself, so the cell comes out as tall as the face's
        // metrics make it.
        font->em = -height;
    } else {
        // Grows with the resolution but never falls below 12 pixels: 144 dpi gives 18, 72 dpi
        // still 12.
        font->em = kDefaultEm * std::max(dpi, 96) / 96;
    }
    font->ascent = Scale(face->winAscent, font->em, face->unitsPerEm);
    font->descent = Scale(face->winDescent, font->em, face->unitsPerEm);
    // A cell height asked for is the height the font has.
    if (height > 0) font->descent = std::max(0, height - font->ascent);
    font->averageWidth = Scale(face->averageWidth, font->em, face->unitsPerEm);
    font->maxWidth = Scale(static_cast<int>(face->face->max_advance_width), font->em, face->unitsPerEm);
    // A new size object is not active by itself, and FT_Set_Pixel_Sizes changes whichever is
    // active. Without the activation in between, the height would land on another font's size. A
    // width of 0 means the same as the height.
    FT_New_Size(face->face, &font->primarySize);
    FT_Activate_Size(font->primarySize);
    FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(font->em));
    // The fallback gets the same em, but line height and baseline stay those of the primary face,
    // so mixed lines keep an even spacing.
    if (font->fallback != nullptr) {
        FT_New_Size(font->fallback->face, &font->fallbackSize);
        FT_Activate_Size(font->fallbackSize);
        FT_Set_Pixel_Sizes(font->fallback->face, 0, static_cast<FT_UInt>(font->em));
    }
    return font;
}

namespace {

// A line of DrawText: its characters and where it goes.
struct Line {
    std::u32string text;
    // Stays 0 while lines are being split and cut; LayOutText fills it in once the text is final.
    int width = 0;
};

// Measures and breaks text for one call. Measuring may load glyphs into the font, so textLock must
// be held while it is used.
class Layout {
public:
    Layout(Font& font, bool expandTabs) : font_(font), expandTabs_(expandTabs) {}

    int Width(const std::u32string& text, size_t from = 0, size_t to = std::u32string::npos)
    {
        int x = 0;
        // Stops lie eight average characters apart, counted from the start of the measured piece.
        // With an average of 6 the stop is 48: a tab at 50 leads to 96, and so does one exactly at
        // 48. The lower bound of 1 avoids a division by zero for a font without a face.
        int tabStop = std::max(1, 8 * font_.averageWidth);
        for (size_t i = from; i < std::min(to, text.size()); ++i) {
            if (text[i] == U'\t' && expandTabs_) x = (x / tabStop + 1) * tabStop;
            else x += font_.GlyphOf(text[i]).advance;
        }
        return x;
    }

    // The longest start of text that fits with "..." after it.
    std::u32string CutWithEllipsis(const std::u32string& text, int width, bool atWord)
    {
        // May be negative when not even the dots fit; the loop then ends at keep 0 and the result
        // is the dots alone, wider than asked.
        int room = width - Width(kEllipsis);
        size_t keep = text.size();
        while (keep > 0 && Width(text, 0, keep) > room) --keep;
        if (atWord) {
            // Moves back to the last space unless the cut already falls at a word's end. In "one
            // two three" with keep 9 the cut is inside "three", the last space is at 7, and the
            // result is "one two...". A first word with no space before the cut is still cut
            // inside.
            size_t space = text.find_last_of(U' ', keep);
            if (space != std::u32string::npos && space > 0 && keep < text.size() && text[keep] != U' ') keep = space;
        }
        while (keep > 0 && text[keep - 1] == U' ') --keep;
        return text.substr(0, keep) + kEllipsis;
    }

    // Greedy breaking at spaces; a word wider than the line stands alone
    // (cut with "..." when wordEllipsis).
    void Wrap(const std::u32string& paragraph, int width, bool wordEllipsis, std::vector<Line>& lines)
    {
        size_t at = 0;
        // A blank line in the text must still take up a line's height.
        if (paragraph.empty()) {
            lines.push_back(Line{});
            return;
        }
        while (at < paragraph.size()) {
            // lastFit is the end of the last word accepted, without the spaces after it; end is
            // where the next word is looked for.
            size_t end = at, lastFit = std::u32string::npos;
            while (end < paragraph.size()) {
                size_t wordEnd = paragraph.find(U' ', end);
                if (wordEnd == std::u32string::npos) wordEnd = paragraph.size();
                // The first word is accepted whatever its width, and only a later one can be
                // pushed to the next line. With 10 pixels a character and width 50, "aa bb cc"
                // takes "aa bb" at exactly 50 and leaves "cc", which would make 80.
                if (Width(paragraph, at, wordEnd) > width && lastFit != std::u32string::npos) break;
                lastFit = wordEnd;
                end = wordEnd;
                if (Width(paragraph, at, wordEnd) > width) break;
                while (end < paragraph.size() && paragraph[end] == U' ') ++end;
            }
            std::u32string text = paragraph.substr(at, lastFit - at);
            if (wordEllipsis && Width(text) > width) text = CutWithEllipsis(text, width, false);
            lines.push_back(Line{text, 0});
            // Spaces at the break belong to neither line. Each round passes at least a word or a
            // space, so the loop ends even at width 0.
            at = lastFit;
            while (at < paragraph.size() && paragraph[at] == U' ') ++at;
        }
    }

private:
    Font& font_;
    bool expandTabs_;
};

// The text as lines: prefixes taken out, paragraphs split, wrapped and cut
// as the format says. textLock held.
std::vector<Line> LayOutText(Font& font, std::u32string text, const RECT& rect, UINT format, bool drawing)
{
    if (!(format & DT_NOPREFIX)) {
        std::u32string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            // The character after an ampersand is kept whatever it is, so "&&" leaves one and
            // "Save && &Quit" becomes "Save & Quit". An ampersand at the very end is dropped.
            if (text[i] == U'&' && i + 1 < text.size()) ++i;
            else if (text[i] == U'&') continue;
            plain += text[i];
        }
        text = std::move(plain);
    }
    Layout layout(font, (format & DT_EXPANDTABS) != 0);
    int width = std::max(0, static_cast<int>(rect.right - rect.left));
    bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    std::vector<Line> lines;
    // Takes precedence over DT_WORDBREAK. Line breaks vanish without a space in their place, so
    // the words on both sides join.
    if (format & DT_SINGLELINE) {
        std::u32string line;
        for (char32_t c : text)
            if (c != U'\r' && c != U'\n') line += c;
        lines.push_back(Line{line, 0});
    } else {
        size_t start = 0;
        // Equality is let in so that text ending in a break gets a last empty line: "a\n" gives
        // "a" and an empty one.
        while (start <= text.size()) {
            size_t end = text.find_first_of(U"\r\n", start);
            std::u32string paragraph =
                text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
            if (format & DT_WORDBREAK) layout.Wrap(paragraph, width, (format & DT_WORD_ELLIPSIS) != 0, lines);
            else lines.push_back(Line{paragraph, 0});
            if (end == std::u32string::npos) break;
            // A CR followed by LF is one break; either of them alone is one as well.
            start = end + (text.compare(end, 2, U"\r\n") == 0 ? 2 : 1);
        }
    }
    // Lines below the rectangle are not drawn; with an ellipsis the text is
    // cut to the lines that fit whole, the last of them marked.
    bool cut = false;
    // Skipped for DT_CALCRECT, which has to count every line to fit the rectangle.
    if (drawing && !(format & DT_NOCLIP) && !(format & DT_SINGLELINE)) {
        int height = std::max(0, static_cast<int>(rect.bottom - rect.top));
        // Rounds down with an ellipsis and up without: at height 40 and lines of 16, two whole
        // lines are kept in the first case, and in the second a third that the clip cuts through.
        size_t fit = ellipsis ? static_cast<size_t>(height / std::max(1, font.Height()))
                              : static_cast<size_t>((height + font.Height() - 1) / std::max(1, font.Height()));
        fit = std::max<size_t>(fit, 1);
        if (lines.size() > fit) {
            lines.resize(fit);
            cut = ellipsis;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        bool last = i + 1 == lines.size();
        if (cut && last) {
            line.text = layout.CutWithEllipsis(line.text + kEllipsis, width, false);
        } else if ((format & DT_END_ELLIPSIS) && layout.Width(line.text) > width) {
            line.text = layout.CutWithEllipsis(line.text, width, false);
        } else if ((format & DT_WORD_ELLIPSIS) && layout.Width(line.text) > width) {
            line.text = layout.CutWithEllipsis(line.text, width, true);
        }
        // Measured after any cut, because DrawText aligns the line and fills its background by
        // this width.
        line.width = layout.Width(line.text);
    }
    return lines;
}

uint8_t Mix(uint8_t from, uint8_t to, unsigned coverage)
{
    // Worked in int because the difference is negative when the text is darker than what lies
    // under it. From 0 to 200 at coverage 128 this gives (25600 + 127) / 255 = 100.
    return static_cast<uint8_t>(from + ((static_cast<int>(to) - from) * static_cast<int>(coverage) + 127) / 255);
}

// One line's glyphs from the pen at (x, baseline), inside clip. textLock held.
void DrawLine(Font& font, const Target& t, const std::u32string& text, int x, int baseline, const RECT& clip,
              bool expandTabs)
{
    const Surface& s = t.surface;
    uint32_t solid = Pack(s.format, t.textColor);
    int start = x, tabStop = std::max(1, 8 * font.averageWidth);
    for (char32_t c : text) {
        if (c == U'\t' && expandTabs) {
            // Follows the same rule as Layout::Width, from the line's start; if the two differed,
            // alignment and background would not match the glyphs.
            x = start + ((x - start) / tabStop + 1) * tabStop;
            continue;
        }
        const Glyph& g = font.GlyphOf(c);
        for (int row = 0; row < g.rows; ++row) {
            int y = baseline - g.top + row;
            if (y < clip.top || y >= clip.bottom) continue;
            for (int col = 0; col < g.width; ++col) {
                int px = x + g.left + col;
                unsigned a = g.coverage[static_cast<size_t>(row * g.width + col)];
                // The clip is tested before the mask, since a glyph may reach past the surface and
                // the mask lookup reads memory at that position.
                if (a == 0 || px < clip.left || px >= clip.right || !t.mask.Writable(px, y)) continue;
                uint8_t* at = s.At(px, y);
                // Full coverage needs no look at the pixel beneath, so the colour packed once for
                // the line is stored directly.
                if (a == 255) {
                    Store(s.format, at, solid);
                    continue;
                }
                COLORREF under = Unpack(s.format, at);
                COLORREF mixed = RGB(Mix(GetRValue(under), GetRValue(t.textColor), a),
                                     Mix(GetGValue(under), GetGValue(t.textColor), a),
                                     Mix(GetBValue(under), GetBValue(t.textColor), a));
                Store(s.format, at, Pack(s.format, mixed));
            }
        }
        x += g.advance;
    }
}

// Rectangles that do not meet give an inverted result, not an empty one at zero. DrawLine's tests
// then reject every pixel, and DrawText compares the edges before it fills.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

}  // namespace

}  // namespace gdi

using namespace gdi;

BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    // Declared before the guard, so it is destroyed after textLock is released; it may hold the
    // last reference to the font, whose destructor takes that lock.
    Target t;
    if (size == nullptr || (text == nullptr && count != 0) || !TargetOf(dc, t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u32string chars = Decode(text, text == nullptr ? 0 : Length(text, count));
    std::lock_guard<std::mutex> guard(textLock);
    // Measured as a single line: tabs and line breaks are control characters here and add nothing.
    size->cx = Layout(*t.font, false).Width(chars);
    size->cy = t.font->Height();
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    Target t;
    if (metrics == nullptr || !TargetOf(dc, t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read without textLock, since these fields no longer change once the font is realized and no
    // glyph is loaded.
    const Font& f = *t.font;
    std::memset(metrics, 0, sizeof *metrics);
    metrics->tmHeight = f.Height();
    metrics->tmAscent = f.ascent;
    metrics->tmDescent = f.descent;
    // The part of the cell beyond the em: a height of 20 with an em of 16 gives 4.
    metrics->tmInternalLeading = std::max(0, f.Height() - f.em);
    metrics->tmAveCharWidth = f.averageWidth;
    metrics->tmMaxCharWidth = f.maxWidth;
    metrics->tmWeight = f.weight;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmPitchAndFamily = 0x06;  // variable pitch, TrueType
    metrics->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int DrawText(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    Target t;
    if (rect == nullptr || (text == nullptr && count != 0) || !TargetOf(dc, t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u32string chars = Decode(text, text == nullptr ? 0 : Length(text, count));
    // Returns 0 without setting an error, so here 0 does not mean failure.
    if (chars.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    std::lock_guard<std::mutex> guard(textLock);
    Font& font = *t.font;
    bool calculate = (format & DT_CALCRECT) != 0;
    std::vector<Line> lines = LayOutText(font, std::move(chars), *rect, format, !calculate);
    int lineHeight = font.Height();
    int total = lineHeight * static_cast<int>(lines.size());
    // Only right and bottom change. The lines were wrapped to the width the rectangle came in
    // with, so with DT_WORDBREAK the caller sets right beforehand.
    if (calculate) {
        int widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    // Applies to the whole block of lines. Text taller than the rectangle starts above it: height
    // 20 and a total of 32 put the top 6 pixels higher.
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - total) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - total;
    // DT_NOCLIP lifts only the limit of the rectangle; the context's own clip holds either way.
    // The rectangle is logical, so the origin is added before the two are compared.
    RECT clip = t.clip;
    if (!(format & DT_NOCLIP)) {
        RECT box{t.origin.x + rect->left, t.origin.y + rect->top, t.origin.x + rect->right, t.origin.y + rect->bottom};
        clip = Intersect(clip, box);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - line.width) / 2;
        else if (format & DT_RIGHT) x = rect->right - line.width;
        int y = top + static_cast<int>(i) * lineHeight;
        int sx = t.origin.x + x, sy = t.origin.y + y;
        if (t.bkMode == OPAQUE) {
            // Covers the width of the line's text, not of the rectangle. It goes before the glyphs
            // because their edges are blended with the pixels already there.
            RECT box = Intersect(clip, RECT{sx, sy, sx + line.width, sy + lineHeight});
            if (box.left < box.right && box.top < box.bottom) FillArea(t, box, t.bkColor);
        }
        DrawLine(font, t, line.text, sx, sy + font.ascent, clip, (format & DT_EXPANDTABS) != 0);
    }
    // Once after the last line, so viewers are told of one change for the whole text.
    t.Drawn();
    // With two lines of 16 centred in a height of 100 the top is at 34, and the result is 34 + 32
    // = 66.
    return (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + total : total;
}
