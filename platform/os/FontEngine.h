#pragma once
// The process-wide font service of the Linux layer: fontconfig finds the file of a face by its
// family name, FreeType opens it at a pixel size. The text layer (FontRecord) asks for faces here
// and lists the installed families and sizes for the settings pages. UI thread only.
#include <memory>
#include <string>
#include <vector>

class FontFace;

class FontEngine {
public:
    // The one engine of the process; made on first use and never destroyed.
    static FontEngine& instance();

    // A realised font of the family at the pixel height (the em size), or the fallback family
    // when the family is unknown; null only when no font at all can be loaded. Bold and italic
    // are synthesised when the family has no such style.
    std::unique_ptr<FontFace> open(const std::string& family, int pixelHeight, bool bold,
                                   bool italic, bool underline);

    // The family that open() would use for the name: the alias table, then fontconfig by
    // family only, then the fallback. Empty when not even the fallback is installed.
    std::string resolveFamily(const std::string& family);

    // Installed families (first name of each font), each once, in fontconfig's order.
    std::vector<std::string> listFamilies();
    // Pixel heights of a bitmap family's strikes, or 6, 8, ..., 36 for a scalable family;
    // empty for an unknown family.
    std::vector<int> listSizes(const std::string& family);

    static constexpr const char* FallbackFamily = "DejaVu Sans";

    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

private:
    FontEngine();
    struct Impl;
    Impl* m_impl;  // never freed: the engine lives for the process
};
