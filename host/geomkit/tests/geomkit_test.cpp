// Geometry models: the record and element layout the host reads, the decoder's checks of foreign
// bytes, and the refusals of bad input.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdint.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geomkit.h"

namespace {

// Checks geometry models from both ends: circles built with gm_circle are compared with bytes
// spelt out here, and gm_model_decode is fed such bytes, whole, cut and damaged. Because the
// expected bytes do not come from the library, a mistake shared by its writer and reader still
// shows. Tests that build a model share a fixture that initialises it before the body and releases
// it afterwards; the decoder's own tests work on strings alone. Refusals are also checked for side
// effects, by a marker value in the output or a copy of the model's bytes taken beforehand.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One element spelt out byte by byte, little-endian, independent of the library's own code.
std::string Element(uint16_t opcode, uint16_t pen, double a, double b, double c) {
  std::string out;
  // Low byte first: pen 7 becomes the bytes 07 00.
  out += char(opcode & 0xFF);
  out += char(opcode >> 8);
  out += char(pen & 0xFF);
  out += char(pen >> 8);
  for (double value : {a, b, c}) {
    uint64_t bits;
    // The double's bits are copied into an integer so that they can be shifted out lowest byte
    // first. 1.0 is 3FF0000000000000 in hex, so it gives six zero bytes, then F0 and 3F. Three
    // doubles and the two 16-bit numbers make 28 bytes.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) out += char(bits >> (8 * i));
  }
  return out;
}

// The normal is written as given, neither scaled nor checked, so tests can also spell out circles
// that gm_circle would refuse. The result is 3 * 28 = 84 bytes.
std::string Circle(uint16_t pen, double x, double y, double z, double nx, double ny, double nz, double r) {
  return Element(1, pen, x, y, z) + Element(2, 0, nx, ny, nz) + Element(3, 0, r, 0, 0);
}

// Takes the elements in use, not the spare capacity, whose bytes were never written. The copy
// stays valid when the model grows or is released.
std::string ModelBytes(const gm_model& model) {
  return std::string(static_cast<const char*>(model.data), size_t(model.count) * GM_ELEMENT_SIZE);
}

// Decodes from a heap block of exactly `bytes.size()` bytes, so that a read past the end is
// caught by the address sanitizer.
int Decode(const std::string& bytes, gm_shape* shapes = nullptr, int maxShapes = 0) {
  std::vector<unsigned char> exact(bytes.begin(), bytes.end());
  // Empty input goes in as a null pointer with size 0, which the decoder accepts as a model
  // without shapes.
  return gm_model_decode(exact.empty() ? nullptr : exact.data(), long(exact.size()), shapes, maxShapes);
}

class GeomkitTest : public ::testing::Test {
 protected:
  // model_ has no initial values of its own, and gm_circle reads count, capacity and data before
  // it writes, so this has to come first.
  void SetUp() override { ASSERT_EQ(gm_model_init(&model_), 0); }
  // Also runs after a test that has released model_ itself, since a released model can be released
  // again.
  void TearDown() override { gm_model_release(&model_); }
  gm_model model_;
};

TEST_F(GeomkitTest, ModelRecordStartsWithDataPointerThenThirtyTwoBitCount) {
  EXPECT_EQ(offsetof(gm_model, data), 0u);
  // The count follows the pointer without a gap, at offset 8 in a 64-bit build. Reordering the
  // fields would break code that reads the record by offset.
  EXPECT_EQ(offsetof(gm_model, count), sizeof(void*));
  EXPECT_EQ(sizeof(gm_model::count), 4u);
  EXPECT_EQ(model_.data, nullptr);
  EXPECT_EQ(model_.count, 0u);
  EXPECT_EQ(model_.capacity, 0u);
}

TEST_F(GeomkitTest, OneCircleIsThreeElementsOfTheDocumentedBytes) {
  // A vessel of diameter 400 seen from above: radius 200, normal given unnormalised.
  ASSERT_EQ(gm_circle(&model_, 7, gm_point_t(1000, -250.5, 30), gm_vector_t(0, 0, 5), 400.0 / 2), 0);
  EXPECT_EQ(model_.count, 3u);
  // Only the rule is checked, not the growth step; the first circle in fact reserves 16 elements.
  EXPECT_GE(model_.capacity, model_.count);
  const std::string bytes = ModelBytes(model_);
  ASSERT_EQ(bytes.size(), 84u);
  // Byte equality works because the normal is scaled exactly: (0, 0, 5) divided by its largest
  // component is (0, 0, 1), of length 1.
  EXPECT_EQ(bytes, Circle(7, 1000, -250.5, 30, 0, 0, 1, 200.0));
}

TEST_F(GeomkitTest, ShapesRoundTripThroughTheDecoder) {
  struct Case {
    short pen;
    gm_point centre;
    gm_vector normal;  // as given
    gm_vector unit;    // as decoded
    double radius;
  };
  const double s = 1 / std::sqrt(2.0);
  // Pen -3 is stored as 65533 and must come back negative. The normal (3, 4, 0) is scaled to
  // (0.75, 1, 0), of length 1.25, which gives (0.6, 0.8, 0). Squaring 1e300 directly would
  // overflow and squaring 1e-300 would give zero, so those rows need the scaling by the largest
  // component. Radius 0 is allowed.
  const Case cases[] = {
      {1, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 200},
      {-3, {1e6, -2e6, 3.25}, {3, 4, 0}, {0.6, 0.8, 0}, 12.5},
      {32767, {-1, -2, -3}, {0, -1e300, -1e300}, {0, -s, -s}, 0},
      {0, {5, 5, 5}, {1e-300, 0, 0}, {1, 0, 0}, 1e9},
  };
  for (const Case& c : cases) ASSERT_EQ(gm_circle(&model_, c.pen, c.centre, c.normal, c.radius), 0);
  const std::string bytes = ModelBytes(model_);
  ASSERT_EQ(Decode(bytes), 4);  // counting only

  gm_shape shapes[4];
  ASSERT_EQ(Decode(bytes, shapes, 4), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(shapes[i].kind, GM_SHAPE_CIRCLE);
    EXPECT_EQ(shapes[i].pen, c.pen);
    EXPECT_EQ(shapes[i].centre.x, c.centre.x);
    EXPECT_EQ(shapes[i].centre.y, c.centre.y);
    EXPECT_EQ(shapes[i].centre.z, c.centre.z);
    // Normals are compared with a tolerance because both gm_circle and the decoder normalise them,
    // with rounding. Centre and radius are copied unchanged and must match exactly.
    EXPECT_NEAR(shapes[i].normal.x, c.unit.x, 1e-15);
    EXPECT_NEAR(shapes[i].normal.y, c.unit.y, 1e-15);
    EXPECT_NEAR(shapes[i].normal.z, c.unit.z, 1e-15);
    EXPECT_EQ(shapes[i].radius, c.radius);
  }

  // Fewer places than shapes: the first ones are filled, the count tells all.
  gm_shape two[3];
  // The array has one place more than the decoder is told of, so a write too far would change this
  // marker.
  two[2].radius = -1;
  EXPECT_EQ(Decode(bytes, two, 2), 4);
  EXPECT_EQ(two[1].pen, -3);
  EXPECT_EQ(two[2].radius, -1);

  EXPECT_EQ(Decode(""), 0);
}

TEST(GeomkitDecode, EveryCutOfAModelIsRefusedButWholeCircles) {
  const std::string bytes = Circle(1, 1, 2, 3, 0, 0, 1, 4) + Circle(2, 5, 6, 7, 1, 0, 0, 8);
  // The lengths run from 0 to 168. Only 0, 84 and 168 pass, giving 0, 1 and 2 shapes; 28 and 56
  // are whole elements but still a circle cut short.
  for (size_t length = 0; length <= bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const int result = Decode(bytes.substr(0, length));
    if (length % 84 == 0) {
      EXPECT_EQ(result, int(length / 84));
    } else {
      EXPECT_LT(result, 0);
    }
  }
}

TEST(GeomkitDecode, MalformedElementsAreRefused) {
  const std::string good = Circle(1, 0, 0, 0, 0, 0, 1, 10);
  const std::string normal = Element(2, 0, 0, 0, 1);
  const std::string radius = Element(3, 0, 10, 0, 0);
  const std::string centre = Element(1, 1, 0, 0, 0);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Every entry is a multiple of 84 bytes long, so the size check lets it through and the refusal
  // has to come from the elements themselves. The second circle cut to its centre, for instance,
  // still has six elements in all.
  const Case cases[] = {
      {"unknown opcode 0", Element(0, 0, 0, 0, 0) + normal + radius},
      {"unknown opcode 4", Element(4, 1, 0, 0, 0) + normal + radius},
      {"unknown opcode in the middle", centre + Element(9, 0, 0, 0, 1) + radius},
      {"normal first", normal + centre + radius},
      {"radius before normal", centre + radius + normal},
      {"two circle elements", centre + centre + normal},
      {"second circle cut to its centre", good + centre + normal + centre},
      {"pen on the normal", centre + Element(2, 1, 0, 0, 1) + radius},
      {"pen on the radius", centre + normal + Element(3, 5, 10, 0, 0)},
      {"NaN centre", Circle(1, kNaN, 0, 0, 0, 0, 1, 10)},
      {"infinite centre", Circle(1, 0, 0, -kInf, 0, 0, 1, 10)},
      {"NaN normal", Circle(1, 0, 0, 0, 0, kNaN, 1, 10)},
      {"infinite normal", Circle(1, 0, 0, 0, kInf, 0, 0, 10)},
      {"zero normal", Circle(1, 0, 0, 0, 0, 0, 0, 10)},
      {"negative radius", Circle(1, 0, 0, 0, 0, 0, 1, -1)},
      {"NaN radius", Circle(1, 0, 0, 0, 0, 0, 1, kNaN)},
      {"infinite radius", Circle(1, 0, 0, 0, 0, 0, 1, kInf)},
      {"radius element with more figures", centre + normal + Element(3, 0, 10, 1, 0)},
      {"bad circle after a good one", good + Circle(1, 0, 0, 0, 0, 0, 0, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gm_shape shape;
    // The marker matters most for the bad circle after a good one: a decoder that wrote while
    // checking would have filled this shape before meeting the bad circle.
    shape.radius = -7;
    EXPECT_LT(Decode(c.bytes, &shape, 1), 0);
    EXPECT_EQ(shape.radius, -7) << "a refused model hands out no shape";
  }
}

TEST(GeomkitDecode, BadArgumentsAreRefused) {
  const std::string good = Circle(1, 0, 0, 0, 0, 0, 1, 10);
  gm_shape shape;
  EXPECT_LT(gm_model_decode(nullptr, 84, nullptr, 0), 0);
  EXPECT_LT(gm_model_decode(good.data(), -84, nullptr, 0), 0);
  // Room for one shape is claimed without an array to put it in.
  EXPECT_LT(gm_model_decode(good.data(), 84, nullptr, 1), 0);
  EXPECT_LT(gm_model_decode(good.data(), 84, &shape, -1), 0);
  // This code tells bad arguments from malformed bytes, for which the decoder sets
  // ERROR_INVALID_DATA.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(gm_model_decode(nullptr, 0, nullptr, 0), 0);
}

TEST_F(GeomkitTest, BadShapesAndModelsAreRefusedAndLeaveTheModelAlone) {
  ASSERT_EQ(gm_circle(&model_, 1, gm_point_t(0, 0, 0), gm_vector_t(0, 0, 1), 1), 0);
  // The model holds one circle first, so that a refused call has something it could damage.
  const std::string before = ModelBytes(model_);
  struct Case {
    const char* what;
    gm_point centre;
    gm_vector normal;
    double radius;
  };
  const Case cases[] = {
      {"zero normal", {0, 0, 0}, {0, 0, 0}, 1},
      {"NaN normal", {0, 0, 0}, {kNaN, 0, 1}, 1},
      {"infinite normal", {0, 0, 0}, {0, kInf, 0}, 1},
      {"negative radius", {0, 0, 0}, {0, 0, 1}, -0.5},
      {"NaN radius", {0, 0, 0}, {0, 0, 1}, kNaN},
      {"infinite radius", {0, 0, 0}, {0, 0, 1}, kInf},
      {"NaN centre", {kNaN, 0, 0}, {0, 0, 1}, 1},
      {"infinite centre", {0, 0, -kInf}, {0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(gm_circle(&model_, 2, c.centre, c.normal, c.radius), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The string's length follows from the count, so this catches an added element as well as a
    // changed byte.
    EXPECT_EQ(ModelBytes(model_), before);
  }

  EXPECT_LT(gm_model_init(nullptr), 0);
  EXPECT_LT(gm_circle(nullptr, 1, gm_point_t(0, 0, 0), gm_vector_t(0, 0, 1), 1), 0);
  // Records that gm_model_init never made: more elements than room, data without room.
  unsigned char stray[GM_ELEMENT_SIZE];
  gm_model overfull{nullptr, 3, 0};
  // If this record were accepted, growing it would pass an array on the stack to realloc. For the
  // same reason it is not given to gm_model_release.
  gm_model foreign{stray, 0, 0};
  EXPECT_LT(gm_circle(&overfull, 1, gm_point_t(0, 0, 0), gm_vector_t(0, 0, 1), 1), 0);
  EXPECT_LT(gm_circle(&foreign, 1, gm_point_t(0, 0, 0), gm_vector_t(0, 0, 1), 1), 0);
}

TEST_F(GeomkitTest, ManyCirclesGrowTheModelAndReleaseEmptiesIt) {
  // The 3000 elements take the capacity from 16 by doubling to 4096, so the array is reallocated
  // many times and the earlier circles must survive each move.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(gm_circle(&model_, short(i), gm_point_t(i, 0, 0), gm_vector_t(0, 1, 0), i), 0);
  }
  EXPECT_EQ(model_.count, 3000u);
  std::vector<gm_shape> shapes(1000);
  ASSERT_EQ(Decode(ModelBytes(model_), shapes.data(), 1000), 1000);
  // Pen, centre and radius carry the index, so the last shape shows whether the order was kept.
  EXPECT_EQ(shapes[999].pen, 999);
  EXPECT_EQ(shapes[999].centre.x, 999);

  gm_model_release(&model_);
  EXPECT_EQ(model_.data, nullptr);
  EXPECT_EQ(model_.count, 0u);
  EXPECT_EQ(model_.capacity, 0u);
  gm_model_release(&model_);  // twice is harmless
  gm_model_release(nullptr);

  // A model that never held a circle has no data, and releasing it must work too.
  gm_model empty;
  ASSERT_EQ(gm_model_init(&empty), 0);
  gm_model_release(&empty);
  EXPECT_EQ(empty.data, nullptr);
}

}  // namespace
