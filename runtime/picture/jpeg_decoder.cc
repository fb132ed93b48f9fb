// JPEG decoding with libjpeg: a decompression object reading from memory, the
// default decompression parameters and one scanline at a time.
//
// libjpeg reports a fatal error by calling error_exit, which by default prints
// and ends the process. Ours records the message and longjmps back to the call
// that started the step. Everything libjpeg touches lives in a JpegJob owned by
// the caller, whose destructor always destroys the decompression object; the
// functions that call setjmp hold no object with a destructor, so the jump
// skips no clean-up. Warnings are kept (output_message never prints): data that
// ends early is filled in by libjpeg and the picture is still returned.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <new>

#include <jpeglib.h>

#include "picture/picture.h"

namespace varnelo::picture {
namespace {

// A progressive file may carry any number of scans, each a full pass over the
// coefficients; a few hundred bytes can ask for hours of work. Real encoders
// write about ten.
constexpr int kMaxScans = 500;

// Why a step jumped back.
enum class Stop { kLibjpegError, kTooManyScans, kNoScanline };

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it converts back
  std::jmp_buf jump;
  Stop stop;
  // libjpeg formats its messages into buffers of this size.
  char error[JMSG_LENGTH_MAX];
  char first_warning[JMSG_LENGTH_MAX];
};

struct JpegJob {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  bool created = false;

  JpegJob() = default;
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;
  ~JpegJob() {
    if (created) {
      jpeg_destroy_decompress(&cinfo);
    }
  }
};

ErrorManager* ErrorsOf(j_common_ptr cinfo) { return reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  ErrorManager* errors = ErrorsOf(cinfo);
  errors->stop = Stop::kLibjpegError;
  (*cinfo->err->format_message)(cinfo, errors->error);
  std::longjmp(errors->jump, 1);
}

// libjpeg calls this for the first warning only (and for trace messages, which
// stay off); it would print to stderr.
void OutputMessage(j_common_ptr cinfo) {
  ErrorManager* errors = ErrorsOf(cinfo);
  if (errors->first_warning[0] == '\0') {
    (*cinfo->err->format_message)(cinfo, errors->first_warning);
  }
}

void ProgressMonitor(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) {
    ErrorManager* errors = ErrorsOf(cinfo);
    errors->stop = Stop::kTooManyScans;
    std::longjmp(errors->jump, 1);
  }
}

// Sets up the object and reads the header. Returns false after an error.
bool ReadHeader(JpegJob& job, std::span<const uint8_t> bytes, const Limits& limits) {
  job.cinfo.err = jpeg_std_error(&job.errors.pub);
  job.errors.pub.error_exit = ErrorExit;
  job.errors.pub.output_message = OutputMessage;
  if (setjmp(job.errors.jump) != 0) {
    return false;
  }
  jpeg_create_decompress(&job.cinfo);
  job.created = true;
  // Progressive files keep every coefficient in memory; cap that by the same
  // pixel limit so a forged header fails in libjpeg instead of exhausting memory.
  job.cinfo.mem->max_memory_to_use = static_cast<long>(limits.max_pixels) * 16 + (16L << 20);
  job.progress.progress_monitor = ProgressMonitor;
  job.cinfo.progress = &job.progress;
  jpeg_mem_src(&job.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&job.cinfo, TRUE);
  jpeg_calc_output_dimensions(&job.cinfo);
  return true;
}

// Turns one decoded scanline into B, G, R bytes.
void ConvertRow(const jpeg_decompress_struct& cinfo, const JSAMPLE* in, uint8_t* out) {
  const JDIMENSION width = cinfo.output_width;
  switch (cinfo.out_color_space) {
    case JCS_GRAYSCALE:
      for (JDIMENSION x = 0; x < width; ++x, out += 3) {
        out[0] = out[1] = out[2] = in[x];
      }
      break;
    case JCS_CMYK:
      // Adobe's files store the inks inverted; others as plain amounts of ink.
      for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!cinfo.saw_Adobe_marker) {
          c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        out[0] = static_cast<uint8_t>((y * k + 127) / 255);
        out[1] = static_cast<uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<uint8_t>((c * k + 127) / 255);
      }
      break;
    default:  // JCS_RGB
      for (JDIMENSION x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
      break;
  }
}

// Decodes every row into pixels. Returns false after an error.
bool ReadRows(JpegJob& job, JSAMPLE* row, uint8_t* pixels, size_t stride) {
  if (setjmp(job.errors.jump) != 0) {
    return false;
  }
  jpeg_start_decompress(&job.cinfo);
  while (job.cinfo.output_scanline < job.cinfo.output_height) {
    uint8_t* out = pixels + static_cast<size_t>(job.cinfo.output_scanline) * stride;
    JSAMPROW rows[1] = {row};
    // Reading from memory never suspends, so every call supplies a row; one
    // that supplies none would loop forever.
    if (jpeg_read_scanlines(&job.cinfo, rows, 1) != 1) {
      job.errors.stop = Stop::kNoScanline;
      return false;
    }
    ConvertRow(job.cinfo, row, out);
  }
  jpeg_finish_decompress(&job.cinfo);
  return true;
}

std::string StopReason(const ErrorManager& errors) {
  switch (errors.stop) {
    case Stop::kTooManyScans:
      return "the progressive file has more than " + std::to_string(kMaxScans) + " scans";
    case Stop::kNoScanline:
      return "the decoder supplied no scanline";
    case Stop::kLibjpegError:
      break;
  }
  return errors.error;
}

DecodeResult Fail(DecodeResult result, const std::string& what) {
  result.error = "JPEG decoding failed: " + what;
  result.picture = {};
  return result;
}

}  // namespace

DecodeResult DecodeJpeg(std::span<const uint8_t> bytes, const Limits& limits) {
  DecodeResult result;
  result.format = Format::kJpeg;
  JpegJob job;
  if (!ReadHeader(job, bytes, limits)) {
    return Fail(std::move(result), StopReason(job.errors));
  }

  const jpeg_decompress_struct& cinfo = job.cinfo;
  if (std::string size_error = CheckDimensions(cinfo.output_width, cinfo.output_height, limits);
      !size_error.empty()) {
    return Fail(std::move(result), size_error);
  }
  const int components = cinfo.output_components;
  const bool supported = (cinfo.out_color_space == JCS_GRAYSCALE && components == 1) ||
                         (cinfo.out_color_space == JCS_RGB && components == 3) ||
                         (cinfo.out_color_space == JCS_CMYK && components == 4);
  if (!supported) {
    return Fail(std::move(result), "colour space " + std::to_string(cinfo.out_color_space) +
                                       " with " + std::to_string(components) +
                                       " components cannot be shown");
  }

  Picture& picture = result.picture;
  picture.width = static_cast<int>(cinfo.output_width);
  picture.height = static_cast<int>(cinfo.output_height);
  picture.stride = DibStride(picture.width);
  std::vector<JSAMPLE> row;
  try {
    picture.pixels.assign(picture.stride * static_cast<size_t>(picture.height), 0);
    row.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(components));
  } catch (const std::bad_alloc&) {
    return Fail(std::move(result), "not enough memory for " + std::to_string(picture.width) +
                                       " x " + std::to_string(picture.height) + " pixels");
  }

  if (!ReadRows(job, row.data(), picture.pixels.data(), picture.stride)) {
    return Fail(std::move(result), StopReason(job.errors));
  }
  if (job.errors.pub.num_warnings > 0) {
    std::string warning = job.errors.first_warning;
    if (job.errors.pub.num_warnings > 1) {
      warning += " (and " + std::to_string(job.errors.pub.num_warnings - 1) + " more warnings)";
    }
    result.warnings.push_back(std::move(warning));
  }
  return result;
}

}  // namespace varnelo::picture
