// Draws the badge from filled shapes: every shape is a polygon cut into
// triangles that pixman rasterises with anti-aliasing, filled with a solid
// colour or a pixman gradient. Coordinates are in units of the badge radius,
// centred on the canvas, y pointing down.
#include "icon/badge.h"

#include <pixman.h>

#include <cmath>
#include <numbers>
#include <span>

namespace varnelo::tools {
namespace {

// Paints the badge from back to front on one canvas: rim, studs, blue field, gloss, shield and
// steering wheel, each covering part of what lies below, so the order of the calls is part of the
// picture. Shapes are built as points in badge units and turned into triangles by Fan, Ring or
// Bar; Canvas::Map converts both these and the gradient points to pixels, which keeps colour and
// shape aligned at every size. Canvas::Fill blends a Source through the triangles, and Take copies
// the finished pixels out. The size decides which details are drawn, and the flat style swaps
// gradients for solid palette colours without anti-aliasing.
struct Point {
  double x;
  double y;
};

struct Rgb {
  uint8_t r, g, b;
};

// Widens 8-bit channels to pixman's 16 bits; 257 is the exact factor, as 255 * 257 = 65535. The
// colour channels are multiplied by alpha because a solid fill takes premultiplied colour, unlike
// the gradient stops in ToStops.
pixman_color_t ToPixman(Rgb c, double alpha = 1.0) {
  auto channel = [alpha](uint8_t v) {
    return static_cast<uint16_t>(std::lround(v * 257.0 * alpha));
  };
  return {channel(c.r), channel(c.g), channel(c.b),
          static_cast<uint16_t>(std::lround(65535 * alpha))};
}

// Owns the pixman image being painted. Passing no pixel buffer makes pixman allocate a cleared
// one, so the canvas starts fully transparent. The radius of 0.48 of the size leaves a small
// margin: at 256 pixels it is 122.88 around a centre of 128, so the badge spans 5.12 to 250.88.
class Canvas {
 public:
  Canvas(int size, pixman_format_code_t mask_format)
      : size_(size),
        mask_format_(mask_format),
        radius_(size * 0.48),
        image_(pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, nullptr, 0)) {}
  // A copy would release the same image twice.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() { pixman_image_unref(image_); }

  int size() const { return size_; }

  // Badge units to canvas pixels.
  pixman_point_fixed_t Map(Point p) const {
    const double c = size_ / 2.0;
    return {pixman_double_to_fixed(c + p.x * radius_), pixman_double_to_fixed(c + p.y * radius_)};
  }
  pixman_fixed_t MapX(double x) const { return pixman_double_to_fixed(size_ / 2.0 + x * radius_); }
  pixman_fixed_t MapY(double y) const { return pixman_double_to_fixed(size_ / 2.0 + y * radius_); }
  // A length, unlike a position, is scaled but not moved to the canvas centre.
  pixman_fixed_t MapLength(double d) const { return pixman_double_to_fixed(d * radius_); }

  // The zero offsets put the source's origin on the canvas's, which is why gradients can use Map's
  // coordinates. The triangles of one call are gathered into one mask and the source is blended
  // through it once, so a translucent shape must be passed whole: split over two calls, it would
  // darken where the parts meet.
  void Fill(pixman_image_t* source, std::span<const pixman_triangle_t> triangles) {
    pixman_composite_triangles(PIXMAN_OP_OVER, source, image_, mask_format_, 0, 0, 0, 0,
                               static_cast<int>(triangles.size()), triangles.data());
  }

  Argb32Image Take() const {
    Argb32Image out;
    out.size = size_;
    out.pixels.resize(static_cast<size_t>(size_) * size_);
    const auto* bits = pixman_image_get_data(image_);
    // pixman gives the stride in bytes, and a row may be longer than its visible pixels, so source
    // and destination rows are indexed separately.
    const int stride = pixman_image_get_stride(image_) / 4;
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        out.pixels[y * size_ + x] = bits[y * stride + x];
      }
    }
    return out;
  }

 private:
  int size_;
  pixman_format_code_t mask_format_;  // PIXMAN_a8 anti-aliases, PIXMAN_a1 does not
  double radius_;
  pixman_image_t* image_;
};

// Owns a pixman source image.
class Source {
 public:
  // Takes over the caller's reference to the image; the destructor gives it back.
  explicit Source(pixman_image_t* image) : image_(image) {}
  // Functions can still return a Source although it cannot be copied, because a temporary in a
  // return statement is built directly in the caller's object.
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source() { pixman_image_unref(image_); }
  pixman_image_t* get() const { return image_; }

 private:
  pixman_image_t* image_;
};

Source Solid(Rgb c, double alpha = 1.0) {
  const pixman_color_t color = ToPixman(c, alpha);
  return Source(pixman_image_create_solid_fill(&color));
}

// A gradient stop: at runs from 0 at the start to 1 at the end, and a table lists its stops in
// rising order, as pixman expects.
struct Stop {
  double at;
  Rgb color;
  double alpha = 1.0;
};

std::vector<pixman_gradient_stop_t> ToStops(std::span<const Stop> stops) {
  std::vector<pixman_gradient_stop_t> out;
  for (const Stop& s : stops) {
    // Gradient stops are given unpremultiplied.
    const pixman_color_t color = {static_cast<uint16_t>(s.color.r * 257),
                                  static_cast<uint16_t>(s.color.g * 257),
                                  static_cast<uint16_t>(s.color.b * 257),
                                  static_cast<uint16_t>(std::lround(65535 * s.alpha))};
    out.push_back({pixman_double_to_fixed(s.at), color});
  }
  return out;
}

// A radial gradient from a focus point (inner circle of radius 0) to a circle.
Source Radial(const Canvas& canvas, Point focus, Point centre, double radius,
              std::span<const Stop> stops) {
  // pixman draws nothing beyond the last stop of a gradient that does not repeat, so the outer
  // circle has to contain the whole shape it fills.
  const auto fixed_stops = ToStops(stops);
  const pixman_point_fixed_t inner = canvas.Map(focus);
  const pixman_point_fixed_t outer = canvas.Map(centre);
  return Source(pixman_image_create_radial_gradient(&inner, &outer, 0, canvas.MapLength(radius),
                                                    fixed_stops.data(),
                                                    static_cast<int>(fixed_stops.size())));
}

Source Linear(const Canvas& canvas, Point from, Point to, std::span<const Stop> stops) {
  const auto fixed_stops = ToStops(stops);
  const pixman_point_fixed_t p1 = canvas.Map(from);
  const pixman_point_fixed_t p2 = canvas.Map(to);
  return Source(pixman_image_create_linear_gradient(&p1, &p2, fixed_stops.data(),
                                                    static_cast<int>(fixed_stops.size())));
}

// Two degrees per segment: the chord strays from the true circle by 0.00015 of the radius, about
// 0.02 pixel on a 256-pixel badge.
constexpr int kCircleSegments = 180;

// The first point is not repeated at the end, so users must close the outline themselves. The
// points start at the same angle for every radius, which lets Ring pair two circles by index.
std::vector<Point> CirclePoints(Point centre, double radius) {
  std::vector<Point> points;
  for (int i = 0; i < kCircleSegments; ++i) {
    const double angle = 2 * std::numbers::pi * i / kCircleSegments;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return points;
}

// Triangles of a polygon that is star-shaped around centre.
std::vector<pixman_triangle_t> Fan(const Canvas& canvas, Point centre,
                                   std::span<const Point> outline) {
  std::vector<pixman_triangle_t> triangles;
  const pixman_point_fixed_t c = canvas.Map(centre);
  for (size_t i = 0; i < outline.size(); ++i) {
    // The modulo joins the last point to the first and closes the outline.
    triangles.push_back({c, canvas.Map(outline[i]), canvas.Map(outline[(i + 1) % outline.size()])});
  }
  return triangles;
}

std::vector<pixman_triangle_t> Disc(const Canvas& canvas, Point centre, double radius) {
  const auto points = CirclePoints(centre, radius);
  return Fan(canvas, centre, points);
}

// Cuts the band into one four-sided piece per segment and each piece into two triangles. The hole
// is left unpainted, so what was drawn there before stays visible.
std::vector<pixman_triangle_t> Ring(const Canvas& canvas, Point centre, double outer,
                                    double inner) {
  const auto a = CirclePoints(centre, outer);
  const auto b = CirclePoints(centre, inner);
  std::vector<pixman_triangle_t> triangles;
  for (size_t i = 0; i < a.size(); ++i) {
    const size_t j = (i + 1) % a.size();
    triangles.push_back({canvas.Map(a[i]), canvas.Map(a[j]), canvas.Map(b[i])});
    triangles.push_back({canvas.Map(b[i]), canvas.Map(a[j]), canvas.Map(b[j])});
  }
  return triangles;
}

// A bar of the given width from one point to another.
std::vector<pixman_triangle_t> Bar(const Canvas& canvas, Point from, Point to, double width) {
  // Steps half the width to each side along the normal. From (-0.26, 0.02) to (0.26, 0.02) with
  // width 0.06 the normal is (0, 0.03), giving edges at y 0.05 and -0.01. The two points must
  // differ, since their distance is a divisor.
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  const double nx = -dy / length * width / 2;
  const double ny = dx / length * width / 2;
  const Point p[4] = {{from.x + nx, from.y + ny},
                      {to.x + nx, to.y + ny},
                      {to.x - nx, to.y - ny},
                      {from.x - nx, from.y - ny}};
  return {{canvas.Map(p[0]), canvas.Map(p[1]), canvas.Map(p[2])},
          {canvas.Map(p[0]), canvas.Map(p[2]), canvas.Map(p[3])}};
}

// A point on a quadratic Bezier curve: a at t = 0, b at t = 1, and at t = 0.5 a quarter of a, half
// of control and a quarter of b.
Point Quadratic(Point a, Point control, Point b, double t) {
  const double u = 1 - t;
  return {u * u * a.x + 2 * u * t * control.x + t * t * b.x,
          u * u * a.y + 2 * u * t * control.y + t * t * b.y};
}

// The shield's outline, clockwise from its top-left corner, scaled by `scale`.
std::vector<Point> ShieldOutline(double scale, Point offset) {
  constexpr int kSteps = 24;
  std::vector<Point> points;
  auto add_curve = [&](Point a, Point control, Point b) {
    // Stops short of b, because the next curve starts there. The six curves thus give 144 points
    // with no duplicates, and the last one leads back to the first point.
    for (int i = 0; i < kSteps; ++i) {
      points.push_back(Quadratic(a, control, b, double(i) / kSteps));
    }
  };
  const Point top_left{-0.46, -0.38}, top_middle{0.0, -0.50}, top_right{0.46, -0.38};
  const Point right_waist{0.46, 0.02}, bottom{0.0, 0.58}, left_waist{-0.46, 0.02};
  add_curve(top_left, {-0.20, -0.38}, top_middle);
  add_curve(top_middle, {0.20, -0.38}, top_right);
  add_curve(top_right, {0.46, -0.18}, right_waist);
  add_curve(right_waist, {0.44, 0.40}, bottom);
  add_curve(bottom, {-0.44, 0.40}, left_waist);
  add_curve(left_waist, {-0.46, -0.18}, top_left);
  // Scales around the origin before moving, so the origin lands on offset, which DrawBadge then
  // uses as the centre of the fan.
  for (Point& p : points) {
    p = {p.x * scale + offset.x, p.y * scale + offset.y};
  }
  return points;
}

constexpr Rgb kRimDark{96, 60, 8};
constexpr Rgb kNavy{10, 36, 106};
constexpr Rgb kWheelBlue{18, 52, 140};
// Entries of the standard 16-colour palette, for the flat style.
constexpr Rgb kVgaOlive{128, 128, 0};
constexpr Rgb kVgaYellow{255, 255, 0};
constexpr Rgb kVgaNavy{0, 0, 128};
constexpr Rgb kVgaWhite{255, 255, 255};

}  // namespace

Argb32Image DrawBadge(int size, BadgeStyle style) {
  const bool flat = style == BadgeStyle::kFlat;
  // A one-bit mask covers a pixel wholly or not at all. As the flat style also uses only opaque
  // colours, its image holds nothing but palette colours and transparent pixels.
  Canvas canvas(size, flat ? PIXMAN_a1 : PIXMAN_a8);
  // Three levels of detail: up to 16 pixels, 17 to 47, and 48 or more.
  const bool small = size <= 16;
  const bool large = size >= 48;
  const Point centre{0, 0};

  // Rim: a dark edge, then the gold band lit from the upper left.
  {
    Source edge = Solid(flat ? kVgaOlive : kRimDark);
    canvas.Fill(edge.get(), Disc(canvas, centre, 1.0));
    const Stop gold[] = {{0.0, {255, 240, 170}}, {0.55, {226, 176, 58}}, {1.0, {150, 98, 14}}};
    // The farthest point of the band lies 0.90 + 0.14 = 1.04 from the gradient's centre, within
    // its radius of 1.25, so no part is left without colour.
    Source band =
        flat ? Solid(kVgaYellow) : Radial(canvas, {-0.45, -0.55}, {-0.1, -0.1}, 1.25, gold);
    // What stays visible of the dark disc is the edge. At 16 pixels the radius is 7.68, so 0.14 of
    // it gives an edge of about one pixel, where 0.10 would give only 0.77.
    canvas.Fill(band.get(), Disc(canvas, centre, small ? 0.86 : 0.90));
  }
  // Studs around the rim, on the larger images.
  if (large) {
    Source stud = Solid(flat ? kVgaOlive : Rgb{120, 78, 12});
    for (int i = 0; i < 16; ++i) {
      // The half step keeps studs off the horizontal and vertical axes: the first sits at 11.25
      // degrees.
      const double angle = 2 * std::numbers::pi * (i + 0.5) / 16;
      // With the larger radius of 0.035 a stud reaches from 0.80 to 0.87, between the field's line
      // at 0.79 and the dark edge at 0.90.
      canvas.Fill(stud.get(), Disc(canvas, {0.835 * std::cos(angle), 0.835 * std::sin(angle)},
                                   flat ? 0.035 : 0.028));
    }
  }
  // The blue field, with a thin dark line where it meets the rim.
  const double field = small ? 0.70 : 0.76;
  {
    Source line = Solid(flat ? kVgaOlive : kRimDark);
    // Drawn 0.03 wider than the field so that a line remains around it; on small images both discs
    // have the same radius and no separate line is left.
    canvas.Fill(line.get(), Disc(canvas, centre, field + (small ? 0.0 : 0.03)));
    const Stop blue[] = {{0.0, {86, 150, 228}}, {0.6, {28, 78, 168}}, {1.0, kNavy}};
    Source fill =
        flat ? Solid(kVgaNavy) : Radial(canvas, {-0.25, -0.35}, {0.0, -0.05}, field * 1.15, blue);
    canvas.Fill(fill.get(), Disc(canvas, centre, field));
  }
  // A soft gloss over the upper half of the field, under the shield.
  if (!small && !flat) {
    const Stop gloss[] = {{0.0, {255, 255, 255}, 0.30}, {1.0, {255, 255, 255}, 0.0}};
    Source light = Linear(canvas, {0.0, -field}, {0.0, -0.05}, gloss);
    std::vector<Point> cap;
    // Both ends are included, so 91 points run over the top from left to right; with y pointing
    // down, angles between pi and 2 pi lie in the upper half.
    for (int i = 0; i <= 90; ++i) {
      const double angle = std::numbers::pi + std::numbers::pi * i / 90;
      cap.push_back({(field - 0.02) * std::cos(angle), (field - 0.02) * std::sin(angle) * 0.92});
    }
    canvas.Fill(light.get(), Fan(canvas, {0.0, -0.2}, cap));
  }
  // The shield, white shading to pale grey.
  const double shield_scale = small ? 1.05 : 1.0;
  const Point shield_offset{0.0, small ? 0.02 : 0.0};
  {
    const auto outline = ShieldOutline(shield_scale, shield_offset);
    if (!small && !flat) {
      Source shadow = Solid({4, 18, 60}, 0.55);
      std::vector<Point> shifted = outline;
      for (Point& p : shifted) {
        p = {p.x + 0.035, p.y + 0.045};
      }
      // The shadow goes under the shield and shows only where the shift to the lower right exposes
      // it. Its fan centre is the shift alone because shield_offset is zero whenever this branch
      // runs; a change to either must keep them in step.
      canvas.Fill(shadow.get(), Fan(canvas, {0.035, 0.045}, shifted));
    }
    const Stop white[] = {{0.0, {255, 255, 255}}, {1.0, {200, 208, 222}}};
    Source fill = flat ? Solid(kVgaWhite) : Linear(canvas, {-0.3, -0.5}, {0.3, 0.6}, white);
    canvas.Fill(fill.get(), Fan(canvas, shield_offset, outline));
  }
  // The steering wheel on the shield.
  {
    const Point hub{0.0, small ? 0.03 : 0.02};
    Source blue = Solid(flat ? kVgaNavy : kWheelBlue);
    if (small) {
      // Small images get a thicker ring without hub or spokes: at 16 pixels its width of 0.18 is
      // about 1.4 pixels.
      canvas.Fill(blue.get(), Ring(canvas, hub, 0.33, 0.15));
    } else {
      canvas.Fill(blue.get(), Ring(canvas, hub, 0.30, 0.215));
      canvas.Fill(blue.get(), Disc(canvas, hub, 0.075));
      // Relatively wider on middle sizes, to stay above one pixel: at 32 pixels 0.075 gives 1.15,
      // while 0.06 would give 0.92.
      const double spoke = large ? 0.06 : 0.075;
      // The spokes end at 0.26 from the hub, inside the ring's band from 0.215 to 0.30, so their
      // square ends are hidden. Overlaps do not show, as every part has the same opaque colour.
      canvas.Fill(blue.get(), Bar(canvas, {-0.26, hub.y}, {0.26, hub.y}, spoke));
      canvas.Fill(blue.get(), Bar(canvas, hub, {0.0, hub.y + 0.26}, spoke));
    }
  }
  return canvas.Take();
}

}  // namespace varnelo::tools
