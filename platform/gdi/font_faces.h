// Where faces come from: the private faces a program adds from memory
// (AddFontMemResourceEx), and the system's faces through fontconfig, including the
// per-character fallback for glyphs a face lacks.
//
// Each face (a file or a private face's bytes, and an index within it) is opened once and
// shared: every realised font holds a reference and sizes it with its own FT_Size, and the
// face is closed when the last goes (save the one unused face kept for the next lookup). A system
// face is read through a stream rather than mapped whole, so a large collection costs only
// the tables FreeType reads, not the file's pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "win32/win32.h"

namespace gdi::fonts {

FT_Library Library();

struct FaceSource {
  std::string file;  // the system face's file; empty for a private face
  int index = 0;     // the face within the file (collections)
  std::shared_ptr<const std::vector<std::uint8_t>> data;  // a private face's bytes
  std::string family;                                     // UTF-8
  int weight = FW_NORMAL;                                 // the face's own weight
  bool italic = false;

  bool SameFace(const FaceSource& other) const {
    return file == other.file && index == other.index && data == other.data;
  }
};

// The shared FreeType face for the source, with one more reference the caller gives back
// with ReleaseFace; nullptr if it cannot be opened. Users must not rely on the face's active
// size or transform: another user may have changed them.
FT_Face AcquireFace(const FaceSource& source);
// Gives back one reference. A face whose last reference goes is closed, except the one given
// back last, which stays open unused until another face takes its place.
void ReleaseFace(FT_Face face);
// Faces open now (the one unused face included), for leak checks (GdiOpenFaceCount).
std::size_t OpenFaceCount();
// Forgets the styles lookups have read and closes the unused face, for shutdown; fonts
// realised before it look again.
void ForgetLookups();

// A face whose family is `family` (UTF-8, compared without regard to case): the private
// faces first, then fontconfig. nullopt when no installed face has that family.
std::optional<FaceSource> FindFace(std::string_view family, int weight, bool italic);
// fontconfig's best face for a pattern such as "sans-serif" in Simplified Chinese.
std::optional<FaceSource> BestFace(std::string_view family, int weight, bool italic);
// A face that has the character, for glyphs the chosen face lacks; nullopt when none has.
std::optional<FaceSource> FallbackFace(char32_t code_point, int weight, bool italic);

// Private faces. The data is copied. Returns nullptr (and 0 faces) when it holds no face
// FreeType can read.
HANDLE AddPrivateFaces(const void* data, DWORD size, DWORD* faces_added);
bool RemovePrivateFaces(HANDLE handle);
void RemoveAllPrivateFaces();
// Changes whenever private faces come or go, so realised fonts know to look again.
std::uint64_t FaceGeneration();

}  // namespace gdi::fonts
