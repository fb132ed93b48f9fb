// The classic painter: the one place that draws the unthemed look of the Windows Classic
// scheme: bevels and edges, focus rectangles, the caption bar with its gradient, caption
// buttons, push-button faces, and the embossed grey text of disabled controls.
//
// Controls and the non-client code ask it; they never draw bevels themselves. The public
// calls DrawEdge, DrawFrameControl and DrawFocusRect are thin wrappers over it.
#pragma once

#include "win32/win32.h"

namespace gdi::classic {

enum class CaptionState { kActive, kInactive };
enum class ButtonLook { kNormal, kPushed, kDefault, kDefaultPushed, kDisabled };
enum class CaptionButton { kClose, kMinimize, kMaximize, kRestore, kHelp };
enum class TextLook { kNormal, kDisabledEmbossed };

// Fills the caption bar rectangle with the active or inactive gradient (left to right) and
// draws the GBK title in the caption font (bold DEFAULT_GUI_FONT face at dpi) starting at
// text_left, vertically centred, ending with an ellipsis where it would pass text_right.
void PaintCaptionBar(HDC dc, const RECT& bar, CaptionState state, LPCSTR title, int text_left,
                     int text_right, UINT dpi);
// A caption button (16x14 in the classic metrics at 96 DPI): raised box with its glyph,
// whose dots grow in whole pixels with the box; pushed when `pushed`; greyed glyph when
// `enabled` is false.
void PaintCaptionButton(HDC dc, const RECT& box, CaptionButton button, bool pushed, bool enabled);
// The face of a push button, its frame, and for kDefault the extra dark outer frame. Returns
// the rectangle left for the label.
RECT PaintPushButtonFace(HDC dc, const RECT& rect, ButtonLook look);
// Text in the classic disabled look: white copy one pixel down and right, grey on top.
void DrawTextWithLook(HDC dc, LPCSTR text, int count, RECT* rect, UINT format, TextLook look);
// The window frame of a fixed-frame or thick-frame window (outer raised edges, BTNFACE fill).
void PaintWindowFrame(HDC dc, const RECT& window_rect, int frame_width);

// DrawEdge's body: the BDR_ borders on the BF_ sides, with BF_SOFT, BF_FLAT, BF_MONO,
// BF_MIDDLE and BF_ADJUST. FALSE for an invalid DC or a null rectangle.
BOOL PaintEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// The dotted focus rectangle: every other pixel of the one-pixel frame inverted (XOR), the
// corner pixel included, so drawing it twice takes it away.
BOOL PaintFocusRect(HDC dc, const RECT& rect);
// DrawFrameControl's body: DFC_CAPTION buttons and DFC_BUTTON with DFCS_BUTTONPUSH (plain,
// DFCS_PUSHED, DFCS_FLAT, DFCS_MONO); FALSE for the kinds it does not draw.
BOOL PaintFrameControl(HDC dc, const RECT& rect, UINT type, UINT state);

}  // namespace gdi::classic
