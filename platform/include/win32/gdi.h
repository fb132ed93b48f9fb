// GDI: device contexts, stock and created objects, brushes, pens, fonts, text, bitmaps and
// DIBs, regions and clipping.
//
// Text arrives as GBK and is converted to Unicode once, here; a byte sequence that is not
// GBK is drawn as a replacement mark.
#pragma once

#include "win32/base.h"

// ---- Objects ----------------------------------------------------------------------------
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// A second name for the same object, so both indices give the same brush.
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
// Brushes, pens, fonts and the palette share one run of indices, so the index alone decides what
// kind of object comes back. The number 9 is not used.
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
// Unlike the other stock brushes this one has no fixed colour: it paints with what SetDCBrushColor
// last set on the device context. DC_PEN does the same with SetDCPenColor.
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory device context has a type of its own, so a check for "is this a DC" has to accept both
// OBJ_DC and this.
constexpr DWORD OBJ_MEMDC = 10;

// The result is the common base type. HBRUSH, HPEN and HFONT derive from it in base.h, so the
// caller needs a static_cast down to the kind it asked for.
HGDIOBJ GetStockObject(int index);
// The object's own kind decides which slot it replaces. Keep the returned object and select it
// back before deleting the new one, so that a context is not left with a deleted object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the previous object, NULL on failure
BOOL DeleteObject(HGDIOBJ object);             // stock objects are left alone (TRUE)
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// The caller owns the brush and ends it with DeleteObject, after selecting it out of any context
// that uses it. The same goes for the pens, regions, bitmaps and fonts created below.
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);

// On a 64-bit host lbHatch is 8 bytes wide, so the record is 4 + 4 + 8 = 16 bytes and not the 12
// of a 32-bit one.
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
// These belong in lbStyle. They share the BS_ prefix with the button styles of controls.h but have
// nothing to do with them.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

// ---- Device contexts --------------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Only the logical inches are answered. They are the DPI the stock fonts are made at, which
// is 96 here at every scale (a DPI-aware program makes its fonts at its window's DPI from
// them); 0 for any other index or an invalid DC.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// The horizontal choices are numbers and not flags: 6 includes the bit of TA_RIGHT. Mask with 6
// before comparing. Vertically the mask is 24, since TA_BASELINE includes the bit of TA_BOTTOM.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
// A separate bit: text then starts at the current position and moves it on, and the coordinates
// passed to the text call are ignored.
constexpr UINT TA_UPDATECP = 1;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
// Drawing the same shape twice in this mode restores what was there, which suits drag outlines and
// focus marks.
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;
int SetROP2(HDC dc, int mode);

// ---- Regions and clipping ---------------------------------------------------------------
constexpr int ERROR = 0;
// The region and clip calls that return int answer with these: 0 for failure, otherwise how
// complex the result is. An empty region is 1, so a nonzero answer does not mean that something is
// left to draw.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
// Takes just the first source; the second is ignored by CombineRgn.
constexpr int RGN_COPY = 5;

// Right and bottom are exclusive: a region from 0 to 10 covers pixels 0 to 9, and equal edges make
// it empty.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(LPCRECT rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// The destination must be an existing region, whose old contents are replaced. It may also be one
// of the sources.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, LPCRECT rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);

int SelectClipRgn(HDC dc, HRGN region);  // NULL: no clip of the application's own
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int GetClipBox(HDC dc, LPRECT rect);
int GetClipRgn(HDC dc, HRGN region);  // 1: copied, 0: none set, -1: error
// Narrows the present clip and cannot widen it. To get the earlier clip back, use SaveDC before
// and RestoreDC after.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, LPCRECT rect);

// ---- Pixels, lines, blits ---------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 are the truth table of the operation. Taking the pattern as 0xF0, the source as
// 0xCC and the destination as 0xAA gives each code: here 0xCC | 0xAA = 0xEE, for SRCAND 0xCC &
// 0xAA = 0x88, and for PATINVERT 0xF0 ^ 0xAA = 0x5A.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
// Starts from the current position, which MoveToEx or an earlier LineTo left, and moves it to the
// given point. That end point itself is not drawn.
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Polyline(HDC dc, const POINT* points, int count);
// Has no source context, so it suits the codes that use the pattern and the destination: PATCOPY,
// PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);

// How StretchBlt and StretchDIBits scale into a DC. BLACKONWHITE (a new DC's), WHITEONBLACK and
// COLORONCOLOR keep whole source pixels, dropping the rows and columns a shrink eliminates
// (the AND and OR combining of the first two, which matters for monochrome bitmaps only, is
// left out: nothing here shrinks one); HALFTONE filters: a shrink averages the source pixels
// each destination pixel covers, an enlargement interpolates them bilinearly.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// ---- Bitmaps and DIBs -------------------------------------------------------------------
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

#pragma pack(push, 2)
// The packing to 2 bytes is what makes this match the file: bfSize sits at offset 2 and bfOffBits
// at 10, 14 bytes in total. With natural alignment bfSize would move to 4 and the size would be
// 16.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: top-down rows
  WORD biPlanes;
  // Together with the width this gives the row size, which is rounded up to 4 bytes: 5 pixels of
  // 24 bits are 120 bits, so a row takes 16 bytes and not 15.
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first in memory, the reverse of a COLORREF. Pure red is the bytes 0, 0, 255, 0 here,
// while RGB(255, 0, 0) is the number 0x000000FF.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table whose length depends on the format, so sizeof is not the size to allocate.
  // With 256 colours the whole is 40 + 256 * 4 = 1064 bytes.
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Gives the caller direct access to the pixels through *bits. That memory belongs to the bitmap
// and must not be used after DeleteObject.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// What is written depends on the kind of object: a BITMAP for a bitmap, a LOGFONTA for a font. The
// size is that of the caller's buffer in bytes.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
// 1-, 4-, 8-, 24- and 32-bit DIBs (BI_RGB; 16 and 32 with BI_BITFIELDS), top-down or bottom-up.
int SetDIBitsToDevice(HDC dc, int x_dest, int y_dest, DWORD width, DWORD height, int x_src,
                      int y_src, UINT start_scan, UINT scan_lines, const void* bits,
                      const BITMAPINFO* info, UINT color_use);
int StretchDIBits(HDC dc, int x_dest, int y_dest, int dest_width, int dest_height, int x_src,
                  int y_src, int src_width, int src_height, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Fonts ------------------------------------------------------------------------------
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0 << 4;
// The family fills the high four bits and the pitch the low two, so they combine in one byte:
// FIXED_PITCH | FF_MODERN is 0x31.
constexpr BYTE FF_ROMAN = 1 << 4;
constexpr BYTE FF_SWISS = 2 << 4;
constexpr BYTE FF_MODERN = 3 << 4;
constexpr BYTE FF_SCRIPT = 4 << 4;

struct LOGFONTA {
  LONG lfHeight;  // < 0: character height; > 0: cell height; 0: default
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Room for 31 bytes and the zero. Chinese characters take two bytes in GBK, so at most 15 of
  // them fit.
  CHAR lfFaceName[LF_FACESIZE];  // GBK, zero-terminated
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is a 60-byte record");

// tmHeight is tmAscent plus tmDescent and already includes the internal leading. The external
// leading is extra space between lines, so lines are set tmHeight + tmExternalLeading apart.
struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// Faces are looked up among the private faces added here first, then through fontconfig.
HFONT CreateFontIndirectA(const LOGFONTA* log_font);
// The same fields as LOGFONTA passed one by one and in the same order, except that the face name
// is a pointer.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face_name);
// Registers a font file held in memory (TrueType, OpenType, WOFF, WOFF2) as a private face
// of this process; *fonts_added receives the number of faces it holds.
HANDLE AddFontMemResourceEx(PVOID font_data, DWORD size, PVOID reserved, DWORD* fonts_added);
// Takes the handle that AddFontMemResourceEx returned, which stands for the whole font file and
// not for one face.
BOOL RemoveFontMemResourceEx(HANDLE font);
int GetTextFaceA(HDC dc, int count, LPSTR face_name);

// ---- Text -------------------------------------------------------------------------------
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// The count is in bytes, as the text is GBK: two Chinese characters count 4.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                 const INT* dx);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
// Fits as many characters of text as go into max_extent; partial_extents (may be NULL)
// receives the extent after each byte (both bytes of a GBK character get the same value).
BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int max_extent, INT* fit,
                           INT* partial_extents, LPSIZE size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// Both ends of the range are included, so widths needs last - first + 1 entries: 26 for 'A' to
// 'Z'.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths);

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
// Takes effect together with DT_SINGLELINE, as does DT_BOTTOM.
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures without drawing: the rectangle is changed to fit the text. Callers use it to size a box
// before the real call with the same flags.
constexpr UINT DT_CALCRECT = 0x00000400;
// Without this flag an ampersand is not drawn but underlines the next character, so text from
// users or files needs it to appear unchanged.
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// Returns the height of the text drawn (with DT_VCENTER or DT_BOTTOM: the offset from the
// rectangle's top to the bottom of the text), 0 on failure.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
