// Text: fonts through Pango on Cairo, measured and drawn into a coverage
// map that is laid over the context's pixels. Faces that Linux lacks map to
// installed ones; glyphs a face lacks (Chinese in a Latin face) come from
// fontconfig's fallback faces.
#include <dlfcn.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/dc_internal.h"

using namespace platform::gdi;
using namespace platform::gdi::detail;

namespace {

// The text library (Pango on Cairo, with GLib) is loaded the first time
// text is measured or drawn, not when the program starts: a run that draws
// no text (every batch and automatic run) never maps it and the font
// libraries behind it. Every call into it goes through this table.
struct TextLibrary {
    // decltype does not evaluate its operand, so each slot takes the exact signature from the
    // library's header without making the program link against the function. A slot is null until
    // LoadTextLibrary has bound it.
    decltype(&::cairo_create) cairo_create = nullptr;
    decltype(&::cairo_destroy) cairo_destroy = nullptr;
    decltype(&::cairo_fill) cairo_fill = nullptr;
    decltype(&::cairo_font_options_create) cairo_font_options_create = nullptr;
    decltype(&::cairo_font_options_destroy) cairo_font_options_destroy = nullptr;
    decltype(&::cairo_font_options_set_antialias) cairo_font_options_set_antialias = nullptr;
    decltype(&::cairo_font_options_set_hint_metrics) cairo_font_options_set_hint_metrics = nullptr;
    decltype(&::cairo_font_options_set_hint_style) cairo_font_options_set_hint_style = nullptr;
    decltype(&::cairo_image_surface_create) cairo_image_surface_create = nullptr;
    decltype(&::cairo_image_surface_get_data) cairo_image_surface_get_data = nullptr;
    decltype(&::cairo_image_surface_get_stride) cairo_image_surface_get_stride = nullptr;
    decltype(&::cairo_rectangle) cairo_rectangle = nullptr;
    decltype(&::cairo_rotate) cairo_rotate = nullptr;
    decltype(&::cairo_set_antialias) cairo_set_antialias = nullptr;
    decltype(&::cairo_set_font_options) cairo_set_font_options = nullptr;
    decltype(&::cairo_surface_destroy) cairo_surface_destroy = nullptr;
    decltype(&::cairo_surface_flush) cairo_surface_flush = nullptr;
    decltype(&::cairo_translate) cairo_translate = nullptr;
    decltype(&::g_free) g_free = nullptr;
    decltype(&::g_object_unref) g_object_unref = nullptr;
    decltype(&::g_utf8_find_prev_char) g_utf8_find_prev_char = nullptr;
    decltype(&::g_utf8_make_valid) g_utf8_make_valid = nullptr;
    decltype(&::pango_attr_list_insert) pango_attr_list_insert = nullptr;
    decltype(&::pango_attr_list_new) pango_attr_list_new = nullptr;
    decltype(&::pango_attr_list_unref) pango_attr_list_unref = nullptr;
    decltype(&::pango_attr_strikethrough_new) pango_attr_strikethrough_new = nullptr;
    decltype(&::pango_attr_underline_new) pango_attr_underline_new = nullptr;
    decltype(&::pango_cairo_context_set_font_options) pango_cairo_context_set_font_options = nullptr;
    decltype(&::pango_cairo_font_map_new) pango_cairo_font_map_new = nullptr;
    decltype(&::pango_cairo_font_map_set_resolution) pango_cairo_font_map_set_resolution = nullptr;
    decltype(&::pango_cairo_show_layout) pango_cairo_show_layout = nullptr;
    decltype(&::pango_cairo_update_context) pango_cairo_update_context = nullptr;
    decltype(&::pango_context_get_metrics) pango_context_get_metrics = nullptr;
    decltype(&::pango_context_set_matrix) pango_context_set_matrix = nullptr;
    decltype(&::pango_font_description_free) pango_font_description_free = nullptr;
    decltype(&::pango_font_description_new) pango_font_description_new = nullptr;
    decltype(&::pango_font_description_set_absolute_size) pango_font_description_set_absolute_size = nullptr;
    decltype(&::pango_font_description_set_family) pango_font_description_set_family = nullptr;
    decltype(&::pango_font_description_set_style) pango_font_description_set_style = nullptr;
    decltype(&::pango_font_description_set_weight) pango_font_description_set_weight = nullptr;
    decltype(&::pango_font_family_get_name) pango_font_family_get_name = nullptr;
    decltype(&::pango_font_map_create_context) pango_font_map_create_context = nullptr;
    decltype(&::pango_font_map_list_families) pango_font_map_list_families = nullptr;
    decltype(&::pango_font_metrics_get_approximate_char_width) pango_font_metrics_get_approximate_char_width = nullptr;
    decltype(&::pango_font_metrics_get_ascent) pango_font_metrics_get_ascent = nullptr;
    decltype(&::pango_font_metrics_get_descent) pango_font_metrics_get_descent = nullptr;
    decltype(&::pango_font_metrics_unref) pango_font_metrics_unref = nullptr;
    decltype(&::pango_layout_context_changed) pango_layout_context_changed = nullptr;
    decltype(&::pango_layout_get_baseline) pango_layout_get_baseline = nullptr;
    decltype(&::pango_layout_get_context) pango_layout_get_context = nullptr;
    decltype(&::pango_layout_get_pixel_extents) pango_layout_get_pixel_extents = nullptr;
    decltype(&::pango_layout_new) pango_layout_new = nullptr;
    decltype(&::pango_layout_set_attributes) pango_layout_set_attributes = nullptr;
    decltype(&::pango_layout_set_font_description) pango_layout_set_font_description = nullptr;
    decltype(&::pango_layout_set_single_paragraph_mode) pango_layout_set_single_paragraph_mode = nullptr;
    decltype(&::pango_layout_set_text) pango_layout_set_text = nullptr;
};

// The versioned runtime name. The unversioned one usually comes only with the development package.
constexpr const char* kTextLibraryFile = "libpangocairo-1.0.so.0";

// Fills one slot and takes its type from the slot itself. A missing function ends the program
// here, at load time, so callers of a bound slot need no null check.
template <class Function>
void Bind(void* library, Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) {
        std::fprintf(stderr, "cannot use the text library %s: %s is missing\n", kTextLibraryFile, name);
        std::abort();
    }
}

// Runs once, from the static in Text(). It either returns a table with all its slots bound or ends
// the program, so there is no failure for callers to handle.
const TextLibrary& LoadTextLibrary() {
    // Kept for the rest of the process: fonts and layouts live in it.
    void* library = dlopen(kTextLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // The library is part of what the program needs installed (as a
        // linked library would be): without it no text can be drawn.
        const char* why = dlerror();
        std::fprintf(stderr, "cannot load the text library %s: %s\n", kTextLibraryFile, why != nullptr ? why : "");
        std::abort();
    }
    // Static, because Text() hands out a reference to it for the rest of the run. A function added
    // to TextLibrary needs its own Bind line below; without one its slot stays null and the first
    // call through it crashes.
    static TextLibrary calls;
        Bind(library, calls.cairo_create, "cairo_create");
        Bind(library, calls.cairo_destroy, "cairo_destroy");
        Bind(library, calls.cairo_fill, "cairo_fill");
        Bind(library, calls.cairo_font_options_create, "cairo_font_options_create");
        Bind(library, calls.cairo_font_options_destroy, "cairo_font_options_destroy");
        Bind(library, calls.cairo_font_options_set_antialias, "cairo_font_options_set_antialias");
        Bind(library, calls.cairo_font_options_set_hint_metrics, "cairo_font_options_set_hint_metrics");
        Bind(library, calls.cairo_font_options_set_hint_style, "cairo_font_options_set_hint_style");
        Bind(library, calls.cairo_image_surface_create, "cairo_image_surface_create");
        Bind(library, calls.cairo_image_surface_get_data, "cairo_image_surface_get_data");
        Bind(library, calls.cairo_image_surface_get_stride, "cairo_image_surface_get_stride");
        Bind(library, calls.cairo_rectangle, "cairo_rectangle");
        Bind(library, calls.cairo_rotate, "cairo_rotate");
        Bind(library, calls.cairo_set_antialias, "cairo_set_antialias");
        Bind(library, calls.cairo_set_font_options, "cairo_set_font_options");
        Bind(library, calls.cairo_surface_destroy, "cairo_surface_destroy");
        Bind(library, calls.cairo_surface_flush, "cairo_surface_flush");
        Bind(library, calls.cairo_translate, "cairo_translate");
        // The GLib and Cairo functions are found through the Pango handle as well, since dlsym
        // also searches the libraries that a loaded library depends on.
        Bind(library, calls.g_free, "g_free");
        Bind(library, calls.g_object_unref, "g_object_unref");
        Bind(library, calls.g_utf8_find_prev_char, "g_utf8_find_prev_char");
        Bind(library, calls.g_utf8_make_valid, "g_utf8_make_valid");
        Bind(library, calls.pango_attr_list_insert, "pango_attr_list_insert");
        Bind(library, calls.pango_attr_list_new, "pango_attr_list_new");
        Bind(library, calls.pango_attr_list_unref, "pango_attr_list_unref");
        Bind(library, calls.pango_attr_strikethrough_new, "pango_attr_strikethrough_new");
        Bind(library, calls.pango_attr_underline_new, "pango_attr_underline_new");
        Bind(library, calls.pango_cairo_context_set_font_options, "pango_cairo_context_set_font_options");
        Bind(library, calls.pango_cairo_font_map_new, "pango_cairo_font_map_new");
        Bind(library, calls.pango_cairo_font_map_set_resolution, "pango_cairo_font_map_set_resolution");
        Bind(library, calls.pango_cairo_show_layout, "pango_cairo_show_layout");
        Bind(library, calls.pango_cairo_update_context, "pango_cairo_update_context");
        Bind(library, calls.pango_context_get_metrics, "pango_context_get_metrics");
        Bind(library, calls.pango_context_set_matrix, "pango_context_set_matrix");
        Bind(library, calls.pango_font_description_free, "pango_font_description_free");
        Bind(library, calls.pango_font_description_new, "pango_font_description_new");
        Bind(library, calls.pango_font_description_set_absolute_size, "pango_font_description_set_absolute_size");
        Bind(library, calls.pango_font_description_set_family, "pango_font_description_set_family");
        Bind(library, calls.pango_font_description_set_style, "pango_font_description_set_style");
        Bind(library, calls.pango_font_description_set_weight, "pango_font_description_set_weight");
        Bind(library, calls.pango_font_family_get_name, "pango_font_family_get_name");
        Bind(library, calls.pango_font_map_create_context, "pango_font_map_create_context");
        Bind(library, calls.pango_font_map_list_families, "pango_font_map_list_families");
        Bind(library, calls.pango_font_metrics_get_approximate_char_width, "pango_font_metrics_get_approximate_char_width");
        Bind(library, calls.pango_font_metrics_get_ascent, "pango_font_metrics_get_ascent");
        Bind(library, calls.pango_font_metrics_get_descent, "pango_font_metrics_get_descent");
        Bind(library, calls.pango_font_metrics_unref, "pango_font_metrics_unref");
        Bind(library, calls.pango_layout_context_changed, "pango_layout_context_changed");
        Bind(library, calls.pango_layout_get_baseline, "pango_layout_get_baseline");
        Bind(library, calls.pango_layout_get_context, "pango_layout_get_context");
        Bind(library, calls.pango_layout_get_pixel_extents, "pango_layout_get_pixel_extents");
        Bind(library, calls.pango_layout_new, "pango_layout_new");
        Bind(library, calls.pango_layout_set_attributes, "pango_layout_set_attributes");
        Bind(library, calls.pango_layout_set_font_description, "pango_layout_set_font_description");
        Bind(library, calls.pango_layout_set_single_paragraph_mode, "pango_layout_set_single_paragraph_mode");
        Bind(library, calls.pango_layout_set_text, "pango_layout_set_text");
    return calls;
}

// The language runs the initialiser of a local static once, even when several threads arrive
// together, so the library is loaded by the first caller and the others wait for it.
const TextLibrary& Text() {
    static const TextLibrary& calls = LoadTextLibrary();
    return calls;
}

// Guards the one Pango context that measuring and drawing share. The functions callers use from
// outside take it; the helpers in this file expect it to be held already. It is recursive so that
// a thread holding it can enter another locking function, and it is never deleted so that text
// calls during program exit still find it.
std::recursive_mutex& TextMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
using TextLock = std::lock_guard<std::recursive_mutex>;

// The font map, the single context from which layouts and metrics are made, and the names of the
// installed families. DrawLine changes the context for a moment, so its state is only reliable
// under TextMutex.
struct Pango {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::set<std::string> families;  // lower case
    Pango() {
        fontMap = Text().pango_cairo_font_map_new();
        // 96 matches the aspect that GetTextMetrics reports. Fonts here are given absolute sizes,
        // which this resolution does not scale.
        Text().pango_cairo_font_map_set_resolution(reinterpret_cast<PangoCairoFontMap*>(fontMap), 96.0);
        context = Text().pango_font_map_create_context(fontMap);
        reset();
        PangoFontFamily** list = nullptr;
        int n = 0;
        Text().pango_font_map_list_families(fontMap, &list, &n);
        for (int i = 0; i < n; ++i) {
            std::string name = Text().pango_font_family_get_name(list[i]);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The names are read once, so a font installed while the program runs is not seen by
            // installed() until the next start. They are stored in lower case because installed()
            // folds its argument the same way.
            families.insert(name);
        }
        // Only the array belongs to the caller; the families in it stay the property of the font
        // map.
        Text().g_free(list);
    }
    // Back to the unturned matrix and the measuring options.
    void reset() {
        // A null matrix stands for the identity.
        Text().pango_context_set_matrix(context, nullptr);
        cairo_font_options_t* options = Text().cairo_font_options_create();
        // These hinting choices are the ones DrawLine sets for drawing. If the two differed, the
        // measured widths would no longer fit the drawn text.
        Text().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        Text().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        Text().cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // The context keeps a copy of the options, so they can be destroyed right away.
        Text().pango_cairo_context_set_font_options(context, options);
        Text().cairo_font_options_destroy(options);
    }
    bool installed(const std::string& family) const {
        std::string name = family;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return families.count(name) > 0;
    }
};

// Creation is guarded by the language, but use is not: callers must hold TextMutex.
Pango& ThePango() {
    static Pango* p = new Pango;  // lives for the whole process
    return *p;
}

// The list must end with a null pointer, which is the only thing that stops the loop. Case is
// ignored, as it is for Windows face names.
bool Contains(const char* const* list, const std::string& face) {
    for (; *list; ++list)
        if (strcasecmp(*list, face.c_str()) == 0) return true;
    return false;
}

// Returns the first installed candidate, so the order in the list is the order of preference. The
// generic name is not checked: it is a fontconfig alias, which is resolved to some face when the
// font is loaded.
std::string Pick(const Pango& p, std::initializer_list<const char*> candidates, const char* generic) {
    for (const char* c : candidates)
        if (p.installed(c)) return c;
    return generic;
}

// Chooses the family in a fixed order: the named face if installed, then CJK, serif, fixed pitch
// and at last sans. An installed face wins whatever its character set says.
std::string FamilyFor(const LOGFONTA& lf) {
    Pango& p = ThePango();
    // The name may fill the whole array without a terminating zero, so the length is bounded.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    if (!face.empty() && face[0] == '@') face.erase(0, 1);  // vertical variants draw as the plain face
    if (!face.empty() && p.installed(face)) return face;
    bool wide = lf.lfCharSet == GB2312_CHARSET || lf.lfCharSet == CHINESEBIG5_CHARSET;
    // A byte of 0x80 or more means that the face name is not plain ASCII, as with a Chinese font
    // named in its own script; such a font is treated as a CJK one.
    for (unsigned char c : face)
        if (c >= 0x80) wide = true;
    static const char* const kCjk[] = {"SimSun", "NSimSun", "SimHei", "KaiTi", "FangSong", "Microsoft YaHei",
                                       "MingLiU", "PMingLiU", "DFKai-SB", nullptr};
    // Tested before the serif and fixed-pitch lists, so that a font with a Chinese character set
    // gets a CJK face even when it is called "Courier New".
    if (wide || Contains(kCjk, face)) return Pick(p, {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Droid Sans Fallback"}, "Sans");
    static const char* const kSerif[] = {"Times New Roman", "Times", "Georgia", "MS Serif", "Garamond",
                                         "Book Antiqua", "Palatino Linotype", "Cambria", nullptr};
    static const char* const kMono[] = {"Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys",
                                        "Terminal", "MS Gothic", nullptr};
    // The family bits count only when no face is named; a name that is in none of the lists goes
    // to the sans face whatever its bits say.
    if (Contains(kSerif, face) || (face.empty() && (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN))
        return Pick(p, {"DejaVu Serif", "Liberation Serif"}, "Serif");
    // With an empty name, a pitch and family value of 0x31 (FF_MODERN with FIXED_PITCH) ends here,
    // since its upper half is not FF_ROMAN.
    if (Contains(kMono, face) || (face.empty() && ((lf.lfPitchAndFamily & 0x0F) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)))
        return Pick(p, {"DejaVu Sans Mono", "Liberation Mono"}, "Monospace");
    return Pick(p, {"DejaVu Sans", "Liberation Sans"}, "Sans");
}

// Builds a description at an explicit em size instead of reading lfHeight, which lets PixelSize
// use it with a trial size. The caller frees the result.
PangoFontDescription* DescriptionAt(const std::string& family, const LOGFONTA& lf, double pixels) {
    PangoFontDescription* d = Text().pango_font_description_new();
    Text().pango_font_description_set_family(d, family.c_str());
    // Pango counts in units of 1/1024 pixel, so 12 pixels become 12288.
    Text().pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
    // Zero means that no weight was asked for and gives the normal one. Other weights pass through
    // as numbers because both scales agree, for example 700 for bold.
    LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(lf.lfWeight, 100, 1000);
    Text().pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    Text().pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// The em size: a negative height is the character height, a positive one
// the cell height (ascent + descent), 0 the default of 12 pixels.
double PixelSize(const LOGFONTA& lf) {
    // A height of -11 gives an em size of 11 pixels without any measuring.
    if (lf.lfHeight < 0) return -static_cast<double>(lf.lfHeight);
    if (lf.lfHeight == 0) return 12.0;
    Pango& p = ThePango();
    // For a cell height the font is measured at a trial size of 100 pixels and the result scaled
    // in proportion. If ascent and descent add up to 125 there, a height of 20 gives 20 * 100 /
    // 125 = 16 pixels.
    const double probe = 100.0;
    PangoFontDescription* d = DescriptionAt(FamilyFor(lf), lf, probe);
    PangoFontMetrics* m = Text().pango_context_get_metrics(p.context, d, nullptr);
    const double cell = (Text().pango_font_metrics_get_ascent(m) + Text().pango_font_metrics_get_descent(m)) / static_cast<double>(PANGO_SCALE);
    Text().pango_font_metrics_unref(m);
    Text().pango_font_description_free(d);
    // Without usable metrics the height itself serves as the em size, which also avoids a division
    // by zero.
    if (cell <= 0) return lf.lfHeight;
    return lf.lfHeight * probe / cell;
}

// Gives the font selected in the context, or a fixed default for a null context or one without a
// font. The reference points into the selected font object, so it must not be kept beyond that
// object's life.
const LOGFONTA& FontOf(HDC dc) {
    static const LOGFONTA fallback = [] {
        LOGFONTA lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "MS Shell Dlg");
        return lf;
    }();
    return dc && dc->st.font ? dc->st.font->lf : fallback;
}

// Pango and the stepping in WithEllipsis need valid UTF-8, so text from callers passes through
// here first. Invalid bytes become U+FFFD, which takes three bytes, so the result can be longer
// than the input. Callers must have dealt with a negative length before.
std::string ValidUtf8(const char* text, std::size_t length) {
    if (length == 0) return std::string();
    gchar* valid = Text().g_utf8_make_valid(text, static_cast<gssize>(length));
    std::string s(valid);
    Text().g_free(valid);
    return s;
}

// A laid-out line of text in a font.
struct Line {
    // Owned by this object and released in the destructor.
    PangoLayout* layout = nullptr;
    int width = 0;     // logical width
    int height = 0;    // logical height (ascent + descent)
    int baseline = 0;
    PangoRectangle ink{};
    PangoRectangle logical{};
    // Does the whole layout at once, so the measures can be read as soon as the object exists. The
    // caller must hold TextMutex, because the layout is made from the shared context.
    Line(const LOGFONTA& lf, const std::string& utf8) {
        Pango& p = ThePango();
        layout = Text().pango_layout_new(p.context);
        PangoFontDescription* d = DescriptionAt(FamilyFor(lf), lf, PixelSize(lf));
        Text().pango_layout_set_font_description(layout, d);
        Text().pango_font_description_free(d);
        // Line breaks in the text do not start a new line in this mode. Splitting into lines is
        // left to DrawText, which makes one Line for each.
        Text().pango_layout_set_single_paragraph_mode(layout, TRUE);
        if (lf.lfUnderline || lf.lfStrikeOut) {
            PangoAttrList* attrs = Text().pango_attr_list_new();
            if (lf.lfUnderline) Text().pango_attr_list_insert(attrs, Text().pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (lf.lfStrikeOut) Text().pango_attr_list_insert(attrs, Text().pango_attr_strikethrough_new(TRUE));
            // The layout takes its own reference to the list, so ours is dropped just below.
            Text().pango_layout_set_attributes(layout, attrs);
            Text().pango_attr_list_unref(attrs);
        }
        Text().pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        // The logical box holds the advance widths and line height used for placing text; the ink
        // box is where marks really fall. Ink may reach beyond the logical box, as with an
        // overhanging italic, which is why DrawLine looks at both.
        Text().pango_layout_get_pixel_extents(layout, &ink, &logical);
        width = logical.width;
        height = logical.height;
        baseline = Text().pango_layout_get_baseline(layout) / PANGO_SCALE;
        // Empty text has no width but keeps its height, so an empty line still takes up its place
        // in DrawText.
        if (utf8.empty()) width = 0;
    }
    ~Line() { Text().g_object_unref(layout); }
    // A copy would release the same layout twice.
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
};

// Draws one line with its reference point (the top-left corner of the
// unturned text) at device point d, turned by the font's escapement.
void DrawLine(HDC dc, const Line& line, POINT d, bool opaque, const RECT* opaqueRect) {
    const LOGFONTA& lf = FontOf(dc);
    // The escapement is in tenths of a degree, counter-clockwise: 900 is a quarter turn. As device
    // y grows downwards, the direction along the text is then (0, -1), straight up, and the
    // direction down the text is (1, 0).
    const double angle = lf.lfEscapement * M_PI / 1800.0;
    const double ux = std::cos(angle), uy = -std::sin(angle);  // along the text
    const double vx = std::sin(angle), vy = std::cos(angle);   // down the text
    // The turned box of the logical and ink rectangles.
    const int x0 = std::min(line.logical.x, line.ink.x), y0 = std::min(line.logical.y, line.ink.y);
    const int x1 = std::max(line.logical.x + line.logical.width, line.ink.x + line.ink.width);
    const int y1 = std::max(line.logical.y + line.logical.height, line.ink.y + line.ink.height);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    // The four corners are turned and the smallest upright box around them is taken, as a turned
    // rectangle reaches its extremes at its corners.
    for (int s : {x0, x1})
        for (int t : {y0, y1}) {
            const double px = d.x + s * ux + t * vx, py = d.y + s * uy + t * vy;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    PixelView v = TargetOf(dc);
    if (!v) return;
    // Two spare pixels on each side leave room for antialiased edges and for rounding.
    RECT box{static_cast<LONG>(std::floor(minX)) - 2, static_cast<LONG>(std::floor(minY)) - 2,
             static_cast<LONG>(std::ceil(maxX)) + 2, static_cast<LONG>(std::ceil(maxY)) + 2};
    // Clipping to the target bounds the coverage map by the size of the target, however long the
    // text is.
    box.left = std::max<LONG>(box.left, 0);
    box.top = std::max<LONG>(box.top, 0);
    box.right = std::min<LONG>(box.right, v.width);
    box.bottom = std::min<LONG>(box.bottom, v.height);
    if (box.right <= box.left || box.bottom <= box.top) return;
    const int bw = box.right - box.left, bh = box.bottom - box.top;

    // Draws either the background box or the glyphs into a coverage map of its own and lays that
    // over the target in the matching colour. Both passes share the same box and turn, so they
    // line up.
    auto render = [&](bool background) {
        // One byte of coverage for each pixel, zero at first.
        cairo_surface_t* surface = Text().cairo_image_surface_create(CAIRO_FORMAT_A8, bw, bh);
        cairo_t* cr = Text().cairo_create(surface);
        // The map's origin is the corner of the box, so the reference point moves by that much:
        // with d at (12, 22) and the box at (10, 20) it lies at (2, 2). The shift must come before
        // the turn, or the offset would be turned as well.
        Text().cairo_translate(cr, d.x - box.left, d.y - box.top);
        // Cairo turns clockwise on the screen for a positive angle, as y grows downwards, hence
        // the minus sign.
        Text().cairo_rotate(cr, -angle);
        if (background) {
            // Hard edges give the background full coverage, so no half-blended rim is left around
            // the box.
            Text().cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            Text().cairo_rectangle(cr, 0, 0, line.width, line.height);
            Text().cairo_fill(cr);
        } else {
            cairo_font_options_t* options = Text().cairo_font_options_create();
            Text().cairo_font_options_set_antialias(options, lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
            Text().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
            Text().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
            Text().cairo_set_font_options(cr, options);
            Text().cairo_font_options_destroy(options);
            // The shared context takes this drawing's turn for the moment:
            // measuring afterwards must see it unturned again.
            PangoContext* context = Text().pango_layout_get_context(line.layout);
            Text().pango_cairo_update_context(cr, context);
            // The layout was computed for the unturned context; it has to be told of the change,
            // or it would go on using its earlier result.
            Text().pango_layout_context_changed(line.layout);
            Text().pango_cairo_show_layout(cr, line.layout);
            ThePango().reset();
        }
        Text().cairo_destroy(cr);
        // Pending drawing must reach memory before the bytes are read directly.
        Text().cairo_surface_flush(surface);
        // Cairo pads each row, so the stride has to be passed along: a map 5 pixels wide has rows
        // of 8 bytes. The bytes belong to the surface, which is therefore destroyed only after
        // blending.
        BlendCoverage(dc, box, Text().cairo_image_surface_get_data(surface), Text().cairo_image_surface_get_stride(surface),
                      background ? dc->st.bkColor : dc->st.textColor, background || lf.lfQuality == NONANTIALIASED_QUALITY);
        Text().cairo_surface_destroy(surface);
    };
    if (opaqueRect) {
        // ExtTextOut's opaque rectangle is filled instead of the text's box.
        (void)opaque;
    } else if (opaque) {
        // The background goes first, as it would cover the glyphs otherwise.
        render(true);
    }
    render(false);
}

// The reference point of TextOut after the context's text alignment.
POINT AlignedOrigin(HDC dc, const Line& line, int x, int y) {
    const LOGFONTA& lf = FontOf(dc);
    const double angle = lf.lfEscapement * M_PI / 1800.0;
    const UINT align = dc->st.textAlign;
    double s = 0, t = 0;
    // The alignment values share bits: TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE
    // that of TA_BOTTOM. The fuller value has to be compared first and as a whole, or centred text
    // would be taken for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER) s = -line.width / 2.0;
    else if (align & TA_RIGHT) s = -line.width;
    if ((align & TA_BASELINE) == TA_BASELINE) t = -line.baseline;
    else if (align & TA_BOTTOM) t = -line.height;
    // The point is converted first and the shift added afterwards, because the line's measures are
    // already in pixels.
    POINT d = DeviceOf(dc, x, y);
    // Turns the shift (s along the text, t down it) into device directions. Right-aligned text 40
    // pixels wide at a quarter turn has s = -40, which moves the start 40 pixels down, so that the
    // text runs up and ends at the given point.
    d.x += static_cast<LONG>(std::lround(s * std::cos(angle) + t * std::sin(angle)));
    d.y += static_cast<LONG>(std::lround(-s * std::sin(angle) + t * std::cos(angle)));
    return d;
}

// Measures a space, so the result depends on the font and not on the text. DrawText uses it as the
// same step for each of its lines.
int LineHeight(const LOGFONTA& lf) {
    Line probe(lf, " ");
    return probe.height;
}

// Cuts a line to fit a width with "..." at its end.
std::string WithEllipsis(const LOGFONTA& lf, const std::string& text, int width) {
    std::string cut = text;
    while (!cut.empty()) {
        // Steps back by a whole character, so a UTF-8 sequence is never cut in the middle. Every
        // step lays out the shortened text again, since widths cannot simply be subtracted once
        // glyphs are shaped together.
        const char* end = Text().g_utf8_find_prev_char(cut.c_str(), cut.c_str() + cut.size());
        if (!end) break;
        cut.erase(static_cast<std::size_t>(end - cut.c_str()));
        Line l(lf, cut + "...");
        if (l.width <= width) return cut + "...";
    }
    // Returned even when the dots alone are wider than the width, so the result is never empty.
    return "...";
}

// Fills each line with as many words as fit and breaks only at spaces. If five characters fit in a
// fixed-pitch font, "aa bb cc" becomes "aa bb" and "cc".
std::vector<std::string> WrapWords(const LOGFONTA& lf, const std::string& text, int width) {
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    // The comparison includes the end of the text, so that empty text still passes through once
    // and yields one empty line.
    while (i <= text.size()) {
        std::size_t next = text.find(' ', i);
        if (next == std::string::npos) next = text.size();
        std::string word = text.substr(i, next - i);
        std::string candidate = current.empty() ? word : current + " " + word;
        // A word that is too wide by itself is kept whole: with nothing before it there is no line
        // to finish, so it is accepted and the next word starts a new line.
        if (!current.empty() && Line(lf, candidate).width > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        i = next + 1;
    }
    out.push_back(current);
    return out;
}

}  // namespace

namespace platform::gdi {

std::string ResolvedFamily(const LOGFONTA& font) {
    // FamilyFor reads the shared Pango state and does not lock by itself.
    TextLock lock(TextMutex());
    return FamilyFor(font);
}

double ResolvedPixelSize(const LOGFONTA& font) {
    TextLock lock(TextMutex());
    return PixelSize(font);
}

}  // namespace platform::gdi

BOOL TextOut(HDC dc, int x, int y, LPCTSTR text, int length) {
    if (!dc || !text) return FALSE;
    if (length < 0) return FALSE;
    TextLock lock(TextMutex());
    // The line is laid out before it is placed, because AlignedOrigin needs its width, height and
    // baseline.
    Line line(FontOf(dc), ValidUtf8(text, static_cast<std::size_t>(length)));
    DrawLine(dc, line, AlignedOrigin(dc, line, x, y), dc->st.bkMode == OPAQUE, nullptr);
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, LPCTSTR text, int length, SIZE* size) {
    // The context may be null here, unlike in TextOut: FontOf then measures with the default font.
    if (!text || !size || length < 0) return FALSE;
    TextLock lock(TextMutex());
    Line line(FontOf(dc), ValidUtf8(text, static_cast<std::size_t>(length)));
    size->cx = line.width;
    size->cy = line.height;
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRICA* tm) {
    if (!tm) return FALSE;
    TextLock lock(TextMutex());
    const LOGFONTA& lf = FontOf(dc);
    Line line(lf, "Wx");
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = line.height;
    tm->tmAscent = line.baseline;
    // Taken as the rest of the height, so ascent and descent always add up to tmHeight.
    tm->tmDescent = line.height - line.baseline;
    // The part of the cell beyond the em size: a height of 19 with an em of 16 gives 3. Rounding
    // must not make it negative.
    tm->tmInternalLeading = std::max(0, line.height - static_cast<int>(std::lround(PixelSize(lf))));
    {
        Pango& p = ThePango();
        PangoFontDescription* d = DescriptionAt(FamilyFor(lf), lf, PixelSize(lf));
        PangoFontMetrics* m = Text().pango_context_get_metrics(p.context, d, nullptr);
        // Adding half a unit rounds to the nearest pixel: 7782 units, about 7.6 pixels, become 8.
        tm->tmAveCharWidth = (Text().pango_font_metrics_get_approximate_char_width(m) + PANGO_SCALE / 2) / PANGO_SCALE;
        Text().pango_font_metrics_unref(m);
        Text().pango_font_description_free(d);
    }
    Line wide(lf, "W");
    tm->tmMaxCharWidth = wide.width;
    // A weight of zero is reported as the normal one, the weight DescriptionAt draws it with.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    // The character range and the default and break characters are fixed values, the same for
    // every font.
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmPitchAndFamily = lf.lfPitchAndFamily;
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

// The text goes through fixed stages: prefixes, tabs, splitting into lines, shortening, measuring,
// placing and drawing. Each works on the result of the one before, so widths are measured on the
// text as it will be drawn. Returns the height used, or 0 when an argument is null.
int DrawText(HDC dc, LPCTSTR text, int length, LPRECT rect, UINT format) {
    if (!dc || !text || !rect) return 0;
    TextLock lock(TextMutex());
    const LOGFONTA& lf = FontOf(dc);
    // A negative length means that the text ends at its terminating zero.
    std::string raw = ValidUtf8(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    // Prefix characters: "&&" is "&", a single "&" goes.
    if (!(format & DT_NOPREFIX)) {
        std::string out;
        // Going byte by byte is sound in UTF-8, where '&' never occurs inside a longer sequence.
        // "A&&B &C" becomes "A&B C".
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '&') {
                if (i + 1 < raw.size() && raw[i + 1] == '&') {
                    out += '&';
                    ++i;
                }
                continue;
            }
            out += raw[i];
        }
        raw.swap(out);
    }
    if (format & DT_EXPANDTABS) {
        std::string out;
        std::size_t column = 0;
        for (char c : raw) {
            if (c == '\t') {
                // A tab gives at least one space and then fills up to the next multiple of 8:
                // after "ab" it adds six, and at column 8 a full eight.
                do {
                    out += ' ';
                    ++column;
                } while (column % 8 != 0);
            } else {
                out += c;
                column = c == '\n' ? 0 : column + 1;
            }
        }
        raw.swap(out);
    }
    const int width = rect->right - rect->left;
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        std::string one;
        // Line breaks are dropped without a space in their place, so "a\nb" is drawn as "ab".
        for (char c : raw)
            if (c != '\r' && c != '\n') one += c;
        lines.push_back(one);
    } else {
        std::size_t start = 0;
        while (true) {
            // Text that ends in a line break yields a last, empty line, which counts in the
            // height.
            std::size_t nl = raw.find('\n', start);
            std::string piece = raw.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // Removes the first half of a CR LF pair, which would otherwise be laid out as part of
            // the line.
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            if (format & DT_WORDBREAK) {
                for (std::string& w : WrapWords(lf, piece, width)) lines.push_back(std::move(w));
            } else {
                lines.push_back(piece);
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    // Nothing is shortened when only the size is asked for, so DT_CALCRECT reports the room that
    // the full text needs.
    if (ellipsis && !(format & DT_CALCRECT))
        for (std::string& l : lines)
            if (Line(lf, l).width > width) l = WithEllipsis(lf, l, width);

    const int lineHeight = LineHeight(lf);
    const int total = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, Line(lf, l).width);

    // Only the right and bottom edges change and nothing is drawn. With DT_WORDBREAK the lines
    // have already been wrapped to the width the rectangle had on entry.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    const bool single = (format & DT_SINGLELINE) != 0;
    if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;

    const bool clip = !(format & DT_NOCLIP);
    if (clip) {
        // Saved so that the narrower clip region can be taken back after drawing; the RestoreDC
        // below must stay paired with it.
        SaveDC(dc);
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    }
    const UINT savedAlign = dc->st.textAlign;
    dc->st.textAlign = TA_LEFT | TA_TOP;
    int lineY = y;
    for (const std::string& l : lines) {
        Line line(lf, l);
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (width - line.width) / 2;
        else if (format & DT_RIGHT) x = rect->right - line.width;
        // Each line gets its own device point from its logical position, without AlignedOrigin:
        // the horizontal place comes from the format flags and not from the context's alignment.
        DrawLine(dc, line, DeviceOf(dc, x, lineY), dc->st.bkMode == OPAQUE, nullptr);
        lineY += lineHeight;
    }
    dc->st.textAlign = savedAlign;
    if (clip) RestoreDC(dc, -1);
    // For a centred or bottom line the result runs from the top of the rectangle to the bottom of
    // the text: in the example above, 17 - 10 + 16 = 23.
    return single && (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top + total : total;
}

// ---- CDC's text members ----
BOOL CDC::TextOut(int x, int y, LPCTSTR text, int length) { return ::TextOut(m_hDC, x, y, text, length); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT length, const int*) {
    if (!m_hDC) return FALSE;
    // Both flags need a rectangle; without one they have no effect.
    const bool clip = rect && (options & ETO_CLIPPED);
    // The fill comes before the text, which would be painted over otherwise. It does not depend on
    // there being any text, so a call with empty text simply fills the rectangle.
    if (rect && (options & ETO_OPAQUE)) {
        CBrush brush(::GetBkColor(m_hDC));
        ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush.m_hObject));
    }
    if (clip) {
        ::SaveDC(m_hDC);
        ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    BOOL ok = TRUE;
    if (text && length > 0) {
        TextLock lock(TextMutex());
        Line line(FontOf(m_hDC), ValidUtf8(text, length));
        // When the rectangle has been filled, the line's own background box is left out, even if
        // the context's mode is OPAQUE.
        DrawLine(m_hDC, line, AlignedOrigin(m_hDC, line, x, y), !(rect && (options & ETO_OPAQUE)) && m_hDC->st.bkMode == OPAQUE,
                 nullptr);
    }
    // Undoes the SaveDC above, whether or not text was drawn.
    if (clip) ::RestoreDC(m_hDC, -1);
    return ok;
}

int CDC::DrawText(LPCTSTR text, int length, LPRECT rect, UINT format) { return ::DrawText(m_hDC, text, length, rect, format); }

CSize CDC::GetTextExtent(LPCTSTR text, int length) const {
    // Starts at zero, so a failed measurement gives an empty size instead of stray values.
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hAttribDC ? m_hAttribDC : m_hDC, text, length, &s);
    return CSize(s.cx, s.cy);
}

// Like GetTextExtent, asks the attribute context when there is one, since that may differ from the
// context drawn into.
BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetrics(m_hAttribDC ? m_hAttribDC : m_hDC, metrics); }

// Gives the face name that the font asks for, not the installed family it is drawn with. It needs
// no lock, as it does not touch Pango.
int CDC::GetTextFace(int count, LPTSTR faceName) const {
    const LOGFONTA& lf = FontOf(m_hAttribDC ? m_hAttribDC : m_hDC);
    const int n = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
    // Without a buffer the result is the size needed, including the terminating zero: 6 for
    // "Arial".
    if (!faceName || count <= 0) return n + 1;
    // One place is kept for the terminating zero. With a count of 4, "Arial" is cut to "Ari" and 3
    // is returned, this time without the zero.
    const int copy = std::min(n, count - 1);
    std::memcpy(faceName, lf.lfFaceName, static_cast<std::size_t>(copy));
    faceName[copy] = '\0';
    return copy;
}
