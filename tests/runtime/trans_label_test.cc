// The transparent label: only its letters cover what lies beneath, an empty text draws
// nothing, and MoveUnit leaves no trace of the text at the old place.
#include <gtest/gtest.h>

#include "runtime/form_program.h"
#include "runtime/painting_fixture.h"

namespace form_test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr std::uint32_t kBannerId = 21;

// A red label from y 100 to 160 and, above it in z-order, the banner from y 90 to 130.
std::string BannerOverRedLabel(const std::string& text) {
  TestUnit banner{"TransLabel", kBannerId, 10, 90, 300, 40};
  banner.settings = {{"Text", "\"" + text + "\""}};
  TestUnit label{"Label", 22, 0, 100, 400, 60};
  // A COLORREF holds red in its lowest byte, so 0x0000FF is the same colour as kRed.
  label.settings = {{"Text", "\"\""}, {"BackColor", "0x0000FF"}};
  return FormText({banner, label});
}

// Every pixel looked at lands in exactly one field, so the four add up to the area of the
// rectangle.
struct Counts {
  int ink = 0, red = 0, face = 0, other = 0;
};

// Right and bottom are exclusive: 10, 100, 310, 130 covers 300 x 30 = 9000 pixels.
Counts Count(const ClientPixels& pixels, int left, int top, int right, int bottom) {
  Counts c;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      COLORREF p = pixels.At(x, y);
      if (p == kRed) {
        ++c.red;
      } else if (p == kButtonFace) {
        // The exact colours are tested before darkness, so only pixels that are neither plain
        // label nor plain window are judged as text.
        ++c.face;
      } else if (GetRValue(p) < 128 && GetGValue(p) < 128) {
        // Blue is not looked at. Over red, a blend of (100, 0, 0) counts as ink, while (200, 0, 0)
        // is still too red and falls to other.
        ++c.ink;
      } else {
        ++c.other;  // the edge of a letter, blended with what lies beneath
      }
    }
  }
  return c;
}

class TransLabelTest : public FormProgramTest {};

TEST_F(TransLabelTest, OnlyTheLettersCoverWhatLiesBeneath) {
  Counts over_label, over_window;
  Run(BannerOverRedLabel("Banner"), Script().Then([&](host::HeadlessHost& host) {
    ClientPixels pixels(host, MainWindow());
    // Rows 90 to 99 of the banner lie over the bare window and rows 100 to 129 over the label, so
    // the two counts show the banner against different backgrounds.
    over_window = Count(pixels, 10, 90, 310, 100);
    over_label = Count(pixels, 10, 100, 310, 130);
  }));
  EXPECT_GT(over_label.ink, 0) << "no text drawn";
  // Ink must stay below a twentieth of the red, which a filled background or a solid block of text
  // could not meet.
  EXPECT_GT(over_label.red, 20 * over_label.ink) << "the label beneath should show around the text";
  EXPECT_EQ(over_label.face, 0) << "a background was drawn behind the text";
  EXPECT_EQ(over_window.red, 0);
  EXPECT_EQ(over_window.ink + over_window.other, 0) << "the text leaves its line";
}

TEST_F(TransLabelTest, AnEmptyTextDrawsNothing) {
  Counts c;
  Run(BannerOverRedLabel(""), Script().Then([&](host::HeadlessHost& host) {
    c = Count(ClientPixels(host, MainWindow()), 10, 100, 310, 130);
  }));
  // With these three at zero, all 9000 pixels are the label's red.
  EXPECT_EQ(c.ink + c.other + c.face, 0);
}

TEST_F(TransLabelTest, MovingItLeavesNoTraceOfTheTextAtTheOldPlace) {
  Counts old_place, new_place;
  BOOL moved = FALSE;
  // The move and the reading are separate steps, so the windows can repaint between them. Reading
  // in the first step could still find the old pixels.
  Run(BannerOverRedLabel("Banner"), Script()
                                        .Then([&](host::HeadlessHost& host) {
                                          HWND banner = GetDlgItem(MainWindow(), kBannerId);
                                          moved =
                                              varnelo::runtime::MoveUnit(banner, 10, 200, 300, 40);
                                          // Let the new pixels reach the host.
                                          host.MouseMove(0, 0);
                                        })
                                        .Then([&](host::HeadlessHost& host) {
                                          ClientPixels pixels(host, MainWindow());
                                          old_place = Count(pixels, 10, 100, 310, 130);
                                          // Rows 200 to 239 are well below the label, which ends
                                          // at 160. Red found here would have been carried along
                                          // from the old place.
                                          new_place = Count(pixels, 10, 200, 310, 240);
                                        }));
  EXPECT_TRUE(moved);
  // The old place must be wholly red again: window colour there would mean the label was not
  // repainted after the banner left.
  EXPECT_EQ(old_place.ink + old_place.other + old_place.face, 0) << "text left behind";
  EXPECT_GT(new_place.ink, 0) << "the text did not arrive";
  EXPECT_EQ(new_place.red, 0);
}

TEST_F(TransLabelTest, MoveUnitRefusesAWindowThatIsNoControl) {
  // Starts as TRUE so that the refusal has to come from the call itself.
  BOOL result = TRUE;
  Run(BannerOverRedLabel("x"), Script().Then([&](host::HeadlessHost&) {
    result = varnelo::runtime::MoveUnit(MainWindow(), 0, 0, 10, 10);
  }));
  EXPECT_FALSE(result);
  // A null window is refused too, here after the form's run has ended.
  EXPECT_FALSE(varnelo::runtime::MoveUnit(nullptr, 0, 0, 10, 10));
}

}  // namespace
}  // namespace form_test
