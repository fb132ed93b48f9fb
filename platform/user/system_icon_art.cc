// The message icons' artwork: the shapes every desktop uses for these four meanings (a red disc
// with a white cross, a yellow triangle with a black exclamation mark, blue discs with a white
// "i" and a white question mark), each described once in fractions of the icon's side and
// drawn at the pixel size asked.
//
// Each shape is a signed distance in pixels (negative inside), and a pixel is covered by
// one half minus the distance at its centre, clamped to [0, 1]: an edge is one pixel of
// antialiasing wide at every size, where an image made for 32 pixels and enlarged to 64 would
// be two pixels soft, and one shrunk would lose its strokes. The layers are composed over each
// other back to front.
#include "user/system_icon_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace user::icon {

namespace {

struct Point {
  double x;
  double y;
};

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

double Disc(Point p, Point centre, double radius) {
  return Length(p.x - centre.x, p.y - centre.y) - radius;
}

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length_squared = dx * dx + dy * dy;
  double t = length_squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length_squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A stroke with round ends from a to b, half_width either side of the line.
double Stroke(Point p, Point a, Point b, double half_width) {
  return DistanceToSegment(p, a, b) - half_width;
}

// A triangle a, b, c (clockwise on the screen), its corners rounded by rounding.
double RoundedTriangle(Point p, Point a, Point b, Point c, double rounding) {
  const Point corners[] = {a, b, c};
  double nearest = 1e9;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const Point from = corners[i];
    const Point to = corners[(i + 1) % 3];
    nearest = std::min(nearest, DistanceToSegment(p, from, to));
    // Clockwise on a screen whose y grows downwards: inside is to the right of each edge.
    const double cross = (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
    if (cross < 0) inside = false;
  }
  return (inside ? -nearest : nearest) - rounding;
}

// An arc of the circle at centre with radius, from angle from to angle to (radians, growing
// clockwise on the screen), stroked with round ends.
double ArcStroke(Point p, Point centre, double radius, double from, double to, double half_width) {
  const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
  double distance;
  const auto within = [&](double a) {
    while (a < from) a += 2 * std::numbers::pi;
    return a <= to;
  };
  if (within(angle)) {
    distance = std::abs(Length(p.x - centre.x, p.y - centre.y) - radius);
  } else {
    const Point start{centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
    const Point end{centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)};
    distance = std::min(Length(p.x - start.x, p.y - start.y), Length(p.x - end.x, p.y - end.y));
  }
  return distance - half_width;
}

// One layer: an opaque colour (0xRRGGBB) where the shape's distance says.
struct Layer {
  std::uint32_t rgb;
  std::function<double(Point)> shape;  // in units of the icon's side
};

std::vector<Layer> LayersOf(SystemIcon which, int size) {
  constexpr Point kCentre{0.5, 0.5};
  constexpr double kRim = 1.0 / 32;  // the darker ring around a disc or triangle
  const double radius = DiscRadius(size) / size;
  const auto disc = [=](double inset) {
    return [=](Point p) { return Disc(p, kCentre, radius - inset); };
  };
  switch (which) {
    case SystemIcon::kError:
      return {
          {0x9E0B0B, disc(0)},
          {0xE0242A, disc(kRim)},
          {0xFFFFFF,
           [](Point p) {
             constexpr double kIn = 0.31;
             constexpr double kOut = 0.69;
             constexpr double kHalf = 0.058;
             return std::min(Stroke(p, {kIn, kIn}, {kOut, kOut}, kHalf),
                             Stroke(p, {kOut, kIn}, {kIn, kOut}, kHalf));
           }},
      };
    case SystemIcon::kInformation:
      return {
          {0x123F8C, disc(0)},
          {0x2468D2, disc(kRim)},
          {0xFFFFFF,
           [](Point p) {
             return std::min(Disc(p, {0.5, 0.285}, 0.072),
                             Stroke(p, {0.5, 0.45}, {0.5, 0.735}, 0.062));
           }},
      };
    case SystemIcon::kQuestion:
      return {
          {0x123F8C, disc(0)},
          {0x2468D2, disc(kRim)},
          {0xFFFFFF,
           [](Point p) {
             constexpr double kPi = std::numbers::pi;
             // The hook from the left over the top to the lower right, its tail down to the
             // middle, and the dot.
             constexpr Point kHook{0.5, 0.385};
             constexpr double kHookRadius = 0.135;
             constexpr double kTail = 0.25 * kPi;
             const Point tail_start{kHook.x + kHookRadius * std::cos(kTail),
                                    kHook.y + kHookRadius * std::sin(kTail)};
             constexpr double kHalf = 0.06;
             return std::min({ArcStroke(p, kHook, kHookRadius, -kPi, kTail, kHalf),
                              Stroke(p, tail_start, {0.5, 0.6}, kHalf),
                              Disc(p, {0.5, 0.745}, 0.068)});
           }},
      };
    case SystemIcon::kWarning:
    default: {
      constexpr Point kTop{0.5, 0.075};
      constexpr Point kRight{0.955, 0.9};
      constexpr Point kLeft{0.045, 0.9};
      return {
          {0x8A6100, [=](Point p) { return RoundedTriangle(p, kTop, kRight, kLeft, 0.035); }},
          {0xF8C81C,
           [=](Point p) { return RoundedTriangle(p, kTop, kRight, kLeft, 0.035 - kRim * 1.5); }},
          {0x000000,
           [](Point p) {
             return std::min(Stroke(p, {0.5, 0.36}, {0.5, 0.62}, 0.056),
                             Disc(p, {0.5, 0.76}, 0.062));
           }},
      };
    }
  }
}

}  // namespace

std::optional<SystemIcon> SystemIconFor(ULONG_PTR id) {
  switch (id) {
    case 32513:
      return SystemIcon::kError;
    case 32514:
      return SystemIcon::kQuestion;
    case 32515:
      return SystemIcon::kWarning;
    case 32516:
      return SystemIcon::kInformation;
    default:
      return std::nullopt;
  }
}

std::vector<std::uint32_t> DrawSystemIcon(SystemIcon which, int size) {
  size = std::max(size, 1);
  const std::vector<Layer> layers = LayersOf(which, size);
  std::vector<std::uint32_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Premultiplied channels, composed back to front.
      double a = 0, r = 0, g = 0, b = 0;
      const Point at{(x + 0.5) / size, (y + 0.5) / size};
      for (const Layer& layer : layers) {
        const double coverage = std::clamp(0.5 - layer.shape(at) * size, 0.0, 1.0);
        if (coverage <= 0) continue;
        const double keep = 1 - coverage;
        r = coverage * ((layer.rgb >> 16) & 0xFF) + keep * r;
        g = coverage * ((layer.rgb >> 8) & 0xFF) + keep * g;
        b = coverage * (layer.rgb & 0xFF) + keep * b;
        a = coverage * 255 + keep * a;
      }
      const auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
      };
      pixels[static_cast<size_t>(y) * size + x] =
          channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
  }
  return pixels;
}

}  // namespace user::icon
