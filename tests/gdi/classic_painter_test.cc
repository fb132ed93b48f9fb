// The classic painter: DrawEdge's borders pixel by pixel, the focus rectangle's dots, the
// caption gradient, caption buttons, push-button faces and disabled text.
#include <string>
#include <vector>

#include "gdi/classic_painter.h"
#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;
namespace classic = gdi::classic;

// Stands for a pixel the painter left alone. It must differ from every colour below, and those
// from each other, because LetterOf turns a pixel back into a letter by its colour alone.
constexpr COLORREF kBackground = RGB(1, 2, 3);
constexpr COLORREF kFace = RGB(212, 208, 200);  // also COLOR_3DLIGHT
constexpr COLORREF kHighlight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDark = RGB(64, 64, 64);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One letter per palette colour, so that the expected pictures can be written as text. The '.'
// used for untouched pixels has no case of its own and gets the background through the default, as
// would a mistyped letter.
COLORREF ColorOf(char c) {
  switch (c) {
    case 'L':
      return kFace;
    case 'H':
      return kHighlight;
    case 'S':
      return kShadow;
    case 'D':
      return kDark;
    case 'K':
      return kBlack;
    default:
      return kBackground;
  }
}

// Inverts ColorOf by trying each letter, so the two share one table; a new colour needs its letter
// added to this string as well. A colour outside the palette gives '?', which no expected picture
// contains and which therefore shows up as a mismatch.
char LetterOf(COLORREF c) {
  for (char l : std::string("LHSDK.")) {
    if (ColorOf(l) == c) return l;
  }
  return '?';
}

// Rows run from top to bottom with one letter per pixel, so a failed comparison prints both
// pictures in readable form.
std::vector<std::string> Picture(const Surface& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.height(); ++y) {
    std::string row;
    for (int x = 0; x < s.width(); ++x) row += LetterOf(s.At(x, y));
    rows.push_back(row);
  }
  return rows;
}

class ClassicPainterTest : public LeakCheckedTest {};

// Six by six pixels leave room for two one-pixel rings around a two by two interior. The pictures
// also settle who owns the corners: in "raised" the first row is LLLLLD, so the right edge's dark
// colour takes the top right corner, and the last row DDDDDD gives the bottom left one to the
// bottom edge.
TEST_F(ClassicPainterTest, EdgePixels) {
  struct Case {
    const char* name;
    UINT edge;
    UINT flags;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {"raised",
       EDGE_RAISED,
       BF_RECT,
       {"LLLLLD", "LHHHSD", "LH..SD", "LH..SD", "LSSSSD", "DDDDDD"}},
      {"sunken",
       EDGE_SUNKEN,
       BF_RECT,
       {"SSSSSH", "SDDDLH", "SD..LH", "SD..LH", "SLLLLH", "HHHHHH"}},
      {"soft raised",
       EDGE_RAISED,
       BF_RECT | BF_SOFT,
       {"HHHHHD", "HLLLSD", "HL..SD", "HL..SD", "HSSSSD", "DDDDDD"}},
      {"soft sunken",
       EDGE_SUNKEN,
       BF_RECT | BF_SOFT,
       {"DDDDDH", "DSSSLH", "DS..LH", "DS..LH", "DLLLLH", "HHHHHH"}},
      {"etched",
       EDGE_ETCHED,
       BF_RECT,
       {"SSSSSH", "SHHHSH", "SH..SH", "SH..SH", "SSSSSH", "HHHHHH"}},
      {"bump", EDGE_BUMP, BF_RECT, {"LLLLLD", "LDDDLD", "LD..LD", "LD..LD", "LLLLLD", "DDDDDD"}},
      {"flat with middle",
       EDGE_SUNKEN,
       BF_RECT | BF_FLAT | BF_MIDDLE,
       {"SSSSSS", "SLLLLS", "SLLLLS", "SLLLLS", "SLLLLS", "SSSSSS"}},
      {"mono",
       EDGE_RAISED,
       BF_RECT | BF_MONO,
       {"KKKKKK", "KHHHHK", "KH..HK", "KH..HK", "KHHHHK", "KKKKKK"}},
      {"top and left",
       EDGE_RAISED,
       BF_TOPLEFT,
       {"LLLLLL", "LHHHHH", "LH....", "LH....", "LH....", "LH...."}},
      {"bottom and right with middle",
       EDGE_RAISED,
       BF_BOTTOMRIGHT | BF_MIDDLE,
       {"LLLLSD", "LLLLSD", "LLLLSD", "LLLLSD", "SSSSSD", "DDDDDD"}},
      {"inner only",
       BDR_RAISEDINNER,
       BF_RECT,
       {"HHHHHS", "H....S", "H....S", "H....S", "H....S", "SSSSSS"}},
      {"outer only",
       BDR_SUNKENOUTER,
       BF_RECT,
       {"SSSSSH", "S....H", "S....H", "S....H", "S....H", "HHHHHH"}},
  };
  for (const Case& c : cases) {
    Surface s(6, 6, kBackground);
    RECT r{0, 0, 6, 6};
    EXPECT_TRUE(DrawEdge(s.dc(), &r, c.edge, c.flags));
    EXPECT_EQ(Picture(s), c.picture) << c.name;
    EXPECT_EQ(r, (RECT{0, 0, 6, 6})) << "without BF_ADJUST the rectangle stays";
  }
}

// With BF_ADJUST the rectangle shrinks only on the sides that were drawn, by one pixel for each
// ring of the edge. EDGE_SUNKEN has two rings, so BF_BOTTOM alone takes the bottom from 10 to 8
// and leaves the other three sides; BDR_SUNKENINNER has one ring and gives {1, 1, 9, 9}.
TEST_F(ClassicPainterTest, EdgeAdjustLeavesTheInterior) {
  struct Case {
    UINT edge;
    UINT flags;
    RECT interior;
  };
  const Case cases[] = {
      {EDGE_RAISED, BF_RECT, {2, 2, 8, 8}},
      {BDR_SUNKENINNER, BF_RECT, {1, 1, 9, 9}},
      {EDGE_SUNKEN, BF_TOPLEFT, {2, 2, 10, 10}},
      {EDGE_SUNKEN, BF_BOTTOM, {0, 0, 10, 8}},
  };
  for (const Case& c : cases) {
    Surface s(10, 10, kBackground);
    RECT r{0, 0, 10, 10};
    DrawEdge(s.dc(), &r, c.edge, c.flags | BF_ADJUST);
    EXPECT_EQ(r, c.interior);
  }
}

TEST_F(ClassicPainterTest, FocusRectangleInvertsEveryOtherPixel) {
  Surface s(8, 6, RGB(255, 255, 255));
  RECT r{1, 1, 7, 5};
  EXPECT_TRUE(DrawFocusRect(s.dc(), &r));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Right and bottom are exclusive, so the frame of {1, 1, 7, 5} has its last column at x 6
      // and its last row at y 4.
      bool on_frame = x >= 1 && x < 7 && y >= 1 && y < 5 && (x == 1 || x == 6 || y == 1 || y == 4);
      // The dots are counted from the rectangle's own corner, not from the surface's: (1,1) is a
      // dot and (2,1) is not, while on the right side (6,1) is skipped and (6,2) is drawn, since 5
      // + 1 is even.
      bool dot = on_frame && ((x - 1) + (y - 1)) % 2 == 0;
      EXPECT_EQ(s.At(x, y), dot ? kBlack : RGB(255, 255, 255)) << x << "," << y;
    }
  }
  // The damage is the whole rectangle, although only every other pixel of its frame changed.
  EXPECT_EQ(s.TakeDamage(), r);
  DrawFocusRect(s.dc(), &r);
  EXPECT_EQ(s.Ink(RGB(255, 255, 255)), (RECT{0, 0, 0, 0})) << "XOR: drawn twice, gone";
  // On the button face the dots are the face's inverse.
  Surface face(4, 4, kFace);
  RECT all{0, 0, 4, 4};
  DrawFocusRect(face.dc(), &all);
  EXPECT_EQ(face.At(0, 0), RGB(255 - 212, 255 - 208, 255 - 200));
  EXPECT_EQ(face.At(1, 0), kFace);
}

TEST_F(ClassicPainterTest, CaptionGradientRunsLeftToRight) {
  struct Case {
    classic::CaptionState state;
    COLORREF left;
    COLORREF right;
  };
  const Case cases[] = {
      {classic::CaptionState::kActive, RGB(10, 36, 106), RGB(166, 202, 240)},
      {classic::CaptionState::kInactive, RGB(128, 128, 128), RGB(192, 192, 192)},
  };
  for (const Case& c : cases) {
    Surface s(200, 19, kBackground);
    RECT bar{0, 0, 200, 19};
    classic::PaintCaptionBar(s.dc(), bar, c.state, "Varnelo", 20, 150, 96);
    EXPECT_EQ(s.At(0, 0), c.left);
    EXPECT_EQ(s.At(199, 18), c.right);
    // The same colour in the top and bottom rows shows that the gradient depends on x only.
    EXPECT_EQ(s.At(199, 0), c.right);
    // Each channel moves steadily from one end to the other.
    for (int x = 1; x < 200; ++x) {
      // Row 0 has to stay clear of the title: a text pixel is lighter than the bar on either side
      // of it, so the step back to the bar would count as a fall.
      EXPECT_GE(GetBValue(s.At(x, 0)), GetBValue(s.At(x - 1, 0)));
      EXPECT_GE(GetRValue(s.At(x, 0)), GetRValue(s.At(x - 1, 0)));
    }
    // Neither gradient passes through its title's colour (the active one ends at 166, 202, 240 and
    // the inactive one stays grey up to 192), so counting this colour counts title pixels only.
    COLORREF text = c.state == classic::CaptionState::kActive ? RGB(255, 255, 255) : kFace;
    EXPECT_GT(s.Count(text, RECT{20, 0, 150, 19}), 20) << "the title is drawn";
    EXPECT_EQ(s.Count(text, RECT{0, 0, 20, 19}), 0) << "and starts at text_left";
    EXPECT_EQ(s.TakeDamage(), bar);
  }
}

TEST_F(ClassicPainterTest, LongCaptionTitlesEndInAnEllipsis) {
  Surface s(120, 19, kBackground);
  RECT bar{0, 0, 120, 19};
  // Sixty capitals are far wider than the 78 pixels between text_left 2 and text_right 80, which
  // forces the title to be cut.
  std::string title(60, 'M');
  classic::PaintCaptionBar(s.dc(), bar, classic::CaptionState::kActive, title.c_str(), 2, 80, 96);
  EXPECT_EQ(s.Count(RGB(255, 255, 255), RECT{80, 0, 120, 19}), 0) << "nothing past text_right";
  EXPECT_GT(s.Count(RGB(255, 255, 255), RECT{70, 0, 80, 19}), 0) << "the dots end the title";
}

TEST_F(ClassicPainterTest, CaptionButtons) {
  Surface s(16, 14, kBackground);
  RECT box{0, 0, 16, 14};
  // The two flags are pushed and enabled, in that order. The same surface is repainted for each
  // state, so the later checks also rely on the button covering what was there before.
  classic::PaintCaptionButton(s.dc(), box, classic::CaptionButton::kClose, false, true);
  EXPECT_EQ(s.At(0, 0), kHighlight);
  EXPECT_EQ(s.At(15, 0), kDark);
  EXPECT_EQ(s.At(1, 1), kFace);
  // The inner ring of the raised edge: the last pixel of the 16 by 14 box is (15,13), and one step
  // inwards is (14,12).
  EXPECT_EQ(s.At(14, 12), kShadow);
  // The cross: its corners at (3,3), (10,3), (3,9), (10,9), centre (6,6).
  for (POINT p : {POINT{3, 3}, POINT{10, 3}, POINT{3, 9}, POINT{10, 9}, POINT{6, 6}}) {
    EXPECT_EQ(s.At(p.x, p.y), kBlack) << p.x << "," << p.y;
  }
  EXPECT_EQ(s.At(6, 3), kFace);
  // Black appears in the glyph only, as the edge's darkest colour is kDark. The number fits
  // strokes two pixels wide over rows 3 to 9: four pixels in each of six rows and two in row 6,
  // where the strokes meet.
  EXPECT_EQ(s.Count(kBlack, box), 26);

  classic::PaintCaptionButton(s.dc(), box, classic::CaptionButton::kClose, true, true);
  EXPECT_EQ(s.At(0, 0), kDark) << "pushed: sunken";
  EXPECT_EQ(s.At(3, 3), kFace);
  EXPECT_EQ(s.At(4, 4), kBlack) << "the glyph moves one pixel down and right";

  classic::PaintCaptionButton(s.dc(), box, classic::CaptionButton::kClose, false, false);
  EXPECT_EQ(s.Count(kBlack, box), 0);
  EXPECT_EQ(s.At(3, 3), kShadow) << "disabled: grey glyph";
  // The top right corner of the cross, (10,3), moved by one pixel each way; the grey glyph does
  // not cover it there.
  EXPECT_EQ(s.At(11, 4), kHighlight) << "with its white shadow";

  // DrawFrameControl draws the same buttons.
  Surface same(16, 14, kBackground);
  EXPECT_TRUE(DrawFrameControl(same.dc(), &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_INACTIVE));
  // The surface s still holds the disabled close button painted last, which is what DFCS_INACTIVE
  // asks for here. Painting s again before this line would break the comparison.
  EXPECT_EQ(Picture(same), Picture(s));
  for (UINT glyph : {DFCS_CAPTIONMIN, DFCS_CAPTIONMAX, DFCS_CAPTIONRESTORE, DFCS_CAPTIONHELP}) {
    // Without clearing, black pixels of the previous glyph could satisfy the count below.
    same.Clear(kBackground);
    EXPECT_TRUE(DrawFrameControl(same.dc(), &box, DFC_CAPTION, glyph));
    EXPECT_GT(same.Count(kBlack, box), 8) << glyph;
  }
  // Kinds and caption states that are not supported are refused with FALSE instead of drawing
  // something else.
  EXPECT_FALSE(DrawFrameControl(same.dc(), &box, DFC_SCROLL, 0));
  EXPECT_FALSE(DrawFrameControl(same.dc(), &box, DFC_CAPTION, 0x77));
}

// The label rectangle follows from two rules: the edge takes 2 pixels on each side, or 3 with the
// default button's black border, and a pushed look shifts the result by (1,1). For 20 by 10 the
// default look gives {3, 3, 17, 7}, and kDefaultPushed moves that to {4, 4, 18, 8}.
TEST_F(ClassicPainterTest, PushButtonFaces) {
  struct Case {
    classic::ButtonLook look;
    std::string corner;  // the diagonal from (0,0) inwards
    RECT label;
  };
  const Case cases[] = {
      {classic::ButtonLook::kNormal, "HLL", {2, 2, 18, 8}},
      {classic::ButtonLook::kDisabled, "HLL", {2, 2, 18, 8}},
      {classic::ButtonLook::kDefault, "KHL", {3, 3, 17, 7}},
      {classic::ButtonLook::kPushed, "DSL", {3, 3, 19, 9}},
      {classic::ButtonLook::kDefaultPushed, "KSL", {4, 4, 18, 8}},
  };
  for (const Case& c : cases) {
    Surface s(20, 10, kBackground);
    RECT label = classic::PaintPushButtonFace(s.dc(), RECT{0, 0, 20, 10}, c.look);
    std::string corner;
    for (int i = 0; i < 3; ++i) corner += LetterOf(s.At(i, i));
    EXPECT_EQ(corner, c.corner) << static_cast<int>(c.look);
    EXPECT_EQ(label, c.label) << static_cast<int>(c.look);
    EXPECT_EQ(s.Count(kBackground, RECT{0, 0, 20, 10}), 0) << "the face covers the button";
  }
  Surface s(20, 10, kBackground);
  RECT r{0, 0, 20, 10};
  EXPECT_TRUE(DrawFrameControl(s.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH));
  EXPECT_EQ(s.At(0, 0), kHighlight);
  EXPECT_EQ(s.At(5, 5), kFace);
  EXPECT_TRUE(DrawFrameControl(s.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
  EXPECT_EQ(s.At(0, 0), kDark);
  EXPECT_TRUE(DrawFrameControl(s.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT));
  EXPECT_EQ(s.At(0, 0), kShadow);
  // A flat button has the shadow colour at both ends of the diagonal, where a raised or sunken one
  // would differ.
  EXPECT_EQ(s.At(19, 9), kShadow);
  EXPECT_FALSE(DrawFrameControl(s.dc(), &r, DFC_BUTTON, 0x0001)) << "check boxes are not drawn";
}

TEST_F(ClassicPainterTest, DisabledTextIsEmbossed) {
  Surface s(40, 20, kFace);
  SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 40, 20};
  classic::DrawTextWithLook(s.dc(), "Wy", 2, &r, DT_SINGLELINE,
                            classic::TextLook::kDisabledEmbossed);
  EXPECT_GT(s.Count(kShadow, r), 5);
  EXPECT_GT(s.Count(kHighlight, r), 5);
  EXPECT_EQ(s.Count(kBlack, r), 0);
  // The bounds of everything that is not face colour, so they take in the grey and the white copy
  // together and come out one pixel larger to the right and below than the plain text measured
  // further down.
  RECT grey = s.Ink(kFace);
  EXPECT_EQ(GetBkMode(s.dc()), OPAQUE) << "the DC's modes come back";
  EXPECT_EQ(GetTextColor(s.dc()), kBlack);
  // The white copy lies one pixel below and right of the grey one.
  Surface normal(40, 20, kFace);
  SelectObject(normal.dc(), GetStockObject(DEFAULT_GUI_FONT));
  // Ink must measure the glyphs alone; an opaque text background in the DC's default white would
  // count as ink on the grey surface.
  SetBkMode(normal.dc(), TRANSPARENT);
  classic::DrawTextWithLook(normal.dc(), "Wy", 2, &r, DT_SINGLELINE, classic::TextLook::kNormal);
  RECT plain = normal.Ink(kFace);
  EXPECT_EQ(grey.left, plain.left);
  EXPECT_EQ(grey.top, plain.top);
  EXPECT_EQ(grey.right, plain.right + 1);
  EXPECT_EQ(grey.bottom, plain.bottom + 1);
}

// A frame 3 pixels wide is the two rings of a raised edge and one ring of face colour inside them.
// The diagonal is read from both ends, since the light and the dark sides have different colours:
// L, H, L from the top left and D, S, L from the bottom right.
TEST_F(ClassicPainterTest, WindowFrame) {
  Surface s(30, 20, kBackground);
  classic::PaintWindowFrame(s.dc(), RECT{0, 0, 30, 20}, 3);
  EXPECT_EQ(LetterOf(s.At(0, 0)), 'L');
  EXPECT_EQ(LetterOf(s.At(1, 1)), 'H');
  EXPECT_EQ(LetterOf(s.At(2, 2)), 'L');
  EXPECT_EQ(LetterOf(s.At(3, 3)), '.') << "the client area is left alone";
  EXPECT_EQ(LetterOf(s.At(29, 19)), 'D');
  EXPECT_EQ(LetterOf(s.At(28, 18)), 'S');
  EXPECT_EQ(LetterOf(s.At(27, 17)), 'L');
}

}  // namespace
