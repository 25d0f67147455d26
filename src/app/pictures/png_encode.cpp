/*
 * Writes an RGB picture as a PNG file. WritePngFile checks the buffer size, encodes through libpng
 * into a temporary file beside the target, flushes and syncs it, then renames it over the final
 * name. A libpng error returns through setjmp into EncodeInto as false; warnings are dropped by
 * IgnoreWarning.
 */
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/pictures/picture_encode.h"

namespace lumiglow {
namespace {

void IgnoreWarning(png_structp, png_const_charp) {}

// Encodes into an open file; false when libpng gives up.
bool EncodeInto(std::FILE* file, int width, int height, const std::vector<uint8_t>& rgb) {
  // With no error callback, libpng's default handler longjmps back to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when a later libpng call fails; the structs are freed on both paths.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                  std::string& error) {
  // Example: a 4x3 picture needs exactly 36 bytes; any other size, or a zero or negative side, is
  // refused.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    error = "nothing to draw into '" + path + "'";
    return false;
  }
  std::string temp = path + ".XXXXXX";
  // mkstemp replaces the six X's in place, so temp holds the real name afterwards.
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write picture '" + path + "': " + std::strerror(errno);
    return false;
  }
  // A picture is for anyone to look at, as any file the user makes.
  fchmod(fd, 0644);
  std::FILE* file = fdopen(fd, "wb");
  // Without a FILE the descriptor is closed here; ok stays false, and the temporary file is
  // removed below.
  if (file == nullptr) close(fd);
  bool ok = file != nullptr && EncodeInto(file, width, height, rgb);
  if (file != nullptr) {
    // The data is synced before the rename so the renamed file holds it on disk.
    const bool flushed = std::fflush(file) == 0 && fsync(fd) == 0;
    const bool closed = std::fclose(file) == 0;
    ok = ok && flushed && closed;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  error = "cannot write picture '" + path + "': " + std::strerror(errno);
  // Every failure removes the temporary file, so nothing is left beside the target.
  std::remove(temp.c_str());
  return false;
}

}  // namespace lumiglow
