// PNG decoding with libpng, from memory, into the 24-bit DIB layout.
//
// libpng's transformations do the format work: palettes, grey levels below
// eight bits and tRNS chunks are expanded, 16-bit samples reduced to eight,
// grey copied to all three channels and the channel order turned to B, G, R.
// A 24-bit DIB has no alpha, so partly transparent pixels are composited over
// black by libpng (png_set_background) and fully transparent ones are black:
// predictable, where dropping the alpha would show whatever colour an encoder
// left under transparent pixels.
//
// Errors longjmp back to png_jmpbuf; as in the JPEG decoder the function that
// calls setjmp holds no object with a destructor, and the read structures are
// always destroyed by the caller's PngJob.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "picture/picture.h"

namespace varnelo::picture {
namespace {

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const uint8_t> input;
  size_t position = 0;
  char error[256] = {};
  char first_warning[256] = {};
  int warning_count = 0;

  PngJob() = default;
  PngJob(const PngJob&) = delete;
  PngJob& operator=(const PngJob&) = delete;
  ~PngJob() {
    if (png != nullptr) {
      png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
  }
};

PngJob* JobOf(png_structp png) { return static_cast<PngJob*>(png_get_error_ptr(png)); }

void CopyMessage(char (&to)[256], png_const_charp message) {
  std::strncpy(to, message != nullptr ? message : "(no message)", sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  CopyMessage(JobOf(png)->error, message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
  PngJob* job = JobOf(png);
  if (job->warning_count++ == 0) {
    CopyMessage(job->first_warning, message);
  }
}

void ReadFromMemory(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->input.size() - job->position) {
    png_error(png, "the file ends early");
  }
  std::memcpy(data, job->input.data() + job->position, length);
  job->position += length;
}

// Reads the header and sets up the transformations. Returns false after an error.
bool ReadHeader(PngJob& job, const Limits& limits, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(job.png)) != 0) {
    return false;
  }
  png_set_read_fn(job.png, &job, ReadFromMemory);
  // libpng refuses larger images itself, before it allocates anything for them.
  png_set_user_limits(job.png, static_cast<png_uint_32>(limits.max_side),
                      static_cast<png_uint_32>(limits.max_side));
  png_read_info(job.png, job.info);
  *width = png_get_image_width(job.png, job.info);
  *height = png_get_image_height(job.png, job.info);

  const png_byte color_type = png_get_color_type(job.png, job.info);
  png_set_expand(job.png);
  png_set_strip_16(job.png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(job.png);
  }
  png_color_16 black{};
  png_set_background(job.png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_set_bgr(job.png);
  png_set_interlace_handling(job.png);
  png_read_update_info(job.png, job.info);
  return true;
}

bool ReadRows(PngJob& job, png_bytep* rows) {
  if (setjmp(png_jmpbuf(job.png)) != 0) {
    return false;
  }
  png_read_image(job.png, rows);
  png_read_end(job.png, nullptr);
  return true;
}

// libpng's error texts are terse ("Invalid IHDR data"); the warning before
// them usually names the cause.
std::string LibpngError(const PngJob& job) {
  std::string text = job.error;
  if (job.warning_count > 0) {
    text += std::string(" (") + job.first_warning + ")";
  }
  return text;
}

DecodeResult Fail(DecodeResult result, const std::string& what) {
  result.error = "PNG decoding failed: " + what;
  result.picture = {};
  return result;
}

}  // namespace

DecodeResult DecodePng(std::span<const uint8_t> bytes, const Limits& limits) {
  DecodeResult result;
  result.format = Format::kPng;
  PngJob job;
  job.input = bytes;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  if (job.png != nullptr) {
    job.info = png_create_info_struct(job.png);
  }
  if (job.png == nullptr || job.info == nullptr) {
    return Fail(std::move(result), "libpng could not set up a reader (out of memory?)");
  }

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!ReadHeader(job, limits, &width, &height)) {
    return Fail(std::move(result), LibpngError(job));
  }
  if (std::string size_error = CheckDimensions(width, height, limits); !size_error.empty()) {
    return Fail(std::move(result), size_error);
  }
  if (png_get_rowbytes(job.png, job.info) != static_cast<size_t>(width) * 3) {
    return Fail(std::move(result), "libpng did not deliver 24-bit rows");
  }

  Picture& picture = result.picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.stride = DibStride(picture.width);
  std::vector<png_bytep> rows;
  try {
    picture.pixels.assign(picture.stride * height, 0);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    return Fail(std::move(result), "not enough memory for " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels");
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = picture.pixels.data() + y * picture.stride;
  }

  if (!ReadRows(job, rows.data())) {
    return Fail(std::move(result), LibpngError(job));
  }
  if (job.warning_count > 0) {
    std::string warning = job.first_warning;
    if (job.warning_count > 1) {
      warning += " (and " + std::to_string(job.warning_count - 1) + " more warnings)";
    }
    result.warnings.push_back(std::move(warning));
  }
  return result;
}

}  // namespace varnelo::picture
