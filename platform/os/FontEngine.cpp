/*
 * Turns a family name and style into a font file through fontconfig and passes it to FontFace for
 * loading. open() first settles the name with resolveFamily, then matches again with the wanted
 * weight and slant, and compares the font it got with the request to decide which styles must be
 * synthesised. Name and style also select a sorted fallback list, which Impl caches and faces
 * share, for characters the chosen file lacks. If the configuration could not be loaded, lookups
 * come back empty.
 */
#include "platform/os/FontEngine.h"

#include "platform/os/FontFace.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace {

// Faces of the phone that this system does not have.
struct Alias {
    // Compared as a whole and without regard to case: "monaco" matches, "Monaco Bold" does not.
    const char* name;
    const char* family;
};
constexpr Alias Aliases[] = {
    {"Monaco", FontEngine::FallbackFamily},
    {"Nina", FontEngine::FallbackFamily},
};

// Equal lengths are established first, so the loop stays inside b. The unsigned char casts keep
// tolower defined for bytes above 127, which UTF-8 names can hold.
bool sameName(const std::string& a, const char* b) {
    std::size_t n = a.size();
    if (std::char_traits<char>::length(b) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A font can carry several family names, for example in different languages, so the index runs
// until fontconfig has no more.
bool hasFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (sameName(family, reinterpret_cast<const char*>(name))) return true;
    }
    return false;
}

// The pattern is built field by field so that the name is only ever a family name.
FcPattern* familyPattern(FcConfig* config, const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_DEMIBOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // Matching and sorting both expect the configuration's rules and then the defaults to have
    // been applied to the pattern, in this order.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// FcFontMatch offers the closest font even for a family that is not installed, so the result
// counts only if it bears the requested name. The caller owns the returned pattern and must
// destroy it.
FcPattern* matchFamily(FcConfig* config, const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = familyPattern(config, family, bold, italic);
    if (!pattern) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (font && !hasFamily(font, family)) {
        FcPatternDestroy(font);
        font = nullptr;
    }
    return font;
}

// Fontconfig's sorted set for a family and style: every installed face, best match first, each
// with the characters it covers. Kept for the process.
class SortedFallback : public FontFallback {
public:
    // A null set is accepted and simply finds nothing, so a failed sort needs no special case in
    // the caller.
    explicit SortedFallback(FcFontSet* fonts) : m_fonts(fonts) {}

    bool find(char32_t code, std::string& path, int& index) const override {
        if (!m_fonts) return false;
        // The set is in order of preference, so the first face that covers the character wins. The
        // outputs are written only once a file name is known.
        for (int i = 0; i < m_fonts->nfont; ++i) {
            FcPattern* font = m_fonts->fonts[i];
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars ||
                !FcCharSetHasChar(chars, static_cast<FcChar32>(code)))
                continue;
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            // Set first because the property may be absent, in which case the call below leaves it
            // alone.
            index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            path = reinterpret_cast<const char*>(file);
            return true;
        }
        return false;
    }

private:
    FcFontSet* m_fonts;  // never freed, like the engine that made it
};

FcFontSet* sortFamily(FcConfig* config, const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = familyPattern(config, family, bold, italic);
    if (!pattern) return nullptr;
    FcResult result = FcResultNoMatch;
    // Trimmed: a face that adds no character to those before it is left out.
    FcFontSet* fonts = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    return fonts;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Compilers announce the sanitizer either by a macro or through __has_feature, and both lead to
// one name here. The nested #if keeps a preprocessor without __has_feature from evaluating it.
#define TOLVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_ASAN 1
#endif
#endif
#ifdef TOLVANE_ASAN
// Fontconfig's own start-up keeps a few blocks that nothing frees and nothing points at; they
// are not ours to release, so the leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

struct FontEngine::Impl {
    FcConfig* config = nullptr;
    // One fallback per family and style ("family/bold/italic").
    std::map<std::string, std::shared_ptr<const FontFallback>> fallbacks;

    std::shared_ptr<const FontFallback> fallbackFor(const std::string& family, bool bold, bool italic) {
        // Bold upright "DejaVu Sans" gives "DejaVu Sans/b-". Styles need separate entries because
        // weight and slant affect the sort order.
        std::string key = family + (bold ? "/b" : "/-") + (italic ? "i" : "-");
        auto found = fallbacks.find(key);
        if (found != fallbacks.end()) return found->second;
        // The result is cached even when the sort gave null, so a failed sort is not repeated for
        // that key.
        auto made = std::make_shared<SortedFallback>(sortFamily(config, family, bold, italic));
        fallbacks.emplace(key, made);
        return made;
    }
};

FontEngine& FontEngine::instance() {
    static FontEngine* engine = new FontEngine();
    return *engine;
}

FontEngine::FontEngine() : m_impl(new Impl) {
    // This may leave config null. resolveFamily and the list methods test for it; open() relies on
    // resolveFamily returning an empty name.
    m_impl->config = FcInitLoadConfigAndFonts();
}

std::string FontEngine::resolveFamily(const std::string& family) {
    std::string wanted = family;
    for (const Alias& alias : Aliases) {
        if (sameName(family, alias.name)) wanted = alias.family;
    }
    if (!m_impl->config) return std::string();
    // The wanted family is tried before the fallback, and an empty name goes straight to the
    // fallback. Regular style is enough here, since only the family's presence is being asked.
    for (const std::string& name : {wanted, std::string(FallbackFamily)}) {
        if (name.empty()) continue;
        FcPattern* font = matchFamily(m_impl->config, name, false, false);
        if (font) {
            FcPatternDestroy(font);
            return name;
        }
    }
    return std::string();
}

std::unique_ptr<FontFace> FontEngine::open(const std::string& family, int pixelHeight, bool bold,
                                           bool italic, bool underline) {
    std::string name = resolveFamily(family);
    if (name.empty() || pixelHeight < 1) return nullptr;
    FontFace::Source source;
    {
        FcPattern* font = matchFamily(m_impl->config, name, bold, italic);
        if (!font) return nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // These values stand when the font does not report a property: such a font is taken as
        // regular, upright and scalable.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcBool scalable = FcTrue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            FcPatternDestroy(font);
            return nullptr;
        }
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        // The file name belongs to the pattern, so it is copied before the pattern is destroyed
        // below.
        source.path = reinterpret_cast<const char*>(file);
        source.index = index;
        source.family = name;
        source.scalable = scalable != FcFalse;
        // A bold request answered by a regular face (weight 80, below demibold's 180) is thickened
        // later; a face of demibold or more is used as it is.
        source.emboldened = bold && weight < FC_WEIGHT_DEMIBOLD;
        // An oblique face already leans, so only a roman one is slanted.
        source.slanted = italic && slant == FC_SLANT_ROMAN;
        source.underline = underline;
        source.fallback = m_impl->fallbackFor(name, bold, italic);
        FcPatternDestroy(font);
    }
    return FontFace::load(source, pixelHeight);
}

std::vector<std::string> FontEngine::listFamilies() {
    std::vector<std::string> families;
    if (!m_impl->config) return families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = pattern && objects ? FcFontList(m_impl->config, pattern, objects) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch)
                continue;
            std::string family(reinterpret_cast<const char*>(name));
            // Fonts can share a first name yet differ in their further names and so be listed
            // separately; the search keeps one entry and the order of arrival.
            if (std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
        }
        FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return families;
}

std::vector<int> FontEngine::listSizes(const std::string& family) {
    std::vector<int> sizes;
    if (!m_impl->config || family.empty()) return sizes;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_PIXEL_SIZE, nullptr);
    FcFontSet* fonts = nullptr;
    if (pattern && objects) {
        // No substitution is applied to this pattern, so an unknown family lists nothing instead
        // of turning into a similar one.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        fonts = FcFontList(m_impl->config, pattern, objects);
    }
    bool scalable = false;
    bool found = false;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            found = true;
            FcBool isScalable = FcFalse;
            FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &isScalable);
            if (isScalable) {
                scalable = true;
                continue;
            }
            double pixels = 0;
            // Strike sizes may be fractional and are rounded to the nearest pixel: 12.6 becomes
            // 13.
            if (FcPatternGetDouble(fonts->fonts[i], FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch)
                sizes.push_back(static_cast<int>(pixels + 0.5));
        }
        FcFontSetDestroy(fonts);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    // One scalable font decides for the whole family: collected strike sizes are dropped in favour
    // of the sixteen even sizes.
    if (scalable) {
        sizes.clear();
        for (int points = 6; points <= 36; points += 2) sizes.push_back(points);
    } else if (!found) {
        sizes.clear();
    }
    return sizes;
}
