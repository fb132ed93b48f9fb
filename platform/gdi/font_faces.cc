// Face lookup: private faces (matched by the family names the face itself carries, as
// FreeType and its name table report them) and fontconfig; and the open faces, one per file
// (or private data) and index, counted by their users and read through a file stream.
#include "gdi/font_faces.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

namespace gdi::fonts {
namespace {

// Finds the face that best answers a family name, weight and slant, and keeps one open FT_Face per
// source for all its users. FindFace tries the private registry and then fontconfig through Match;
// BestFace and FallbackFace ask fontconfig alone. Callers get a FaceSource, which only describes a
// face, and open it with AcquireFace; each successful acquire needs a ReleaseFace. The registry
// and the style cache hold references of their own. Changes to the registry raise the generation,
// which tells fonts realised earlier to search again.
struct PrivateFace {
  FaceSource source;
  FT_Face face = nullptr;             // a reference held while the face is installed
  std::vector<std::string> families;  // every family name the face answers to
  std::uintptr_t owner;               // the AddFontMemResourceEx handle
};

// Handles are counted up from next_handle before use, so the first is 0x7F000001 and none is null.
// The generation starts at 1, while a Font that has not been realised holds 0.
struct PrivateFaces {
  std::vector<PrivateFace> faces;
  std::uintptr_t next_handle = 0x7F000000;
  std::uint64_t generation = 1;
};

PrivateFaces& Private() {
  static PrivateFaces faces;
  return faces;
}

// There is no destructor, so moving or erasing an entry closes nothing; ReleaseFace does that by
// hand. `data` has to live as long as the face because FreeType reads a memory face in place and
// makes no copy.
struct SharedFace {
  std::string file;
  int index = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> data;  // kept alive while the face is
  FT_Face face = nullptr;
  FT_StreamRec* stream = nullptr;  // a system face's file, read on demand
  int users = 0;
};

std::vector<SharedFace>& OpenFaces() {
  static std::vector<SharedFace> faces;
  return faces;
}

// Each face's own weight and slant, read once.
std::map<std::pair<std::string, int>, FaceSource>& Styles() {
  static std::map<std::pair<std::string, int>, FaceSource> styles;
  return styles;
}

void CloseFace(std::vector<SharedFace>::iterator it) {
  FT_Done_Face(it->face);
  delete it->stream;
  OpenFaces().erase(it);
}

// FreeType calls this to read and, with a count of 0, to seek. pread is given the offset each
// time, so a seek has nothing to move and only checks the range. A failed read counts as 0 bytes.
unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                         unsigned long count) {
  if (count == 0) {
    return offset > stream->size ? 1 : 0;  // a seek: nonzero says it failed
  }
  ssize_t got =
      pread(static_cast<int>(stream->descriptor.value), buffer, count, static_cast<off_t>(offset));
  return got < 0 ? 0 : static_cast<unsigned long>(got);
}

void CloseStream(FT_Stream stream) {
  if (stream->descriptor.value >= 0) {
    close(static_cast<int>(stream->descriptor.value));
    // The -1 makes a second call do nothing, so a descriptor number reused elsewhere is not closed
    // by mistake. The stream record itself is freed by the code that owns the SharedFace.
    stream->descriptor.value = -1;
  }
}

// FreeType's own file opening maps the whole file; a stream reads only what it parses.
FT_StreamRec* OpenStream(const std::string& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info {};
  // The size must be known before FreeType starts, and an empty file is refused. No stream owns
  // the descriptor yet, so it has to be closed here.
  if (fstat(fd, &info) != 0 || info.st_size <= 0) {
    close(fd);
    return nullptr;
  }
  auto* stream = new FT_StreamRec{};
  stream->size = static_cast<unsigned long>(info.st_size);
  stream->descriptor.value = fd;
  stream->read = ReadStream;
  stream->close = CloseStream;
  return stream;
}

// Equal sizes are required first; otherwise a name would match any longer one that begins with it.
// The explicit length also matters because a string_view need not be terminated.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// UTF-16BE (the Windows platform's name records) to UTF-8.
std::string Utf16BeToUtf8(const FT_Byte* s, FT_UInt len) {
  std::string out;
  // Takes two bytes at a time; an odd byte at the end is dropped.
  for (FT_UInt i = 0; i + 1 < len; i += 2) {
    char32_t c = static_cast<char32_t>((s[i] << 8) | s[i + 1]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < len) {
      char32_t lo = static_cast<char32_t>((s[i + 2] << 8) | s[i + 3]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
        // extra step of 2 then skips the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+6587 takes this branch and becomes E6 96 87.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Gathers the names from every language record, so a face can be found by its Chinese name as well
// as its English one. Repeated names do no harm, as FindFace only asks whether one of them
// matches.
std::vector<std::string> FamilyNames(FT_Face face) {
  std::vector<std::string> names;
  if (face->family_name) {
    names.emplace_back(face->family_name);
  }
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) {
      continue;
    }
    if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY) {
      continue;
    }
    std::string utf8;
    // Records of other platforms or encodings leave utf8 empty and are skipped below.
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
      utf8 = Utf16BeToUtf8(name.string, name.string_len);
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
      utf8.assign(reinterpret_cast<const char*>(name.string), name.string_len);
    }
    if (!utf8.empty()) {
      names.push_back(std::move(utf8));
    }
  }
  return names;
}

// How far a face is from the weight and slant asked for (lower is better).
int StyleDistance(const FaceSource& face, int weight, bool italic) {
  int w = weight == FW_DONTCARE ? FW_NORMAL : weight;
  // Weights lie between 1 and 1000, so they differ by 999 at most and the slant always decides
  // first. For an upright 700, an upright 400 face scores 300 and an italic 700 face scores 1000.
  return std::abs(face.weight - w) + (face.italic != italic ? 1000 : 0);
}

FcConfig* Config() {
  static FcConfig* config = [] {
    FcInit();
    return FcConfigGetCurrent();
  }();
  return config;
}

// The face's own weight and slant, as its OS/2 table and style flags give them.
void ReadStyle(FT_Face face, FaceSource* source) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // A weight class outside 1 to 1000 is ignored and the bold flag gives 700 or 400 instead. This
  // also keeps weight differences below the slant penalty in StyleDistance.
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) {
    source->weight = os2->usWeightClass;
  } else {
    source->weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  }
  source->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

std::optional<FaceSource> FromPattern(FcPattern* match) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    return std::nullopt;
  }
  FaceSource source;
  source.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
    source.index = index;
  }
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
    source.family = reinterpret_cast<const char*>(family);
  }
  // The matched pattern echoes the weight asked for; the face itself knows its own.
  auto key = std::make_pair(source.file, source.index);
  auto known = Styles().find(key);
  if (known == Styles().end()) {
    FT_Face face = AcquireFace(source);
    if (face == nullptr) {
      return std::nullopt;
    }
    ReadStyle(face, &source);
    // Given back at once: the face stays open as the idle one, for the font about to be
    // realised from it.
    ReleaseFace(face);
    known = Styles().emplace(key, source).first;
  }
  source.weight = known->second.weight;
  source.italic = known->second.italic;
  return source;
}

// kExact wants a face that carries the name asked for; kBest takes whatever fontconfig ranks
// first.
enum class FamilyRule { kExact, kBest };

std::optional<FaceSource> MatchNow(std::string_view family, int weight, bool italic,
                                   const FcCharSet* charset, FamilyRule rule);

// fontconfig's answer for a name and style, kept for the life of the process: it depends on
// neither the size nor anything that changes while the program runs (the configuration is
// read once), and each font realised at another size (a scaled window's, a changed DPI's)
// would ask again, at a third of a millisecond a question.
std::optional<FaceSource> Match(std::string_view family, int weight, bool italic,
                                const FcCharSet* charset, FamilyRule rule) {
  if (charset != nullptr) return MatchNow(family, weight, italic, charset, rule);
  static std::map<std::tuple<std::string, int, bool, FamilyRule>, std::optional<FaceSource>>
      answers;
  auto key = std::make_tuple(std::string(family), weight, italic, rule);
  auto it = answers.find(key);
  if (it == answers.end()) {
    it = answers.emplace(key, MatchNow(family, weight, italic, nullptr, rule)).first;
  }
  return it->second;
}

std::optional<FaceSource> MatchNow(std::string_view family, int weight, bool italic,
                                   const FcCharSet* charset, FamilyRule rule) {
  FcConfig* config = Config();
  if (config == nullptr) {
    return std::nullopt;
  }
  FcPattern* pattern = FcPatternCreate();
  std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      FcWeightFromOpenType(weight == FW_DONTCARE ? FW_NORMAL : weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  if (charset) {
    FcPatternAddCharSet(pattern, FC_CHARSET, const_cast<FcCharSet*>(charset));
  }
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) {
    return std::nullopt;
  }
  std::optional<FaceSource> source = FromPattern(match);
  if (source && rule == FamilyRule::kExact) {
    // fontconfig always answers with something; only a face that carries the name counts.
    bool named = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
      if (SameName(reinterpret_cast<const char*>(value), family)) {
        named = true;
        source->family = reinterpret_cast<const char*>(value);
        break;
      }
    }
    if (!named) {
      source.reset();
    }
  }
  if (source && charset) {
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) != FcResultMatch ||
        !FcCharSetIsSubset(charset, has)) {
      source.reset();
    }
  }
  FcPatternDestroy(match);
  return source;
}

}  // namespace

// fontconfig loses a few bytes while it parses its configuration; that is its leak, not ours,
// and LeakSanitizer is told so in sanitizer builds (GCC and clang announce them differently).
#if defined(__SANITIZE_ADDRESS__)
#define VARNELO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VARNELO_LEAK_CHECKED 1
#endif
#endif
#ifdef VARNELO_LEAK_CHECKED
// The sanitizer runtime finds this hook by its plain symbol name, hence the C linkage.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

// Set up once, on first use. A failure is remembered as nullptr, and AcquireFace and
// AddPrivateFaces then fail without trying again.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      return static_cast<FT_Library>(nullptr);
    }
    return lib;
  }();
  return library;
}

FT_Face AcquireFace(const FaceSource& source) {
  std::vector<SharedFace>& faces = OpenFaces();
  for (SharedFace& shared : faces) {
    // Private data is compared by pointer, not by content, so the same bytes installed twice are
    // opened as two separate faces.
    if (shared.file == source.file && shared.index == source.index && shared.data == source.data) {
      ++shared.users;
      return shared.face;
    }
  }
  FT_Library lib = Library();
  if (lib == nullptr) {
    return nullptr;
  }
  SharedFace shared;
  shared.file = source.file;
  shared.index = source.index;
  shared.data = source.data;
  FT_Error error = 0;
  if (source.data) {
    // FreeType keeps this pointer, which stays valid because `shared.data` shares ownership of the
    // bytes.
    error = FT_New_Memory_Face(lib, source.data->data(), static_cast<FT_Long>(source.data->size()),
                               source.index, &shared.face);
  } else {
    shared.stream = OpenStream(source.file);
    if (shared.stream == nullptr) {
      return nullptr;
    }
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = shared.stream;
    error = FT_Open_Face(lib, &args, source.index, &shared.face);
  }
  if (error != 0) {
    // FreeType has closed the stream already; only its record is ours to free.
    delete shared.stream;
    return nullptr;
  }
  // Only a face that opened enters the table, with the caller as its first user.
  shared.users = 1;
  faces.push_back(std::move(shared));
  return faces.back().face;
}

void ReleaseFace(FT_Face face) {
  std::vector<SharedFace>& faces = OpenFaces();
  auto it = std::find_if(faces.begin(), faces.end(),
                         [&](const SharedFace& shared) { return shared.face == face; });
  if (it == faces.end() || it->users <= 0 || --it->users > 0) {
    return;
  }
  // The face last given back stays open, unused, until another takes its place: a lookup
  // followed by the font realised from it, or a font deleted and made again, opens its face
  // once. Any other unused face is closed.
  auto idle = std::find_if(faces.begin(), faces.end(), [&](const SharedFace& shared) {
    return shared.users == 0 && shared.face != face;
  });
  if (idle != faces.end()) {
    CloseFace(idle);
  }
}

std::size_t OpenFaceCount() { return OpenFaces().size(); }

void ForgetLookups() {
  Styles().clear();
  std::vector<SharedFace>& faces = OpenFaces();
  auto idle = std::find_if(faces.begin(), faces.end(),
                           [](const SharedFace& shared) { return shared.users == 0; });
  if (idle != faces.end()) {
    CloseFace(idle);
  }
  ++Private().generation;
}

std::optional<FaceSource> FindFace(std::string_view family, int weight, bool italic) {
  if (family.empty()) {
    return std::nullopt;
  }
  const PrivateFace* best = nullptr;
  for (const PrivateFace& face : Private().faces) {
    bool named = false;
    for (const std::string& name : face.families) {
      named = named || SameName(name, family);
    }
    if (!named) {
      continue;
    }
    // Only a strictly smaller distance replaces the best so far, so on a tie the face installed
    // first stays. A private face of the right name wins over fontconfig however far its style is
    // from the request.
    if (best == nullptr ||
        StyleDistance(face.source, weight, italic) < StyleDistance(best->source, weight, italic)) {
      best = &face;
    }
  }
  if (best) {
    return best->source;
  }
  return Match(family, weight, italic, nullptr, FamilyRule::kExact);
}

std::optional<FaceSource> BestFace(std::string_view family, int weight, bool italic) {
  return Match(family, weight, italic, nullptr, FamilyRule::kBest);
}

std::optional<FaceSource> FallbackFace(char32_t code_point, int weight, bool italic) {
  // One answer per character and style, kept for the life of the process.
  static std::map<std::tuple<char32_t, int, bool>, std::optional<FaceSource>> cache;
  auto key = std::make_tuple(code_point, weight, italic);
  auto it = cache.find(key);
  if (it != cache.end()) {
    return it->second;
  }
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, code_point);
  std::optional<FaceSource> face = Match("sans-serif", weight, italic, charset, FamilyRule::kBest);
  FcCharSetDestroy(charset);
  // A failed search is stored too, so a character that no face covers costs one fontconfig query
  // per style and not one per use.
  cache.emplace(key, face);
  return face;
}

// Copies the caller's bytes into one block that all faces of the data share, then opens them by
// index, since a collection holds several. They all get the same owner, so a single handle removes
// them together.
HANDLE AddPrivateFaces(const void* data, DWORD size, DWORD* faces_added) {
  if (faces_added) {
    *faces_added = 0;
  }
  if (data == nullptr || size == 0 || faces_added == nullptr || Library() == nullptr) {
    return nullptr;
  }
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
      static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  PrivateFaces& registry = Private();
  std::uintptr_t owner = ++registry.next_handle;
  DWORD added = 0;
  for (FT_Long index = 0;; ++index) {
    // The face parsed here is the one every font realised from it shares.
    PrivateFace entry;
    entry.source.index = static_cast<int>(index);
    entry.source.data = bytes;
    FT_Face face = AcquireFace(entry.source);
    // The first index that fails ends the loop, but faces opened before it stay installed. If none
    // opened, the generation is left alone and the caller gets nullptr.
    if (face == nullptr) {
      break;
    }
    entry.face = face;
    entry.source.family = face->family_name ? face->family_name : "";
    ReadStyle(face, &entry.source);
    entry.families = FamilyNames(face);
    entry.owner = owner;
    FT_Long total = face->num_faces;
    registry.faces.push_back(std::move(entry));
    ++added;
    if (index + 1 >= total) {
      break;
    }
  }
  if (added == 0) {
    return nullptr;
  }
  ++registry.generation;
  *faces_added = added;
  return reinterpret_cast<HANDLE>(owner);
}

// Erasing an entry gives back the registry's reference only; a face that has other users stays
// open until they release it. An unknown handle returns false and does not touch the generation.
bool RemovePrivateFaces(HANDLE handle) {
  PrivateFaces& registry = Private();
  auto owner = reinterpret_cast<std::uintptr_t>(handle);
  std::size_t before = registry.faces.size();
  std::erase_if(registry.faces, [&](const PrivateFace& f) {
    if (f.owner != owner) {
      return false;
    }
    ReleaseFace(f.face);
    return true;
  });
  if (registry.faces.size() == before) {
    return false;
  }
  ++registry.generation;
  return true;
}

void RemoveAllPrivateFaces() {
  PrivateFaces& registry = Private();
  // With nothing to remove the generation stays as it is, so realised fonts are not looked up
  // again for no reason.
  if (registry.faces.empty()) {
    return;
  }
  for (const PrivateFace& face : registry.faces) {
    ReleaseFace(face.face);
  }
  registry.faces.clear();
  ++registry.generation;
}

std::uint64_t FaceGeneration() { return Private().generation; }

}  // namespace gdi::fonts

std::size_t GdiOpenFaceCount() { return gdi::fonts::OpenFaceCount(); }
