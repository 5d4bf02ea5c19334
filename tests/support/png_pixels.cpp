// Answers questions about the pixels of a PNG file, for the tests of pictures:
//   png_pixels FILE size                               width and height
//   png_pixels FILE count R G B TOLERANCE [X0 Y0 X1 Y1]  pixels near that colour (in the rectangle)
//   png_pixels FILE box R G B TOLERANCE                 their bounding box "X0 Y0 X1 Y1" or "none"
//   png_pixels FILE differs OTHER R G B [X0 Y0 X1 Y1]  "N M": N pixels differ from OTHER's (outside
//                                                     the rectangle), M of them are no blend of
//                                                     OTHER's pixel and the colour R G B
// A colour of -1 -1 -1 stands for every pixel that is not the background (the top left pixel).
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int Pixel(cairo_surface_t* image, int x, int y, int c) {
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned int p = *reinterpret_cast<const unsigned int*>(data + y * stride + x * 4);
  return static_cast<int>((p >> (16 - 8 * c)) & 0xFF);
}

// What differs between two pictures of one size, and whether each difference is the colour laid
// over the other picture (in any strength, as its edges are).
int Differs(cairo_surface_t* image, int argc, char** argv) {
  if (argc < 7) return 2;
  cairo_surface_t* other = cairo_image_surface_create_from_png(argv[3]);
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> owned(other, cairo_surface_destroy);
  const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  if (cairo_surface_status(other) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(other) != width ||
      cairo_image_surface_get_height(other) != height) {
    std::fprintf(stderr, "png_pixels: %s is no PNG picture of the same size\n", argv[3]);
    return 1;
  }
  const double colour[3] = {std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6])};
  int skip[4] = {0, 0, 0, 0};
  if (argc >= 11)
    for (int i = 0; i < 4; ++i) skip[i] = std::atoi(argv[7 + i]);
  long differ = 0, unexplained = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (x >= skip[0] && x <= skip[2] && y >= skip[1] && y <= skip[3] && argc >= 11) continue;
      double a[3], b[3];
      int distance = 0;
      for (int c = 0; c < 3; ++c) {
        a[c] = Pixel(image, x, y, c);
        b[c] = Pixel(other, x, y, c);
        distance = std::max(distance, static_cast<int>(std::abs(a[c] - b[c])));
      }
      if (distance <= 8) continue;
      ++differ;
      // The strength of the colour over the other picture's pixel that comes nearest.
      double along = 0, length = 0;
      for (int c = 0; c < 3; ++c) {
        along += (a[c] - b[c]) * (colour[c] - b[c]);
        length += (colour[c] - b[c]) * (colour[c] - b[c]);
      }
      const double alpha = length > 0 ? std::min(1.0, std::max(0.0, along / length)) : 0;
      double residual = 0;
      for (int c = 0; c < 3; ++c)
        residual = std::max(residual, std::abs(a[c] - (alpha * colour[c] + (1 - alpha) * b[c])));
      if (residual > 24) ++unexplained;
    }
  std::printf("%ld %ld\n", differ, unexplained);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: png_pixels FILE size|count|box|differs ...\n");
    return 2;
  }
  cairo_surface_t* image = cairo_image_surface_create_from_png(argv[1]);
  // Destroyed on every way out: a sanitizer build ends a leaking run before its answer is out.
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> owned(image, cairo_surface_destroy);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "png_pixels: %s cannot be read as a PNG file\n", argv[1]);
    return 1;
  }
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const std::string question = argv[2];
  if (question == "size") {
    std::printf("%d %d\n", width, height);
    return 0;
  }
  if (question == "differs") return Differs(image, argc, argv);
  if (argc < 7) return 2;
  const int colour[3] = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
  const int tolerance = std::atoi(argv[6]);
  int x0 = 0, y0 = 0, x1 = width, y1 = height;
  if (argc >= 11) {
    x0 = std::max(0, std::atoi(argv[7]));
    y0 = std::max(0, std::atoi(argv[8]));
    x1 = std::min(width, std::atoi(argv[9]));
    y1 = std::min(height, std::atoi(argv[10]));
  }
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto rgb = [&](int x, int y, int c) {
    const unsigned int p = *reinterpret_cast<const unsigned int*>(data + y * stride + x * 4);
    return static_cast<int>((p >> (16 - 8 * c)) & 0xFF);
  };
  const bool other = colour[0] < 0;
  long count = 0;
  int bx0 = width, by0 = height, bx1 = -1, by1 = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int distance = 0;
      for (int c = 0; c < 3; ++c)
        distance = std::max(distance, std::abs(rgb(x, y, c) - (other ? rgb(0, 0, c) : colour[c])));
      if (other ? distance <= tolerance : distance > tolerance) continue;
      ++count;
      bx0 = std::min(bx0, x);
      by0 = std::min(by0, y);
      bx1 = std::max(bx1, x);
      by1 = std::max(by1, y);
    }
  if (question == "count")
    std::printf("%ld\n", count);
  else if (count == 0)
    std::printf("none\n");
  else
    std::printf("%d %d %d %d\n", bx0, by0, bx1, by1);
  return 0;
}
